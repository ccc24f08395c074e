// Where the program's top-level windows show, and how wide its message boxes
// are: checked on the windows as the user gets them, shown for real.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "app/ui/dialog.h"
#include "app/ui/guard.h"
#include "app/ui/placement.h"

namespace {

// The modal box that `show` opens, measured and closed while it waits.
QRect shownModalGeometry(const std::function<void()>& show) {
    QRect geometry;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        geometry = box->geometry();
        box->close();
    });
    show();
    return geometry;
}

QPoint centre(const QRect& rect) { return QPoint(rect.x() + rect.width() / 2, rect.y() + rect.height() / 2); }

void expectCentredOver(const QRect& window, const QRect& over) {
    const QPoint offset = centre(window) - centre(over);
    EXPECT_LE(std::abs(offset.x()), 1) << offset.x();
    EXPECT_LE(std::abs(offset.y()), 1) << offset.y();
}

struct MainWindow : QWidget {
    MainWindow() {
        setGeometry(120, 90, 700, 500);
        show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
    }
};

}  // namespace

TEST(WindowPlacement, ADialogShowsCentredOverItsMainWindowTheFirstTimeAndEveryTime) {
    MainWindow main;
    ui::Dialog dialog(&main);
    dialog.setFixedSize(300, 180);
    for (int showing = 0; showing < 3; ++showing) {
        SCOPED_TRACE(showing);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        expectCentredOver(dialog.frameGeometry(), main.frameGeometry());
        dialog.hide();
    }
}

TEST(WindowPlacement, AModalDialogShowsCentredOverItsMainWindow) {
    MainWindow main;
    ui::Dialog dialog(&main);
    dialog.setFixedSize(260, 140);
    expectCentredOver(shownModalGeometry([&] { dialog.showModal(); }), main.geometry());
}

TEST(WindowPlacement, AMessageBoxIsWideEnoughForItsWholeCaptionAndCentredOverTheActiveWindow) {
    MainWindow main;
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    const QString caption = QStringLiteral("Error writing GS file");
    const QRect box = shownModalGeometry([&] { ui::showMessage(caption, QStringLiteral("GS writing failed")); });
    ASSERT_TRUE(box.isValid());
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The caption, and beside it the window's icon and three buttons.
    EXPECT_GE(box.width(), metrics.horizontalAdvance(caption) + 4 * metrics.height());
    expectCentredOver(box, main.geometry());
}

TEST(WindowPlacement, ACentredFrameIsWorkedOutFromTheClientAndTheFrameAroundIt) {
    const struct {
        const char* what;
        QRect area;
        QSize client;
        QMargins frame;
        QPoint corner;
    } cases[] = {
        {"no frame", {0, 0, 1280, 900}, {300, 200}, {}, {490, 350}},
        // The whole frame, 302 x 226, centred; the client inside it.
        {"a caption and borders", {0, 0, 1280, 900}, {300, 200}, {1, 22, 1, 4}, {490, 359}},
        {"over a window elsewhere", {100, 50, 700, 500}, {301, 201}, {2, 2, 2, 2}, {299, 199}},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::centredClientCorner(c.area, c.client, c.frame), c.corner) << c.what;
}

// Before the window manager has framed a window, its frame is that of a
// window it has framed already.
TEST(WindowPlacement, AWindowNotFramedYetIsCentredWithTheFrameOfAFramedOne) {
    MainWindow main;
    const QMargins mainFrame(main.geometry().left() - main.frameGeometry().left(), main.geometry().top() - main.frameGeometry().top(),
                             main.frameGeometry().right() - main.geometry().right(),
                             main.frameGeometry().bottom() - main.geometry().bottom());
    ui::Dialog dialog(&main);
    dialog.setFixedSize(300, 180);
    ASSERT_EQ(dialog.windowHandle(), nullptr);
    EXPECT_EQ(ui::frameMarginsOf(&dialog), mainFrame);
    dialog.setScreenCentred(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    expectCentredOver(dialog.frameGeometry(), dialog.screen()->availableGeometry());
}

namespace {

// What the window system sent is handled, what that queued runs, and
// watches that went are deleted.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A window shown and, once exposed, settled.
void showFramed(QWidget& window) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
}

}  // namespace

// A window not yet shown is not framed, so it is watched. A later wish for
// the window takes the place of an earlier one still waiting: what runs is
// the latest, once, and the watch goes then.
TEST(WindowPlacement, AWindowHasOneFrameWatchThatGoesOnceItHasRun) {
    QWidget window;
    window.resize(200, 120);
    int earlier = 0, later = 0;
    ui::whenFramed(&window, [&] { ++earlier; });
    ui::whenFramed(&window, [&] { ++later; });
    EXPECT_EQ(window.children().size(), 1);
    showFramed(window);
    EXPECT_EQ(earlier, 0);
    EXPECT_EQ(later, 1);
    EXPECT_TRUE(window.children().isEmpty());
    window.hide();
    showFramed(window);
    EXPECT_EQ(later, 1);
}

// A watch is for one showing: one that ends before the window manager has
// framed the window ends the watch, which never runs at a later showing.
TEST(WindowPlacement, AFrameWatchEndsWithTheShowingItWasFor) {
    QWidget window;
    window.resize(200, 120);
    int framed = 0;
    ui::whenFramed(&window, [&] { ++framed; });
    window.show();
    window.hide();
    settle();
    EXPECT_TRUE(window.children().isEmpty());
    showFramed(window);
    EXPECT_EQ(framed, 0);
    // A watch begun after that is a new one, and runs.
    window.hide();
    ui::whenFramed(&window, [&] { ++framed; });
    showFramed(window);
    EXPECT_EQ(framed, 1);
}
