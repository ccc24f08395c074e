/*
 * Tests of the main window as a user drives it: its menus, toolbars and status line; options
 * applied from the shared GenData block; the program store written on close and read at the next
 * start; opening files by command line, File > Open or Reopen; window arrangement; and synchronous
 * playback of a MIDI window with the wave window. Each test acts through the form's actions,
 * buttons and public calls, then checks window captions, the recent-file list and the messages
 * captured by MessageLog. File dialogs take their answers from the fixture's chosenNames queue and
 * log every request in dialogs; an empty queue means the user cancelled. Audio and MIDI devices
 * are virtual doubles, so the tests inject failures with calls such as FailOpens. A restart is a
 * close, which writes the store, followed by makeForm, which builds a new form that reads it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <thread>
#include <sys/stat.h>

#include "main_form_fixture.h"
#include "question_answerer.h"
#include "app/player/kuvo_midi_out.h"
#include "app/player/kuvo_play.h"
#include "app/shell/main_form.h"
#include "app/shell/settings_dialog.h"
#include "app/windows/shell_flags.h"
#include "app/store/shell_globals.h"
#include "app/tools/equa_form.h"
#include "app/tools/wave_rec_form.h"
#include "app/store/gen_data.h"
#include "engine/hmb.h"
#include "app/ui/controls.h"
#include "app/ui/dialog.h"
#include "app/ui/mdi_area.h"
#include "app/windows/wave_child.h"
#include "engine/hfile.h"
#include "platform/user_alert/user_alert.h"
#include "platform/virtual/virtual_wave_out.h"
#include "support/doubles/virtual_midi_services.h"
#include "support/midi_song.h"
#include "support/signals.h"
#include "support/wait_for.h"
#include "support/wave_file.h"
#include "../ui/message_log.h"
#include "../windows/gs_document.h"

namespace {

// Reads the title of each sub-window's inner widget, in QMdiArea's default creation order. Tests
// whose windows open in no fixed order sort this list before comparing it.
QStringList captionsIn(const TMainForm& form) {
    QStringList captions;
    for (QMdiSubWindow* child : form.Workspace()->subWindowList()) captions << child->widget()->windowTitle();
    return captions;
}

// Turns a separator into "-" and every other entry into its text, so a whole menu's layout can be
// compared as one list.
QStringList itemsOf(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

}  // namespace

// The menu bar's top-level texts must appear in this order; the next test reaches each menu by its
// position in this list.
TEST_F(MainFormTest, IsCalledKuvoWithTheMenusInTheirOrder) {
    EXPECT_EQ(form->windowTitle(), "KUVO");
    EXPECT_EQ(form->helpContext(), 10630);
    QStringList titles;
    for (QAction* action : form->menuBar()->actions()) titles << action->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Process", "&Options", "&Window", "&Help"}));
}

// The menus are indexed 0 to 4 by their place in the menu bar, so a reordered menu bar breaks this
// test as well as the one above.
TEST_F(MainFormTest, EachMenuHoldsItsItemsWithTheirHints) {
    const auto menus = form->menuBar()->actions();
    EXPECT_EQ(itemsOf(menus[0]->menu()), (QStringList{"&Open", "&Save as", "&Close", "-", "&Record Wave", "-", "Reopen", "-", "E&xit"}));
    EXPECT_EQ(itemsOf(menus[1]->menu()), (QStringList{"&Go !"}));
    EXPECT_EQ(itemsOf(menus[2]->menu()), (QStringList{"&Recognition Settings", "Show Equalizer", "-", "General Options"}));
    EXPECT_EQ(itemsOf(menus[3]->menu()),
              (QStringList{"&Arrange", "-", "&Cascade", "&Tile", "Arrange &Icons", "&Minimize All"}));
    EXPECT_EQ(itemsOf(menus[4]->menu()),
              (QStringList{"Help Topics", "Features", "&About", "-", "English Readme", "Russian Readme"}));
    // Item looks actions up by object name. That lets the top-level menus' own actions (File1,
    // Window1, Help1) be checked, and FileNewItem too, although its text is not among the items
    // the menus list above.
    const std::pair<const char*, const char*> hints[] = {
        {"File1", "File related commands"},
        {"FileOpenItem", "Open an existing file"},
        {"Save1", "Save File"},
        {"FileCloseItem", "Close current file"},
        {"FileNewItem", "Create a new file"},
        {"FileExitItem", "Exit the application"},
        {"Window1", "Window related commands such as Tile and Cascade"},
        {"WindowCascadeItem", "Arrange windows to overlap"},
        {"WindowTileItem", "Arrange windows without overlap"},
        {"WindowArrangeItem", "Arrange window icons at bottom of main window"},
        {"WindowMinimizeItem", "Minimize all windows"},
        {"Help1", "Help topics"},
    };
    for (const auto& [name, hint] : hints) {
        ASSERT_NE(form->Item(name), nullptr) << name;
        EXPECT_EQ(form->Item(name)->statusTip(), hint) << name;
    }
    // F1 is bound to the Help Topics action itself; a later test presses the key and checks that
    // help opens.
    EXPECT_EQ(form->Item("HelpTopics1")->shortcut(), QKeySequence(Qt::Key_F1));
}

// Every command has a large toolbar button and a small one, and both carry the same status tip and
// tooltip.
TEST_F(MainFormTest, BothToolBarsHoldEveryButtonWithItsHint) {
    const std::pair<const char*, const char*> buttons[] = {
        {"OpenBtn", "Open Audio or MIDI File"}, {"SaveBtn", "Save File"},           {"CloseButton", "Close File"},
        {"WaveRecBtn", "Record a new Wave"},     {"GoBtn", "Process Source File"},  {"SettingsBtn", "Recognition Settings"},
        {"EquaBtn", "Show Equalizer"},           {"OptionsBtn", "General Options"}, {"ArrangeBtn", "Arrange Windows"},
        {"MixerBtn", "Mixer Settings"},          {"SyncPlayBtn", "Synchronous Playback"},
    };
    for (const auto& [name, hint] : buttons) {
        const QString large = name;
        // The small twin's name is the large one's plus "S", with a single exception: "OpenBtn"
        // gives "OpenBtnS", but "CloseButton" gives "CloseBtnS".
        const QString small = large == "CloseButton" ? QStringLiteral("CloseBtnS") : large + "S";
        for (const QString& button : {large, small}) {
            ASSERT_NE(form->Button(button), nullptr) << button.toStdString();
            EXPECT_EQ(form->Button(button)->statusTip(), hint) << button.toStdString();
            EXPECT_EQ(form->Button(button)->toolTip(), hint) << button.toStdString();
        }
        // The large bar's buttons are 50x50 and the small bar's are 28x29, whatever the hint text.
        EXPECT_EQ(form->Button(large)->size(), QSize(50, 50));
        EXPECT_EQ(form->Button(small)->size(), QSize(28, 29));
    }
}

// With no document open, only Open is usable. SyncPlayBtn has no small twin, so it is checked only
// once.
TEST_F(MainFormTest, WithoutDocumentWindowsOnlyOpenIsEnabled) {
    EXPECT_TRUE(form->Button("OpenBtn")->isEnabled());
    for (const char* name : {"SaveBtn", "CloseButton", "GoBtn", "SyncPlayBtn", "SaveBtnS", "CloseBtnS", "GoBtnS"}) {
        EXPECT_FALSE(form->Button(name)->isEnabled()) << name;
    }
    EXPECT_FALSE(form->Item("Go1")->isEnabled());
    EXPECT_TRUE(form->Item("FileOpenItem")->isEnabled());
}

// Each toolbar button is bound to the menu action, not set up once. Toggling the action to true,
// false and true, and seeing both buttons follow every step, proves the binding.
TEST_F(MainFormTest, EachCommandIsOneActionTheMenuAndBothToolBarsShare) {
    // Each button runs its menu item's action, and is enabled with it.
    const std::pair<const char*, const char*> commands[] = {
        {"FileOpenItem", "OpenBtn"}, {"Save1", "SaveBtn"}, {"FileCloseItem", "CloseButton"}, {"Go1", "GoBtn"}};
    for (const auto& [item, large] : commands) {
        const QString small = QString(large) == "CloseButton" ? QStringLiteral("CloseBtnS") : QString(large) + "S";
        QAction* action = form->Item(item);
        ASSERT_NE(action, nullptr) << item;
        for (const bool enabled : {true, false, true}) {
            action->setEnabled(enabled);
            EXPECT_EQ(form->Button(large)->isEnabled(), enabled) << large;
            EXPECT_EQ(form->Button(small)->isEnabled(), enabled) << small.toStdString();
        }
    }
    // The counter is connected to the action, not to the buttons, so two clicks that raise it to 2
    // show that both buttons run the one action.
    int triggered = 0;
    QObject::connect(form->Item("FileOpenItem"), &QAction::triggered, [&] { ++triggered; });
    form->Button("OpenBtn")->click();
    form->Button("OpenBtnS")->click();
    EXPECT_EQ(triggered, 2);
    // The one handler asked for a file each time (the test's chooser cancels).
    EXPECT_EQ(dialogs.size(), 2u);
}

// A newline in a hint becomes a space, so "Open an\nexisting file" reads "Open an existing file"
// on the single status line.
TEST_F(MainFormTest, HintsAppearInTheStatusLineOnOneLine) {
    QStatusTipEvent tip(QStringLiteral("Open an\nexisting file"));
    QApplication::sendEvent(form.get(), &tip);
    EXPECT_EQ(form->StatusText(), "Open an existing file");
}

// StatusText still holds the whole hint; only the painting cuts it. The window's size and minimum
// width must not grow to fit the long text.
TEST_F(MainFormTest, ALongHintIsCutAtTheStatusLinesEndAndNeverWidensTheWindow) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QSize before = form->size();
    const QString hint = QStringLiteral("/a/folder/") + QString(400, QLatin1Char('x')) + QStringLiteral(".mid");
    QStatusTipEvent tip(hint);
    QApplication::sendEvent(form.get(), &tip);
    // Gives queued layout requests time to run, so a status line that asked for more width would
    // have resized the window before the size is compared.
    QTest::qWait(50);
    EXPECT_EQ(form->StatusText(), hint);
    EXPECT_EQ(form->size(), before);
    EXPECT_LE(form->minimumSizeHint().width(), before.width());
}

// The recorder and the settings dialog run modally over the main window. Their hints must still
// reach the main window's status line, and the line must clear again when the pointer leaves.
TEST_F(MainFormTest, TheHintsOfTheRecorderAndTheSettingsDialogReachTheStatusLineWhileTheyAreModal) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    TSettings settings(SettingsDialogServices{GetAlgorithmData(), GetGenData(), TheKuvoReg, {}}, form.get());
    struct Case {
        QWidget* control;
        const char* hint;
    };
    // Finds a settings control by its object name. A missing name fails the test here instead of
    // crashing later on a null pointer.
    const auto settingsControl = [&](const char* name) {
        auto* control = settings.findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    };
    // Makes the tab that holds the control current, since a real pointer can only reach a control
    // on the page that is shown.
    const auto onItsPage = [&](QWidget* control) {
        auto* pages = settings.findChild<QTabWidget*>();
        for (int page = 0; pages && page < pages->count(); ++page)
            if (pages->widget(page)->isAncestorOf(control)) pages->setCurrentIndex(page);
    };
    const std::vector<Case> recorderCases{
        {recorder->PrepareBtn, "Prepare disk file for immediate recording"},
        {recorder->RecordBtn, "Start recording"},
        {recorder->RateCombo, "Number of samples per second"},
        {recorder->StereoRB, "Number of channels"},  // the group's hint
        {recorder->MeterCBox, "Turns Meter on or off."},
        {recorder->DoneBtn, "Proceed with recorded file"},
    };
    const std::vector<Case> settingsCases{
        {settingsControl("STimeTick"), "Precision of determining note times."},
        {settingsControl("Label8"), "Notes shorter will be discarded"},
        {settingsControl("SPeakVoice"), "How many notes can start in one moment"},
        {settingsControl("SMusicPatch"), "Which instrument to assign notes to"},
    };
    // The pointer comes onto each control in turn from outside the dialog,
    // then leaves it again: every widget from the dialog down to the
    // control is entered and left, as Qt does. (The offscreen platform
    // keeps no stacking order, so a real pointer move over the main window
    // would land in the main window.)
    const auto chain = [](QWidget* control) {
        QList<QWidget*> widgets;
        for (QWidget* widget = control; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget())
            widgets.prepend(widget);
        return widgets;
    };
    // QTimer::singleShot(0) runs the hovering from inside dialog.exec()'s own event loop. The
    // events therefore arrive while the dialog is modal, and reject ends the loop when the cases
    // are done.
    const auto hover = [&](QDialog& dialog, const std::vector<Case>& cases) {
        QStringList seen;
        QTimer::singleShot(0, &dialog, [&] {
            for (const Case& c : cases) {
                onItsPage(c.control);
                for (QWidget* widget : chain(c.control)) {
                    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
                    QCoreApplication::sendEvent(widget, &enter);
                }
                // The status text is taken once after the enter events, where the hint is
                // expected, and once after the leave events, where it should be empty. That is why
                // the expected list pairs each hint with an empty string.
                seen.push_back(form->StatusText());
                const QList<QWidget*> widgets = chain(c.control);
                // Leave events go in reverse order, from the control up to the dialog, mirroring
                // the enters.
                for (auto widget = widgets.rbegin(); widget != widgets.rend(); ++widget) {
                    QEvent leave(QEvent::Leave);
                    QCoreApplication::sendEvent(*widget, &leave);
                }
                seen.push_back(form->StatusText());
            }
            dialog.reject();
        });
        dialog.exec();
        QStringList expected;
        for (const Case& c : cases) expected << QString::fromLatin1(c.hint) << QString();
        EXPECT_EQ(seen.join(" | ").toStdString(), expected.join(" | ").toStdString()) << dialog.windowTitle().toStdString();
    };
    hover(*recorder, recorderCases);
    hover(settings, settingsCases);
}

// ApplyOptions returns 0 when it accepts the options. The two flags choose between the large and
// small toolbar and between the animated and the still logo.
TEST_F(MainFormTest, ApplyOptionsShowsTheChosenToolBarAndLogo) {
    EXPECT_TRUE(form->LargeBarShown());
    EXPECT_TRUE(form->AnimationShown());
    GetGenData().Block.LargeIcons = 0;
    GetGenData().Block.ShowAnimation = 0;
    EXPECT_EQ(form->ApplyOptions(), 0);
    EXPECT_FALSE(form->LargeBarShown());
    EXPECT_FALSE(form->AnimationShown());
    const int frame = form->LogoFrame(false);
    form->Timer1Timer();
    // With animation off, a timer tick leaves the logo frame where it was.
    EXPECT_EQ(form->LogoFrame(false), frame);  // the still logo does not move
    GetGenData().Block.ShowAnimation = 1;
    form->ApplyOptions();
    form->Timer1Timer();
    // With animation on, each tick moves the frame forward by one and wraps at 12. Frame 11, for
    // example, becomes 0.
    EXPECT_EQ(form->LogoFrame(false), (frame + 1) % 12);
}

// A refused option makes ApplyOptions return 1 and show exactly one message. A valid device number
// is then accepted and passed to the MIDI output as its selected device.
TEST_F(MainFormTest, ApplyOptionsRefusesAMidiDeviceThatDoesNotExist) {
    MessageLog log;
    GetGenData().Block.MidiDevice = 5;
    EXPECT_EQ(form->ApplyOptions(), 1);
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].first, "Error setting Options");
    EXPECT_EQ(log.shown[0].second, "This MIDI device does not exist");
    GetGenData().Block.MidiDevice = 1;
    EXPECT_EQ(form->ApplyOptions(), 0);
    EXPECT_EQ(midiOut->SelectedDevice(), 1u);
}

TEST_F(MainFormTest, ApplyOptionsRefusesATemporaryFolderThatNoLongerExists) {
    MessageLog log;
    // The option names a folder inside the config root that was never created.
    GetGenData().TempDir = hstring((config.path() + "/gone").toLocal8Bit().constData());
    EXPECT_EQ(form->ApplyOptions(), 1);
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].second, "The temporary files folder does not exist");
}

// At each start the stored options are refused. The engine must still get a temporary folder: the
// per-user cache folder under the config root, or the folder the options name when that folder
// exists.
TEST_F(MainFormTest, AStartWhoseOptionsAreRefusedMakesItsTemporaryFilesInARealFolder) {
    QTemporaryDir own;
    const QString perUser = config.path() + "/cache/Kestrelvandomires/tmp";
    const std::string gone = (config.path() + "/gone").toStdString();
    const struct {
        const char* refused;
        std::function<void(wGenData&)> store;
        QString folder;
    } cases[] = {
        {"a MIDI device that does not exist", [](wGenData& options) { options.Block.MidiDevice = 99; }, perUser},
        {"a wave device that does not exist", [](wGenData& options) { options.Block.WaveDevice = 99; }, perUser},
        {"a folder removed since", [&](wGenData& options) { options.TempDir = hstring(gone.c_str()); }, perUser},
        {"a MIDI device that does not exist, with a folder of the options' own",
         [&](wGenData& options) {
             options.Block.MidiDevice = 99;
             options.TempDir = hstring(own.path().toLocal8Bit().constData());
         },
         own.path()},
    };
    for (const auto& start : cases) {
        // The options stored as a close stores them, then a new start of a
        // program whose engine has no temporary folder yet.
        start.store(GetGenData());
        form->show();
        ASSERT_TRUE(form->close());
        // Wiping GenData and the engine's temporary folder means the new form can only learn its
        // options from the store, as at a real program start.
        GetGenData() = wGenData();
        set_temp_dir(hstring(""));
        MessageLog log;
        makeForm();
        ASSERT_EQ(log.shown.size(), 1u) << start.refused;
        EXPECT_EQ(log.shown[0].first, "Error setting Options");
        // A temporary file is made after the start so that its folder can be compared: "w_" is its
        // prefix and "wav" its extension.
        const std::unique_ptr<htempfile> file = make_temp_file("w_", "wav");
        EXPECT_EQ(QFileInfo(QFile::decodeName(file->path().c_str())).absolutePath(), start.folder) << start.refused;
        // Clears this case's options, so the next case's close stores only that case's damage.
        GetGenData() = wGenData();
    }
}

// A wave device number is checked against the devices that exist now: 2 is accepted while there
// are two outputs and refused once only one is left. -1 is refused as well, and each refusal gives
// the same text.
TEST_F(MainFormTest, ApplyOptionsRefusesAWaveDeviceThatNoLongerExistsWithNoWaveWindowOpen) {
    MessageLog log;
    waveOut.SetDevices({"First Output", "Second Output"});
    GetGenData().Block.WaveDevice = 2;
    EXPECT_EQ(form->ApplyOptions(), 0);
    waveOut.SetDevices({"First Output"});
    EXPECT_EQ(form->ApplyOptions(), 1);
    GetGenData().Block.WaveDevice = -1;  // a combo left without a selection
    EXPECT_EQ(form->ApplyOptions(), 1);
    ASSERT_EQ(log.shown.size(), 2u);
    for (const auto& [caption, text] : log.shown) {
        EXPECT_EQ(caption, "Error setting Options");
        EXPECT_EQ(text, "This WAVE device does not exist");
    }
}

// Each case puts one out-of-range geometry value into the store. The form must come up at its
// default size and place, and the next close must write its real size back.
TEST_F(MainFormTest, AStoredPlaceTheDesktopCannotShowLeavesTheDefaultPlaceAndExitWritesTheRealOne) {
    form->show();
    const QRect defaults = form->geometry();
    const QPoint defaultPosition = form->pos();
    ASSERT_TRUE(form->close());
    const QString stored = storeText();
    const struct {
        const char* name;
        const char* value;
    } damages[] = {
        {"Width", "7fffffff"}, {"Height", "7fffffff"}, {"Width", "00007fff"},
        {"Left", "ffff8ad0"},  {"Top", "00100000"},   {"Left", "7fffff00"},
    };
    for (const auto& damage : damages) {
        // withDword replaces the named DWORD value in the stored text.
        const QString text = withDword(stored, damage.name, QString::fromLatin1(damage.value));
        // If the value name was not found, the text would be unchanged and the case would test
        // nothing, so the test stops.
        ASSERT_NE(text, stored);
        ASSERT_TRUE(writeStoreText(text));
        makeForm();
        form->show();
        EXPECT_EQ(form->geometry().size(), defaults.size()) << damage.name << " " << damage.value;
        EXPECT_EQ(form->pos(), defaultPosition) << damage.name << " " << damage.value;
        ASSERT_TRUE(form->close());
        const QString written = storeText();
        // The store writes the width as eight lowercase hex digits, so 640 pixels would appear as
        // "dword:00000280".
        EXPECT_TRUE(written.contains(QStringLiteral("\"Width\"=dword:%1").arg(form->geometry().width(), 8, 16, QLatin1Char('0'))))
            << written.toStdString();
        EXPECT_TRUE(written.contains(QStringLiteral("\"Height\"=dword:%1").arg(form->geometry().height(), 8, 16, QLatin1Char('0'))));
    }
}

// The two help items ask for two help contexts, recorded in order. About is counted on its own and
// asks for no context. Each readme opens by its file name in the program folder.
TEST_F(MainFormTest, HelpItemsOpenTheirContextsAndTheReadmesOpenFromTheProgramFolder) {
    form->Item("HelpTopics1")->trigger();
    form->Item("Features1")->trigger();
    form->Item("HelpAboutItem")->trigger();
    form->Item("EnglishReadme1")->trigger();
    form->Item("ReadMe1")->trigger();
    EXPECT_EQ(helpContexts, (std::vector<int>{0, 10250}));
    EXPECT_EQ(aboutShown, 1);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], form->ProgramDir() + "/readme.txt");
    EXPECT_EQ(opened[1], form->ProgramDir() + "/readmer.txt");
}

// Each dialog has three ways in, the menu item and both toolbar buttons, so each counter ends at
// 3.
TEST_F(MainFormTest, TheOptionsMenuAndTheirButtonsShowTheOptionsAndTheSettingsDialogs) {
    form->Item("InterfaceSettings1")->trigger();
    for (const char* name : {"OptionsBtn", "OptionsBtnS"}) form->Button(name)->click();
    EXPECT_EQ(optionsShown, 3);
    form->Item("RecognitionSettings1")->trigger();
    for (const char* name : {"SettingsBtn", "SettingsBtnS"}) form->Button(name)->click();
    EXPECT_EQ(settingsShown, 3);
}

TEST_F(MainFormTest, TheRecorderRecordsFromTheVirtualInputLikeEveryOtherDevice) {
    form->show();
    // The recorder's device list starts with Wave Mapper, followed by the virtual input device.
    EXPECT_EQ(recorder->RecordDeviceNames(), (QStringList{"Wave Mapper", "Virtual Wave Input"}));
}

// A store of another version of the program: its options are not taken, but
// the tool windows' states are.
TEST_F(MainFormTest, OptionsOfAnotherVersionGiveTheDefaultsAndTheToolWindowStatesStillLoad) {
    // The form is destroyed first, so the store written below is what the next form reads, with no
    // close overwriting it.
    form.reset();
    wGenData other;
    // A version number other than the program's own marks these options as foreign; LargeIcons is
    // set to 0 so that taking them would show.
    other.Block.Version = 28;
    other.Block.LargeIcons = 0;
    hmb bytes(2048);
    // Serialises the options block into the buffer. The buffer's size then gives both the byte
    // count written as hex and the "Options Size" value.
    other.write(bytes);
    QStringList hex;
    for (int32_t i = 0; i < bytes.size(); ++i) hex << QStringLiteral("%1").arg(bytes.buf()[i], 2, 16, QLatin1Char('0'));
    QFile store(storePath());
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write(("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrelvandomires\\KUVO 2.70]\n"
                 "\"Options\"=hex:" + hex.join(',') + QStringLiteral("\n\"Options Size\"=dword:%1\n").arg(bytes.size(), 8, 16, QLatin1Char('0')) +
                 // 44100 Hz stereo, 16 bits, from the Wave Mapper, into temporary files
                 "\"Wave Recording Data\"=hex:00,00,00,00,10,00,00,00,44,ac,00,00,02,00,00,00,01,00,00,00\n"
                 "\"Wave Recording Data Size\"=dword:00000014\n")
                    .toUtf8());
    store.close();
    // The recorder is moved off the stored rate and channel count first, so the checks below prove
    // the stored state was loaded.
    recorder->RateCombo->setCurrentIndex(2);
    recorder->MonoRB->setChecked(true);
    MessageLog messages;
    makeForm();
    form->show();
    // Options of another version are dropped without a message, and LargeIcons goes back to its
    // default of 1.
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(GetGenData().Block.LargeIcons, 1);
    EXPECT_TRUE(form->LargeBarShown());
    EXPECT_EQ(recorder->RateCombo->currentText(), "44100");
    EXPECT_TRUE(recorder->StereoRB->isChecked());
}

TEST_F(MainFormTest, F1InTheMainWindowOpensTheHelpContents) {
    form->show();
    // The key is sent to the window itself, so the F1 shortcut must work from the main window
    // without any child having focus.
    QTest::keyClick(form.get(), Qt::Key_F1);
    EXPECT_EQ(helpContexts, (std::vector<int>{0}));
}

// A close writes the block sizes as hex DWORDs: options 0x54, which is 84 bytes; wave recording
// 0x14, which is 20 bytes; and equalizer 4 bytes. It also writes a MainWindow subkey, but no
// "Settings" value.
TEST_F(MainFormTest, ClosingWritesTheStoreOnceShown) {
    form->show();
    EXPECT_TRUE(form->close());
    const QString text = storeText();
    EXPECT_TRUE(text.contains("\"Options Size\"=dword:00000054")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"Wave Recording Data Size\"=dword:00000014"));
    EXPECT_TRUE(text.contains("\"Equalizer Data Size\"=dword:00000004"));
    EXPECT_TRUE(text.contains("\\MainWindow]"));
    EXPECT_FALSE(text.contains("\"Settings\""));
}

// The engine's alerts, from the GUI thread or a long operation's worker,
// are the program's message boxes with no caption, shown on the GUI thread.
TEST_F(MainFormTest, TheEnginesAlertsShowAsMessageBoxesOnTheGuiThread) {
    // An alert raised on the GUI thread is shown at once. One raised on a worker is queued in
    // devices.notify and shown only once it is posted to the GUI thread.
    MessageLog messages;
    UserAlert(kAcmDriverBusyAlert);
    std::thread worker([] { UserAlert(kAcmDriverBusyAlert); });
    worker.join();
    ASSERT_EQ(messages.shown.size(), 1u);  // the worker's waits for the GUI thread
    // Forwards the worker's queued notice as a posted event and delivers it, which shows the
    // second box.
    for (const PostedMessage& notice : devices.notify.TakeAll()) windows.post(notice);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(messages.shown.size(), 2u);
    for (const auto& shown : messages.shown) {
        EXPECT_EQ(shown.first, "");
        EXPECT_EQ(shown.second, "The system is unable to open ACM driver. Maybe it is busy.");
    }
}

// The store's folder is a file: nothing can be written, which the user is
// told once, and the close goes on.
TEST_F(MainFormTest, AStoreThatCannotBeWrittenIsToldInOneBoxAndTheCloseGoesOn) {
    // A plain file replaces the store's folder, so writing the store fails with ENOTDIR, and the
    // message quotes that error in the local encoding.
    ASSERT_TRUE(QDir(config.path() + "/Kestrelvandomires").removeRecursively());
    QFile blocker(config.path() + "/Kestrelvandomires");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    form->show();
    MessageLog messages;
    // The close still succeeds and shows exactly one box, so the program can be left even when its
    // store cannot be written.
    EXPECT_TRUE(form->close());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, ui::defaultCaption());
    EXPECT_EQ(messages.shown[0].second, "Can not write the program store " + config.path() +
                                            "/Kestrelvandomires/kuvo.reg: " + QString::fromLocal8Bit(std::strerror(ENOTDIR)));
}

// Only regular files of a known kind open. The upper-case ".GS" counts, a folder named "folder.gs"
// and a missing file are skipped without a word, and the text file gives one message.
TEST_F(MainFormTest, TheCommandLineOpensEachRegularGSFileInAWindowCaptionedWithItsPath) {
    QTemporaryDir files;
    const QString upper = files.filePath("song.GS");
    const QString lower = files.filePath("take.gs");
    for (const QString& path : {upper, lower}) ASSERT_EQ(MakeGS(50, 441, -2000)->save(QFile::encodeName(path).constData()), 0);
    const QString folder = files.filePath("folder.gs");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString text = files.filePath("notes.txt");
    QFile(text).open(QIODevice::WriteOnly);
    MessageLog messages;
    form->OpenCommandLineFiles({upper, folder, text, files.filePath("missing.gs"), lower});
    EXPECT_EQ(captionsIn(*form), (QStringList{upper, lower}));
    // The folder and the missing name are skipped silently; the text file is no known kind.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, "Error opening file");
    EXPECT_EQ(messages.shown[0].second, "Unknown file type");
    // Deleting the sub-window closes the document, and closing is what puts its file on the recent
    // list; the second window is still open, so only upper is listed.
    delete form->Workspace()->subWindowList().front();
    EXPECT_EQ(form->RecentFiles(), (QStringList{upper}));
}

// A GS file that fails to read opens no window and never enters the recent list.
TEST_F(MainFormTest, ADamagedGSFileShowsTheReadingErrorAndOpensNoWindow) {
    QTemporaryDir files;
    const QString damaged = files.filePath("damaged.gs");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not GS");
    file.close();
    MessageLog messages;
    form->OpenCommandLineFiles({damaged});
    EXPECT_TRUE(form->Workspace()->subWindowList().isEmpty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, "Error opening file");
    EXPECT_EQ(messages.shown[0].second, "Error reading GS file (May be wrong version)");
    EXPECT_TRUE(form->RecentFiles().isEmpty());
}

TEST_F(MainFormTest, ArrangingKeepsAGSWindowAtTheSizeOfItsPicture) {
    QTemporaryDir files;
    const QString path = files.filePath("song.gs");
    ASSERT_EQ(MakeGS(50, 441, -2000)->save(QFile::encodeName(path).constData()), 0);
    form->resize(1200, 900);
    form->show();
    form->OpenCommandLineFiles({path});
    QMdiSubWindow* window = form->Workspace()->subWindowList().value(0);
    ASSERT_NE(window, nullptr);
    // After the automatic arrangement, a GS window keeps its minimum size, the size of its
    // picture, instead of being stretched to fill the workspace.
    EXPECT_EQ(window->size(), window->minimumSize());
    EXPECT_LT(window->width(), form->Workspace()->width());
}

namespace {

// A document window of any kind, recording the names it is saved under.
struct KindChild final : TGenMDIChild {
    // Save records the name and reports success without writing anything. The minimum size gives
    // the arrangement tests something to lay out.
    KindChild(TChildHost& host, TMDIChildKind kind) : TGenMDIChild(host, kind) { setMinimumSize(120, 80); }
    bool Save(const QString& fileName) override {
        savedAs << fileName;
        return true;
    }
    QStringList savedAs;
};

// Writes a generated GS document under the name and returns its path. EXPECT is used instead of
// ASSERT because an ASSERT cannot return from a function that returns a value.
QString savedGS(const QTemporaryDir& files, const QString& name) {
    const QString path = files.filePath(name);
    EXPECT_EQ(MakeGS(50, 441, -2000)->save(QFile::encodeName(path).constData()), 0);
    return path;
}

QByteArray bytesOf(const std::vector<uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Unlike itemsOf, separators are kept as their own text.
QStringList textsOf(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    return texts;
}

}  // namespace

// Exit asks every unsaved window before any closes: a Cancel keeps also the
// windows that answered before it, and the wave window.
TEST_F(MainFormTest, CancellingTheExitKeepsEveryWindowAndTheNextExitAsksAgain) {
    QTemporaryDir files;
    // Turned off, as in each test here that opens a wave file.
    GetGenData().Block.CompressedToTemp = 0;
    const QString song = files.filePath("song.mid");
    QFile midi(song);
    ASSERT_TRUE(midi.open(QIODevice::WriteOnly));
    midi.write(bytesOf(testsig::TimedSong({{0, 60}, {500, 64}}, 1000)));
    midi.close();
    form->show();
    MessageLog messages;
    form->OpenCommandLineFiles({toneFile(files, "tone.wav"), song, savedGS(files, "take.gs")});
    ASSERT_EQ(form->Workspace()->subWindowList().size(), 3);
    for (QMdiSubWindow* window : form->Workspace()->subWindowList()) {
        auto* child = dynamic_cast<TGenMDIChild*>(window->widget());
        // Only the MIDI and GS windows are marked unsaved, so the exit asks two questions; the
        // wave window asks nothing.
        if (child->Kind != ckWave) child->Saved = 0;
    }
    {
        // The first question is answered No and the second Cancel. The close fails, and the window
        // answered No before the Cancel stays open as well.
        QuestionAnswerer answers({QMessageBox::No, QMessageBox::Cancel});
        EXPECT_FALSE(form->close());
        EXPECT_EQ(answers.questions.size(), 2);
    }
    // Runs pending deferred deletes, so a window scheduled to close would already be gone when the
    // windows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->Workspace()->subWindowList().size(), 3);
    EXPECT_EQ(GetShellFlags().WaveOpen, 1);
    // No window closed, and closing is what fills the recent list, so it stays empty.
    EXPECT_TRUE(form->RecentFiles().isEmpty());
    // The next exit asks both questions again, so a cancelled exit remembers no earlier answer;
    // two No answers let every window close and clear the wave flag.
    QuestionAnswerer answers({QMessageBox::No, QMessageBox::No});
    EXPECT_TRUE(form->close());
    EXPECT_EQ(answers.questions.size(), 2);
    EXPECT_EQ(GetShellFlags().WaveOpen, 0);
    EXPECT_TRUE(messages.shown.empty());
}

// The kind comes from the extension, without regard to case: ".midi" is unknown even with a MIDI
// header, while ".MiD" is read as MIDI. A missing ".mid" fails in the MIDI reader, but a missing
// ".wav", a pipe, a folder and ".cda" are all unknown.
TEST_F(MainFormTest, FilesOfNoKnownKindSayUnknownFileTypeAndDamagedDocumentsTheirReadersTexts) {
    QTemporaryDir files;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(files.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return files.filePath(name);
    };
    const auto pipe = [&](const QString& name) {
        // mkfifo makes a named pipe with a known extension, so a file that is not regular is
        // refused even when its name looks right.
        EXPECT_EQ(mkfifo(QFile::encodeName(files.filePath(name)).constData(), 0600), 0);
        return files.filePath(name);
    };
    const auto folder = [&](const QString& name) {
        EXPECT_TRUE(QDir(files.path()).mkdir(name));
        return files.filePath(name);
    };
    const std::pair<QString, QString> cases[] = {
        {write("notes.txt", "text"), "Unknown file type"},
        {write("song.midi", "MThd"), "Unknown file type"},
        {files.filePath("missing.wav"), "Unknown file type"},
        // A file the sequencer cannot play has no length.
        {write("song.MiD", "MThd"), "MIDI file too short"},
        {write("empty.mid", QByteArray()), "MIDI file too short"},
        {write("short.mid", bytesOf(testsig::TimedSong({{0, 60}}, 99))), "MIDI file too short"},
        {write("damaged.gs", "not GS"), "Error reading GS file (May be wrong version)"},
        {files.filePath("missing.mid"), "Error reading MIDI file"},
        {pipe("pipe.gs"), "Unknown file type"},
        {folder("folder.mid"), "Unknown file type"},
        {write("track01.cda", QByteArray()), "Unknown file type"},
    };
    for (const auto& [path, text] : cases) {
        MessageLog messages;
        form->OpenFileByName(path);
        ASSERT_EQ(messages.shown.size(), 1u) << path.toStdString();
        EXPECT_EQ(messages.shown[0].first, "Error opening file");
        EXPECT_EQ(messages.shown[0].second, text) << path.toStdString();
        // The busy cursor set while a file opens must be removed on every failure path too.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_TRUE(form->Workspace()->subWindowList().isEmpty());
}

TEST_F(MainFormTest, FileOpenAsksWithTheOpenDialogAndOpensTheChosenFile) {
    QTemporaryDir files;
    const QString path = savedGS(files, "take.gs");
    // chosenNames is still empty here, so the dialog is cancelled and no window opens.
    form->Item("FileOpenItem")->trigger();  // cancelled
    EXPECT_TRUE(form->Workspace()->subWindowList().isEmpty());
    chosenNames.push_back(path);
    form->Button("OpenBtn")->click();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].mode, FileDialogRequest::Mode::Open);
    // The open dialog's filter must equal the one OpenDialogRequest builds for an empty name.
    EXPECT_EQ(dialogs[1].filter, OpenDialogRequest(QString()).filter);
    EXPECT_EQ(captionsIn(*form), (QStringList{path}));
}

TEST_F(MainFormTest, AClosedWindowIsListedUnderReopenAndChoosingItOpensItAgain) {
    QTemporaryDir files;
    const QString first = savedGS(files, "first.gs");
    // The ampersand must be doubled in the menu text, or Qt would read it as a shortcut marker and
    // hide it.
    const QString second = savedGS(files, "a & b.gs");
    // Reopen is disabled while the recent list is empty.
    EXPECT_FALSE(form->Item("FileReopenItem")->isEnabled());
    form->show();
    for (const QString& path : {first, second}) {
        form->OpenFileByName(path);
        form->Item("FileCloseItem")->trigger();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(form->Workspace()->subWindowList().isEmpty());
    // The most recently closed file comes first, so the menu numbers second as &1 and first as &2.
    EXPECT_EQ(form->RecentFiles(), (QStringList{second, first}));
    EXPECT_TRUE(form->Item("FileReopenItem")->isEnabled());
    QString shownSecond = second;
    shownSecond.replace("&", "&&");
    EXPECT_EQ(textsOf(form->ReopenMenu()), (QStringList{"&1 " + shownSecond, "&2 " + first}));
    // The second entry is first.gs, so triggering it reopens that file and captions its window
    // with the path.
    form->ReopenMenu()->actions().at(1)->trigger();
    EXPECT_EQ(captionsIn(*form), (QStringList{first}));
}

TEST_F(MainFormTest, TheRecentFilesSurviveARestartAndADamagedEntryLosesOnlyItself) {
    QTemporaryDir files;
    QStringList paths;
    // Prepending makes paths run 3, 2, 1, so they are opened in the order 1, 2, 3.
    for (const char* name : {"1.gs", "2.gs", "3.gs"}) paths.prepend(savedGS(files, name));
    form->show();
    form->OpenCommandLineFiles({paths[2], paths[1], paths[0]});
    ASSERT_TRUE(form->close());
    ASSERT_EQ(form->RecentFiles().size(), 3);
    const QStringList closed = form->RecentFiles();
    makeForm();
    EXPECT_EQ(form->RecentFiles(), closed);
    EXPECT_EQ(form->ReopenMenu()->actions().size(), 3);
    // Destroying the form before editing the store keeps any later close from overwriting the
    // edit.
    form.reset();

    const QString store = storePath();
    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    const QString second = "\"Recent File 2\"=\"" + closed[1] + "\"";
    ASSERT_TRUE(text.contains(second)) << text.toStdString();
    // The second entry's string is replaced by a DWORD. Loading must drop just that entry and keep
    // the others in order.
    text.replace(second, "\"Recent File 2\"=dword:00000007");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();
    makeForm();
    EXPECT_EQ(form->RecentFiles(), (QStringList{closed[0], closed[2]}));
    EXPECT_EQ(form->ReopenMenu()->actions().size(), 2);
    form->show();
    ASSERT_TRUE(form->close());
    // The next close writes the count of entries actually loaded, 2, instead of the damaged
    // store's 3.
    EXPECT_TRUE(storeText().contains("\"Recent File Count\"=dword:00000002"));
}

// Save As opens at the window's own file with the GS filter. A name without an extension gets
// ".gs", and the window takes the new name as its caption.
TEST_F(MainFormTest, SaveAsAsksWithTheGSDialogAtTheWindowsNameAndAddsTheExtension) {
    QTemporaryDir files;
    const QString path = savedGS(files, "take.gs");
    form->show();
    form->OpenFileByName(path);
    // No name is queued yet, so this dialog is cancelled.
    form->Button("SaveBtn")->click();  // cancelled: nothing written
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].mode, FileDialogRequest::Mode::Save);
    EXPECT_EQ(dialogs[0].fileName, path);
    EXPECT_EQ(dialogs[0].filter, "GS Files (*.gs *.GS);;All Files (*)");
    chosenNames.push_back(files.filePath("copy"));
    form->Item("Save1")->trigger();
    EXPECT_TRUE(QFileInfo(files.filePath("copy.gs")).isFile());
    EXPECT_EQ(captionsIn(*form), (QStringList{files.filePath("copy.gs")}));
}

// SaveChildAs chooses the dialog by the window's kind. For MIDI, "other" becomes "other.mid" and
// the window's Save gets that name.
TEST_F(MainFormTest, SaveChildAsUsesTheDialogOfTheWindowsKind) {
    KindChild midi(*form, ckMIDI);
    midi.FileName = QStringLiteral("/music/take.mid");
    chosenNames.push_back(QStringLiteral("/music/other"));
    EXPECT_TRUE(form->SaveChildAs(midi));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].fileName, "/music/take.mid");
    EXPECT_EQ(dialogs[0].filter, "Midi Files (*.mid *.MID);;All Files (*)");
    EXPECT_EQ(midi.savedAs, (QStringList{"/music/other.mid"}));
    // The queue is empty, so this dialog is cancelled and the call returns false; the fixture
    // still logs the request, and dialogs reaches 2.
    EXPECT_FALSE(form->SaveChildAs(midi));  // cancelled
    KindChild wave(*form, ckWave);
    // A wave window is saved with no dialog at all: the call returns true while dialogs stays at
    // 2.
    EXPECT_TRUE(form->SaveChildAs(wave));
    EXPECT_EQ(dialogs.size(), 2u);
}

TEST_F(MainFormTest, SaveCloseAndGoFollowTheKindOfTheActiveWindow) {
    form->show();
    struct KindCase {
        TMDIChildKind kind;
        bool save, go;
    };
    // Save is enabled for MIDI and GS windows, and Go for wave and GS windows. Close is enabled
    // for every kind, and SyncPlay for none while a window of one kind stands alone.
    const KindCase cases[] = {{ckWave, false, true}, {ckMIDI, true, false}, {ckGS, true, true}};
    for (const KindCase& c : cases) {
        auto* child = new KindChild(*form, c.kind);
        QMdiSubWindow* window = form->Workspace()->addChild(child);
        window->show();
        form->Workspace()->setActiveSubWindow(window);
        // UpdateMenuItems recomputes the enabled states from the active window; ActiveChildKind is
        // set as part of that.
        form->UpdateMenuItems();
        EXPECT_EQ(ActiveChildKind, c.kind);
        for (const char* name : {"SaveBtn", "SaveBtnS"}) EXPECT_EQ(form->Button(name)->isEnabled(), c.save) << name << c.kind;
        for (const char* name : {"GoBtn", "GoBtnS"}) EXPECT_EQ(form->Button(name)->isEnabled(), c.go) << name << c.kind;
        for (const char* name : {"CloseButton", "CloseBtnS"}) EXPECT_TRUE(form->Button(name)->isEnabled()) << name;
        EXPECT_EQ(form->Item("Save1")->isEnabled(), c.save);
        EXPECT_EQ(form->Item("Go1")->isEnabled(), c.go);
        EXPECT_TRUE(form->Item("FileCloseItem")->isEnabled());
        EXPECT_FALSE(form->Button("SyncPlayBtn")->isEnabled());
        delete window;
        // With the only window deleted, a refresh must disable Close again.
        form->UpdateMenuItems();
        EXPECT_FALSE(form->Button("CloseButton")->isEnabled());
    }
}

// The device chosen in the options must reach the open wave window as well: option 2 opens device
// id 1 here.
TEST_F(MainFormTest, ApplyOptionsGivesTheOpenWaveWindowItsPlaybackDevice) {
    QTemporaryDir files;
    GetGenData().Block.CompressedToTemp = 0;
    waveOut.SetDevices({"First Output", "Second Output"});
    form->OpenFileByName(toneFile(files, "tone.wav"));
    ASSERT_EQ(GetShellFlags().WaveOpen, 1);
    TWaveChild* wave = GetShellFlags().WaveWindow;
    GetGenData().Block.WaveDevice = 2;
    EXPECT_EQ(form->ApplyOptions(), 0);
    // Records how many opens came before, so that only the opens of the playback below are
    // checked.
    const size_t opened = waveOut.Opens().size();
    wave->PlayAll();
    wave->StopPlaying();
    const std::vector<WaveOpenRecord> opens = waveOut.Opens();
    ASSERT_GT(opens.size(), opened);
    for (size_t i = opened; i < opens.size(); ++i) EXPECT_EQ(opens[i].deviceId, 1);
    // There are only two outputs, so 3 is refused.
    GetGenData().Block.WaveDevice = 3;
    MessageLog log;
    EXPECT_EQ(form->ApplyOptions(), 1);
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].second, "This WAVE device does not exist");
}

// Of several audio files on the command line, only the first opens. The later ones are dropped
// without the reload question, while the MIDI file still opens.
TEST_F(MainFormTest, TheCommandLineOpensOnlyTheFirstAudioFileWithoutAQuestion) {
    QTemporaryDir files;
    GetGenData().Block.CompressedToTemp = 0;
    const QString first = toneFile(files, "first.wav");
    const QString second = toneFile(files, "second.wav");
    const QString song = files.filePath("song.mid");
    QFile midi(song);
    ASSERT_TRUE(midi.open(QIODevice::WriteOnly));
    midi.write(bytesOf(testsig::TimedSong({{0, 60}}, 500)));
    midi.close();
    MessageLog messages;
    form->OpenCommandLineFiles({first, second, song});
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(reloadAsked, 0);
    EXPECT_EQ(GetShellFlags().WaveOpen, 1);
    EXPECT_EQ(waveCaption(), first);
    QStringList captions = captionsIn(*form);
    captions.sort();
    EXPECT_EQ(captions, (QStringList{first, song}));
}

TEST_F(MainFormTest, ASecondAudioFileAsksBeforeItReplacesTheOpenOneWhenTheOptionsSaySo) {
    QTemporaryDir files;
    const QString first = toneFile(files, "first.wav");
    const QString second = toneFile(files, "second.wav");
    form->OpenFileByName(first);
    ASSERT_EQ(waveCaption(), first);
    // mrCancel plays the user's "No": the open wave stays and the question is counted.
    reloadAnswer = ui::mrCancel;  // "No"
    form->OpenFileByName(second);
    EXPECT_EQ(reloadAsked, 1);
    EXPECT_EQ(waveCaption(), first);
    reloadAnswer = ui::mrOk;  // "Yes"
    form->OpenFileByName(second);
    EXPECT_EQ(reloadAsked, 2);
    EXPECT_EQ(waveCaption(), second);
    // With the option off, the wave is replaced without a question, so reloadAsked stays at 2.
    GetGenData().Block.AskCloseWave = 0;
    form->OpenFileByName(first);
    EXPECT_EQ(reloadAsked, 2);
    EXPECT_EQ(waveCaption(), first);
    // The replaced wave window is deleted later; flushing deferred deletes leaves only the current
    // one to count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(captionsIn(*form), (QStringList{first}));
}

TEST_F(MainFormTest, GoOnAGSWindowOpensTheMIDIWindowOfItsRecognition) {
    QTemporaryDir files;
    const QString path = files.filePath("take.gs");
    // Loud bands make notes.
    ASSERT_EQ(MakeGS(200, 441, 0)->save(QFile::encodeName(path).constData()), 0);
    form->OpenFileByName(path);
    ASSERT_EQ(form->Workspace()->subWindowList().size(), 1);
    // Go1 is enabled only by this refresh, and triggering a disabled QAction does nothing.
    form->UpdateMenuItems();
    MessageLog messages;
    form->Item("Go1")->trigger();
    // Any message is reported as a failure with its text, so a broken recognition shows why.
    for (const auto& shown : messages.shown) ADD_FAILURE() << shown.first.toStdString() << ": " << shown.second.toStdString();
    QStringList captions = captionsIn(*form);
    captions.sort();
    ASSERT_EQ(captions.size(), 2);
    // The paths start with "/", which sorts before "U", so after sorting the recognition's window,
    // captioned "Unsaved \"...", comes second.
    EXPECT_TRUE(captions[1].startsWith("Unsaved \"")) << captions[1].toStdString();
    EXPECT_EQ(GetShellFlags().MidiWindowCount, 1);
}

// Starts each test with three GS windows in a 1200x900 main window.
class MainFormWindowsTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        form->resize(1200, 900);
        form->show();
        for (const char* name : {"1.gs", "2.gs", "3.gs"}) paths << savedGS(files, name);
        form->OpenCommandLineFiles(paths);
    }
    // Creation order, so index 0 is 1.gs, 1 is 2.gs and 2 is 3.gs, whatever window is active.
    QList<QMdiSubWindow*> windows() const { return form->Workspace()->subWindowList(QMdiArea::CreationOrder); }

    QTemporaryDir files;
    QStringList paths;
};

TEST_F(MainFormWindowsTest, TileAndArrangeLeaveNoWindowOverAnother) {
    // Cascade runs before each layout that is checked, so every window starts overlapped; a
    // cascade itself is not checked here.
    for (const char* item : {"WindowCascadeItem", "WindowTileItem", "WindowCascadeItem", "WindowNewArrange"}) {
        form->Item(item)->trigger();
        if (QString(item) == "WindowCascadeItem") continue;
        const auto list = windows();
        for (qsizetype i = 0; i < list.size(); ++i) {
            // Each window lies inside the viewport, and no two windows intersect.
            EXPECT_TRUE(form->Workspace()->viewport()->rect().contains(list[i]->geometry())) << item;
            for (qsizetype j = i + 1; j < list.size(); ++j)
                EXPECT_FALSE(list[i]->geometry().intersects(list[j]->geometry())) << item << i << j;
        }
    }
}

TEST_F(MainFormWindowsTest, CascadeStepsEachWindowDownAndRightOverTheOneBehind) {
    form->Item("WindowCascadeItem")->trigger();
    const auto list = form->Workspace()->documentWindows();  // front first
    ASSERT_EQ(list.size(), 3);
    for (qsizetype i = 0; i + 1 < list.size(); ++i) {
        // The window in front sits further right and further down than the one behind, while still
        // overlapping it.
        EXPECT_GT(list[i]->x(), list[i + 1]->x());
        EXPECT_GT(list[i]->y(), list[i + 1]->y());
        EXPECT_TRUE(list[i]->geometry().intersects(list[i + 1]->geometry()));
    }
}

TEST_F(MainFormWindowsTest, MinimizeAllGoesFromTheLastWindowOfTheListToTheFirst) {
    const auto list = form->Workspace()->documentWindows();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.front(), form->Workspace()->activeSubWindow());
    QStringList order;
    std::vector<QMetaObject::Connection> connections;
    // Logs each window's title at the moment its state changes into minimised, giving the order of
    // minimising.
    for (QMdiSubWindow* window : list) {
        connections.push_back(QObject::connect(window, &QMdiSubWindow::windowStateChanged, [&order, window](Qt::WindowStates before, Qt::WindowStates now) {
            if (!(before & Qt::WindowMinimized) && (now & Qt::WindowMinimized)) order << window->widget()->windowTitle();
        }));
    }
    form->Item("WindowMinimizeItem")->trigger();
    // Disconnects the lambdas, which hold references to locals, before a later state change could
    // run them.
    for (const auto& connection : connections) QObject::disconnect(connection);
    for (QMdiSubWindow* window : list) EXPECT_TRUE(window->isMinimized());
    QStringList backFirst;
    // The expected order is the document list reversed, from the back window to the front one.
    for (auto window = list.rbegin(); window != list.rend(); ++window) backFirst << (*window)->widget()->windowTitle();
    EXPECT_EQ(order, backFirst);
}

TEST_F(MainFormWindowsTest, ArrangeIconsLinesTheMinimisedWindowsUpAlongTheBottom) {
    form->Item("WindowMinimizeItem")->trigger();
    const auto list = windows();
    // Moves two minimised windows out of line, so the arrangement has to move them back.
    list[1]->move(300, 40);
    list[0]->move(10, 10);
    form->Item("WindowArrangeItem")->trigger();
    const int bottom = form->Workspace()->viewport()->height();
    int x = 0;
    for (QMdiSubWindow* window : list) {
        EXPECT_TRUE(window->isMinimized());
        // QRect::bottom() is top + height - 1, so the +1 puts each icon flush with the viewport's
        // bottom edge.
        EXPECT_EQ(window->geometry().bottom() + 1, bottom);
        EXPECT_EQ(window->x(), x);
        // Icons sit side by side in creation order: each starts where the one before it ends.
        x += window->width();
    }
}

TEST_F(MainFormWindowsTest, PickingAMinimisedWindowFromTheWindowListRestoresItAndMakesItActive) {
    form->Item("WindowMinimizeItem")->trigger();
    auto* menu = form->findChild<QMenu*>("Window1");
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();  // the list is made as the menu opens
    QMdiSubWindow* picked = windows()[1];
    QAction* entry = nullptr;
    for (QAction* action : menu->actions()) {
        // List entries carry the kuvoWindowListEntry property. Matching on the end of the text
        // skips the number prefix such as "&2 ".
        if (action->property("kuvoWindowListEntry").toBool() && action->text().endsWith(picked->windowTitle())) entry = action;
    }
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_FALSE(picked->isMinimized());
    EXPECT_EQ(form->Workspace()->activeSubWindow(), picked);
    // Only the picked window is restored; the others stay minimised.
    EXPECT_TRUE(windows()[0]->isMinimized());
    EXPECT_TRUE(windows()[2]->isMinimized());
}

TEST_F(MainFormTest, AMainWindowShownAgainRegistersNoMoreToolWindowStates) {
    form->show();
    // Two tool window states are registered, and a second form shown afterwards must not register
    // them again.
    EXPECT_EQ(PluginStore.StateCount(), 2);
    makeForm();
    form->show();
    EXPECT_EQ(PluginStore.StateCount(), 2);
}

TEST_F(MainFormTest, TheOpenDialogStartsAtTheLastFileOpenedAlsoAfterARestart) {
    QTemporaryDir files;
    const QString path = savedGS(files, "take.gs");
    MessageLog messages;
    form->show();
    chosenNames.push_back(path);
    form->Item("FileOpenItem")->trigger();
    // On a first start the open dialog has no file to start at.
    ASSERT_TRUE(dialogs.back().fileName.isEmpty());
    form->Item("FileOpenItem")->trigger();  // cancelled
    EXPECT_EQ(dialogs.back().fileName, path);
    chosenNames.push_back(files.filePath("copy"));
    // Save As stores its own dialog's last name, copy.gs, but that must not move the open dialog.
    form->Item("Save1")->trigger();
    ASSERT_TRUE(form->close());
    makeForm();
    form->Item("FileOpenItem")->trigger();
    // After a restart the open dialog still starts at the last file opened, read back from the
    // store.
    EXPECT_EQ(dialogs.back().fileName, path);
    KindChild gs(*form, ckGS);
    form->SaveChildAs(gs);
    // The window has no file name of its own, so the save dialog starts empty instead of at the
    // stored name.
    EXPECT_EQ(dialogs.back().fileName, "");  // the window's own name, not the stored one
    const QString store = storeText();
    EXPECT_TRUE(store.contains("\"SaveGSDlg.FileName\"=\"" + files.filePath("copy.gs") + "\"")) << store.toStdString();
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainFormTest, TheCommandLineOpensAMidiAndAGsFileInWindowsCaptionedWithTheirPathsSideBySide) {
    QTemporaryDir files;
    const QString song = files.filePath("song.mid");
    QFile midi(song);
    ASSERT_TRUE(midi.open(QIODevice::WriteOnly));
    midi.write(bytesOf(testsig::TimedSong({{0, 60}, {500, 64}}, 1000)));
    midi.close();
    const QString gs = savedGS(files, "song.gs");
    form->resize(1000, 700);
    form->show();
    MessageLog messages;
    form->OpenCommandLineFiles({song, gs});
    EXPECT_TRUE(messages.shown.empty());
    QStringList captions = captionsIn(*form);
    captions.sort();
    EXPECT_EQ(captions, (QStringList{gs, song}));
    const auto windows = form->Workspace()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    // Arranged: tiled, neither window over the other.
    EXPECT_FALSE(windows[0]->geometry().intersects(windows[1]->geometry()));
    EXPECT_EQ(GetShellFlags().MidiWindowCount, 1);
    form->UpdateMenuItems();
    for (QMdiSubWindow* window : windows) {
        form->Workspace()->setActiveSubWindow(window);
        // Go is enabled for the GS window and disabled for the MIDI window, while Save is enabled
        // for both.
        const bool midiActive = window->widget()->windowTitle() == song;
        EXPECT_TRUE(form->Item("Save1")->isEnabled());
        EXPECT_EQ(form->Item("Go1")->isEnabled(), !midiActive);
    }
}

// Whatever a damaged document holds, opening it ends in a window or in one
// message, never in a crash: every cut of a MIDI file and of a GS file.
TEST_F(MainFormTest, EveryTruncationOfAMidiOrAGsFileOpensAWindowOrShowsOneMessage) {
    QTemporaryDir files;
    const QByteArray midi = bytesOf(testsig::TimedSong({{0, 60}, {150, 62}, {300, 64}}, 400));
    QFile gsFile(savedGS(files, "whole.gs"));
    ASSERT_TRUE(gsFile.open(QIODevice::ReadOnly));
    const QByteArray gs = gsFile.readAll();
    gsFile.close();
    std::vector<std::pair<QString, QByteArray>> cuts;
    for (qsizetype length = 0; length < midi.size(); ++length) cuts.emplace_back("cut.mid", midi.left(length));
    // The GS file is cut at every length below 256 and then every 997 bytes: 254, 255, 256, then
    // 1253, 2250 and so on.
    for (qsizetype length = 0; length < gs.size(); length += length < 256 ? 1 : 997) cuts.emplace_back("cut.gs", gs.left(length));
    for (const auto& [name, bytes] : cuts) {
        QFile file(files.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        MessageLog messages;
        form->OpenFileByName(file.fileName());
        const auto windows = form->Workspace()->subWindowList();
        // Each cut must give a window or a message, never both and never neither.
        EXPECT_EQ(messages.shown.size() + static_cast<size_t>(windows.size()), 1u) << name.toStdString() << " cut at " << bytes.size();
        // The windows are deleted, so each cut is checked alone.
        for (QMdiSubWindow* window : windows) delete window;
    }
}

namespace {

// Writes a two-note MIDI song under the name and returns its path.
QString songFile(const QTemporaryDir& files, const QString& name) {
    const QString path = files.filePath(name);
    QFile midi(path);
    EXPECT_TRUE(midi.open(QIODevice::WriteOnly));
    midi.write(bytesOf(testsig::TimedSong({{0, 60}, {500, 64}}, 3000)));
    return path;
}

// Waits, with the events processed, until a Synchronous Playback has
// started both sides.
bool BothStart(const TMIDIChild& midi, const TWaveChild& wave) {
    // Polls while processing events, since both starts are driven from the GUI thread's event
    // loop; gives up after five seconds.
    return testsig::wait_for(
        [&] {
            QCoreApplication::processEvents();
            return midi.Playing() && wave.Playing() && !wave.PausedNow();
        },
        std::chrono::seconds(5));
}

// Returns null when no window has that caption.
QMdiSubWindow* windowCaptioned(const TMainForm& form, const QString& caption) {
    for (QMdiSubWindow* window : form.Workspace()->subWindowList())
        if (window->widget()->windowTitle() == caption) return window;
    return nullptr;
}

}  // namespace

TEST_F(MainFormTest, ArrangeLaysTheWaveWindowOverTheUpperHalfAndTheOthersBelowIt) {
    QTemporaryDir files;
    GetGenData().Block.CompressedToTemp = 0;
    form->resize(1000, 700);
    form->show();
    const QString wave = toneFile(files, "tone.wav");
    const QString song = songFile(files, "song.mid");
    const QString gs = savedGS(files, "take.gs");
    form->OpenCommandLineFiles({wave, song, gs});
    ASSERT_EQ(GetShellFlags().WaveOpen, 1);
    const QSize client = form->centralWidget()->size();
    // The usable height is the client height less the speed panel of the toolbar in use, less the
    // status panel, less 5. If that gave 600, for example, the wave window would be 300 high and
    // the others would start at y 300.
    const int height = client.height() - form->findChild<QWidget*>(form->LargeBarShown() ? "SpeedPanel" : "SpeedPanelS")->height() -
                       form->findChild<QWidget*>("StatusPanel")->height() - 5;
    EXPECT_EQ(windowCaptioned(*form, wave)->geometry(), QRect(0, 0, client.width() - 5, height / 2));
    for (const QString& below : {song, gs}) {
        const QMdiSubWindow* window = windowCaptioned(*form, below);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->y(), height / 2) << below.toStdString();
    }
    // The windows below the wave window are laid side by side.
    EXPECT_FALSE(windowCaptioned(*form, song)->geometry().intersects(windowCaptioned(*form, gs)->geometry()));
}

TEST_F(MainFormTest, SynchronousPlaybackStartsTheActiveMidiWindowAndTheWaveSelectionTogether) {
    QTemporaryDir files;
    GetGenData().Block.CompressedToTemp = 0;
    form->show();
    const QString song = songFile(files, "song.mid");
    form->OpenCommandLineFiles({toneFile(files, "tone.wav"), song});
    QMdiSubWindow* midiWindow = windowCaptioned(*form, song);
    ASSERT_NE(midiWindow, nullptr);
    form->Workspace()->setActiveSubWindow(midiWindow);
    form->UpdateMenuItems();
    // Synchronous playback needs both an active MIDI window and an open wave.
    ASSERT_TRUE(form->Button("SyncPlayBtn")->isEnabled());
    MessageLog messages;
    form->Button("SyncPlayBtn")->click();
    const auto* midi = dynamic_cast<TMIDIChild*>(midiWindow->widget());
    const TWaveChild* waveChild = GetShellFlags().WaveWindow;
    ASSERT_NE(waveChild, nullptr);
    ASSERT_TRUE(BothStart(*midi, *waveChild));
    for (const auto& shown : messages.shown) ADD_FAILURE() << shown.first.toStdString() << ": " << shown.second.toStdString();
    EXPECT_TRUE(midi->Playing());
    EXPECT_FALSE(midi->PausedNow());
    EXPECT_TRUE(waveChild->Playing());
    EXPECT_FALSE(waveChild->PausedNow());
}

// With the sound server down, one click gives one message: a side that
// cannot start is said once, and the other side is not started, or is
// stopped again.
TEST_F(MainFormTest, SynchronousPlaybackThatCannotStartSaysSoOnce) {
    struct Case {
        bool midiFails;
        bool waveFails;
        const char* caption;
    };
    // If the MIDI side fails, the message carries its caption. If only the wave fails, the one
    // message is the wave's.
    for (const Case& c : {Case{true, true, "Error Playing MIDI"}, Case{true, false, "Error Playing MIDI"},
                          Case{false, true, nullptr}}) {
        QTemporaryDir files;
        GetGenData().Block.CompressedToTemp = 0;
        form->show();
        const QString song = songFile(files, "song.mid");
        form->OpenCommandLineFiles({toneFile(files, "tone.wav"), song});
        QMdiSubWindow* midiWindow = windowCaptioned(*form, song);
        ASSERT_NE(midiWindow, nullptr);
        form->Workspace()->setActiveSubWindow(midiWindow);
        form->UpdateMenuItems();
        ASSERT_TRUE(form->Button("SyncPlayBtn")->isEnabled());
        // Each device fails to open with a no-driver error, or opens normally, according to the
        // case.
        devices.midiOut.FailOpens(c.midiFails ? MMSYSERR_NODRIVER : MMSYSERR_NOERROR);
        waveOut.FailOpens(c.waveFails ? MMSYSERR_NODRIVER : MMSYSERR_NOERROR);
        MessageLog messages;
        form->Button("SyncPlayBtn")->click();
        ASSERT_EQ(messages.shown.size(), 1u) << c.midiFails << c.waveFails;
        if (c.caption) EXPECT_EQ(messages.shown[0].first, QString::fromLatin1(c.caption));
        else EXPECT_NE(messages.shown[0].first, QStringLiteral("Error Playing MIDI"));
        const auto* midi = dynamic_cast<TMIDIChild*>(midiWindow->widget());
        const TWaveChild* waveChild = GetShellFlags().WaveWindow;
        ASSERT_NE(waveChild, nullptr);
        EXPECT_FALSE(midi->Playing());
        EXPECT_FALSE(midi->PausedNow());
        EXPECT_FALSE(waveChild->Playing());
        // No MIDI device may stay open, even where the MIDI side opened before the wave failed.
        EXPECT_EQ(devices.midiOut.OpenDevices(), 0);
        // Failures are cleared and windows closed, so the next case starts with working devices
        // and a fresh pair.
        devices.midiOut.FailOpens(MMSYSERR_NOERROR);
        waveOut.FailOpens(MMSYSERR_NOERROR);
        form->Workspace()->closeAllSubWindows();
    }
}

// Both are cued silently and settle; then the MIDI starts, and the wave
// its output's latency later, since the MIDI is heard that much after it
// starts.
TEST_F(MainFormTest, SynchronousPlaybackStartsTheWaveTheMidiOutputsLatencyAfterTheMidi) {
    // Long, so that the test sees the MIDI playing before the wave starts.
    constexpr uint32_t kLatencyMs = 300;
    QTemporaryDir files;
    GetGenData().Block.CompressedToTemp = 0;
    form->show();
    const QString song = songFile(files, "song.mid");
    form->OpenCommandLineFiles({toneFile(files, "tone.wav"), song});
    QMdiSubWindow* midiWindow = windowCaptioned(*form, song);
    ASSERT_NE(midiWindow, nullptr);
    form->Workspace()->setActiveSubWindow(midiWindow);
    form->UpdateMenuItems();
    // Records are cleared, so only this playback's MIDI output is inspected.
    devices.midiOut.SetLatency(kLatencyMs);
    devices.midiOut.ClearRecords();
    MessageLog messages;
    const auto clicked = std::chrono::steady_clock::now();
    form->Button("SyncPlayBtn")->click();
    const auto* midi = dynamic_cast<TMIDIChild*>(midiWindow->widget());
    const TWaveChild* wave = GetShellFlags().WaveWindow;
    ASSERT_NE(wave, nullptr);
    // Right after the click, both sides are paused in their cued state.
    EXPECT_TRUE(midi->PausedNow() && wave->PausedNow());
    // A note-on has status nibble 0x9 and a non-zero velocity; the MIDI standard treats velocity 0
    // as a note-off.
    const auto noteOn = [](const MidiRecord& record) {
        return record.kind == MidiRecord::Short && (record.bytes[0] & 0xF0) == 0x90 && record.bytes[2] > 0;
    };
    const std::vector<MidiRecord> cued = devices.midiOut.Records();
    EXPECT_TRUE(std::none_of(cued.begin(), cued.end(), noteOn));
    ASSERT_TRUE(testsig::wait_for([&] {
        QCoreApplication::processEvents();
        return midi->Playing();
    }, std::chrono::seconds(5))) << "the MIDI never started";
    // The MIDI starts no earlier than the settling time after the click.
    EXPECT_GE(std::chrono::steady_clock::now() - clicked, std::chrono::milliseconds(PlayTogether::kSettleMs));
    const std::vector<MidiRecord> sent = devices.midiOut.Records();
    // Cued without a sound, then started: the song's first note is the
    // first note sent.
    const auto firstNote = std::find_if(sent.begin(), sent.end(), noteOn);
    ASSERT_NE(firstNote, sent.end());
    EXPECT_EQ(firstNote->bytes[1], 60);
    // Only the first note has sounded by then, so cueing sent no note of its own.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), noteOn), 1);
    EXPECT_TRUE(wave->PausedNow());
    // When the MIDI starts, the wave is still paused with no buffer queued.
    EXPECT_EQ(waveOut.Queued(), 0u);
    ASSERT_TRUE(testsig::wait_for([&] {
        QCoreApplication::processEvents();
        return wave->Playing() && !wave->PausedNow();
    }, std::chrono::seconds(5))) << "the wave never started";
    // The wave starts no earlier than the settling time plus the MIDI output's latency after the
    // click.
    EXPECT_GE(std::chrono::steady_clock::now() - clicked, std::chrono::milliseconds(PlayTogether::kSettleMs + kLatencyMs));
    EXPECT_TRUE(midi->Playing());
    for (const auto& shown : messages.shown) ADD_FAILURE() << shown.first.toStdString() << ": " << shown.second.toStdString();
}

// A second click while the two settle cues them again, and they start once,
// from that click; the first click's start, due while the second's wave
// still waits for the MIDI's latency, stops nothing.
TEST_F(MainFormTest, SynchronousPlaybackClickedTwiceStartsOnce) {
    QTemporaryDir files;
    GetGenData().Block.CompressedToTemp = 0;
    form->show();
    const QString song = songFile(files, "song.mid");
    form->OpenCommandLineFiles({toneFile(files, "tone.wav"), song});
    QMdiSubWindow* midiWindow = windowCaptioned(*form, song);
    ASSERT_NE(midiWindow, nullptr);
    form->Workspace()->setActiveSubWindow(midiWindow);
    form->UpdateMenuItems();
    // With settling time S, the first click at 0 starts the MIDI at S and the wave at 3S. The
    // second click at S/2 starts the MIDI at 1.5S and the wave at 3.5S, so the first wave start
    // falls inside that wait.
    devices.midiOut.SetLatency(PlayTogether::kSettleMs * 2);
    MessageLog messages;
    form->Button("SyncPlayBtn")->click();
    QTest::qWait(int(PlayTogether::kSettleMs / 2));
    // Clears before the second click, so the note count covers only what follows it.
    devices.midiOut.ClearRecords();
    form->Button("SyncPlayBtn")->click();
    const auto* midi = dynamic_cast<TMIDIChild*>(midiWindow->widget());
    const TWaveChild* wave = GetShellFlags().WaveWindow;
    ASSERT_NE(wave, nullptr);
    ASSERT_TRUE(BothStart(*midi, *wave));
    // Waits out one more settling time, so any late start left from the first click would show in
    // the states and in the note count.
    QTest::qWait(int(PlayTogether::kSettleMs));
    EXPECT_TRUE(midi->Playing() && wave->Playing() && !wave->PausedNow());
    const std::vector<MidiRecord> sent = devices.midiOut.Records();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const MidiRecord& record) {
                                return record.kind == MidiRecord::Short && (record.bytes[0] & 0xF0) == 0x90 && record.bytes[2] > 0;
                            }),
              1);
    EXPECT_TRUE(messages.shown.empty());
}

// The sound server dies under both: one loss, one message, and both windows
// stopped.
TEST_F(MainFormTest, ASoundServerLostDuringSynchronousPlaybackIsToldOnce) {
    // The loss comes in both orders, MIDI then wave and wave then MIDI, and each must end with one
    // message.
    for (const bool midiFirst : {true, false}) {
        QTemporaryDir files;
        GetGenData().Block.CompressedToTemp = 0;
        form->show();
        const QString song = songFile(files, "song.mid");
        form->OpenCommandLineFiles({toneFile(files, "tone.wav"), song});
        QMdiSubWindow* midiWindow = windowCaptioned(*form, song);
        ASSERT_NE(midiWindow, nullptr);
        form->Workspace()->setActiveSubWindow(midiWindow);
        form->UpdateMenuItems();
        MessageLog messages;
        form->Button("SyncPlayBtn")->click();
        const auto* midi = dynamic_cast<TMIDIChild*>(midiWindow->widget());
        TWaveChild* wave = GetShellFlags().WaveWindow;
        ASSERT_NE(wave, nullptr);
        ASSERT_TRUE(BothStart(*midi, *wave));
        waveOut.FailOpens(MMSYSERR_ALLOCATED);
        const auto loseMidi = [&] {
            devices.midiOut.LoseOpenDevices("Software Synthesizer: The audio device error: Input/output error");
            devices.timers.Advance(600);  // the loss is found at the next event
        };
        const auto loseWave = [&] {
            failingWaveOut.FailOpenDevices("Connection terminated");
            // Waits until the wave player sees the loss and stops, with up to ten seconds allowed.
            ASSERT_TRUE(testsig::wait_for([&] { return wave->Player().GetState() == TWavePlayer::Stopped; },
                                          std::chrono::seconds(10)))
                << "the wave played on";
            wave->Player().GetPosition();  // its end is queued once the lock is had again
        };
        if (midiFirst) {
            loseMidi();
            loseWave();
        } else {
            loseWave();
            loseMidi();
        }
        // Notices are forwarded for several rounds, so that any notice produced while an earlier
        // one is handled is delivered before the messages are counted.
        for (int pass = 0; pass < 3; ++pass) {
            for (const PostedMessage& notice : devices.notify.TakeAll()) windows.post(notice);
            QCoreApplication::sendPostedEvents();
        }
        ASSERT_EQ(messages.shown.size(), 1u) << midiFirst;
        EXPECT_FALSE(midi->Playing()) << midiFirst;
        EXPECT_FALSE(wave->Playing()) << midiFirst;
        waveOut.FailOpens(MMSYSERR_NOERROR);
        // Device failures are cleared and windows closed before the other order runs.
        form->Workspace()->closeAllSubWindows();
    }
}

TEST_F(MainFormTest, TheStatusLinesEqualizerPictureCopiesTheCurveAndOpensTheEqualizer) {
    form->show();
    auto* small = form->findChild<QLabel*>(QStringLiteral("SmallEQImage"));
    ASSERT_NE(small, nullptr);
    // Converts the label's picture to RGB32, so it can be compared with the equalizer's small copy
    // pixel for pixel.
    const auto shown = [small] { return small->pixmap().toImage().convertToFormat(QImage::Format_RGB32); };
    EXPECT_EQ(shown(), equalizer->SmallCopy());
    QTest::mouseClick(small, Qt::LeftButton);
    ASSERT_TRUE(equalizer->isVisible());
    const QImage full = shown();
    // Setting every band to zero changes the curve, and the status-line picture must follow it.
    QTest::mouseClick(equalizer->findChild<QPushButton*>(QStringLiteral("AllToZero")), Qt::LeftButton);
    EXPECT_NE(shown(), full);
    EXPECT_EQ(shown(), equalizer->SmallCopy());
    // Hiding the equalizer puts its curve into the recognition settings.
    equalizer->close();
    std::vector<int32_t> curve(eq_band_count);
    GetAlgorithmData().get_eq(curve.data());
    EXPECT_EQ(curve, std::vector<int32_t>(eq_band_count, 0));
    // The recognition data is global, so it is reset for the tests that follow.
    GetAlgorithmData() = AlgorithmData();
}
