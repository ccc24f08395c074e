/*
 * Chains the conversion stages needed between a source slot's document type and a target slot's:
 * audio passes through GS and a note map to MIDI, GS passes through a note map, and a note map
 * goes straight to MIDI. Each stage gets its input with source_document, which throws when the
 * slot holds no document of that kind. It gets its output with target_document, which makes a
 * document only when the slot holds none of that kind. Paths with several steps pass through
 * gs_work and nmap_work, whose types convert sets before each use.
 */
#include "engine/hprocess.h"

#include "engine/algorithm_data.h"
#include "engine/hfguess.h"
#include "engine/hfnmap.h"
#include "engine/hmid.h"
#include "engine/hmidev.h"
#include "engine/hooks.h"
#include "engine/hwav.h"
#include "engine/notes_determine.h"
#include "engine/notes_levels.h"
#include "engine/notes_midi.h"
#include "engine/pitch_frame.h"

#include <memory>

namespace {

// The document a stage reads; a slot holding something else cannot be a
// source of that stage.
template <class T>
T& source_document(T* document) {
    // A null pointer means the slot holds no object, or one of another kind, since the slot
    // accessors give null for any other alternative.
    if (!document) throw "Unknown source type";
    return *document;
}

// The document a stage fills: the one the target holds, or a new one.
template <class T>
T& target_document(hslot& target, T* (hslot::*kind)() const) {
    // create_object picks the kind from target.type, not from kind. When the type names another
    // document, the second lookup stays null and the stage throws instead of filling the wrong
    // object.
    if (!(target.*kind)()) target.create_object();
    T* document = (target.*kind)();
    if (!document) throw "Unknown target type";
    return *document;
}

}  // namespace

void hprocess::convert(hslot& source, hslot& target, const AlgorithmData& settings) {
    // A slot that already holds an object is converted as it stands, so a lent document is used
    // without reading any file.
    if (!source.object_made) source.read_file();
    switch (source.type) {
        case hdoc_audio:
            switch (target.type) {
                case hdoc_gs: audio_to_gs(source, target, settings); return;
                case hdoc_nmap:
                    // The type must be set first, because target_document makes the intermediate
                    // through create_object, which chooses the kind from type.
                    gs_work.type = hdoc_gs;
                    audio_to_gs(source, gs_work, settings);
                    gs_to_nmap(gs_work, target, settings);
                    // Reached only when both stages succeed; a leftover intermediate of the right
                    // kind is later filled in place rather than remade.
                    gs_work.free_object();
                    return;
                case hdoc_midi:
                    gs_work.type = hdoc_gs;
                    nmap_work.type = hdoc_nmap;
                    audio_to_gs(source, gs_work, settings);
                    gs_to_nmap(gs_work, nmap_work, settings);
                    nmap_to_mid(nmap_work, target, settings);
                    gs_work.free_object();
                    nmap_work.free_object();
                    return;
                default: throw "Unknown target type";
            }
        case hdoc_gs:
            switch (target.type) {
                case hdoc_nmap: gs_to_nmap(source, target, settings); return;
                case hdoc_midi:
                    nmap_work.type = hdoc_nmap;
                    gs_to_nmap(source, nmap_work, settings);
                    nmap_to_mid(nmap_work, target, settings);
                    nmap_work.free_object();
                    return;
                default: throw "Unknown target type";
            }
        case hdoc_nmap:
            if (target.type != hdoc_midi) throw "Unknown target type";
            nmap_to_mid(source, target, settings);
            return;
        default: throw "Unknown source type";
    }
}

void hprocess::audio_to_gs(hslot& source, hslot& target, const AlgorithmData& settings) {
    hfguess& gs = target_document(target, &hslot::gs);
    hwav& audio = source_document(source.wav());
    process_status("Processing Audio->GS:\n");
    // Held by unique_ptr so the analysis state is freed when pitch_process fails and the throw
    // below leaves, as well as on return.
    const auto run = std::make_unique<PitchRun>();
    // Any nonzero result is reported as an unusable selection of samples between source.start and
    // source.end.
    if (pitch_process(*run, gs, audio, settings, source.start, source.end) != 0)
        throw "Audio block selected for conversion is bad or too short";
    process_status("Processing Audio done.\n");
}

void hprocess::gs_to_nmap(hslot& source, hslot& target, const AlgorithmData& settings) {
    hfnmap& nmap = target_document(target, &hslot::nmap);
    const hfguess& gs = source_document(source.gs());
    process_status("Processing GS->NMAP:\n");
    // Texts thrown by the note steps pass on unchanged; any other exception becomes one fixed
    // text, so callers need only catch const char*.
    try {
        // Each later step works on what the earlier ones left in nmap, so their order matters.
        nmap.from_gs(gs);
        notes_equalise(nmap, settings);
        notes_bass_shift(nmap, settings);
        notes_determine(nmap, settings);
    } catch (const char*) {
        throw;
    } catch (...) {
        throw "Unknown error processing GS";
    }
    process_status("Processing GS done.\n");
}

void hprocess::nmap_to_mid(hslot& source, hslot& target, const AlgorithmData& settings) {
    // Local, so the event list is built afresh for each conversion and dropped afterwards.
    hmidev events;
    hmid& mid = target_document(target, &hslot::mid);
    hfnmap& nmap = source_document(source.nmap());
    process_status("Processing NMAP->MID:\n");
    try {
        notes_to_events(nmap, events);
        events_to_mid(events, mid, settings);
        mid.set_comment("Created by KUVO 2.7");
    } catch (const char*) {
        throw;
    } catch (...) {
        throw "Unknown error processing NMAP";
    }
    process_status("Processing NMAP done.\n");
}
