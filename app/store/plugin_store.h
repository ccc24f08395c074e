// The store of every tool-window state: collects them from the windows,
// writes them into the program's store and reads them back (one blob per
// state, named after it), keeps a snapshot for the options dialog's Cancel
// and the states as they were at registration for its Default button.
//
// The states belong to their plugins; the store keeps pointers to them and
// owns only its snapshot and default clones. Failures are thrown as the
// texts below. One process-wide instance, PluginStore. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "app/store/state_data.h"

class TKuvoReg;

extern const char* const plugin_write_error;     // "Error writing to Program Registry"
extern const char* const plugin_read_error;      // "Error reading Program Registry"
extern const char* const plugin_restore_error;   // "Trying to Restore plugin data that was not Saved"
extern const char* const plugin_defaults_error;  // "Trying to set Default plugin data that was not Saved"
extern const char* const plugin_capacity_error;  // "Too many plugin states"

constexpr int32_t plugin_state_capacity = 10;

class TAllPluginDataIface {
public:
    // Each returns the number of registered states, unless said otherwise.
    virtual int32_t Register(TStateData& recorder, TStateData& equalizer) = 0;
    virtual int32_t SaveAll() = 0;
    virtual int32_t LoadAll() = 0;
    virtual int32_t CollectAll() = 0;
    virtual int32_t ApplyAll() = 0;
    virtual int32_t SaveSnapshot() = 0;
    virtual int32_t RestoreSnapshot() = 0;
    virtual int32_t SetDefaults() = 0;
    virtual void WriteOne(TStateData& state) = 0;
    virtual void ReadOne(TStateData& state) = 0;

protected:
    ~TAllPluginDataIface() = default;
};

class TAllPluginDataClass : public TAllPluginDataIface {
public:
    TAllPluginDataClass() = default;
    ~TAllPluginDataClass();
    TAllPluginDataClass(const TAllPluginDataClass&) = delete;
    TAllPluginDataClass& operator=(const TAllPluginDataClass&) = delete;

    // Each stops at the first state that fails; the states before it are done.
    int32_t SaveAll() override;
    int32_t LoadAll() override;
    int32_t CollectAll() override;
    int32_t ApplyAll() override;
    int32_t SaveSnapshot() override;
    int32_t RestoreSnapshot() override;
    int32_t SetDefaults() override;

    TStateData& StateAt(int32_t index) const { return *states_[static_cast<size_t>(index)]; }
    int32_t StateCount() const { return count_; }

protected:
    // Appends a state; the eleventh throws plugin_capacity_error.
    void AddState(TStateData& state);
    // The owner's FormToState; returns the owner's current state.
    static TStateData& CollectState(TStateData& state);
    void TakeDefaults();
    void FreeSnapshot();
    void FreeDefaults();

private:
    std::array<TStateData*, plugin_state_capacity> states_{};
    std::array<std::unique_ptr<TStateData>, plugin_state_capacity> saved_;
    std::array<std::unique_ptr<TStateData>, plugin_state_capacity> defaults_;
    int32_t count_ = 0;
    bool snapshot_valid_ = false;
    bool defaults_valid_ = false;
};

class TAllPluginData : public TAllPluginDataClass {
public:
    // The recorder's state first, then the equalizer's; then the defaults
    // are taken from them.
    int32_t Register(TStateData& recorder, TStateData& equalizer) override;
    // The same with the states the two plugins published (RecorderStateCell,
    // EqualizerStateCell); throws when one is missing.
    int32_t Register();

    TStateData* RecorderState = nullptr;   // not owned
    TStateData* EqualizerState = nullptr;  // not owned
};

class TPluginDataWriter : public TAllPluginData {
public:
    explicit TPluginDataWriter(TKuvoReg& reg) : reg_(reg) {}

    // The state's blob and its size; any failure throws plugin_write_error.
    void WriteOne(TStateData& state) override;
    // The state's blob, read and applied; any failure throws
    // plugin_read_error. A state with neither value nor size in the store
    // keeps its values.
    void ReadOne(TStateData& state) override;

private:
    TKuvoReg& reg_;
};

// Where the two plugins publish their states for Register (set by their
// constructors, cleared by their destructors).
extern TStateData* RecorderStateCell;
extern TStateData* EqualizerStateCell;
