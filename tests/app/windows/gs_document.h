// GS documents made in code for the GS window's tests.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/hfguess.h"

// `frames` frames of `step` samples, every band of every frame at `level`.
inline std::unique_ptr<hfguess> MakeGS(int32_t frames, int32_t step, int16_t level = 0) {
    auto gs = std::make_unique<hfguess>();
    gs->step = step;
    if (frames > 0) gs->alloc_frames(frames, true);
    for (int32_t f = 0; f < frames; ++f)
        for (int16_t& band : gs->frame(f).level) band = level;
    return gs;
}
