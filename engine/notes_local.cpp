#include "engine/notes_local.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/notes_duration.h"
#include "engine/notes_frames.h"
#include "engine/notes_velocity.h"

namespace {

// A band within this distance of the frame's loudest one is a candidate.
constexpr int32_t candidate_range = 1600;
// Notes whose velocity byte is at most this are too quiet to be written.
constexpr int quiet_velocity = 15;

struct band_level {
    int32_t band;
    int32_t level;
};

struct note_list {
    std::array<hfnote, semitone_bands> notes;
    int count = 0;
};

bool louder(const hfnote& a, const hfnote& b) { return a.level > b.level; }

// Writes the notes that end at sample end: ranked by level (ties keep their
// order), the k-th goes to track k + 1 when it is loud enough and longer
// than the minimal duration; a dropped note still takes its rank.
void write_ending(hfnmap& nmap, note_list& ending, int64_t end, int32_t min_duration)
{
    std::stable_sort(ending.notes.begin(), ending.notes.begin() + ending.count, louder);
    for (int k = 0; k < ending.count; ++k) {
        hfnote& n = ending.notes[k];
        if (notes_velocity_byte(n.level) <= quiet_velocity)
            continue;
        n.length = static_cast<int32_t>(end - n.start);
        n.track = static_cast<uint8_t>(k + 1);
        if (n.length > min_duration)
            nmap.add_note(n);
    }
    ending.count = 0;
}

}  // namespace

void notes_local(hfnmap& nmap, const AlgorithmData& settings)
{
    const int32_t count = notes_frame_count(nmap);
    const int64_t step = nmap.step;
    const int polyphony = std::clamp(settings.get(apLocalPolyphony), 0, static_cast<int32_t>(semitone_bands));
    const auto patch = static_cast<uint8_t>(settings.get(apMusicPatch));
    const int32_t min_duration = notes_min_duration(settings);

    std::array<band_level, semitone_bands> candidates;
    note_list lists[2];
    note_list* sounding = &lists[0];
    note_list* fresh = &lists[1];
    note_list ending;
    for (int32_t i = 0; i < count; ++i) {
        const hnmap& f = nmap.frame(i);
        const int64_t start = i * step;
        const int32_t peak_level = f.level[f.peak];

        int n = 0;
        for (int32_t b = 0; b < semitone_bands; ++b)
            if (f.level[b] > peak_level - candidate_range)
                candidates[n++] = band_level{b, f.level[b]};
        std::stable_sort(candidates.begin(), candidates.begin() + n,
                         [](const band_level& a, const band_level& b) { return a.level > b.level; });

        fresh->count = std::min(n, polyphony);
        for (int j = 0; j < fresh->count; ++j) {
            hfnote& note = fresh->notes[j] = hfnote{};
            note.set_note(static_cast<int32_t>(start), 0, static_cast<uint8_t>(candidates[j].band),
                          candidates[j].level, patch, 1, hfnote::own_channel);
        }

        // A sounding note continues in the new note of its band; the others end.
        hfnote* const fresh_end = fresh->notes.data() + fresh->count;
        for (int s = 0; s < sounding->count; ++s) {
            const hfnote& old = sounding->notes[s];
            hfnote* continued = std::find_if(fresh->notes.data(), fresh_end,
                                             [&](const hfnote& n) { return n.pitch == old.pitch; });
            if (continued != fresh_end) {
                continued->start = old.start;
                continued->level = std::max(continued->level, old.level);
            } else {
                ending.notes[ending.count++] = old;
            }
        }
        std::swap(sounding, fresh);
        write_ending(nmap, ending, start, min_duration);
    }
    // Notes held to the last frame end with the block, under the same rules.
    write_ending(nmap, *sounding, count * step, min_duration);
}
