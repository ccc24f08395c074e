/*
 * Wraps Qt widgets so that each one forwards its signal to a std::function handler (onClick or
 * onChange), run through guarded and only when set. SpinEdit is a line edit holding a signed
 * integer. Its two trailing arrow actions and the Up and Down keys step it by increment_, and
 * every value read or set is pinned to the limits. Gauge paints a bar and a percentage from its
 * clamped progress.
 */
#include "app/ui/controls.h"

#include <QAction>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <climits>

#include "app/ui/guard.h"

namespace ui {
namespace {

void runHandlerGuarded(const Handler& handler) {
    // A control whose handler was never set ignores its signal.
    if (handler) guarded(handler);
}

// A small filled triangle pointing up or down, in the edit's text colour.
QIcon arrowIcon(bool up, const QColor& colour) {
    QPixmap pixmap(9, 9);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const QPolygon triangle = up ? QPolygon({QPoint(0, 7), QPoint(8, 7), QPoint(4, 2)})
                                 : QPolygon({QPoint(0, 2), QPoint(8, 2), QPoint(4, 7)});
    painter.drawPolygon(triangle);
    return QIcon(pixmap);
}

}  // namespace

CheckBox::CheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    // toggled also fires when code calls setChecked with a changed state, so onClick runs then
    // too.
    connect(this, &QCheckBox::toggled, this, [this] { runHandlerGuarded(onClick); });
}

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
    // activated fires only on a user's choice, so setCurrentIndex from code runs no handler.
    connect(this, &QComboBox::activated, this, [this] { runHandlerGuarded(onChange); });
}

TrackBar::TrackBar(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
    // valueChanged also fires on setValue from code.
    connect(this, &QSlider::valueChanged, this, [this] { runHandlerGuarded(onChange); });
}

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {}

void ProgressBar::setPosition(int position) { setValue(std::clamp(position, minimum(), maximum())); }

SpinEdit::SpinEdit(QWidget* parent) : QLineEdit(parent) {
    setText(QStringLiteral("0"));
    // Typing and pasting alike: a change that would leave more than digits
    // after an optional sign is refused whole.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[+-]?[0-9]*")), this));
    // textChanged also fires on setText, so setValue and step run onChange.
    connect(this, &QLineEdit::textChanged, this, [this] { runHandlerGuarded(onChange); });
    const QColor colour = palette().color(QPalette::Text);
    for (const int direction : {1, -1}) {
        QAction* button = addAction(arrowIcon(direction > 0, colour), QLineEdit::TrailingPosition);
        button->setText(direction > 0 ? QStringLiteral("Up") : QStringLiteral("Down"));
        connect(button, &QAction::triggered, this, [this, direction] { step(direction); });
    }
}

void SpinEdit::step(int direction) { setValue(value() + direction * increment_); }

void SpinEdit::setLimits(int minValue, int maxValue) {
    minValue_ = minValue;
    maxValue_ = maxValue;
}

int SpinEdit::pinned(long long value) const {
    // Limits of 0 and 0 mean no limits: text such as "99999999999" is pinned to INT32_MAX.
    if (minValue_ == 0 && maxValue_ == 0) return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
    return static_cast<int>(std::clamp<long long>(value, minValue_, maxValue_));
}

int SpinEdit::value() const {
    bool ok = false;
    const long long number = text().trimmed().toLongLong(&ok);
    // Text that is not a number, such as "" or "-", reads as minValue_.
    return ok ? pinned(number) : minValue_;
}

void SpinEdit::setValue(int number) { setText(QString::number(pinned(number))); }

// The Up and Down keys step the value and are not passed on to the line edit.
void SpinEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        step(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

Gauge::Gauge(QWidget* parent) : QWidget(parent) {}

void Gauge::setRange(int minValue, int maxValue) {
    minValue_ = minValue;
    // A maximum below the minimum is raised to it, and the current progress is clamped again to
    // the new range.
    maxValue_ = std::max(minValue, maxValue);
    setProgress(progress_);
}

void Gauge::setProgress(int progress) {
    progress_ = std::clamp(progress, minValue_, maxValue_);
    update();
}

int Gauge::percentDone() const {
    // An empty range reports 0, which avoids dividing by zero.
    if (maxValue_ == minValue_) return 0;
    // Counting in long long keeps the subtraction and the times 100 from overflowing. Range 0..200
    // with progress 50 gives 25.
    return static_cast<int>((static_cast<long long>(progress_) - minValue_) * 100 /
                            (static_cast<long long>(maxValue_) - minValue_));
}

void Gauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    QRect done = rect();
    done.setWidth(rect().width() * percentDone() / 100);
    painter.fillRect(done, palette().highlight());
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1%").arg(percentDone()));
}

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
    // The button never takes keyboard focus from other controls.
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, [this] { runHandlerGuarded(onClick); });
}

}  // namespace ui
