// The devices a player or recorder chooses among, kept alike by all of
// them: the mapper (the system's own choice, id -1) as entry 0 and device
// i - 1 as entry i, and the device chosen.
//
// The names are read from the system once, when the owner is made. No
// locks of its own: the owner guards it as it guards its other fields.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/multimedia/multimedia_result.h"

class TDeviceList {
public:
    static constexpr int32_t kMapper = -1;

    // `names`: the system's devices, in its own numbering.
    TDeviceList(const char* mapperName, std::vector<std::string> names);

    // Each device's name as `system` gives it (Caps::name), an empty name
    // where the system does not answer.
    template <typename Caps, typename System>
    static TDeviceList Of(System& system, const char* mapperName) {
        const uint32_t count = system.GetNumDevs();
        std::vector<std::string> names(count);
        for (uint32_t i = 0; i < count; ++i) {
            Caps caps{};
            if (system.GetDevCaps(i, caps) == MMSYSERR_NOERROR)
                names[i].assign(caps.name, strnlen(caps.name, sizeof caps.name));
        }
        return TDeviceList(mapperName, std::move(names));
    }

    // 0: the mapper's name; 1..count: the device's; otherwise null.
    const char* Name(uint32_t index) const;
    uint32_t Count() const { return static_cast<uint32_t>(names_.size()); }
    // The device id of entry `index`; false when the list has no such entry.
    bool IdOf(uint32_t index, int32_t& id) const;

    int32_t Selected() const { return selected_; }
    void Select(int32_t id) { selected_ = id; }
    // The entry of the device chosen: 0 for the mapper.
    uint32_t SelectedIndex() const { return static_cast<uint32_t>(selected_ + 1); }

private:
    const char* mapperName_;
    std::vector<std::string> names_;
    int32_t selected_ = kMapper;
};
