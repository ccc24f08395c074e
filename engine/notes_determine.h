// Note determination: the last step of turning GS data into a note map.
//
// On a note map whose levels have been equalised and shifted, it normalises
// the levels (the loudest becomes 0), runs the note method of the settings
// (Local or Peak) and sorts the note list by start. Notes are hfnote records
// of kind 0 with start and length in samples at 22050 Hz. Run on the
// converting thread.
#pragma once

#include <cstdint>

#include "engine/algorithm_data.h"
#include "engine/hfnmap.h"

// A note method other than Local or Peak throws "Unknown Note Determination
// method set"; a map with frames and a frame step that is not positive
// throws "Bad frame step in note map".
void notes_determine(hfnmap& nmap, const AlgorithmData& settings);
