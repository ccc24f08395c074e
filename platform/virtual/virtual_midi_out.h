// A virtual MIDI output, for tests and for the program on a machine without
// sound hardware: a configurable list of devices (none at first) whose
// opened devices answer every call as a device would. With VirtualLog::Kept
// (tests) they record every call, stamped with the clock (its milliseconds),
// into one log that is kept until ClearRecords; with VirtualLog::None (the
// program) they record nothing, so memory stays bounded however long MIDI
// plays.
//
// The mapper opens device 0; with no devices every open gives
// MMSYSERR_BADDEVICEID. Faults of the real devices can be asked for.
// Thread-safe; the log outlives devices that outlive the system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi/midi_out.h"
#include "platform/multimedia/multimedia_clock.h"
#include "platform/virtual/virtual_log.h"

struct MidiRecord {
    enum Kind { Open, Short, Long, Reset, Close };
    Kind kind;
    int32_t device;              // the device number actually opened
    uint32_t time;               // the clock when the call was made
    std::vector<uint8_t> bytes;  // the message (Short and Long)
};

class VirtualMidiOutSystem final : public IMidiOutSystem {
public:
    explicit VirtualMidiOutSystem(IMultimediaClock& clock, std::vector<std::string> names = {},
                                  VirtualLog log = VirtualLog::Kept);

    uint32_t GetNumDevs() override;
    MMRESULT GetDevCaps(uint32_t deviceId, MidiOutCaps& caps) override;
    MMRESULT Open(int32_t deviceId, std::unique_ptr<IMidiOutDevice>& device) override;

    void SetDevices(std::vector<std::string> names);
    // Every following Open answers `code` (MMSYSERR_NOERROR: opens again).
    void FailOpens(MMRESULT code);
    // The next `count` Close calls refuse with `code` and keep the device open.
    void FailCloses(int count, MMRESULT code);
    // The devices open now stop working for good, as when their sound
    // server goes: their sends answer MMSYSERR_NODRIVER and FailureText gives
    // `why`. Devices opened later work.
    void LoseOpenDevices(const std::string& why);
    // UnprepareHeader answers MIDIERR_STILLPLAYING this many times per long
    // message before it lets go.
    void SetStillPlaying(int count);
    // What every device answers to LatencyMs, as a synthesizer with that
    // much audio queued would (0 at first).
    void SetLatency(uint32_t ms);

    // The log, oldest first; empty when it is not kept.
    std::vector<MidiRecord> Records();
    void ClearRecords();
    // Devices opened and not yet closed.
    int OpenDevices();

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};
