#include "app/ui/dialog.h"

#include <QAbstractButton>

#include "app/ui/placement.h"

namespace ui {

Dialog::Dialog(QWidget* parent) : FormOf<QDialog>(parent) { setWindowFlags(kDialogBorder); }

int Dialog::showModal() {
    modal_ = true;
    // Every window of the program waits for the dialog, whichever window it
    // is transient for while it shows; help asked from the dialog, shown over
    // it, stays usable.
    if (windowModality() == Qt::NonModal) setWindowModality(Qt::ApplicationModal);
    const int result = exec();
    modal_ = false;
    return result;
}

void Dialog::setModalResult(int result) {
    if (!modal_) {
        close();
        return;
    }
    CloseAction action;
    if (!closeHandlers(action)) return;
    QDialog::done(result);
    if (action == CloseAction::Free) deleteLater();
}

void Dialog::bindModalResult(QAbstractButton* button, int result) {
    QObject::connect(button, &QAbstractButton::clicked, this, [this, result] { setModalResult(result); });
}

void Dialog::closeEvent(QCloseEvent* event) {
    if (!modal_) {
        FormOf<QDialog>::closeEvent(event);
        return;
    }
    event->ignore();
    setModalResult(mrCancel);
}

void Dialog::showEvent(QShowEvent* event) {
    FormOf<QDialog>::showEvent(event);
    if (!event->spontaneous()) centreWindow(this, screenCentred_ ? nullptr : parentWidget());
}

}  // namespace ui
