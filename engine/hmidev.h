// hmidev: the MIDI events of one note-to-MIDI stage, one list per track.
//
// Lists 0..17 are indexed by track number; the note tracks are 1..17 and
// list 0 is never written. Made on the stage's stack and destroyed with it;
// not thread safe.
#pragma once

#include <cstdint>

#include "engine/hmb.h"
#include "engine/hnote.h"

constexpr int hmidev_lists = 18;
// Each list starts with (and is emptied back to) room for ten events.
constexpr int32_t hmidev_list_capacity = 10 * static_cast<int32_t>(sizeof(hnote));

struct hmidev {
    hmidev();

    hsmb<hnote> tracks[hmidev_lists];
    uint8_t highest = 1;   // highest track number in use
    float spt = 0.0f;      // samples per MIDI tick

    // Stable sort of tracks 1..highest by time; a broken sort list throws
    // "Bad List !".
    void sort();
};
