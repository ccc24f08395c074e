// Wave input devices of the multimedia stand-in.
//
// IWaveInSystem lists the input devices (numbered from 0; WAVE_MAPPER stands
// for the system's choice) and opens one with an exact PCM format
// (WAVERR_BADFORMAT otherwise). The open device fills the buffers added to
// it in order once started, and posts MM_WIM_DATA (lParam = the header) to
// the caller's thread queue for each one filled, with WHDR_DONE set and
// bytesRecorded counted. Reset stops capture and returns every buffer still
// added, posting each before Reset returns, so a WM_QUIT posted afterwards
// comes after all of them. Close refuses with WAVERR_STILLPLAYING while
// buffers are added; destroying an open device releases it without asking.
//
// A device fails for good when what captures behind it goes away and no
// recovery brings it back (a sound server that dies, a headset unplugged).
// It notices that within about a second while it runs, and then gives back
// every buffer it held as Reset does, the one it was filling with the bytes
// captured so far, so nothing captured is lost; from then on AddBuffer and
// Start answer MMSYSERR_NODRIVER and take nothing, and FailureText() says
// what failed. Only a new open captures again.
//
// A device never makes its caller wait on what captures behind it (a sound
// server that hangs): every call only books what the device's own work then
// does, and Close or destroying it waits a moment at most. An open may wait
// for the system, at most its limit (3 s for ALSA's), and answers
// MMSYSERR_NOTENABLED when that passed. A capture that delivers nothing for
// 5 s while it runs has failed for good as below.
//
// A system object may be asked from any thread; a device may be called from
// any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/multimedia/multimedia_result.h"
#include "platform/wave/thread_message_queue.h"
#include "platform/wave/wave_header.h"

class IWaveInDevice {
public:
    virtual MMRESULT PrepareHeader(WaveHeader& header) = 0;
    // WAVERR_STILLPLAYING while the header is added.
    virtual MMRESULT UnprepareHeader(WaveHeader& header) = 0;
    // WAVERR_UNPREPARED for a header that was not prepared.
    virtual MMRESULT AddBuffer(WaveHeader& header) = 0;
    virtual MMRESULT Start() = 0;
    virtual MMRESULT Reset() = 0;
    virtual MMRESULT Close() = 0;
    // Empty while the device works; once it has failed for good, the
    // system's own text of the failure (never empty then).
    virtual std::string FailureText() = 0;
    virtual ~IWaveInDevice() = default;
};

class IWaveInSystem {
public:
    virtual uint32_t GetNumDevs() = 0;
    virtual MMRESULT GetDevCaps(uint32_t deviceId, WaveCaps& caps) = 0;
    virtual MMRESULT Open(int32_t deviceId, const WaveFormat& format, ThreadMessageQueue& queue,
                          std::unique_ptr<IWaveInDevice>& device) = 0;
    virtual ~IWaveInSystem() = default;
};

// The system's wave input: ALSA PCM capture devices.
IWaveInSystem& SystemWaveIn();
