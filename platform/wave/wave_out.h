// Wave output devices of the multimedia stand-in.
//
// IWaveOutSystem lists the output devices (numbered from 0; WAVE_MAPPER
// stands for the system's choice) and opens one with an exact PCM format: a
// format the device cannot play gives WAVERR_BADFORMAT, nothing converts.
// The open device is an IWaveOutDevice owned by whoever opened it. Buffers
// play in the order written; each one finished gets WHDR_DONE and sets the
// caller's event. Reset is synchronous: when it returns every buffer is
// done and the position counts from 0 again. Pause holds playback,
// Restart continues it. The position is 64-bit, counted since the open or
// the last Reset. Close refuses with WAVERR_STILLPLAYING while buffers are
// queued; destroying an open device releases it without asking.
//
// A device fails for good when what plays behind it goes away and no
// recovery brings it back (a sound server that dies, a headset unplugged).
// It notices that within about a second while it plays, and then every
// buffer it held is done and the event is set, as after Reset; from then on
// Write and Restart answer MMSYSERR_NODRIVER and queue nothing, GetPosition
// answers the last position, and FailureText() says what failed. Only a new
// open plays again.
//
// A device never makes its caller wait on what plays behind it (a sound
// server that hangs): every call only books what the device's own work then
// does, and Close or destroying it waits a moment at most. An open may wait
// for the system, at most its limit (3 s for ALSA's), and answers
// MMSYSERR_NOTENABLED when that passed.
//
// A system object may be asked from any thread; a device may be called from
// any thread (its own thread signals the event).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/wave/auto_reset_event.h"
#include "platform/multimedia/multimedia_result.h"
#include "platform/wave/wave_header.h"

class IWaveOutDevice {
public:
    virtual MMRESULT PrepareHeader(WaveHeader& header) = 0;
    // WAVERR_STILLPLAYING while the header is queued.
    virtual MMRESULT UnprepareHeader(WaveHeader& header) = 0;
    // WAVERR_UNPREPARED for a header that was not prepared.
    virtual MMRESULT Write(WaveHeader& header) = 0;
    virtual MMRESULT Pause() = 0;
    virtual MMRESULT Restart() = 0;
    virtual MMRESULT Reset() = 0;
    // `time.type` asks for a type; the answer says which one it gives.
    virtual MMRESULT GetPosition(MMTime& time) = 0;
    virtual MMRESULT Close() = 0;
    // Empty while the device works; once it has failed for good, the
    // system's own text of the failure (never empty then).
    virtual std::string FailureText() = 0;
    virtual ~IWaveOutDevice() = default;
};

class IWaveOutSystem {
public:
    virtual uint32_t GetNumDevs() = 0;
    virtual MMRESULT GetDevCaps(uint32_t deviceId, WaveCaps& caps) = 0;
    // deviceId WAVE_MAPPER or 0..GetNumDevs() - 1; `done` is set whenever a
    // buffer is done; `device` is set on success.
    virtual MMRESULT Open(int32_t deviceId, const WaveFormat& format, AutoResetEvent& done,
                          std::unique_ptr<IWaveOutDevice>& device) = 0;
    virtual ~IWaveOutSystem() = default;
};

// The system's wave output: ALSA PCM playback devices.
IWaveOutSystem& SystemWaveOut();
