/*
 * Reports the error code, mapping a bad device id to no driver when no device exists, and fetches
 * the device's text.
 */
#include "devices/device_error.h"

uint32_t TDeviceError::Code() const {
    if (code_ == MMSYSERR_BADDEVICEID && countDevices_() == 0) return MMSYSERR_NODRIVER;
    return code_;
}

const char* TDeviceError::Text() {
    if (text_) return text_;
    const uint32_t code = Code();
    if (code == 0) return nullptr;
    GetMultimediaErrorText(code, textBuffer_, sizeof textBuffer_);
    return textBuffer_;
}
