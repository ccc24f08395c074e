/*
 * Keeps pointers to the registered tool-window states in order and runs each bulk operation over
 * them by index. Collecting goes through each state's Owner, whose FormToState first refreshes the
 * state from its window. Snapshot and default clones sit in arrays parallel to the states, each
 * set with a flag telling whether it was taken. TPluginDataWriter moves one state to or from the
 * store as a blob under the state's name.
 */
#include "app/store/plugin_store.h"

#include "app/store/kuvo_reg.h"
#include "app/store/plugin.h"
#include "engine/hmb.h"

const char* const plugin_write_error = "Error writing to Program Registry";
const char* const plugin_read_error = "Error reading Program Registry";
const char* const plugin_restore_error = "Trying to Restore plugin data that was not Saved";
const char* const plugin_defaults_error = "Trying to set Default plugin data that was not Saved";
const char* const plugin_capacity_error = "Too many plugin states";

TStateData* RecorderStateCell = nullptr;
TStateData* EqualizerStateCell = nullptr;

TAllPluginDataClass::~TAllPluginDataClass() {
    FreeSnapshot();
    FreeDefaults();
}

void TAllPluginDataClass::AddState(TStateData& state) {
    // The check comes before the increment, so a refused state leaves the count unchanged.
    if (count_ >= plugin_state_capacity) throw plugin_capacity_error;
    states_[static_cast<size_t>(count_++)] = &state;
}

TStateData& TAllPluginDataClass::CollectState(TStateData& state) {
    // Returns the owner's own state, which is the one SaveAll and LoadAll then write or read.
    state.Owner->FormToState();
    return state.Owner->GetState();
}

void TAllPluginDataClass::TakeDefaults() {
    FreeDefaults();
    // Clones the states' current values without collecting the windows first.
    for (int32_t i = 0; i < count_; ++i) defaults_[static_cast<size_t>(i)] = StateAt(i).Clone();
    defaults_valid_ = true;
}

void TAllPluginDataClass::FreeSnapshot() {
    for (auto& clone : saved_) clone.reset();
    snapshot_valid_ = false;
}

void TAllPluginDataClass::FreeDefaults() {
    for (auto& clone : defaults_) clone.reset();
    defaults_valid_ = false;
}

int32_t TAllPluginDataClass::SaveAll() {
    for (int32_t i = 0; i < count_; ++i) WriteOne(CollectState(StateAt(i)));
    return count_;
}

int32_t TAllPluginDataClass::LoadAll() {
    // The window's values are collected before reading, so a state missing from the store keeps
    // what its window shows.
    for (int32_t i = 0; i < count_; ++i) ReadOne(CollectState(StateAt(i)));
    return count_;
}

int32_t TAllPluginDataClass::CollectAll() {
    for (int32_t i = 0; i < count_; ++i) CollectState(StateAt(i));
    return count_;
}

int32_t TAllPluginDataClass::ApplyAll() {
    for (int32_t i = 0; i < count_; ++i) StateAt(i).Apply();
    return count_;
}

int32_t TAllPluginDataClass::SaveSnapshot() {
    FreeSnapshot();
    // Clones without collecting the windows, so the snapshot holds the states as they are now.
    for (int32_t i = 0; i < count_; ++i) saved_[static_cast<size_t>(i)] = StateAt(i).Clone();
    snapshot_valid_ = true;
    return count_;
}

int32_t TAllPluginDataClass::RestoreSnapshot() {
    if (!snapshot_valid_) throw plugin_restore_error;
    // Only the states change; nothing here applies them or shows them in the windows.
    for (int32_t i = 0; i < count_; ++i) StateAt(i).Assign(*saved_[static_cast<size_t>(i)]);
    return count_;
}

int32_t TAllPluginDataClass::SetDefaults() {
    if (!defaults_valid_) throw plugin_defaults_error;
    for (int32_t i = 0; i < count_; ++i) StateAt(i).Assign(*defaults_[static_cast<size_t>(i)]);
    return count_;
}

int32_t TAllPluginData::Register(TStateData& recorder, TStateData& equalizer) {
    AddState(recorder);
    RecorderState = &recorder;
    AddState(equalizer);
    EqualizerState = &equalizer;
    TakeDefaults();
    return StateCount();
}

int32_t TAllPluginData::Register() {
    // Called before both plugins have published their states, this throws and registers nothing.
    if (!RecorderStateCell || !EqualizerStateCell) throw "The tool-window plugins are not made";
    return Register(*RecorderStateCell, *EqualizerStateCell);
}

void TPluginDataWriter::WriteOne(TStateData& state) {
    hmb buffer(state_buffer_capacity);
    state.Write(buffer);
    try {
        // A 0 return and any exception from the store, an ERegistryException included, all leave
        // as plugin_write_error.
        if (reg_.WriteBlob(state.Name.to_ansi(), buffer) == 0) throw plugin_write_error;
    } catch (...) {
        throw plugin_write_error;
    }
}

void TPluginDataWriter::ReadOne(TStateData& state) {
    try {
        const std::string name = state.Name.to_ansi();
        // A store written while auto-saving was off holds no tool-window
        // states at all: the windows keep theirs, with no message.
        if (!reg_.HasValue(name) && !reg_.HasValue(name + " Size")) return;
        hmb buffer(state_buffer_capacity);
        if (reg_.ReadBlob(name, buffer) == 0) throw plugin_read_error;
        state.Read(buffer);
        state.Apply();
    } catch (...) {
        throw plugin_read_error;
    }
}
