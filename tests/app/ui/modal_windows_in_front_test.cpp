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

// The window `window` is transient for, or none.
QWindow* ownerOf(const QWidget& window) {
    return window.windowHandle() ? window.windowHandle()->transientParent() : nullptr;
}

// Whether `window` stands over `owner` through its chain of owners.
bool standsOver(const QWidget& window, const QWidget& owner) {
    for (QWindow* above = ownerOf(window); above; above = above->transientParent()) {
        if (above == owner.windowHandle()) return true;
    }
    return false;
}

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

// A window manager keeps a transient above its owner and in its layer: the
// modal window is the window on top's while it shows, and no window changes
// its layer, before, during or after.
TEST_F(ModalWindowsInFrontTest, AModalWindowIsTransientForTheWindowOnTopWhileItShowsAndNoLayerChanges) {
    for (const ModalKind& kind : kModalKinds) {
        SCOPED_TRACE(kind.name);
        bool seen = false;
        kind.run(main, [&](QWidget& modal) {
            seen = true;
            EXPECT_TRUE(modal.isModal());
            EXPECT_EQ(ownerOf(modal), tool.windowHandle());
            EXPECT_TRUE(nativeOnTop(tool));
            EXPECT_FALSE(nativeOnTop(modal));
            EXPECT_FALSE(nativeOnTop(main));
            EXPECT_TRUE(tool.isVisible());
            EXPECT_EQ(tool.geometry(), QRect(200, 200, 400, 300));
        });
        EXPECT_TRUE(seen);
        EXPECT_TRUE(nativeOnTop(tool));
        EXPECT_TRUE(ownOnTop(tool));
        EXPECT_FALSE(nativeOnTop(main));
        EXPECT_TRUE(tool.isVisible());
        EXPECT_EQ(tool.geometry(), QRect(200, 200, 400, 300));
    }
}

// Once it has gone the modal window is its own window's transient again,
// so it shows where it belongs when no window is on top.
TEST_F(ModalWindowsInFrontTest, AModalWindowGoneIsTransientForItsOwnWindowAgain) {
    QDialog dialog(&main);
    whileShowing([&] { dialog.exec(); }, [](QWidget&) {}, rejectIt);
    EXPECT_EQ(ownerOf(dialog), main.windowHandle());
    tool.hide();
    QWindow* ownerWithNothingOnTop = nullptr;
    whileShowing([&] { dialog.exec(); }, [&](QWidget& modal) { ownerWithNothingOnTop = ownerOf(modal); }, rejectIt);
    EXPECT_EQ(ownerWithNothingOnTop, main.windowHandle());
}

// The window system reads a window's owner when the window maps: the modal
// window is the window on top's already when its showing reaches the window
// itself, before the window system shows it.
TEST_F(ModalWindowsInFrontTest, TheModalWindowIsTheWindowOnTopsBeforeItMaps) {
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
    QWindow* owner = nullptr;
    bool dialogMapped = true;
    dialog.onShow = [&] {
        owner = ownerOf(dialog);
        dialogMapped = dialog.windowHandle() && dialog.windowHandle()->isVisible();
    };
    whileShowing([&] { dialog.exec(); }, [](QWidget&) {}, rejectIt);
    EXPECT_FALSE(dialogMapped);
    EXPECT_EQ(owner, tool.windowHandle());
}

// A window on top is transient for none of the program's windows: a window
// manager that keeps a transient in its owner's layer would keep it out of
// the top layer, or take the main window there with it. A window on top
// owned by another on top (help shown from the equalizer) keeps its owner.
TEST_F(ModalWindowsInFrontTest, AWindowOnTopIsTransientForNoWindowBelowIt) {
    EXPECT_EQ(ownerOf(tool), nullptr);
    QWidget plain(&main, Qt::Tool);
    plain.show();
    EXPECT_EQ(ownerOf(plain), main.windowHandle());
    QWidget help(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    help.winId();
    help.windowHandle()->setTransientParent(tool.windowHandle());
    help.show();
    EXPECT_EQ(ownerOf(help), tool.windowHandle());
}

// With help shown on top from the tool window, a modal window stands over
// both; a question asked from a file dialog stands over it through the file
// dialog, and the file dialog keeps the window on top until the last modal
// window has gone.
TEST_F(ModalWindowsInFrontTest, AModalWindowStandsOverEveryWindowOnTopAndNestedOnesThroughTheirOwner) {
    QWidget help(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    help.winId();
    help.windowHandle()->setTransientParent(tool.windowHandle());
    help.show();
    QFileDialog dialog(&main, "Save As");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QWindow* dialogOwner = nullptr;
    QWindow* boxOwner = nullptr;
    QWindow* dialogOwnerAfterTheBox = nullptr;
    whileShowing(
        [&] { dialog.exec(); },
        [&](QWidget& shown) {
            dialogOwner = ownerOf(shown);
            ui::MessageBox box(QMessageBox::Question, "Save As", "song.mid already exists.", QMessageBox::Yes | QMessageBox::No,
                               &shown);
            whileShowing([&] { box.exec(); }, [&](QWidget& up) { boxOwner = ownerOf(up); },
                         [](QWidget& up) { static_cast<QDialog&>(up).done(QMessageBox::No); });
            dialogOwnerAfterTheBox = ownerOf(shown);
        },
        rejectIt);
    EXPECT_EQ(dialogOwner, help.windowHandle());
    EXPECT_EQ(boxOwner, dialog.windowHandle());
    EXPECT_EQ(dialogOwnerAfterTheBox, help.windowHandle());
    EXPECT_EQ(ownerOf(dialog), main.windowHandle());
    EXPECT_TRUE(nativeOnTop(help));
    EXPECT_TRUE(nativeOnTop(tool));
}

// The start-up message box stands over the splash, a window of its own on
// top.
TEST_F(ModalWindowsInFrontTest, AMessageBoxAtStartStandsOverTheSplash) {
    tool.hide();
    QWidget splash(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    splash.show();
    ui::MessageBox box(QMessageBox::Critical, "Error opening file", "Unknown file type", QMessageBox::Ok, &main);
    bool overTheSplash = false;
    whileShowing([&] { box.exec(); }, [&](QWidget& shown) { overTheSplash = standsOver(shown, splash); },
                 [](QWidget& shown) { static_cast<QDialog&>(shown).done(0); });
    EXPECT_TRUE(overTheSplash);
}

// A window on top shown while a modal window asks does not change its
// layer; a plain window is nobody's owner.
TEST_F(ModalWindowsInFrontTest, OnlyAWindowOnTopShowingIsTheModalWindowsOwner) {
    tool.hide();
    QWidget plain(&main, Qt::Tool);
    plain.show();
    QDialog dialog(&main);
    QWindow* owner = nullptr;
    bool laterOnTop = false;
    QWidget later(&main, Qt::Tool | Qt::WindowStaysOnTopHint);
    whileShowing(
        [&] { dialog.exec(); },
        [&](QWidget& modal) {
            owner = ownerOf(modal);
            later.show();
            laterOnTop = nativeOnTop(later);
        },
        rejectIt);
    EXPECT_EQ(owner, main.windowHandle());
    EXPECT_TRUE(laterOnTop);
}

// A modal window destroyed while it shows leaves nothing behind: the next
// one stands over the window on top as ever.
TEST_F(ModalWindowsInFrontTest, AModalWindowDestroyedWhileItShowsLeavesNothingBehind) {
    auto* progress = new QWidget(&main, Qt::Dialog);
    progress->setWindowModality(Qt::ApplicationModal);
    progress->show();
    ASSERT_EQ(ownerOf(*progress), tool.windowHandle());
    delete progress;
    QDialog dialog(&main);
    QWindow* owner = nullptr;
    whileShowing([&] { dialog.exec(); }, [&](QWidget& modal) { owner = ownerOf(modal); }, rejectIt);
    EXPECT_EQ(owner, tool.windowHandle());
    EXPECT_TRUE(nativeOnTop(tool));
}

// Without the program's watch, a modal window still showing is its own
// window's transient again.
TEST_F(ModalWindowsInFrontTest, AModalWindowIsItsOwnWindowsAgainWhenTheWatchEnds) {
    QWidget progress(&main, Qt::Dialog);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.show();
    ASSERT_EQ(ownerOf(progress), tool.windowHandle());
    inFront.reset();
    EXPECT_EQ(ownerOf(progress), main.windowHandle());
}

// The window manager hands the keyboard to the owner of a modal window gone,
// the window on top; it goes back to the window that had it.
TEST_F(ModalWindowsInFrontTest, TheWindowThatHadTheKeyboardHasItAgainAfterTheModalWindow) {
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; }, 2000));
    QDialog dialog(&main);
    whileShowing([&] { dialog.exec(); },
                 [&](QWidget& modal) {
                     static_cast<void>(QTest::qWaitFor([&] { return QApplication::activeWindow() == &modal; }, 2000));
                 },
                 [&](QWidget& modal) {
                     rejectIt(modal);
                     // As the manager does when the transient has gone.
                     tool.activateWindow();
                 });
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; }, 2000))
        << "waited for the main window to have the keyboard again";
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
