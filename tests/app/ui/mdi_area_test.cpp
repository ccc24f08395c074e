#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <optional>
#include <vector>

#include "app/ui/form.h"
#include "app/ui/mdi_area.h"

TEST(MdiArea, ListsTheActiveDocumentWindowFirstThenThoseBehindIt) {
    ui::MdiArea area;
    area.resize(400, 300);
    area.show();
    QMdiSubWindow* first = area.addChild(new QLabel("first"));
    QMdiSubWindow* second = area.addChild(new QLabel("second"));
    QMdiSubWindow* third = area.addChild(new QLabel("third"));
    for (auto* window : {first, second, third}) window->show();
    area.setActiveSubWindow(second);
    const auto list = area.documentWindows();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0], second);
    EXPECT_EQ(list[1], third);
    EXPECT_EQ(list[2], first);
}

TEST(MdiArea, TellsOfAnActiveFormChangeOnActivationAndAfterADestruction) {
    ui::MdiArea area;
    area.show();
    int changes = 0;
    area.onActiveFormChange = [&] { ++changes; };
    QMdiSubWindow* window = area.addChild(new QLabel("doc"));
    window->show();
    area.setActiveSubWindow(window);
    const int afterActivation = changes;
    EXPECT_GE(afterActivation, 1);
    int listedAtChange = -1;
    area.onActiveFormChange = [&] {
        ++changes;
        listedAtChange = static_cast<int>(area.documentWindows().size());
    };
    delete window;
    QCoreApplication::sendPostedEvents();
    EXPECT_GT(changes, afterActivation);
    EXPECT_EQ(listedAtChange, 0);
}

TEST(MdiArea, AnEmptyTileStillPaintsTheWorkspaceColour) {
    ui::MdiArea area;
    area.setBackgroundTile(QImage());
    EXPECT_EQ(area.background().style(), Qt::SolidPattern);
    EXPECT_EQ(area.background().color(), area.palette().color(QPalette::Dark));
    QImage tile(4, 4, QImage::Format_RGB32);
    tile.fill(Qt::red);
    area.setBackgroundTile(tile);
    EXPECT_EQ(area.background().style(), Qt::TexturePattern);
    EXPECT_EQ(area.background().texture().toImage().pixel(3, 3), qRgb(255, 0, 0));
}

namespace {

// Scrolls the workspace so that `window`'s top left comes as near to the
// viewport's top left as the scroll bars let it.
void scrollTo(ui::MdiArea& area, const QMdiSubWindow* window) {
    area.horizontalScrollBar()->setValue(area.horizontalScrollBar()->value() + window->x());
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->value() + window->y());
}

}  // namespace

// The user shrinks the main window, or drags a window past an edge: the
// workspace shows its scroll bars, and they bring every window into view,
// those left of or above the viewport too.
TEST(MdiArea, ShowsScrollBarsOnceAWindowLiesBeyondAnEdgeAndTheyReachEveryWindow) {
    ui::MdiArea area;
    area.resize(700, 500);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    const QRect places[] = {{10, 10, 200, 120}, {480, 20, 200, 120}, {30, 360, 200, 120}};
    QList<QMdiSubWindow*> windows;
    for (const QRect& place : places) {
        QMdiSubWindow* window = area.addChild(new QLabel("doc"));
        window->show();
        window->setGeometry(place);
        windows << window;
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(area.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area.verticalScrollBar()->isVisible());

    const struct {
        const char* what;
        QSize area;
        QPoint moved;  // where the first window goes
        bool horizontal, vertical;
    } cases[] = {
        {"narrower than the windows reach", {600, 500}, {10, 10}, true, false},
        {"lower than the windows reach", {700, 400}, {10, 10}, false, true},
        {"smaller both ways", {300, 200}, {10, 10}, true, true},
        {"a window left of and above the viewport", {700, 500}, {-250, -150}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        area.horizontalScrollBar()->setValue(0);
        area.verticalScrollBar()->setValue(0);
        windows[0]->move(c.moved);
        area.resize(c.area);
        QCoreApplication::processEvents();
        EXPECT_EQ(area.horizontalScrollBar()->isVisible(), c.horizontal);
        EXPECT_EQ(area.verticalScrollBar()->isVisible(), c.vertical);
        for (qsizetype i = 0; i < windows.size(); ++i) {
            scrollTo(area, windows[i]);
            EXPECT_TRUE(area.viewport()->rect().contains(windows[i]->geometry()))
                << i << ": " << windows[i]->x() << "," << windows[i]->y() << " in " << area.viewport()->width() << "x"
                << area.viewport()->height();
        }
        // Scrolled back, every window is where it was put.
        area.horizontalScrollBar()->setValue(0);
        area.verticalScrollBar()->setValue(0);
        EXPECT_EQ(windows[0]->pos(), c.moved);
        EXPECT_EQ(windows[1]->pos(), places[1].topLeft());
    }
}

// Scrolling moves the windows, never the background: the tile stays where it
// was, every 7 pixels from the workspace's top left, however far and often
// the workspace scrolls.
TEST(MdiArea, ScrollingMovesTheWindowsOverABackgroundThatStaysInPlace) {
    ui::MdiArea area;
    QImage tile(7, 7, QImage::Format_RGB32);
    tile.fill(Qt::blue);
    tile.setPixel(0, 0, qRgb(255, 0, 0));
    area.setBackgroundTile(tile);
    area.resize(300, 200);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QMdiSubWindow* window = area.addChild(new QLabel("doc"));
    window->show();
    window->setGeometry(250, 150, 200, 120);
    QCoreApplication::processEvents();
    for (const QPoint by : {QPoint(3, 0), QPoint(0, 5), QPoint(11, 2)}) {
        area.horizontalScrollBar()->setValue(area.horizontalScrollBar()->value() + by.x());
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->value() + by.y());
        QCoreApplication::processEvents();
        const QImage shown = area.screen()->grabWindow(area.winId()).toImage();
        const QPoint origin = area.viewport()->mapTo(&area, QPoint(0, 0));
        for (const QPoint at : {QPoint(7, 7), QPoint(14, 21), QPoint(70, 35)})
            EXPECT_EQ(shown.pixel(origin + at), qRgb(255, 0, 0)) << at.x() << "," << at.y();
        EXPECT_EQ(shown.pixel(origin + QPoint(8, 7)), qRgb(0, 0, 255));
    }
}

namespace {

// A document window whose close query answers as told and counts the asking.
class AnsweringForm final : public ui::Form {
public:
    explicit AnsweringForm(bool agrees) : agrees(agrees) {}
    bool agrees;
    int asked = 0;
    int closed = 0;

protected:
    bool onCloseQuery() override { return ++asked, agrees; }
    void onClose(ui::CloseAction& action) override {
        ++closed;
        action = ui::CloseAction::Free;
    }
};

}  // namespace

TEST(MdiArea, ClosesItsWindowsOnlyWhenEveryOneAgreedAndAsksEachOnce) {
    ui::MdiArea area;
    area.show();
    auto* agreeing = new AnsweringForm(true);
    auto* refusing = new AnsweringForm(false);
    const QPointer<QMdiSubWindow> first = area.addChild(agreeing);
    const QPointer<QMdiSubWindow> second = area.addChild(refusing);
    first->show();
    second->show();
    area.setActiveSubWindow(first);  // asked first, then the one refusing
    EXPECT_FALSE(area.childrenAgreeToClose());
    EXPECT_EQ(agreeing->asked, 1);
    EXPECT_EQ(refusing->asked, 1);
    EXPECT_EQ(agreeing->closed + refusing->closed, 0);
    refusing->agrees = true;
    EXPECT_TRUE(area.childrenAgreeToClose());
    area.closeAgreedChildren();
    EXPECT_EQ(agreeing->asked, 2);
    EXPECT_EQ(refusing->asked, 2);
    EXPECT_EQ(agreeing->closed, 1);
    EXPECT_EQ(refusing->closed, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

namespace {

// A document window's content of one colour, drawn whole at every paint.
class ColouredContent final : public QWidget {
public:
    explicit ColouredContent(QColor colour) : colour_(colour) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
};

}  // namespace

// Qt moves a window by copying the pixels last drawn where it lay, those of
// a window over it included; the workspace is drawn again after the move.
TEST(MdiArea, TileLeavesNoPixelsOfAWindowWhereItNoLongerLies) {
    ui::MdiArea area;
    area.resize(420, 320);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QMdiSubWindow* behind = area.addChild(new ColouredContent(Qt::red));
    QMdiSubWindow* front = area.addChild(new ColouredContent(Qt::blue));
    for (QMdiSubWindow* window : {behind, front}) {
        window->show();
        window->setFixedSize(200, 100);
    }
    behind->move(100, 150);
    front->move(50, 200);
    area.setActiveSubWindow(front);
    QCoreApplication::processEvents();
    // Where the front window lay over the one behind, in the latter's own coordinates.
    const QRect overlapped = front->geometry().intersected(behind->geometry()).translated(-behind->pos());
    area.tile();
    QCoreApplication::processEvents();
    const QImage shown = area.screen()->grabWindow(area.winId()).toImage();
    const QPoint origin = area.viewport()->mapTo(&area, QPoint(0, 0));
    // A point of that part of the content, the front window no longer over it.
    const QWidget* content = behind->widget();
    const QRect contentShown(content->mapTo(area.viewport(), QPoint(0, 0)), content->size());
    std::optional<QPoint> found;
    for (int y = overlapped.top(); y <= overlapped.bottom() && !found; y += 4)
        for (int x = overlapped.left(); x <= overlapped.right() && !found; x += 4) {
            const QPoint at = behind->pos() + QPoint(x, y);
            if (contentShown.contains(at) && !front->geometry().contains(at)) found = at;
        }
    ASSERT_TRUE(found);
    const QPoint spot = *found;
    EXPECT_EQ(shown.pixel(origin + spot), qRgb(255, 0, 0)) << spot.x() << "," << spot.y();
}

namespace {

// Opens a sizeable document window made at `size`, frame and caption
// included, as the program opens a file's.
QMdiSubWindow* openWindow(ui::MdiArea& area, QSize size) {
    auto* content = new QLabel("doc");
    content->resize(size);
    return area.showChild(content, ui::ChildBorder::Sizeable, ui::ChildExtent::WholeWindow);
}

// The offset of each new window from the one before: a caption and a frame.
int captionAndFrame(const QMdiSubWindow* window) {
    QStyleOptionTitleBar options;
    options.initFrom(window);
    return window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &options, window) +
           window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
}

}  // namespace

// Each new window opens a caption and a frame down and right of the one
// opened before it, wholly inside the workspace, and back at the top left
// where it would reach past an edge; Qt's own placement laid it beside the
// others, past the right edge where they left no room.
TEST(MdiArea, OpensEachNewWindowAtTheNextCascadePlaceWhollyInsideTheWorkspace) {
    const struct {
        const char* what;
        std::vector<QSize> sizes;
        // Each window's place, in steps down and right from the top left.
        std::vector<int> steps;
    } cases[] = {
        {"small windows step on down", std::vector<QSize>(4, QSize(200, 80)), {0, 1, 2, 3}},
        {"a wide one that would reach past the right edge", {{200, 80}, {200, 80}, {380, 80}, {200, 80}}, {0, 1, 0, 1}},
        {"a tall one that would reach past the bottom", {{200, 80}, {200, 80}, {200, 230}, {200, 80}}, {0, 1, 0, 1}},
        {"one larger than the workspace", {{200, 80}, {500, 300}, {200, 80}}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::MdiArea area;
        area.resize(400, 250);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        const QRect workspace = area.viewport()->rect();
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            QMdiSubWindow* window = openWindow(area, c.sizes[i]);
            QCoreApplication::processEvents();
            EXPECT_EQ(window->size(), c.sizes[i]) << i;
            EXPECT_EQ(window->pos(), QPoint(1, 1) * captionAndFrame(window) * c.steps[i]) << i;
            if (c.sizes[i].width() <= workspace.width() && c.sizes[i].height() <= workspace.height()) {
                EXPECT_TRUE(workspace.contains(window->geometry())) << i;
            }
        }
    }
}

// Once every window has gone, the next one opens at the top left again;
// while one stays, the cascade goes on from the last place.
TEST(MdiArea, TheFirstWindowInAnEmptyWorkspaceOpensAtTheTopLeft) {
    ui::MdiArea area;
    area.resize(400, 250);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QMdiSubWindow* first = openWindow(area, {200, 80});
    QMdiSubWindow* second = openWindow(area, {200, 80});
    const int step = captionAndFrame(second);
    EXPECT_EQ(second->pos(), QPoint(step, step));
    delete first;
    QMdiSubWindow* third = openWindow(area, {200, 80});
    EXPECT_EQ(third->pos(), QPoint(2 * step, 2 * step));
    delete second;
    delete third;
    QMdiSubWindow* fourth = openWindow(area, {200, 80});
    EXPECT_EQ(fourth->pos(), QPoint(0, 0));
}
