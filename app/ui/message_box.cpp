#include "app/ui/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QShowEvent>
#include <QSpacerItem>

#include "app/ui/placement.h"

namespace ui {
namespace {

// What a caption bar holds beside the caption: the window's icon and three
// buttons, each about a caption's height, and the bar's own margins.
constexpr int kCaptionBarItems = 4;
constexpr int kCaptionBarMargins = 24;

}  // namespace

MessageBox::MessageBox(Icon icon, const QString& caption, const QString& text, StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, caption, text, buttons, parent) {
    // Qt sizes the box from its layout's least width: a spacer across the
    // whole grid makes that the caption's.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addItem(new QSpacerItem(captionWidth(), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
}

int MessageBox::captionWidth() const {
    // Window managers write captions bold.
    QFont captionFont = QApplication::font("QMdiSubWindowTitleBar");
    captionFont.setBold(true);
    const QFontMetrics metrics(captionFont);
    return metrics.horizontalAdvance(windowTitle()) + kCaptionBarItems * (metrics.height() + 8) + kCaptionBarMargins;
}

void MessageBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    if (!event->spontaneous()) centreWindow(this, parentWidget());
}

}  // namespace ui
