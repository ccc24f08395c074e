/*
 * Maps list entries to device names and ids, with the mapper at entry 0.
 */
#include "devices/device_list.h"

TDeviceList::TDeviceList(const char* mapperName, std::vector<std::string> names)
    : mapperName_(mapperName), names_(std::move(names)) {}

const char* TDeviceList::Name(uint32_t index) const {
    if (index == 0) return mapperName_;
    if (index <= names_.size()) return names_[index - 1].c_str();
    return nullptr;
}

bool TDeviceList::IdOf(uint32_t index, int32_t& id) const {
    // With three devices, entry 3 gives id 2, entry 4 fails, and entry 0 gives the mapper.
    if (index > names_.size()) return false;
    id = index == 0 ? kMapper : static_cast<int32_t>(index - 1);
    return true;
}
