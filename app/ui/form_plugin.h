// A tool-window plugin bound to one dialog: showing the plugin shows the
// dialog with the plugin's state in it, and a modal run takes the dialog's
// values back into the state.
//
// The dialog belongs to Qt's object tree; the plugin only points at it and
// forgets it when it is destroyed. GUI thread only.
#pragma once

#include <QPointer>

#include "app/store/plugin.h"

class QDialog;

class TFormPlugin : public virtual TGenPlugin, public virtual TPluginIface {
public:
    TFormPlugin();
    ~TFormPlugin() override;

    // StateToForm, the dialog's exec, FormToState. Without a dialog: 2.
    int32_t ShowModal() override;
    // StateToForm, then the dialog shown modeless.
    void Show() override;
    void Close() override;
    bool IsVisible() const override;

protected:
    void SetForm(QDialog* form);
    QDialog* Form() const;

private:
    QPointer<QDialog> form_;
};
