// The Local note method: follows the loudest bands of each frame and turns
// every run of frames in which a band stays among them into one note.
//
// Reads the normalised levels and peak bands of a note map and appends notes
// (kind 0, samples) with hfnmap::add_note; a note's track is its rank by
// level among the notes that end at the same frame (1 for the loudest), so
// tracks run from 1 to the Local polyphony. Keeps its working lists on the
// stack: re-entrant, allocates nothing but the note list's growth.
#pragma once

#include "engine/algorithm_data.h"
#include "engine/hfnmap.h"

void notes_local(hfnmap& nmap, const AlgorithmData& settings);
