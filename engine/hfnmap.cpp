/*
 * Builds and stores the NMP note map. It holds per-tick frames carrying the 84 semitone levels of
 * a GS document plus one mark per band, and a list of note and marker records. from_gs copies GS
 * frames in, and add_note and add_marker append a record and stamp marks across the frames it
 * covers. measure and normalize derive each frame's peak, energy and energy rise, then shift the
 * levels so the highest becomes 0. save and load use a header, then the note records as raw bytes,
 * then the frame records, and load replaces the document only after every read and note check
 * succeeds.
 */
#include "engine/hfnmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/document_file.h"
#include "engine/hlst.h"

namespace {

constexpr int32_t frame_record = static_cast<int32_t>(sizeof(hnmap));
constexpr int32_t note_record = static_cast<int32_t>(sizeof(hfnote));
constexpr int32_t frames_per_write = 50;
// Made once with room to spare over one write of 50 frames (18200 bytes).
constexpr int32_t staging_bytes = 35700;
constexpr int32_t band_bytes = semitone_bands * 2;
// Offsets within the NMP frame record: seven words, levels, marks.
constexpr int32_t file_levels = 28;
// Seven 4-byte words (start, length, peak, energy, delta, two reserved) fill bytes 0 to 27, levels
// take 28 to 195, and marks begin at 196.
constexpr int32_t file_marks = file_levels + band_bytes;

// Floor of a normalized level.
constexpr int32_t lowest_normal_level = -6000;

// The velocity byte of a level: 0 below -2772, else the low 8 bits of
// level x 30 / 693 + 120 (truncating division).
uint8_t velocity_byte(int32_t level) {
    // Level 1000 gives 30000 / 693 = 43, byte 163; level -2772 gives -120, byte 0.
    if (level < -2772) return 0;
    return static_cast<uint8_t>(int64_t{level} * 30 / 693 + 120);
}

// A note MIDI generation can take: a track of the event lists, a key band, a
// MIDI channel (or the track's own) and a program number.
bool playable(const hfnote& note) {
    // Records that are not notes always pass; a note must meet every listed limit.
    return note.kind != hfnote::note ||
           (note.track >= 1 && note.track <= 17 && note.pitch < semitone_bands &&
            ((note.channel >= 1 && note.channel <= 16) || note.channel == hfnote::own_channel) &&
            note.patch <= 127);
}

}  // namespace

void hfnote::set_note(int32_t start_, int32_t length_, uint8_t pitch_, int32_t level_,
                      uint8_t patch_, uint8_t track_, uint8_t channel_) {
    kind = note;
    start = start_;
    length = length_;
    pitch = pitch_;
    level = level_;
    patch = patch_;
    track = track_;
    channel = channel_;
}

void hfnote::set_marker(int32_t start_, int32_t length_, uint8_t pitch_, int32_t value) {
    kind = marker;
    start = start_;
    length = length_;
    pitch = pitch_;
    level = value;
}

void hnmap::from_guess(const hguess& frame) {
    std::copy(std::begin(frame.level), std::end(frame.level), level);
    std::fill(std::begin(mark), std::end(mark), int16_t{0});
    start = frame.start;
    length = frame.length;
    peak = 0;
}

void hnmap::clear() {
    std::fill(std::begin(level), std::end(level), int16_t{0});
    std::fill(std::begin(mark), std::end(mark), int16_t{0});
}

int32_t hnmap::find_peak() {
    // max_element returns the first highest, so a tie goes to the lowest band.
    peak = static_cast<int32_t>(std::max_element(std::begin(level), std::end(level)) - level);
    return peak;
}

hfnotes::hfnotes() : notes(list_capacity) {}

hfnote* hfnotes::current() {
    // Null when less than a whole record remains after the cursor.
    if (int64_t{notes.pos()} + note_record > notes.size()) return nullptr;
    return reinterpret_cast<hfnote*>(notes.buf() + notes.pos());
}

hfnote* hfnotes::next() {
    hfnote* record = current();
    if (record) notes.set_pos(notes.pos() + note_record);
    return record;
}

void hfnotes::sort() {
    sort_records(notes, list_capacity, [](const hfnote& note) { return note.start; });
}

void hfnmap::alloc_frames(int32_t n, bool fill) {
    frames = make_frame_array<hnmap>(n, frame_record, step, fill);
    count = n;
}

void hfnmap::from_gs(const hfguess& gs) {
    step = gs.step;
    if (gs.frames) {
        alloc_frames(gs.count, true);
        // Each frame takes the GS levels, start and length, with marks and peak cleared.
        for (int32_t i = 0; i < count; ++i) frame(i).from_guess(gs.frame(i));
        frames->set_pos(count * frame_record);
    } else {
        // Without GS frames the count is still copied, but no array is kept.
        frames.reset();
        count = gs.count;
    }
    // Only the pitch method is carried over from the GS block.
    block.pitch_method = gs.block.pitch_method;
}

void hfnmap::add_note(const hfnote& note) {
    notes.append(note);
    // The record is listed even when no frame can be stamped.
    if (!frames || step <= 0 || note.pitch >= semitone_bands) return;
    const auto mark = static_cast<int16_t>(hnmap::note_mark + velocity_byte(note.level));
    // With step 100, start 250 and length 320, frames 2 to 2 + 3 = 5 take the mark, clipped to 0
    // .. count - 1.
    const int64_t first = note.start / step;
    const int64_t last = first + note.length / step;
    for (int64_t f = std::max<int64_t>(first, 0); f <= std::min<int64_t>(last, count - 1); ++f)
        frame(static_cast<int32_t>(f)).mark[note.pitch] = mark;
}

// Here first and last are frame numbers; the record keeps first as its start and last - first as
// its length.
void hfnmap::add_marker(int32_t first, int32_t last, uint8_t pitch, int32_t value) {
    if (frames && pitch < semitone_bands) {
        for (int64_t f = std::max<int64_t>(first, 0); f <= std::min<int64_t>(last, count - 1); ++f)
            frame(static_cast<int32_t>(f)).mark[pitch] = hnmap::marker_mark;
        // The first frame's mark is then overwritten to set it apart from the rest.
        if (first >= 0 && first < count)
            frame(first).mark[pitch] = hnmap::marker_first_mark;
    }
    hfnote record;
    record.set_marker(first, static_cast<int32_t>(int64_t{last} - first), pitch, value);
    notes.append(record);
}

void hfnmap::measure() {
    // Starting values that an empty document keeps.
    block.highest_level = -32000;
    block.highest_energy = -10000.0f;
    block.highest_energy_rise = 0.0f;
    if (!frames) return;
    float previous = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        hnmap& f = frame(i);
        const int32_t peak = f.find_peak();
        // Levels are 500 x ln(power), so exp(level x 2 / 1000) restores each band power, and the
        // sum is taken back to the same scale. For example, 84 levels of 0 give a sum of 84 and an
        // energy of 500 x ln 84, about 2215.
        float sum = 0.0f;
        for (int16_t level : f.level) sum += std::exp(level * 2.0 * 0.001);
        f.energy = static_cast<float>(std::log(static_cast<double>(sum)) * 0.5 * 1000);
        // The first frame has no predecessor, so its rise is 0.
        f.delta = i == 0 ? 0.0f : f.energy - previous;
        previous = f.energy;
        if (f.level[peak] > block.highest_level) block.highest_level = f.level[peak];
        if (f.energy > block.highest_energy) block.highest_energy = f.energy;
        // Starting from 0, only rises count; falls never raise the record.
        if (f.delta > block.highest_energy_rise) block.highest_energy_rise = f.delta;
    }
    frames->set_pos(count * frame_record);
}

void hfnmap::normalize() {
    measure();
    const int32_t highest = block.highest_level;
    if (frames) {
        for (int32_t i = 0; i < count; ++i) {
            hnmap& f = frame(i);
            // With highest 3000, a level of -4000 becomes -7000 and is raised to -6000; energy is
            // shifted by the same amount but not floored.
            for (int16_t& level : f.level)
                level = static_cast<int16_t>(std::max(level - highest, lowest_normal_level));
            f.energy = f.energy - static_cast<float>(highest);
        }
        frames->set_pos(count * frame_record);
    }
    // Set to 0 to match the shifted levels.
    block.highest_level = 0;
}

int32_t hfnmap::load(const char* name) { return load_document(*this, name); }

int32_t hfnmap::load(std::FILE* stream) {
    uint8_t head[header_bytes];
    if (const int32_t head_read = read_versioned_head(stream, head, header_bytes, 42, version))
        return head_read;

    const int32_t n = get_i32(head + 46);
    const int32_t frame_step = get_i32(head + 50);
    // The note count follows the block, at offset 118.
    const int32_t m = get_i32(head + 118);
    if (n < 0 || m < 0 || frame_step <= 0) return document_damaged;
    const int64_t left = bytes_left(stream);
    // Both parts must fit in the remaining bytes before anything is read.
    if (left < 0 || int64_t{m} * note_bytes + int64_t{n} * frame_bytes > left)
        return document_damaged;

    hsmb<hfnote> fresh_notes(list_capacity);
    const int32_t note_total = record_array_bytes(m, note_record);
    fresh_notes.reserve(note_total);
    // Note records are read as their raw memory image, the layout save writes.
    if (!read_exact(stream, fresh_notes.buf(), static_cast<size_t>(note_total)))
        return document_damaged;
    fresh_notes.set_pos(note_total);
    // Any note that fails the limits of playable rejects the whole file.
    for (int32_t i = 0; i < m; ++i)
        if (!playable(fresh_notes[i])) return document_damaged;

    // Built apart from the document, which changes only after every read has succeeded.
    auto fresh = std::make_unique<hsmb<hnmap>>(record_array_bytes(n, frame_record));
    uint8_t record[frame_bytes];
    hnmap frame;
    for (int32_t i = 0; i < n; ++i) {
        if (!read_exact(stream, record, frame_bytes)) return document_damaged;
        frame.start = get_i32(record);
        frame.length = get_i32(record + 4);
        frame.peak = get_i32(record + 8);
        std::memcpy(&frame.energy, record + 12, 4);
        std::memcpy(&frame.delta, record + 16, 4);
        frame.reserved[0] = get_i32(record + 20);
        frame.reserved[1] = get_i32(record + 24);
        std::memcpy(frame.level, record + file_levels, band_bytes);
        std::memcpy(frame.mark, record + file_marks, band_bytes);
        fresh->append(frame);
    }
    if (std::ferror(stream)) return document_damaged;

    notes = std::move(fresh_notes);
    step = frame_step;
    frames = std::move(fresh);
    count = n;
    std::memcpy(&block, head + 54, sizeof block);
    return document_read;
}

int32_t hfnmap::save(const char* name) {
    hmb staging(2048);
    unique_file file(std::fopen(name, "wb"));
    if (!file) return document_cannot_open;

    uint8_t head[header_bytes];
    std::memcpy(head, header, 42);
    std::memcpy(head + 42, version, 4);
    put_i32(head + 46, count);
    put_i32(head + 50, step);
    std::memcpy(head + 54, &block, sizeof block);
    // The note count is derived from the byte size of the list.
    put_i32(head + 118, notes.size() / note_record);
    bool failed = std::fwrite(head, sizeof head, 1, file.get()) != 1;
    // Notes go out as raw records, before any frame.
    if (!failed) failed = notes.write(file.get()) != 0;

    staging.reset(staging_bytes);
    const int32_t frames_held = frames ? count : 0;
    for (int32_t i = 0; i < frames_held && !failed; ++i) {
        const hnmap& f = frame(i);
        uint8_t record[frame_bytes];
        put_i32(record, f.start);
        put_i32(record + 4, f.length);
        put_i32(record + 8, f.peak);
        std::memcpy(record + 12, &f.energy, 4);
        std::memcpy(record + 16, &f.delta, 4);
        put_i32(record + 20, f.reserved[0]);
        put_i32(record + 24, f.reserved[1]);
        std::memcpy(record + file_levels, f.level, band_bytes);
        std::memcpy(record + file_marks, f.mark, band_bytes);
        staging.append(record, frame_bytes);
        // Every 50 frames the staged bytes are written and the buffer emptied; the rest goes out
        // after the loop.
        if ((i + 1) % frames_per_write == 0) {
            failed = staging.write(file.get()) != 0;
            staging.reset(0);
        }
    }
    if (frames) frames->set_pos(frames_held * frame_record);
    if (!failed) failed = staging.write(file.get()) != 0;
    const int32_t closed = close_written_file(std::move(file));
    // Any write failure returns 1; otherwise the result of closing is returned.
    return failed ? 1 : closed;
}
