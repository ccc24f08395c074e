// The last failure of a player or recorder: a constant text or a device
// result code, and the text the device gives for that code.
//
// The code is judged against the system's device count at the time it is
// asked, because an open refused for a missing device and one refused for a
// missing driver answer alike. No locks of its own: the owner guards it as
// it guards its other fields.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/multimedia/multimedia_result.h"

// The failures that the wave player and the wave recorder share, in the
// words both give.
namespace device_error_text {
inline constexpr char kNoThread[] = "Can't create a new thread.";
inline constexpr char kNoMemory[] = "No memory.";
inline constexpr char kDeviceOutOfRange[] = "Device ID out of range.";
}  // namespace device_error_text

class TDeviceError {
public:
    // `countDevices`: how many devices the system has now.
    explicit TDeviceError(std::function<uint32_t()> countDevices) : countDevices_(std::move(countDevices)) {}

    void Clear() {
        text_ = nullptr;
        code_ = 0;
    }
    // Keeps `text` and returns false, for the failing paths to return.
    bool Fail(const char* text) {
        text_ = text;
        return false;
    }
    void ClearText() { text_ = nullptr; }
    void SetCode(uint32_t code) { code_ = code; }

    // The code, except that MMSYSERR_BADDEVICEID while the system has no
    // device at all is MMSYSERR_NODRIVER.
    uint32_t Code() const;
    // The text when one is kept; else the device's text of Code() when it
    // is not 0; else null. Valid until the next call on this object.
    const char* Text();

private:
    std::function<uint32_t()> countDevices_;
    const char* text_ = nullptr;
    uint32_t code_ = 0;
    char textBuffer_[257] = {};
};
