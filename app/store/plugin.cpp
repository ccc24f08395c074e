/*
 * Named plugin owning one state: it makes itself the state's Owner and snapshots or restores that
 * state around the window transfers.
 */
#include "app/store/plugin.h"

TGenPlugin::TGenPlugin(const hstring& name, std::unique_ptr<TStateData> state) : name_(name), state_(std::move(state)) {
    state_->Owner = this;
}

TGenPlugin::~TGenPlugin() = default;

std::unique_ptr<TStateData> TGenPlugin::Snapshot() {
    FormToState();
    return state_->Clone();
}

void TGenPlugin::Restore(const TStateData& state) {
    state_->Assign(state);
    StateToForm();
}
