// The Peak note method.
//
// notes_peak finds the spectral peaks of every frame of a normalised note
// map, grows each along time into a marker (kind 1: a run of frames of one
// band with its loudest level; start and length in frames), sorts the note
// list by start and ranks the markers that sound together by level: each
// long enough marker becomes a voiced marker (kind 2) whose voice is the
// worst rank it held (1 = the loudest). notes_peak_finish rewrites every
// voiced marker within the Peak polyphony as a note (kind 0, samples) on
// track voice / 2 + 1.
//
// The working storage lives on the stack of each call: re-entrant, and it
// allocates nothing but the note list's growth.
#pragma once

#include "engine/algorithm_data.h"
#include "engine/hfnmap.h"

// A map with frames and a frame step that is not positive throws "Bad frame
// step in note map".
void notes_peak(hfnmap& nmap, const AlgorithmData& settings);
void notes_peak_finish(hfnmap& nmap, const AlgorithmData& settings);
