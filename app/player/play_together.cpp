/*
 * Records only the first device loss: each side's loss stops the opposite side through its
 * callback, and lost_ makes every later loss return false.
 */
#include "app/player/play_together.h"

#include <utility>

PlayTogether::PlayTogether(std::function<void()> stopMidi, std::function<void()> stopWave)
    : stopMidi_(std::move(stopMidi)), stopWave_(std::move(stopWave)) {}

bool PlayTogether::MidiLost() { return FirstLoss(stopWave_); }

bool PlayTogether::WaveLost() { return FirstLoss(stopMidi_); }

bool PlayTogether::FirstLoss(const std::function<void()>& stopOther) {
    if (lost_) return false;
    lost_ = true;
    if (stopOther) stopOther();
    return true;
}
