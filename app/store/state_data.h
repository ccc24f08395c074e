// The named, stored state of one tool-window plugin.
//
// A state is a block of bytes (hserialplus) with a name, which is also the
// name of its value in the store, and the plugin that owns it. The store
// (plugin_store.h) holds the states of every plugin without owning them.
// GUI thread only.
#pragma once

#include <memory>

#include "app/store/hserialplus.h"
#include "engine/hmb.h"
#include "engine/hstring.h"

class TGenPlugin;

// Capacity of the buffer a state is written into.
constexpr int32_t state_buffer_capacity = 2048;

class TStateData {
public:
    TStateData(const hstring& name, TGenPlugin* owner) : Name(name), Owner(owner) {}
    virtual ~TStateData() = default;
    TStateData(const TStateData&) = delete;
    TStateData& operator=(const TStateData&) = delete;

    // A new state of the same class, name and owner with a copy of the data.
    virtual std::unique_ptr<TStateData> Clone() const = 0;
    // Takes the other's data (name and owner stay); the other must be of the
    // same class. Taking its own data does nothing.
    virtual void Assign(const TStateData& other) = 0;
    // Position 0, then the data block, bounded by the buffer's size.
    virtual void Read(hmb& buffer) = 0;
    // Resets the buffer to 2048 bytes, then appends the data block.
    virtual void Write(hmb& buffer) const = 0;
    // The owner's current state takes this one's data (nothing when it is
    // this one), then the owner shows it in its window.
    void Apply();

    hstring Name;
    TGenPlugin* Owner;  // not owned; set by the plugin that owns the state
};

template <class S>
class TStateDataPlus : public TStateData {
public:
    TStateDataPlus(const hstring& name, TGenPlugin* owner, const S& data = S()) : TStateData(name, owner), Data(data) {}

    std::unique_ptr<TStateData> Clone() const override {
        return std::make_unique<TStateDataPlus<S>>(Name, Owner, Data);
    }
    void Assign(const TStateData& other) override {
        if (&other == this) return;
        const auto* same = dynamic_cast<const TStateDataPlus<S>*>(&other);
        if (!same) throw "Plugin data of another kind";
        Data = same->Data;
    }
    void Read(hmb& buffer) override {
        buffer.set_pos(0);
        Data.read(buffer);
    }
    void Write(hmb& buffer) const override {
        buffer.reset(state_buffer_capacity);
        Data.write(buffer);
    }

    S Data;
};
