// One Synchronous Playback: the active MIDI window's play and the wave
// window's selection, started so that they are heard together and ended
// as one.
//
// Each output is heard some time after it starts. The synthesizer renders a
// note behind the audio its driver keeps queued (its output latency, which
// its device reports); a wave's first frame leads its device's empty ring
// and sounds as the device starts. Both reach the same sound server, whose
// own latency they share. So the MIDI starts first and the wave follows
// after the MIDI's latency. A stream just opened on a sound server is heard
// sooner than its buffer says until it has run for a while, so both start
// only once their devices have been open for the settling time; nothing
// sounds until then.
//
// A device lost under either side ends the playback once: the first side to
// lose its device tells the user and stops the other, and a loss the other
// side reports after it is not told again. Made and used on the GUI thread.
#pragma once

#include <cstdint>
#include <functional>

class PlayTogether {
public:
    // `stopMidi` and `stopWave` stop each side quietly.
    PlayTogether(std::function<void()> stopMidi, std::function<void()> stopWave);

    // How long both devices stay open and silent before the MIDI starts.
    static constexpr uint32_t kSettleMs = 200;

    // How long after the MIDI's start the wave starts, for a MIDI output
    // that is heard `midiLatencyMs` after it is sent to.
    static uint32_t WaveStartDelayMs(uint32_t midiLatencyMs) { return midiLatencyMs; }

    // A side lost its device: true when it is the first (it tells the user,
    // and the other side is stopped now), false for any later loss.
    bool MidiLost();
    bool WaveLost();
    bool Lost() const { return lost_; }

private:
    bool FirstLoss(const std::function<void()>& stopOther);

    std::function<void()> stopMidi_;
    std::function<void()> stopWave_;
    bool lost_ = false;
};
