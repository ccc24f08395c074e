// Every modal window of the program stands in front of the equalizer shown
// on top: while one shows it is the equalizer's transient, which a window
// manager keeps above it in its layer, and no window changes its layer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <latch>
#include <memory>
#include <vector>

#include "app/shell/about_box.h"
#include "app/shell/help_window.h"
#include "app/shell/options_dialog.h"
#include "app/shell/settings_dialog.h"
#include "app/shell/version.h"
#include "app/shell/wav_reload_dialog.h"
#include "app/store/kuvo_reg.h"
#include "app/store/plugin_store.h"
#include "app/tasks/long_operation_form.h"
#include "app/windows/gen_mdi_child.h"
#include "main_form_fixture.h"
#include "../ui/modal_showing.h"

namespace {

// A long task that works until the test lets it end.
class HeldTask final : public TLongTask {
public:
    void Execute() override { release.wait(); }
    std::latch release{1};
};

using WhileUp = std::function<void(QWidget&)>;

class ModalWindowsTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        form->show();
        // As in the program, the main window's own window.
        equalizer->setParent(form.get(), equalizer->windowFlags());
        equalizer->SetOnTop(true);
        equalizer->show();
    }

    void TearDown() override {
        equalizer->setParent(nullptr, equalizer->windowFlags());
        MainFormTest::TearDown();
    }

    struct Kind {
        const char* name;
        std::function<void(const WhileUp&)> run;
    };
    std::vector<Kind> kinds() {
        QWidget* main = form.get();
        return {
            {"Recognition Settings",
             [main](const WhileUp& whileUp) {
                 TSettings settings(SettingsDialogServices{GetAlgorithmData(), GetGenData(), TheKuvoReg, {}}, main);
                 whileShowing([&] { settings.showModal(); }, whileUp, rejectIt);
             }},
            {"General Options",
             [this, main](const WhileUp& whileUp) {
                 TOptions options(OptionsDialogServices{GetGenData(), plugins, waveOut, devices.midiOut, waveIn,
                                                        [] { return 0; }, nullptr, nullptr},
                                  main);
                 whileShowing([&] { options.showModal(); }, whileUp, rejectIt);
             }},
            {"About",
             [main](const WhileUp& whileUp) {
                 std::unique_ptr<TAboutBox> about(ui::create<TAboutBox>(QString::fromLatin1(kFileVersion), main));
                 whileShowing([&] { about->showModal(); }, whileUp, rejectIt);
             }},
            {"the WAV reload question",
             [main](const WhileUp& whileUp) {
                 std::unique_ptr<TWavReloadDialog> reload(ui::create<TWavReloadDialog>(main));
                 whileShowing([&] { reload->showModal(); }, whileUp, rejectIt);
             }},
            {"a message box",
             [main](const WhileUp& whileUp) {
                 whileShowing([&] { ModalYesNoCancel(main, "Confirm", "Save changes?"); }, whileUp, rejectIt);
             }},
            {"File > Open",
             [main](const WhileUp& whileUp) {
                 whileShowing([&] { RunFileDialog(main, OpenDialogRequest(QString())); }, whileUp, rejectIt);
             }},
            {"Save as",
             [main](const WhileUp& whileUp) {
                 whileShowing([&] { RunFileDialog(main, SaveMIDIDlgRequest(QStringLiteral("song.mid"))); }, whileUp,
                              rejectIt);
             }},
            {"the progress window",
             [main](const WhileUp& whileUp) {
                 TiLongOperationForm progress(main);
                 HeldTask task;
                 whileShowing([&] { progress.run(task, QStringLiteral("Processing..."), QStringLiteral("song.wav")); },
                              whileUp, [&](QWidget&) { task.release.count_down(); });
             }},
            {"the recorder",
             [this](const WhileUp& whileUp) { whileShowing([&] { recorder->exec(); }, whileUp, rejectIt); }},
        };
    }

    TKuvoReg reg{(config.path() + "/plugins.reg").toStdString()};
    TPluginDataWriter plugins{reg};
};

// The window that `window` stands over through its owners, nearest first.
bool standsOver(const QWidget& window, const QWidget& owner) {
    for (QWindow* above = window.windowHandle() ? window.windowHandle()->transientParent() : nullptr; above;
         above = above->transientParent()) {
        if (above == owner.windowHandle()) return true;
    }
    return false;
}

TEST_F(ModalWindowsTest, EveryModalWindowOfTheProgramStandsInFrontOfTheEqualizerShownOnTop) {
    // On top, the equalizer is no transient of the main window, which a
    // manager could otherwise take into the top layer with it.
    ASSERT_EQ(equalizer->windowHandle()->transientParent(), nullptr);
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        const QRect place = equalizer->geometry();
        bool seen = false;
        kind.run([&](QWidget& modal) {
            seen = true;
            EXPECT_TRUE(modal.isModal());
            EXPECT_TRUE(standsOver(modal, *equalizer));
            EXPECT_TRUE(nativeOnTop(*equalizer));
            EXPECT_FALSE(nativeOnTop(*form));
            EXPECT_TRUE(equalizer->isVisible());
        });
        EXPECT_TRUE(seen);
        EXPECT_TRUE(nativeOnTop(*equalizer));
        EXPECT_FALSE(nativeOnTop(*form));
        EXPECT_TRUE(equalizer->OnTop());
        EXPECT_TRUE(equalizer->isVisible());
        EXPECT_EQ(equalizer->geometry(), place);
    }
}

// The help window shown from the equalizer shares its layer, and a modal
// window stands over it too.
TEST_F(ModalWindowsTest, AModalWindowStandsOverTheHelpWindowShownFromTheEqualizerToo) {
    THelpWindow help(QStringLiteral(KUVO_HELP_DIR));
    equalizer->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == equalizer.get(); }));
    help.ShowContext(equalizer_help_context);
    ASSERT_TRUE(nativeOnTop(help));
    bool overHelp = false;
    bool helpOnTop = false;
    whileShowing([&] { ModalYesNoCancel(form.get(), "Confirm", "Save changes?"); },
                 [&](QWidget& modal) {
                     overHelp = standsOver(modal, help) && standsOver(modal, *equalizer);
                     helpOnTop = nativeOnTop(help);
                 },
                 rejectIt);
    EXPECT_TRUE(overHelp);
    EXPECT_TRUE(helpOnTop);
    EXPECT_TRUE(nativeOnTop(help));
}

// Help asked from a dialog is read while the dialog waits: the help window,
// shown before from the main window the dialog blocks, keeps the keyboard
// once it shows over the dialog.
TEST_F(ModalWindowsTest, HelpAskedFromADialogKeepsTheKeyboardThoughItWasBlockedBefore) {
    THelpWindow help(QStringLiteral(KUVO_HELP_DIR));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form.get(); }));
    help.ShowContents();
    TSettings settings(SettingsDialogServices{GetAlgorithmData(), GetGenData(), TheKuvoReg, {}}, form.get());
    QWidget* activeWithHelp = nullptr;
    whileShowing([&] { settings.showModal(); },
                 [&](QWidget& modal) {
                     modal.activateWindow();
                     static_cast<void>(QTest::qWaitFor([&] { return QApplication::activeWindow() == &modal; }, 2000));
                     help.ShowContext(10660);
                     // Once help has the keyboard, time for anything that
                     // would take it away again.
                     static_cast<void>(QTest::qWaitFor([&] { return QApplication::activeWindow() == &help; }, 2000));
                     QTest::qWait(50);
                     activeWithHelp = QApplication::activeWindow();
                 },
                 rejectIt);
    EXPECT_EQ(activeWithHelp, &help);
}

// Help asked from a dialog standing over the equalizer shares their layer,
// a dialog by its kind transient for the dialog, which every window manager
// keeps above it; asked from the main window later it is a plain window
// again.
TEST_F(ModalWindowsTest, HelpAskedFromADialogOverTheEqualizerStandsOverItInTheTopLayer) {
    THelpWindow help(QStringLiteral(KUVO_HELP_DIR));
    TSettings settings(SettingsDialogServices{GetAlgorithmData(), GetGenData(), TheKuvoReg, {}}, form.get());
    bool onTop = false;
    bool aDialog = false;
    bool overTheDialog = false;
    whileShowing([&] { settings.showModal(); },
                 [&](QWidget& modal) {
                     help.ShowContext(10660);
                     onTop = nativeOnTop(help);
                     aDialog = help.windowType() == Qt::Dialog;
                     overTheDialog = help.windowHandle()->transientParent() == modal.windowHandle();
                     help.close();
                 },
                 rejectIt);
    EXPECT_TRUE(onTop);
    EXPECT_TRUE(aDialog);
    EXPECT_TRUE(overTheDialog);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form.get(); }));
    help.ShowContents();
    EXPECT_FALSE(nativeOnTop(help));
    EXPECT_EQ(help.windowType(), Qt::Window);
}

// A window the user did not want on top stays where it is, a transient of
// the main window, and nothing stands over it.
TEST_F(ModalWindowsTest, TheEqualizerNotOnTopStaysOutOfTheTopLayer) {
    equalizer->SetOnTop(false);
    bool onTop = true;
    bool overIt = true;
    whileShowing([&] { ModalYesNoCancel(form.get(), "Confirm", "Save changes?"); },
                 [&](QWidget& modal) {
                     onTop = nativeOnTop(*equalizer);
                     overIt = standsOver(modal, *equalizer);
                 },
                 rejectIt);
    EXPECT_FALSE(onTop);
    EXPECT_FALSE(overIt);
    EXPECT_FALSE(nativeOnTop(*equalizer));
    EXPECT_FALSE(equalizer->OnTop());
    EXPECT_EQ(equalizer->windowHandle()->transientParent(), form->windowHandle());
}

}  // namespace
