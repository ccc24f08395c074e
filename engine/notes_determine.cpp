#include "engine/notes_determine.h"

#include "engine/notes_frames.h"
#include "engine/notes_local.h"
#include "engine/notes_peak.h"
#include "engine/notes_silence.h"

void notes_determine(hfnmap& nmap, const AlgorithmData& settings)
{
    notes_check_step(nmap);
    // Levelled by its highest level, silence would sound in every band: it is
    // measured as it stands and yields no notes.
    const bool silent = notes_map_is_silent(nmap);
    if (silent)
        nmap.measure();
    else
        nmap.normalize();
    if (nmap.frames)
        nmap.frames->set_pos(0);
    switch (settings.get(apNoteMethod)) {
    case nmLocal:
        if (!silent)
            notes_local(nmap, settings);
        break;
    case nmPeak:
        if (!silent) {
            notes_peak(nmap, settings);
            notes_peak_finish(nmap, settings);
        }
        break;
    default:
        throw "Unknown Note Determination method set";
    }
    nmap.sort();
}
