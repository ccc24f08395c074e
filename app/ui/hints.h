// Hints: what a control says of itself, as its tool tip and, while the
// pointer rests on it, in the program's one status line. The program has
// one hint for all its windows: a control of a document window, of the main
// window or of a dialog of its own (modal or not) puts its hint into the
// main window's status line, and leaving it empties the line. Qt hands a
// control's status tip up to the control's own window only, so the
// ApplicationHint catches the status tips of every window on their way.
// GUI thread.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace ui {

// The control's hint: its tool tip and its status tip.
void setHint(QWidget* control, const QString& hint);

// The hint of the control under the pointer, or of the nearest control
// around it that has one; empty when there is none.
QString hintUnderPointer();

// While it lives, the status tips of all the program's windows go to `show`.
class ApplicationHint final : public QObject {
public:
    explicit ApplicationHint(std::function<void(const QString&)> show);
    ~ApplicationHint() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QString&)> show_;
};

}  // namespace ui
