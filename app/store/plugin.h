// Tool-window plugins: one interface for every tool window, a named plugin
// with one owned state, and a plugin bound to one dialog.
//
// A plugin copies its window's values into its state (FormToState) and shows
// the state in the window (StateToForm). The window belongs to Qt's object
// tree; the plugin only points at it and forgets it when it is destroyed.
// GUI thread only.
#pragma once

#include <QPointer>
#include <memory>

#include "app/store/state_data.h"
#include "engine/hstring.h"

class QDialog;

class TPluginIface {
public:
    virtual ~TPluginIface() = default;

    // The modal result of the window (1 OK, 2 Cancel, 5 Ignore).
    virtual int32_t ShowModal() = 0;
    virtual void Show() = 0;
    virtual void Close() = 0;
    virtual bool IsVisible() const = 0;
    virtual hstring GetName() const = 0;
    // A copy of the window's values; the caller owns it.
    virtual std::unique_ptr<TStateData> Snapshot() = 0;
    virtual void Restore(const TStateData& state) = 0;
    // The plugin's own state (the plugin owns it).
    virtual TStateData& GetState() = 0;
};

class TGenPlugin : public virtual TPluginIface {
public:
    // Takes the state and becomes its owner.
    TGenPlugin(const hstring& name, std::unique_ptr<TStateData> state);
    ~TGenPlugin() override;
    TGenPlugin(const TGenPlugin&) = delete;
    TGenPlugin& operator=(const TGenPlugin&) = delete;

    hstring GetName() const override { return name_; }
    // FormToState, then a clone of the state.
    std::unique_ptr<TStateData> Snapshot() override;
    // The state takes the given data, then StateToForm.
    void Restore(const TStateData& state) override;
    TStateData& GetState() override { return *state_; }

    virtual void FormToState() = 0;
    virtual void StateToForm() = 0;

private:
    hstring name_;
    std::unique_ptr<TStateData> state_;
};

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
