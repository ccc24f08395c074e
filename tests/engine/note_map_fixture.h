// Note maps built in code for the tests of the note methods: every level
// starts at the floor of a normalised map (-6000) and tests raise the bands
// they need, keeping 0 as the loudest level so that normalising leaves the
// map as built.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/algorithm_data.h"
#include "engine/hfnmap.h"

namespace notes_test {

constexpr int16_t floor_level = -6000;
constexpr int32_t step = 441;  // 20 ms frames; the default minimal duration is two of them

inline void make_map(hfnmap& nmap, int32_t count, int32_t frame_step = step)
{
    nmap.step = frame_step;
    nmap.alloc_frames(count, true);
    for (int32_t i = 0; i < count; ++i)
        for (int16_t& l : nmap.frame(i).level)
            l = floor_level;
}

// Band b holds level from frame first to frame last, both included.
inline void hold(hfnmap& nmap, int32_t band, int32_t first, int32_t last, int16_t level)
{
    for (int32_t i = first; i <= last; ++i)
        nmap.frame(i).level[band] = level;
}

inline std::vector<hfnote> records(hfnmap& nmap)
{
    std::vector<hfnote> all;
    for (int32_t i = 0; i < nmap.notes.count(); ++i)
        all.push_back(nmap.notes[i]);
    return all;
}

inline std::vector<hfnote> notes_of_kind(hfnmap& nmap, uint8_t kind)
{
    std::vector<hfnote> all;
    for (const hfnote& n : records(nmap))
        if (n.kind == kind)
            all.push_back(n);
    return all;
}

// The record of band b; fails the test when there is not exactly one.
inline const hfnote* only_record_of(const std::vector<hfnote>& all, int band)
{
    const hfnote* found = nullptr;
    for (const hfnote& n : all) {
        if (n.pitch != band)
            continue;
        if (found)
            return nullptr;
        found = &n;
    }
    return found;
}

inline AlgorithmData settings_with(AlgorithmParamId id, int32_t value, AlgorithmData base = AlgorithmData())
{
    base.params[id].set(value);
    return base;
}

}  // namespace notes_test
