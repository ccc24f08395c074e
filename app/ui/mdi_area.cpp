#include "app/ui/mdi_area.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>

#include "app/ui/default_place.h"
#include "app/ui/form.h"
#include "app/ui/guard.h"
#include "app/ui/tile_layout.h"

namespace ui {
namespace {

// A caption with the system menu (and so the close box) and a minimise box,
// and a frame that neither the mouse nor the system menu resizes.
constexpr Qt::WindowFlags kSingleFixedFlags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                              Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Holds a sub-window at its size while it is not minimised, so tiling and
// cascading move it without stretching it. A minimised one is let go first,
// so that it can shrink to its caption bar, and held again once restored.
class FixedFrame final : public QObject {
public:
    FixedFrame(QMdiSubWindow* window, QSize size) : QObject(window), window_(window), size_(size) {
        window->installEventFilter(this);
        connect(window, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
            if (!(now & Qt::WindowMinimized)) hold();
        });
        hold();
    }

protected:
    // The state has changed but the sub-window has not acted on it yet.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange && (window_->windowState() & Qt::WindowMinimized)) release();
        return false;
    }

private:
    void hold() { window_->setFixedSize(size_); }
    void release() {
        window_->setMinimumSize(0, 0);
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }

    QMdiSubWindow* window_;
    QSize size_;
};

int titleBarHeight(const QWidget* window) {
    QStyleOptionTitleBar options;
    options.initFrom(window);
    return window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &options, window);
}

// How far each new window opens down and right of the one before: its
// caption and its frame, so the caption behind shows whole above it.
int defaultPlaceStep(const QWidget* window) {
    return titleBarHeight(window) + window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
}

}  // namespace

MdiArea::MdiArea(QWidget* parent) : QMdiArea(parent) {
    connect(this, &QMdiArea::subWindowActivated, this, [this] { activeFormChanged(); });
    connect(qApp, &QApplication::focusChanged, this, [this] { activeFormChanged(); });
    setBackgroundTile(QImage());
    // Only the wave window may be maximised: activating another window
    // beside it leaves that one at its own size.
    setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    // A window beyond an edge, after the main window shrank or a drag, is
    // shown by the scroll bars and reached through them.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

MdiArea::~MdiArea() {
    onActiveFormChange = nullptr;
    QObject::disconnect(qApp, nullptr, this, nullptr);
    QObject::disconnect(this, nullptr, this, nullptr);
    for (QMdiSubWindow* window : subWindowList()) QObject::disconnect(window, nullptr, this, nullptr);
}

QMdiSubWindow* MdiArea::addChild(QWidget* child) {
    QMdiSubWindow* window = addSubWindow(child);
    connect(window, &QObject::destroyed, this, [this] { activeFormChangedLater(); });
    return window;
}

QMdiSubWindow* MdiArea::showChild(QWidget* child, ChildBorder border, ChildExtent extent) {
    const QSize designed = child->size();
    if (subWindowList().isEmpty()) defaultPlace_.reset();
    QMdiSubWindow* window = addChild(child);
    if (border == ChildBorder::SingleFixed) window->setWindowFlags(kSingleFixedFlags);
    child->show();
    // The frame would shrink to the controls' least size: it takes the size
    // the window was made with, its own border and caption added to a
    // content's size.
    const QSize framed = extent == ChildExtent::WholeWindow ? designed : designed.grownBy(window->contentsMargins());
    window->resize(framed);
    if (border == ChildBorder::SingleFixed) new FixedFrame(window, framed);
    // Qt's own placement would lay it beside the others, past the
    // workspace's edge where they leave no room; a window already moved is
    // left where it was put.
    defaultPlace_ = NextDefaultPlace(defaultPlace_, framed, viewport()->size(), defaultPlaceStep(window));
    window->move(*defaultPlace_);
    return window;
}

QList<QMdiSubWindow*> MdiArea::documentWindows() const {
    QList<QMdiSubWindow*> list = subWindowList(QMdiArea::StackingOrder);
    std::reverse(list.begin(), list.end());
    return list;
}

bool MdiArea::childrenAgreeToClose() const {
    for (QMdiSubWindow* window : documentWindows()) {
        auto* form = dynamic_cast<Form*>(window->widget());
        if (form && !form->CloseQuery()) return false;
    }
    return true;
}

void MdiArea::closeAgreedChildren() {
    for (QMdiSubWindow* window : documentWindows()) {
        const QPointer<Form> form = dynamic_cast<Form*>(window->widget());
        if (form) form->setCloseQueryAnswered(true);
        window->close();
        if (form) form->setCloseQueryAnswered(false);
    }
}

void MdiArea::arrangeIcons() {
    QList<QMdiSubWindow*> icons;
    QSize cell(1, 1);
    for (QMdiSubWindow* window : subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isMinimized()) continue;
        icons.append(window);
        cell = cell.expandedTo(window->size());
    }
    if (icons.isEmpty()) return;
    const QRect area = viewport()->rect();
    const int perRow = std::max(area.width() / cell.width(), 1);
    for (qsizetype i = 0; i < icons.size(); ++i) {
        const int row = static_cast<int>(i / perRow);
        const int column = static_cast<int>(i % perRow);
        icons[i]->move(column * cell.width(), area.height() - cell.height() * (row + 1));
    }
}

namespace {

// The windows Tile and Cascade arrange: those shown and not minimised, a
// maximised one restored first.
QList<QMdiSubWindow*> arrangedWindows(QList<QMdiSubWindow*> windows) {
    QList<QMdiSubWindow*> arranged;
    for (QMdiSubWindow* window : windows) {
        if (!window->isVisible() || window->isMinimized()) continue;
        if (window->isMaximized()) window->showNormal();
        arranged.append(window);
    }
    return arranged;
}

std::vector<TiledWindow> tiledWindows(const QList<QMdiSubWindow*>& windows) {
    std::vector<TiledWindow> tiled;
    for (const QMdiSubWindow* window : windows) {
        const bool fixed = window->minimumSize() == window->maximumSize();
        tiled.push_back({window->size(), LeastFrame(*window), fixed});
    }
    return tiled;
}

}  // namespace

QSize LeastFrame(const QMdiSubWindow& window) { return window.minimumSizeHint().expandedTo(window.minimumSize()); }

void MdiArea::scrollToOrigin() {
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void MdiArea::tile() {
    const QList<QMdiSubWindow*> windows = arrangedWindows(documentWindows());
    scrollToOrigin();
    const std::vector<TiledWindow> tiled = tiledWindows(windows);
    auto places = TileInGrid(tiled, maximumViewportSize());
    if (!places) places = TileInRows(tiled, maximumViewportSize());
    if (!places) {
        cascade();
        return;
    }
    for (qsizetype i = 0; i < windows.size(); ++i) windows[i]->setGeometry((*places)[static_cast<size_t>(i)]);
    // Qt moves a window by copying the pixels last drawn where it lay, those
    // of a window that lay over it and has moved away included, and draws
    // only what the copy leaves out: the whole workspace is drawn again.
    viewport()->update();
}

void MdiArea::cascade() {
    QList<QMdiSubWindow*> backToFront = documentWindows();
    std::reverse(backToFront.begin(), backToFront.end());
    const QList<QMdiSubWindow*> windows = arrangedWindows(backToFront);
    if (windows.isEmpty()) return;
    scrollToOrigin();
    const std::vector<QRect> places = CascadeByCaptions(tiledWindows(windows), maximumViewportSize(), titleBarHeight(windows.front()));
    for (qsizetype i = 0; i < windows.size(); ++i) {
        windows[i]->setGeometry(places[static_cast<size_t>(i)]);
        windows[i]->raise();
    }
}

void MdiArea::bringToFront(QMdiSubWindow* window) {
    if (window->isMinimized()) window->showNormal();
    setActiveSubWindow(window);
}

void MdiArea::setBackgroundTile(const QImage& tile) {
    const QColor workspace = palette().color(QPalette::Dark);
    if (tile.isNull()) {
        setBackground(workspace);
        return;
    }
    // The tile is drawn over the colour, so a tile with transparent parts
    // still shows the workspace behind it.
    QImage opaque(tile.size(), QImage::Format_RGB32);
    opaque.fill(workspace);
    QPainter(&opaque).drawImage(0, 0, tile);
    setBackground(QBrush(QPixmap::fromImage(opaque)));
}

void MdiArea::scrollContentsBy(int dx, int dy) {
    QMdiArea::scrollContentsBy(dx, dy);
    // Qt shifts the pixels shown and paints only the strip uncovered, where
    // the tile would start anew: the whole background is painted again.
    viewport()->update();
}

void MdiArea::activeFormChanged() {
    if (onActiveFormChange) guarded(onActiveFormChange);
}

void MdiArea::activeFormChangedLater() {
    QMetaObject::invokeMethod(this, [this] { activeFormChanged(); }, Qt::QueuedConnection);
}

}  // namespace ui
