// The built-in software synthesizer as a MIDI output device: General MIDI
// from a soundfont through libfluidsynth, played on the default ALSA output,
// so that a machine without a hardware synthesizer still sounds.
//
// Loading the soundfont is what costs (a General MIDI font holds 6 to 148 MB
// of samples, a fraction of a second to read), so the synthesizer with its
// font is a FluidSynthEngine of its own, loaded once by whoever offers the
// synthesizer and kept while it may be used again; a device opened on it
// costs only its audio output, and starts from the synthesizer's reset state.
// One device uses an engine at a time.
//
// Messages are handed to the synthesizer at once (it is thread-safe); its
// audio runs on the driver's own thread. When that output fails for good
// (the sound server went away), the driver's thread ends and the device
// answers every later message with MMSYSERR_NODRIVER, and FailureText says
// why in the system's words. Only that driver's own failure counts: errors
// the library logs elsewhere (another synthesizer, the mixer) leave it be.
// An output that renders nothing for 5 s (its server hangs) has failed the
// same way. No call waits on a server that hangs for long: an open not
// answered in 3 s answers MMSYSERR_NOTENABLED, and Close leaves the driver
// to a thread of its own after 50 ms, the engine in use until the driver
// has gone. Made without audio, the device is rendered by hand (for tests).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "platform/midi/midi_out.h"

// The General MIDI soundfont to use, or an empty text when none is installed.
std::string FindGeneralMidiSoundFont();

class FluidSynthEngine {
public:
    // MMSYSERR_NODRIVER when the soundfont cannot be loaded, MMSYSERR_NOMEM
    // when the synthesizer cannot be made.
    static MMRESULT Load(const std::string& soundFont, std::shared_ptr<FluidSynthEngine>& engine);
    ~FluidSynthEngine();
    FluidSynthEngine(const FluidSynthEngine&) = delete;
    FluidSynthEngine& operator=(const FluidSynthEngine&) = delete;

    // A device closed on it whose driver its server still holds: the engine
    // stays in use until the server lets the driver go, which a server that
    // died under it (JACK's) never does. Thread-safe.
    bool HeldByAClosedDevice() const;

    struct Parts;

private:
    friend class FluidSynthMidiOut;
    explicit FluidSynthEngine(std::unique_ptr<Parts> parts);

    // The last device's driver is still being let go, on a thread of its
    // own: the next open waits for that a while.
    void BeginRelease();
    void EndRelease();
    void AwaitRelease(std::chrono::milliseconds limit);

    std::unique_ptr<Parts> parts_;
    std::atomic<bool> inUse_{false};
    mutable std::mutex releaseMutex_;
    std::condition_variable released_;
    bool releasing_ = false;  // under releaseMutex_
};

class FluidSynthMidiOut final : public IMidiOutDevice {
public:
    static constexpr const char* kName = "Software Synthesizer";

    // A device on `engine`, with an output on ALSA's default when
    // `withAudio`. MMSYSERR_ALLOCATED while another device uses the engine
    // (the last one's driver still going after a second counts so too),
    // MMSYSERR_NODRIVER when the audio output cannot be opened.
    static MMRESULT Open(std::shared_ptr<FluidSynthEngine> engine, bool withAudio,
                         std::unique_ptr<FluidSynthMidiOut>& device);
    ~FluidSynthMidiOut() override;
    FluidSynthMidiOut(const FluidSynthMidiOut&) = delete;
    FluidSynthMidiOut& operator=(const FluidSynthMidiOut&) = delete;

    MMRESULT ShortMsg(uint32_t message) override;
    MMRESULT PrepareHeader(MidiHeader& header) override;
    MMRESULT LongMsg(MidiHeader& header) override;
    MMRESULT UnprepareHeader(MidiHeader& header) override;
    MMRESULT Reset() override;
    MMRESULT Close() override;
    std::string FailureText() const override;
    // The driver's buffer: it keeps that much audio ahead, so a note is
    // rendered behind it. 0 without audio.
    uint32_t LatencyMs() const override;

    // Renders `frames` interleaved stereo frames (only without audio).
    void Render(float* interleaved, int frames);

    struct Output;

private:
    FluidSynthMidiOut(std::shared_ptr<FluidSynthEngine> engine, std::unique_ptr<Output> output);
    void Release();
    // The output has failed, or has rendered nothing for too long (which
    // then counts as its failure).
    bool OutputFailed() const;

    std::shared_ptr<FluidSynthEngine> engine_;
    std::unique_ptr<Output> output_;  // none without audio
};
