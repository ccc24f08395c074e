// GS pitch data: the result of the pitch stage, one frame per time tick, each
// holding the levels of the 84 semitone bands, and its GS file.
//
// Levels are 500 x the natural logarithm of the band power, truncated;
// starts and lengths are samples at 22050 Hz counted from the start of the
// analysed stretch. Not thread safe.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/analysis_block.h"
#include "engine/hmb.h"

// Semitone bands 0..83 of every frame (band 45 is 440 Hz).
constexpr int32_t semitone_bands = 84;

// One GS frame in memory (the file stores start and length first).
struct hguess {
    int16_t level[semitone_bands] = {};
    int32_t start = 0;   // first sample of the frame
    int32_t length = 0;  // the frame step
};

static_assert(sizeof(hguess) == 176, "GS frame record in memory");

class hfguess {
public:
    // The GS file: header text, version, then count, step, the block and the
    // frame records.
    static constexpr char header[] = "Kestrelvandomires System GS file version ";
    static constexpr char version[] = "2.20";
    static constexpr int32_t header_bytes = 41 + 4 + 4 + 4 + 64;
    static constexpr int32_t frame_bytes = 180;

    hfguess() = default;
    hfguess(const hfguess&) = delete;
    hfguess& operator=(const hfguess&) = delete;

    // A new frame array for n frames (capacity n x 176 bytes), count = n. With
    // fill it holds n frames of level 0, start i x step and length step (the
    // step already stored); without, it is empty and the caller appends n.
    void alloc_frames(int32_t n, bool fill);
    // Frame i, unchecked (frames must exist).
    hguess& frame(int32_t i) { return (*frames)[i]; }
    const hguess& frame(int32_t i) const { return (*frames)[i]; }

    // Highest level of all bands of all frames, from -32000 (an empty
    // document gives -32000); also stored in the block.
    int32_t max_level();

    // Writes a GS file: 0 when it reached the file, 1 otherwise.
    int32_t save(const char* name);
    // Reads a GS file: 0, or 1 cannot open, 2 not version "2.20", 3 damaged
    // (see document_file.h). On failure the document is unchanged.
    int32_t load(const char* name);
    // The same from a stream positioned at the file's start.
    int32_t load(std::FILE* stream);

    // The frame array, present when this document owns frames; its pos is
    // the cursor of every walk over the frames.
    std::unique_ptr<hsmb<hguess>> frames;
    int32_t count = 0;
    // Frame step in samples at 22050 Hz.
    int32_t step = 0;
    AnalysisBlock block;
};
