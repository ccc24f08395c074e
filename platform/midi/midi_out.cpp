/*
 * Helpers shared by the devices: copying a cut device name and keeping the flags of headers for
 * devices that send a long message at once.
 */
#include "platform/midi/midi_out.h"

#include <cstring>

uint32_t MidiShortMessageSize(uint8_t status) {
    const uint8_t kind = status >> 4;
    return (kind == 0xC || kind == 0xD) ? 2 : 3;
}

void SetMidiDeviceName(MidiOutCaps& caps, const char* name) {
    // At most 31 bytes are copied, so the zero always fits; a null name gives an empty one.
    const size_t length = name ? strnlen(name, kMidiDeviceNameSize - 1) : 0;
    if (length) std::memcpy(caps.name, name, length);
    caps.name[length] = '\0';
}

MMRESULT PrepareMidiHeader(MidiHeader& header) {
    if (header.data == nullptr && header.length != 0) return MMSYSERR_INVALPARAM;
    // Preparing clears DONE and INQUEUE, so a reused header does not look sent.
    header.flags = (header.flags | MHDR_PREPARED) & ~(MHDR_DONE | MHDR_INQUEUE);
    return MMSYSERR_NOERROR;
}

MMRESULT UnprepareMidiHeader(MidiHeader& header) {
    if (header.flags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    header.flags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT CheckMidiHeader(const MidiHeader& header) {
    return (header.flags & MHDR_PREPARED) ? MMSYSERR_NOERROR : MIDIERR_UNPREPARED;
}
