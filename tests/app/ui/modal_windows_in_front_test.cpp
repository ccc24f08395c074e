#include "app/ui/modal_windows_in_front.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <vector>

#include "app/ui/dialog.h"
#include "app/ui/message_box.h"
#include "modal_showing.h"

namespace {

bool ownOnTop(const QWidget& window) { return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

using WhileUp = std::function<void(QWidget&)>;

struct ModalKind {
    const char* name;
    // Shows a modal window over `main`, calls `whileUp` while it shows, then
    // closes it.
    std::function<void(QWidget& main, const WhileUp& whileUp)> run;
};

const std::vector<ModalKind> kModalKinds{
    {"a dialog of ours, modal to its window",
     [](QWidget& main, const WhileUp& whileUp) {
         ui::Dialog dialog(&main);
         whileShowing([&] { dialog.showModal(); }, whileUp, rejectIt);
     }},
    {"a dialog that blocks every window, as the recorder does",
     [](QWidget& main, const WhileUp& whileUp) {
         QDialog dialog(&main);
         whileShowing([&] { dialog.exec(); }, whileUp, rejectIt);
     }},
    {"a message box",
     [](QWidget& main, const WhileUp& whileUp) {
         ui::MessageBox box(QMessageBox::Critical, "Error opening file", "Unknown file type", QMessageBox::Ok, &main);
         whileShowing([&] { box.exec(); }, whileUp, [](QWidget& shown) { static_cast<QDialog&>(shown).done(0); });
     }},
    {"Qt's file dialog",
     [](QWidget& main, const WhileUp& whileUp) {
         QFileDialog dialog(&main, "Open");
         dialog.setOption(QFileDialog::DontUseNativeDialog);
         whileShowing([&] { dialog.exec(); }, whileUp, rejectIt);
     }},
    {"a window shown modal to the whole program without a loop of its own",
     [](QWidget& main, const WhileUp& whileUp) {
         QWidget progress(&main, Qt::Dialog);
         progress.setWindowModality(Qt::ApplicationModal);
         progress.show();
         whileUp(progress);
         progress.hide();
     }},
    {"a dialog without a parent",
     [](QWidget&, const WhileUp& whileUp) {
         QDialog dialog;
         whileShowing([&] { dialog.exec(); }, whileUp, rejectIt);
     }},
};

// A main window and a tool window over it that stays on top, as the
// equalizer does.
class ModalWindowsInFrontTest : public ::testing::Test {
protected:
    ModalWindowsInFrontTest() {
        main.setGeometry(100, 100, 800, 600);
        main.show();
        tool.setGeometry(200, 200, 400, 300);
        tool.show();
    }

    std::unique_ptr<ui::ModalWindowsInFront> inFront = std::make_unique<ui::ModalWindowsInFront>();
    QWidget main;
    QWidget tool{&main, Qt::Tool | Qt::WindowStaysOnTopHint};
};

TEST_F(ModalWindowsInFrontTest, AWindowOnTopLeavesItsLayerWhileAModalWindowShowsAndComesBackAfter) {
    for (const ModalKind& kind : kModalKinds) {
        SCOPED_TRACE(kind.name);
        ASSERT_TRUE(nativeOnTop(tool));
        bool seen = false;
        kind.run(main, [&](QWidget& modal) {
            seen = true;
            EXPECT_TRUE(modal.isModal());
            EXPECT_FALSE(nativeOnTop(tool));
            // What the program reads as the tool window's style stays.
            EXPECT_TRUE(ownOnTop(tool));
            EXPECT_TRUE(tool.isVisible());
            EXPECT_EQ(tool.geometry(), QRect(200, 200, 400, 300));
        });
        EXPECT_TRUE(seen);
        EXPECT_TRUE(nativeOnTop(tool));
        EXPECT_TRUE(ownOnTop(tool));
        EXPECT_TRUE(tool.isVisible());
        EXPECT_EQ(tool.geometry(), QRect(200, 200, 400, 300));
    }
}

// The window on top has left its layer when the modal window's showing
// reaches the window itself, before the window system shows it.
TEST_F(ModalWindowsInFrontTest, TheWindowOnTopHasYieldedBeforeTheModalWindowMaps) {
    class Probe final : public QDialog {
    public:
        using QDialog::QDialog;
        std::function<void()> onShow;

    protected:
        void showEvent(QShowEvent* event) override {
            QDialog::showEvent(event);
            if (onShow) onShow();
        }
    };
    Probe dialog(&main);
    bool toolOnTop = true;
    bool dialogMapped = true;
    dialog.onShow = [&] {
        toolOnTop = nativeOnTop(tool);
        dialogMapped = dialog.windowHandle() && dialog.windowHandle()->isVisible();
    };
    whileShowing([&] { dialog.exec(); }, [](QWidget&) {}, rejectIt);
    EXPECT_FALSE(dialogMapped);
    EXPECT_FALSE(toolOnTop);
    EXPECT_TRUE(nativeOnTop(tool));
}

// A message box over a file dialog: the windows on top come back only once
// the last modal window has gone.
TEST_F(ModalWindowsInFrontTest, NestedModalWindowsKeepTheWindowsOnTopOutOfTheirLayerUntilTheLastHasGone) {
    QFileDialog dialog(&main, "Save As");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    bool yieldedUnderTheBox = false;
    bool yieldedAfterTheBox = false;
    whileShowing(
        [&] { dialog.exec(); },
        [&](QWidget& shown) {
            ui::MessageBox box(QMessageBox::Question, "Save As", "song.mid already exists.", QMessageBox::Yes | QMessageBox::No,
                               &shown);
            whileShowing([&] { box.exec(); }, [&](QWidget&) { yieldedUnderTheBox = !nativeOnTop(tool); },
                         [](QWidget& up) { static_cast<QDialog&>(up).done(QMessageBox::No); });
            yieldedAfterTheBox = !nativeOnTop(tool);
        },
        rejectIt);
    EXPECT_TRUE(yieldedUnderTheBox);
    EXPECT_TRUE(yieldedAfterTheBox);
    EXPECT_TRUE(nativeOnTop(tool));
}

// Shown while a modal window asks, the window on top opens out of its layer;
// one hidden meanwhile is on top again when it next shows.
TEST_F(ModalWindowsInFrontTest, AWindowOnTopShownOrHiddenWhileAModalWindowShowsFollowsIt) {
    QWidget later(&main, Qt::Tool | Qt::WindowStaysOnTopHint);
    QDialog dialog(&main);
    bool laterOnTop = true;
    whileShowing(
        [&] { dialog.exec(); },
        [&](QWidget&) {
            later.show();
            laterOnTop = nativeOnTop(later);
            tool.hide();
        },
        rejectIt);
    EXPECT_FALSE(laterOnTop);
    EXPECT_TRUE(nativeOnTop(later));
    tool.show();
    EXPECT_TRUE(nativeOnTop(tool));
}

// Only the windows on top by the program's wish leave the layer: a plain
// window stays as it is, and a modal window on top keeps its own layer.
TEST_F(ModalWindowsInFrontTest, OnlyTheWindowsOnTopThatAreNotModalLeaveTheLayer) {
    QWidget plain(&main, Qt::Tool);
    plain.show();
    QDialog dialog(&main, Qt::Dialog | Qt::WindowStaysOnTopHint);
    bool plainOnTop = true;
    bool dialogOnTop = false;
    whileShowing(
        [&] { dialog.exec(); },
        [&](QWidget&) {
            plainOnTop = nativeOnTop(plain);
            dialogOnTop = nativeOnTop(dialog);
        },
        rejectIt);
    EXPECT_FALSE(plainOnTop);
    EXPECT_TRUE(dialogOnTop);
    EXPECT_FALSE(nativeOnTop(plain));
}

// A modal window destroyed while it shows counts as gone.
TEST_F(ModalWindowsInFrontTest, AModalWindowDestroyedWhileItShowsLetsTheWindowsOnTopBack) {
    auto* progress = new QWidget(&main, Qt::Dialog);
    progress->setWindowModality(Qt::ApplicationModal);
    progress->show();
    ASSERT_FALSE(nativeOnTop(tool));
    delete progress;
    EXPECT_TRUE(nativeOnTop(tool));
}

// Without the program's watch, every window is on top as it asked.
TEST_F(ModalWindowsInFrontTest, TheWindowsOnTopAreBackWhenTheWatchEnds) {
    QWidget progress(&main, Qt::Dialog);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.show();
    ASSERT_FALSE(nativeOnTop(tool));
    inFront.reset();
    EXPECT_TRUE(nativeOnTop(tool));
}

}  // namespace

namespace {

// A click on a window the modal window blocks may activate it all the same:
// the activation goes on to the modal window, which keeps the keyboard. A
// window the modal window does not block (one shown over it, as help asked
// from the dialog) keeps its activation.
TEST_F(ModalWindowsInFrontTest, AWindowTheModalWindowBlocksHandsItsActivationOnToTheModalWindow) {
    ui::Dialog dialog(&main);
    QWidget overTheDialog(nullptr, Qt::Window);
    QWidget* activeAfterMain = nullptr;
    QWidget* activeAfterTool = nullptr;
    QWidget* activeAfterOverTheDialog = nullptr;
    // The window active once the activation and what follows it have been
    // handled: given time to become `expected`, as a loaded machine needs.
    const auto activate = [](QWidget& window, const QWidget* expected) {
        window.activateWindow();
        QTest::qWait(50);
        static_cast<void>(QTest::qWaitFor([expected] { return QApplication::activeWindow() == expected; }, 2000));
        return QApplication::activeWindow();
    };
    whileShowing(
        [&] { dialog.showModal(); },
        [&](QWidget& modal) {
            activeAfterMain = activate(main, &modal);
            activeAfterTool = activate(tool, &modal);
            overTheDialog.winId();
            overTheDialog.windowHandle()->setTransientParent(modal.windowHandle());
            overTheDialog.show();
            activeAfterOverTheDialog = activate(overTheDialog, &overTheDialog);
        },
        rejectIt);
    EXPECT_EQ(activeAfterMain, &dialog);
    EXPECT_EQ(activeAfterTool, &dialog);
    EXPECT_EQ(activeAfterOverTheDialog, &overTheDialog);
    // Without a modal window the program's windows take activation as ever.
    EXPECT_EQ(activate(main, &main), &main);
}

}  // namespace
