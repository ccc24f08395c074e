// Modal dialogs: ShowModal returns the modal result that ended the dialog.
// Setting a result (a button bound to one, Enter on the default button, Esc
// or the window's close box, which set mrCancel) runs the close query and
// OnClose first: a refusal keeps the dialog open with no result. Every showing
// centres the dialog over the window it belongs to (the main window), or over
// the screen when asked. GUI thread.
#pragma once

#include <QDialog>

#include "app/ui/form.h"

class QAbstractButton;

namespace ui {

// A dialog border: a caption with the system menu and the close box, and no
// minimise or maximise box, which a window manager would otherwise offer.
inline constexpr Qt::WindowFlags kDialogBorder =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

class Dialog : public FormOf<QDialog> {
public:
    explicit Dialog(QWidget* parent = nullptr);

    int showModal();
    // Ends a modal run with `result` when the close query and OnClose allow;
    // on a form shown without ShowModal it closes the form.
    void setModalResult(int result);
    void bindModalResult(QAbstractButton* button, int result);
    void setScreenCentred(bool on) { screenCentred_ = on; }

    void accept() override { setModalResult(mrOk); }
    void reject() override { setModalResult(mrCancel); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool modal_ = false;
    bool screenCentred_ = false;
};

}  // namespace ui
