/*
 * Shows, runs and closes the plugin's dialog through a guarded pointer. Once Qt destroys the
 * dialog, Show and Close do nothing and IsVisible is false.
 */
#include "app/ui/form_plugin.h"

#include <QDialog>

namespace {
constexpr int32_t modal_cancel = 2;
}

TFormPlugin::TFormPlugin() = default;

TFormPlugin::~TFormPlugin() = default;

int32_t TFormPlugin::ShowModal() {
    if (!form_) return modal_cancel;
    StateToForm();
    const int32_t result = form_->exec();
    // The state is read back whatever result ended the run, cancel included.
    FormToState();
    return result;
}

void TFormPlugin::Show() {
    if (!form_) return;
    StateToForm();
    form_->show();
}

void TFormPlugin::Close() {
    if (form_) form_->close();
}

bool TFormPlugin::IsVisible() const { return form_ && form_->isVisible(); }

void TFormPlugin::SetForm(QDialog* form) { form_ = form; }

QDialog* TFormPlugin::Form() const { return form_.data(); }
