// The note map: the working document of note determination and the input of
// MIDI generation, and its NMP file.
//
// It holds a copy of the GS frames, each extended by a row of marks and three
// measures (peak band, energy, energy rise), and the list of notes and
// markers that the note methods find. Not thread safe.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/analysis_block.h"
#include "engine/hfguess.h"
#include "engine/hmb.h"

// One entry of the note list, also the NMP note record (28 bytes, stored as
// held, padding included). Every record starts all zero, so equal contents
// always give equal bytes.
struct hfnote {
    enum : uint8_t { note = 0, marker = 1, voiced_marker = 2 };
    // Channel value meaning the track's own channel.
    static constexpr uint8_t own_channel = 255;

    void set_note(int32_t start, int32_t length, uint8_t pitch, int32_t level, uint8_t patch,
                  uint8_t track, uint8_t channel);
    void set_marker(int32_t start, int32_t length, uint8_t pitch, int32_t value);

    uint8_t kind = note;
    uint8_t padding1[3] = {};
    // Notes: samples. Markers: frames (length = last frame - first frame).
    int32_t start = 0;
    int32_t length = 0;
    uint8_t pitch = 0;  // semitone band 0..83
    uint8_t padding2[3] = {};
    int32_t level = 0;  // for markers the value the note method passes
    uint8_t patch = 0;  // General MIDI program (notes)
    uint8_t track = 0;  // 1..17 (notes)
    uint8_t channel = 0;  // 1..16 or own_channel (notes)
    uint8_t padding3 = 0;
    int32_t voice = 0;  // Peak method voice number
};

static_assert(sizeof(hfnote) == 28, "NMP note record");

// One frame of the note map (364 bytes in memory).
struct hnmap {
    // Mark values: a note's frames carry note_mark + its velocity byte.
    static constexpr int16_t note_mark = 256;
    static constexpr int16_t marker_mark = 381;
    static constexpr int16_t marker_first_mark = 512;

    // Levels, start and length of the GS frame; peak 0; marks 0.
    void from_guess(const hguess& frame);
    // Every level and mark 0.
    void clear();
    // The first band of the highest level, also stored in peak.
    int32_t find_peak();

    int16_t level[semitone_bands] = {};
    int16_t mark[semitone_bands] = {};
    int32_t start = 0;   // sample, from the start of the analysed stretch
    int32_t length = 0;  // samples
    int32_t peak = 0;
    float energy = 0.0f;  // 500 x ln of the sum of exp(level / 500)
    float delta = 0.0f;   // energy rise over the previous frame
    int32_t reserved[2] = {};
};

static_assert(sizeof(hnmap) == 364, "note-map frame record in memory");

// The note list; its pos is the read position of current and next.
class hfnotes {
public:
    static constexpr int32_t list_capacity = 280;  // ten records

    hfnotes();
    hfnotes(const hfnotes&) = delete;
    hfnotes& operator=(const hfnotes&) = delete;

    // The record at pos, or null when none is left.
    hfnote* current();
    // The record at pos, then pos moves past it; null when none is left.
    hfnote* next();
    // Orders the list by start, stably; throws "Bad List !" for a broken list.
    void sort();

    hsmb<hfnote> notes;
    // Frame step in samples.
    int32_t step = 0;
};

class hfnmap : public hfnotes {
public:
    static constexpr char header[] = "Kestrelvandomires System NMP file version ";
    static constexpr char version[] = "2.61";
    static constexpr int32_t header_bytes = 42 + 4 + 4 + 4 + 64 + 4;
    static constexpr int32_t note_bytes = 28;
    static constexpr int32_t frame_bytes = 364;

    hfnmap() = default;

    // As hfguess::alloc_frames with 364-byte records; with fill each frame is
    // zero but for start i x step and length step.
    void alloc_frames(int32_t n, bool fill);
    hnmap& frame(int32_t i) { return (*frames)[i]; }
    const hnmap& frame(int32_t i) const { return (*frames)[i]; }

    // Count, step, the frames (when the GS owns some) and the pitch method of
    // the GS; the rest of the block and the note list stay.
    void from_gs(const hfguess& gs);
    // Appends the note at the list's pos and marks its frames with its
    // velocity; frames outside the map are skipped.
    void add_note(const hfnote& note);
    // Marks frames first..last of the band (381, 512 on the first) and
    // appends a marker record; frames outside the map are skipped.
    void add_marker(int32_t first, int32_t last, uint8_t pitch, int32_t value);
    // Peak band, energy and energy rise of every frame, and the block's
    // highest level, energy and energy rise.
    void measure();
    // measure, then every level minus the highest level, at least -6000; the
    // block's highest level becomes 0.
    void normalize();

    // Reads an NMP file: 0, or 1 cannot open, 2 not version "2.61", 3 damaged
    // (see document_file.h), also for a note that MIDI generation could not
    // take. On failure the document is unchanged.
    int32_t load(const char* name);
    int32_t load(std::FILE* stream);
    // Writes an NMP file: 0 when it reached the file, 1 otherwise.
    int32_t save(const char* name);

    std::unique_ptr<hsmb<hnmap>> frames;
    int32_t count = 0;
    AnalysisBlock block;
};
