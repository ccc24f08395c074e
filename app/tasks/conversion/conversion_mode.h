// What a recognition run makes, chosen from the two general options "Make GS
// files" and "Do not make MIDI files", and which results a run of each kind
// opens. Pure functions.
#pragma once

#include <cstdint>

enum TConversionMode : uint8_t {
    cmGSToMIDI = 0,          // a GS window's data to a MIDI image
    cmAudioToGS = 1,         // audio to GS data only
    cmAudioToMIDI = 2,       // audio to a MIDI image only
    cmAudioToGSAndMIDI = 3,  // audio to GS data, then that data to a MIDI image
};

// The mode of a run from audio. "Do not make MIDI files" counts only with
// "Make GS files": a stored record can hold it alone, and a run that made
// neither result would be no run at all.
TConversionMode AudioConversionMode(bool makeGs, bool noMidi);

// Whether a run of the mode ends with GS data, and with a MIDI image, to open.
bool MakesGSResult(uint8_t mode);
bool MakesMIDIResult(uint8_t mode);
