// The slots of the recognition command and the run through them: the source
// document, the final result and, for a run from audio to GS data and MIDI,
// the GS data in between.
//
// The source is a window's own audio or GS data, lent to its slot for the
// run and never owned by it. The results are made by the engine's stages in
// the slots and taken out whole by the caller, who hands them to new
// windows; after a failed run they are freed, so nothing is left behind
// either way. Set up and taken on the GUI thread; RunConversion runs on the
// long operation's worker while the modal progress window keeps the user
// away from the source window.
#pragma once

#include <cstdint>
#include <memory>

#include "app/tasks/conversion/conversion_mode.h"
#include "engine/hslot.h"

struct AlgorithmData;
class hfguess;
class hmid;
class hwav;

class TProcessorSlots {
public:
    TProcessorSlots() = default;
    TProcessorSlots(const TProcessorSlots&) = delete;
    TProcessorSlots& operator=(const TProcessorSlots&) = delete;

    // Empties the three slots (a lent document is only let go) and forgets
    // the GS result.
    void ClearSlots();
    // Lends a window's audio, samples start .. end, for a run of the mode.
    void LendAudio(hwav& audio, int32_t start, int32_t end, TConversionMode mode);
    // Lends a window's GS data for a run to MIDI.
    void LendGS(hfguess& gs);

    // Converts the source as Mode asks, reading the settings given. Failures
    // are thrown texts; the stages' work spaces go with the call.
    void RunConversion(const AlgorithmData& settings);
    // Frees what a failed or cancelled run made and lets the source go.
    void FreeAfterFailure();
    // Lets the lent source go, so no slot points at a window's document.
    void LetSourceGo();

    // The results of a run that succeeded, given up by their slots: the GS
    // data (of a run to GS) and the MIDI image; null when the run made none.
    std::unique_ptr<hfguess> TakeGSResult();
    std::unique_ptr<hmid> TakeMIDIResult();

    uint8_t Mode = cmGSToMIDI;
    hfguess* GSResult = nullptr;  // the GS data of a two-stage run, in GSSlot
    hslot SourceSlot;
    hslot TargetSlot;
    hslot GSSlot;
};
