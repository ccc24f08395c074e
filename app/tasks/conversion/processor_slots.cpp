/*
 * Sets up the three slots, runs the engine's stages through them, and hands out or frees the
 * results. A caller lends a source with LendAudio or LendGS, which also fix Mode; RunConversion
 * then fills TargetSlot, and GSSlot for two stages, and a success is followed by TakeGSResult and
 * TakeMIDIResult.
 */
#include "app/tasks/conversion/processor_slots.h"

#include "engine/hfguess.h"
#include "engine/hmid.h"
#include "engine/hprocess.h"
#include "engine/hwav.h"

namespace {

void clearSlot(hslot& slot) {
    slot.free_object();
    slot.has_name = 0;
    slot.start = 0;
    slot.end = -1;
    slot.type = hdoc_none;
    slot.name[0] = '\0';
}

// The slot's document of the kind asked for, given up by the slot.
template <class Document>
std::unique_ptr<Document> releaseDocument(hslot& slot, Document* (hslot::*kind)() const) {
    // A slot that holds nothing or another kind keeps its object and gives null.
    if (!(slot.*kind)()) return nullptr;
    return std::unique_ptr<Document>(static_cast<Document*>(slot.release()));
}

}  // namespace

void TProcessorSlots::ClearSlots() {
    clearSlot(SourceSlot);
    clearSlot(TargetSlot);
    clearSlot(GSSlot);
    // GSResult pointed into GSSlot, which was just emptied.
    GSResult = nullptr;
}

void TProcessorSlots::LendAudio(hwav& audio, int32_t start, int32_t end, TConversionMode mode) {
    SourceSlot.lend(audio);
    SourceSlot.start = start;
    SourceSlot.end = end;
    Mode = mode;
}

void TProcessorSlots::LendGS(hfguess& gs) {
    SourceSlot.lend(gs);
    SourceSlot.start = 0;
    SourceSlot.end = -1;
    Mode = cmGSToMIDI;
}

void TProcessorSlots::RunConversion(const AlgorithmData& settings) {
    switch (Mode) {
        case cmGSToMIDI:
        case cmAudioToGS:
        case cmAudioToMIDI: {
            hprocess work;
            // The slot types come from the mode: cmAudioToGS reads audio and makes GS data,
            // cmGSToMIDI reads GS data and makes MIDI.
            SourceSlot.type = Mode == cmGSToMIDI ? hdoc_gs : hdoc_audio;
            TargetSlot.type = Mode == cmAudioToGS ? hdoc_gs : hdoc_midi;
            work.convert(SourceSlot, TargetSlot, settings);
            return;
        }
        case cmAudioToGSAndMIDI: {
            SourceSlot.type = hdoc_audio;
            GSSlot.type = hdoc_gs;
            TargetSlot.type = hdoc_midi;
            {
                // The inner block ends the first stage's work space before the second stage
                // starts.
                hprocess toGS;
                toGS.convert(SourceSlot, GSSlot, settings);
            }
            // The GS data just made is the second stage's source object, so
            // nothing is read from a file.
            hprocess toMIDI;
            toMIDI.convert(GSSlot, TargetSlot, settings);
            // Set only after both stages returned, so a throw in either leaves it null.
            GSResult = GSSlot.gs();
            return;
        }
        // An unknown Mode makes nothing.
        default: return;
    }
}

void TProcessorSlots::FreeAfterFailure() {
    GSSlot.free_object();
    TargetSlot.free_object();
    GSResult = nullptr;
    LetSourceGo();
}

void TProcessorSlots::LetSourceGo() { SourceSlot.free_object(); }

std::unique_ptr<hfguess> TProcessorSlots::TakeGSResult() {
    // A one-stage run to GS leaves its GS data in TargetSlot, not GSSlot.
    if (Mode == cmAudioToGS) return releaseDocument(TargetSlot, &hslot::gs);
    if (Mode != cmAudioToGSAndMIDI || !GSResult) return nullptr;
    // Cleared before the release so it never points at an object the caller now owns.
    GSResult = nullptr;
    return releaseDocument(GSSlot, &hslot::gs);
}

std::unique_ptr<hmid> TProcessorSlots::TakeMIDIResult() {
    // Keeps a run to GS only from being asked for a MIDI result.
    if (!MakesMIDIResult(Mode)) return nullptr;
    return releaseDocument(TargetSlot, &hslot::mid);
}
