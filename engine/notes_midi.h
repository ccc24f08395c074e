// MIDI generation: the notes of a note map become the tracks of a MIDI
// document.
//
// notes_to_events splits every note into an on-event and an off-event in the
// list of its track and sorts each track by time; events_to_mid turns sample
// times into MIDI ticks (120 per quarter note at the settings' tempo) and
// writes every track into the hmid with program changes, velocities and keys
// (band k sounds as MIDI key k + 24). Run on the converting thread.
#pragma once

#include "engine/algorithm_data.h"
#include "engine/hfnmap.h"
#include "engine/hmid.h"
#include "engine/hmidev.h"

// Samples per MIDI tick at a tempo in beats per minute (22050 samples per
// second, 120 ticks per quarter note), formed in extended precision and kept
// as a float: 91.875 at 120.
float notes_samples_per_tick(int32_t tempo);

// Fills the event lists from the notes (kind 0) of the note list and sets the
// highest track. A note that no MIDI track can take (track outside 1..17,
// band outside 0..83, channel outside 1..16 and not the track's own, a track
// without a channel of its own, patch above 127, or an end beyond the sample
// range) throws "Bad note in note map" before any event is made.
void notes_to_events(hfnmap& nmap, hmidev& events);

// Sets the hmid's metre, key and tempo from the settings and writes tracks
// 1..highest into it. A program change precedes every note-on whose patch
// differs from the track's last one, on the track's own channel (on the
// note's channel for track 17, which has none).
void events_to_mid(hmidev& events, hmid& mid, const AlgorithmData& settings);
