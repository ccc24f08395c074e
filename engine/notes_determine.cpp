#include "engine/notes_determine.h"

#include "engine/notes_frames.h"
#include "engine/notes_local.h"
#include "engine/notes_peak.h"

void notes_determine(hfnmap& nmap, const AlgorithmData& settings)
{
    notes_check_step(nmap);
    nmap.normalize();
    if (nmap.frames)
        nmap.frames->set_pos(0);
    switch (settings.get(apNoteMethod)) {
    case nmLocal:
        notes_local(nmap, settings);
        break;
    case nmPeak:
        notes_peak(nmap, settings);
        notes_peak_finish(nmap, settings);
        break;
    default:
        throw "Unknown Note Determination method set";
    }
    nmap.sort();
}
