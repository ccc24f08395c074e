/*
 * Reads a standard MIDI file on its own and turns every sounding note-on into its key and start
 * time in seconds. midi_notes checks the header and walks the chunks, handing each "MTrk" to
 * read_track. Note-ons and tempo changes from all tracks go by absolute tick into shared
 * containers, then each note's tick is converted through the tempo map and the notes are sorted. A
 * malformed chunk or track makes the whole result empty.
 */
#include "support/midi_notes.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "support/temp_dir.h"

namespace testsig {

namespace {

// Big-endian value of n bytes from at; callers check the bytes lie inside b.
uint32_t be(const std::vector<uint8_t>& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | b[at + i];
    return v;
}

struct TickNote {
    uint64_t tick;
    int key;
};

// One track's note-ons and tempo changes by absolute tick; false when the
// track is malformed.
bool read_track(const std::vector<uint8_t>& b, size_t at, size_t end, std::vector<TickNote>& notes,
                std::map<uint64_t, uint32_t>& tempos) {
    uint64_t tick = 0;
    uint8_t status = 0;
    // At most four bytes; false when a fifth would be needed or the track ends mid-value. 0x83
    // 0x60 gives 480.
    const auto varlen = [&](uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4 && at < end; ++i) {
            const uint8_t byte = b[at++];
            value = value << 7 | (byte & 0x7F);
            if (!(byte & 0x80)) return true;
        }
        return false;
    };
    while (at < end) {
        uint32_t delta = 0;
        if (!varlen(delta) || at >= end) return false;
        tick += delta;
        // Running status: a byte without the top bit reuses the previous status and is read as
        // data. A track starting without a status keeps 0 and is rejected below.
        if (b[at] & 0x80) status = b[at++];
        if (status == 0xFF) {
            if (at >= end) return false;
            const uint8_t type = b[at++];
            uint32_t length = 0;
            if (!varlen(length) || at + length > end) return false;
            // Only a three-byte tempo counts; the map is shared, so a later tempo at the same
            // tick, in any track, replaces an earlier one.
            if (type == 0x51 && length == 3) tempos[tick] = be(b, at, 3);
            at += length;
            // End of track stops reading, even when bytes remain in the chunk.
            if (type == 0x2F) return true;
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t length = 0;
            if (!varlen(length) || at + length > end) return false;
            at += length;
        } else if (status >= 0x80) {
            const int kind = status >> 4;
            // Program change and channel pressure carry one data byte; other channel messages
            // carry two.
            const int data = kind == 0xC || kind == 0xD ? 1 : 2;
            if (at + data > end) return false;
            // A note-on of velocity 0 acts as a note-off and is skipped.
            if (kind == 0x9 && b[at + 1] > 0) notes.push_back({tick, b[at]});
            at += data;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<MidiNote> midi_notes(const std::string& path) {
    const std::vector<uint8_t> b = read_bytes(path);
    // 0x4D546864 is "MThd" read big-endian.
    if (b.size() < 14 || be(b, 0, 4) != 0x4D546864) return {};
    const uint32_t division = be(b, 12, 2);
    // A set top bit means SMPTE timing; zero would divide by zero below.
    if (division == 0 || (division & 0x8000)) return {};
    std::vector<TickNote> ticks;
    std::map<uint64_t, uint32_t> tempos;
    // Chunks start after the header chunk, whose length comes from the file; other chunk types are
    // skipped, and fewer than 8 remaining bytes end the walk.
    for (size_t at = 8 + be(b, 4, 4); at + 8 <= b.size();) {
        const size_t length = be(b, at + 4, 4);
        const size_t end = at + 8 + length;
        if (end > b.size()) return {};
        if (be(b, at, 4) == 0x4D54726B && !read_track(b, at + 8, end, ticks, tempos)) return {};
        at = end;
    }
    std::vector<MidiNote> notes;
    for (const TickNote& n : ticks) {
        // Seconds up to the note through every tempo change before it.
        double seconds = 0.0;
        uint64_t from = 0;
        uint32_t tempo = 500000;
        for (const auto& [tick, next] : tempos) {
            // A tempo change at the note's own tick does not affect its start.
            if (tick >= n.tick) break;
            // At division 480 with a change to 1000000 at tick 480, a note at tick 960 gets 0.5 s,
            // then 1.0 s, so 1.5 s.
            seconds += static_cast<double>(tick - from) * tempo / 1e6 / division;
            from = tick;
            tempo = next;
        }
        seconds += static_cast<double>(n.tick - from) * tempo / 1e6 / division;
        notes.push_back({n.key, seconds});
    }
    std::sort(notes.begin(), notes.end(),
              [](const MidiNote& x, const MidiNote& y) { return x.seconds != y.seconds ? x.seconds < y.seconds : x.key < y.key; });
    return notes;
}

}  // namespace testsig
