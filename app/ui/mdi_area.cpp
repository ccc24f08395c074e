#include "app/ui/mdi_area.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "app/ui/form.h"
#include "app/ui/guard.h"

namespace ui {

MdiArea::MdiArea(QWidget* parent) : QMdiArea(parent) {
    connect(this, &QMdiArea::subWindowActivated, this, [this] { activeFormChanged(); });
    connect(qApp, &QApplication::focusChanged, this, [this] { activeFormChanged(); });
    setBackgroundTile(QImage());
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

QList<QMdiSubWindow*> MdiArea::children() const {
    QList<QMdiSubWindow*> list = subWindowList(QMdiArea::StackingOrder);
    std::reverse(list.begin(), list.end());
    return list;
}

bool MdiArea::childrenAgreeToClose() const {
    for (QMdiSubWindow* window : children()) {
        auto* form = dynamic_cast<Form*>(window->widget());
        if (form && !form->CloseQuery()) return false;
    }
    return true;
}

void MdiArea::closeAgreedChildren() {
    for (QMdiSubWindow* window : children()) {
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

void MdiArea::activeFormChanged() {
    if (onActiveFormChange) guarded(onActiveFormChange);
}

void MdiArea::activeFormChangedLater() {
    QMetaObject::invokeMethod(this, [this] { activeFormChanged(); }, Qt::QueuedConnection);
}

}  // namespace ui
