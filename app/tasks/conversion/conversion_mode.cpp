/*
 * Turns the two run options into a mode and tells which results each mode opens.
 */
#include "app/tasks/conversion/conversion_mode.h"

TConversionMode AudioConversionMode(bool makeGs, bool noMidi) {
    // Without GS files, noMidi is ignored.
    if (!makeGs) return cmAudioToMIDI;
    return noMidi ? cmAudioToGS : cmAudioToGSAndMIDI;
}

bool MakesGSResult(uint8_t mode) { return mode == cmAudioToGS || mode == cmAudioToGSAndMIDI; }

bool MakesMIDIResult(uint8_t mode) {
    return mode == cmGSToMIDI || mode == cmAudioToMIDI || mode == cmAudioToGSAndMIDI;
}
