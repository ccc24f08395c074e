// The frames of a note map as the note methods read them.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/hfnmap.h"

// The map's count of frames, but never more than its frame array holds.
inline int32_t notes_frame_count(const hfnmap& nmap)
{
    return nmap.frames ? std::clamp(nmap.frames->count(), 0, std::max(nmap.count, 0)) : 0;
}

// A map with frames needs a positive frame step: the methods divide by it.
inline void notes_check_step(const hfnmap& nmap)
{
    if (notes_frame_count(nmap) > 0 && nmap.step <= 0)
        throw "Bad frame step in note map";
}
