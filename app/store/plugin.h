// Tool-window plugins: one interface for every tool window, and a named
// plugin with one owned state.
//
// A plugin copies its window's values into its state (FormToState) and shows
// the state in the window (StateToForm). The windows themselves are the
// widgets' business (app/ui/form_plugin.h binds a plugin to a dialog), so the
// store stays free of them. GUI thread only.
#pragma once

#include <memory>

#include "app/store/state_data.h"
#include "engine/hstring.h"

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
