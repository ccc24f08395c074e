#include "engine/notes_peak.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/notes_duration.h"
#include "engine/notes_frames.h"

namespace {

// Level thresholds, in 1/500 natural-log units.
constexpr int32_t candidate_range = 1600;    // below the frame's peak level
constexpr int32_t candidate_floor = -4000;   // absolute
constexpr int32_t forward_drop = 2500;       // below the marker's loudest level
constexpr int32_t forward_energy = 3000;     // below the frame's energy
constexpr int32_t attack_rise = 1200;        // above the marker's quietest level
constexpr int32_t backward_drop = 500;       // below the marker's loudest level
constexpr int32_t backward_energy = 2000;    // below the frame's energy
// Only the first candidates of a frame are put in order of level.
constexpr int sorted_candidates = 15;

struct band_level {
    int32_t band;
    int32_t level;
};

int32_t energy_of(const hnmap& f) { return static_cast<int32_t>(f.energy); }

// Grows the peak of band b at frame i into a marker and adds it when it
// lasts at least the minimal duration.
void grow_marker(hfnmap& nmap, int32_t count, int32_t i, int32_t b, int32_t level, int64_t min_duration)
{
    int32_t hi = level;
    int32_t lo = level;
    int32_t quietest = i;
    int32_t last = level;
    int32_t f = i + 1;
    for (; f < count; ++f) {
        const hnmap& frame = nmap.frame(f);
        const int32_t l = frame.level[b];
        last = l;
        if (l <= hi - forward_drop || l <= energy_of(frame) - forward_energy || l >= lo + attack_rise)
            break;
        if (l < lo) {
            lo = l;
            quietest = f;
        }
        hi = std::max(hi, l);
    }
    // A new attack follows the quietest frame: the marker ends there.
    const int32_t end = last > lo + attack_rise ? quietest : f - 1;

    int32_t g = i - 1;
    for (; g >= 0; --g) {
        const hnmap& frame = nmap.frame(g);
        const int32_t l = frame.level[b];
        if (l <= hi - backward_drop || l <= energy_of(frame) - backward_energy || frame.mark[b] != 0)
            break;
        lo = std::min(lo, l);
        hi = std::max(hi, l);
    }
    const int32_t first = g + 1;

    if (nmap.step * (int64_t{end} - first + 1) >= min_duration)
        nmap.add_marker(first, end, static_cast<uint8_t>(b), hi);
}

void find_markers(hfnmap& nmap, int64_t min_duration)
{
    const int32_t count = notes_frame_count(nmap);
    std::array<band_level, semitone_bands> candidates;
    for (int32_t i = 0; i < count; ++i) {
        const hnmap& f = nmap.frame(i);
        const int32_t threshold = std::max(f.level[f.peak] - candidate_range, candidate_floor);
        int n = 0;
        for (int32_t b = 0; b < semitone_bands; ++b) {
            const int32_t l = f.level[b];
            if (l > threshold && (b == 0 || l >= f.level[b - 1]) && (b == semitone_bands - 1 || l >= f.level[b + 1]))
                candidates[n++] = band_level{b, l};
        }
        std::stable_sort(candidates.begin(), candidates.begin() + std::min(n, sorted_candidates),
                         [](const band_level& a, const band_level& b) { return a.level < b.level; });
        for (int c = 0; c < n; ++c) {
            // A band of a frame that already belongs to a marker starts none.
            if (nmap.frame(i).mark[candidates[c].band] == 0)
                grow_marker(nmap, count, i, candidates[c].band, candidates[c].level, min_duration);
        }
    }
}

// One voice slot: a sounding marker, its current rank (0 = free slot) and
// the worst rank it has held.
struct peak_voice_slot {
    hfnote* marker = nullptr;
    int32_t voice = 0;
    int32_t worst = 0;
};

struct peak_voice_slots {
    std::array<peak_voice_slot, semitone_bands> slot{};
    int n = 0;  // slots in use lie below n
};

void finish_voice(peak_voice_slot& s)
{
    s.marker->kind = hfnote::voiced_marker;
    s.marker->voice = s.worst;
    s.voice = 0;
}

void assign_voices(hfnmap& nmap, int32_t min_frames)
{
    peak_voice_slots slots;
    std::array<int32_t, semitone_bands> released;
    std::array<int32_t, semitone_bands> copied;
    nmap.notes.set_pos(0);
    while (hfnote* s = nmap.next()) {
        if (s->kind != hfnote::marker || s->length < min_frames)
            continue;

        int released_count = 0;
        int last_in_use = -1;
        for (int j = 0; j < slots.n; ++j) {
            peak_voice_slot& slot = slots.slot[j];
            if (slot.voice != 0 && int64_t{slot.marker->start} + slot.marker->length < s->start) {
                released[released_count++] = slot.voice;
                finish_voice(slot);
            }
            if (slot.voice != 0)
                last_in_use = j;
        }
        if (last_in_use >= 0)
            slots.n = last_in_use + 1;

        int32_t voice = 1;
        for (int j = 0; j < slots.n; ++j)
            copied[j] = slots.slot[j].voice;
        for (int j = 0; j < slots.n; ++j) {
            peak_voice_slot& slot = slots.slot[j];
            if (slot.voice == 0)
                continue;
            for (int r = 0; r < released_count; ++r)
                if (released[r] <= copied[j])
                    --slot.voice;
            // A newcomer ranks behind sounding markers of equal level.
            if (slot.marker->level < s->level) {
                ++slot.voice;
                slot.worst = std::max(slot.worst, slot.voice);
            } else {
                ++voice;
            }
        }

        int j = 0;
        while (j < slots.n && slots.slot[j].voice != 0)
            ++j;
        // Markers of one band never overlap, so at most one per band sounds
        // and a slot is always free for the markers this method made.
        if (j == semitone_bands)
            continue;
        slots.slot[j] = peak_voice_slot{s, voice, voice};
        if (j == slots.n)
            ++slots.n;
    }
    for (int j = 0; j < slots.n; ++j)
        if (slots.slot[j].voice != 0)
            finish_voice(slots.slot[j]);
}

}  // namespace

void notes_peak(hfnmap& nmap, const AlgorithmData& settings)
{
    notes_check_step(nmap);
    const int32_t min_duration = notes_min_duration(settings);
    find_markers(nmap, min_duration);
    nmap.sort();
    if (nmap.step > 0)
        assign_voices(nmap, min_duration / nmap.step);
}

void notes_peak_finish(hfnmap& nmap, const AlgorithmData& settings)
{
    const int32_t polyphony = settings.get(apPeakPolyphony);
    const auto patch = static_cast<uint8_t>(settings.get(apMusicPatch));
    const int64_t step = nmap.step;
    nmap.notes.set_pos(0);
    while (hfnote* m = nmap.next()) {
        if (m->kind != hfnote::voiced_marker || m->voice > polyphony)
            continue;
        const int32_t voice = m->voice;
        m->set_note(static_cast<int32_t>(m->start * step), static_cast<int32_t>(m->length * step), m->pitch,
                    m->level, patch, static_cast<uint8_t>(voice / 2 + 1), hfnote::own_channel);
    }
}
