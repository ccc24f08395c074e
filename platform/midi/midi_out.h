// MIDI output devices of the multimedia stand-in.
//
// IMidiOutSystem lists the output devices (numbered from 0; MIDI_MAPPER
// stands for the system's choice) and opens them. An open device is an
// IMidiOutDevice owned by whoever opened it: it takes short messages (status
// | data1 << 8 | data2 << 16), long messages (SysEx bytes in a prepared
// MidiHeader) and a reset, in the order given. Close may refuse, in which
// case the device stays open and can be closed again; destroying an open
// device releases it without asking. A device that stops working for good
// while open (its sound server went away, its port was unplugged) answers
// later messages with MMSYSERR_NODRIVER, and FailureText tells why.
//
// A system object may be asked from any thread; one device is used by one
// thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/multimedia/multimedia_result.h"

constexpr int32_t MIDI_MAPPER = -1;
// Device names hold at most 31 characters and their terminating zero.
constexpr uint32_t kMidiDeviceNameSize = 32;

struct MidiOutCaps {
    char name[kMidiDeviceNameSize];
};

constexpr uint32_t MHDR_DONE = 1;
constexpr uint32_t MHDR_PREPARED = 2;
constexpr uint32_t MHDR_INQUEUE = 4;

// One long message: the caller's bytes, not copied; they must stay while the
// header is prepared.
struct MidiHeader {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    uint32_t flags = 0;
};

class IMidiOutDevice {
public:
    virtual MMRESULT ShortMsg(uint32_t message) = 0;
    virtual MMRESULT PrepareHeader(MidiHeader& header) = 0;
    virtual MMRESULT LongMsg(MidiHeader& header) = 0;
    // MIDIERR_STILLPLAYING while the message is still being sent.
    virtual MMRESULT UnprepareHeader(MidiHeader& header) = 0;
    // Ends every sounding note on every channel.
    virtual MMRESULT Reset() = 0;
    virtual MMRESULT Close() = 0;
    // Why the device stopped working, in the system's own words where it has
    // them; empty while it works or when it cannot tell.
    virtual std::string FailureText() const { return {}; }
    // How long after it is handed over a message is heard, as far as the
    // device can tell (the audio it keeps ahead of the listener), in ms; 0
    // when it cannot tell.
    virtual uint32_t LatencyMs() const { return 0; }
    virtual ~IMidiOutDevice() = default;
};

class IMidiOutSystem {
public:
    virtual uint32_t GetNumDevs() = 0;
    virtual MMRESULT GetDevCaps(uint32_t deviceId, MidiOutCaps& caps) = 0;
    // deviceId MIDI_MAPPER or 0..GetNumDevs() - 1; `device` is set on success.
    virtual MMRESULT Open(int32_t deviceId, std::unique_ptr<IMidiOutDevice>& device) = 0;
    virtual ~IMidiOutSystem() = default;
};

// The system's MIDI output: the ALSA sequencer's ports and the software
// synthesizer.
IMidiOutSystem& SystemMidiOut();

// Bytes of the short message of a status byte (2 for programs and channel
// pressure, 3 otherwise).
uint32_t MidiShortMessageSize(uint8_t status);
// Copies a name cut to the size of MidiOutCaps::name.
void SetMidiDeviceName(MidiOutCaps& caps, const char* name);
// The bookkeeping of headers for devices that send a long message at once.
MMRESULT PrepareMidiHeader(MidiHeader& header);
MMRESULT UnprepareMidiHeader(MidiHeader& header);
// MIDIERR_UNPREPARED for a header that was not prepared, else success.
MMRESULT CheckMidiHeader(const MidiHeader& header);
