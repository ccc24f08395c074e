/*
 * Holds the GS frames in a record array and moves them to and from the GS file. save writes a
 * 117-byte header, then one 180-byte record per frame: the text and version, the frame count at
 * 45, the step at 49 and the analysis block at 53. Each record has start at 0, length at 4 and the
 * 84 levels at 12, and records are staged and written 50 frames at a time. load reads the same
 * layout into a new array and changes the document only once every record has been read. The
 * array's position is the walk cursor, so max_level and save leave it just after the last held
 * frame.
 */
#include "engine/hfguess.h"

#include <algorithm>
#include <cstring>

#include "engine/document_file.h"

namespace {

// Size of a frame in memory (176 bytes), as against the 180 bytes of its file record; the array
// cursor moves in steps of this size.
constexpr int32_t record_bytes = static_cast<int32_t>(sizeof(hguess));
constexpr int32_t frames_per_write = 50;
// The staging buffer is made once with room to spare over one write of 50
// frames (9000 bytes), so it never grows while a file is written.
constexpr int32_t staging_bytes = 17748;
// The 84 levels take 168 bytes, filling file bytes 12 to 179 of a record.
constexpr int32_t level_bytes = semitone_bands * 2;

}  // namespace

void hfguess::alloc_frames(int32_t n, bool fill) {
    frames = make_frame_array<hguess>(n, record_bytes, step, fill);
    count = n;
}

int32_t hfguess::max_level() {
    int32_t highest = -32000;
    if (frames) {
        for (int32_t i = 0; i < count; ++i)
            for (int16_t level : frame(i).level) highest = std::max<int32_t>(highest, level);
        frames->set_pos(count * record_bytes);
    }
    block.highest_level = highest;
    return highest;
}

int32_t hfguess::save(const char* name) {
    unique_file file(std::fopen(name, "wb"));
    if (!file) return document_cannot_open;

    uint8_t head[header_bytes];
    std::memcpy(head, header, 41);
    std::memcpy(head + 41, version, 4);
    put_i32(head + 45, count);
    put_i32(head + 49, step);
    std::memcpy(head + 53, &block, sizeof block);
    bool failed = std::fwrite(head, sizeof head, 1, file.get()) != 1;

    hmb staging(2048);
    staging.reset(staging_bytes);
    const int32_t frames_held = frames ? count : 0;
    for (int32_t i = 0; i < frames_held && !failed; ++i) {
        const hguess& f = frame(i);
        // Zeroed so that bytes 8 to 11, which no field fills, are written as 0.
        uint8_t record[frame_bytes] = {};
        put_i32(record, f.start);
        put_i32(record + 4, f.length);
        std::memcpy(record + 12, f.level, level_bytes);
        staging.append(record, frame_bytes);
        // With 120 frames the buffer goes out after frames 50 and 100, and the last 20 frames at
        // the final write after the loop.
        if ((i + 1) % frames_per_write == 0) {
            failed = staging.write(file.get()) != 0;
            staging.reset(0);
        }
    }
    if (frames) frames->set_pos(frames_held * record_bytes);
    if (!failed) failed = staging.write(file.get()) != 0;
    const int32_t closed = close_written_file(std::move(file));
    return failed ? 1 : closed;
}

int32_t hfguess::load(const char* name) { return load_document(*this, name); }

int32_t hfguess::load(std::FILE* stream) {
    uint8_t head[header_bytes];
    if (const int32_t head_read = read_versioned_head(stream, head, header_bytes, 41, version))
        return head_read;

    const int32_t n = get_i32(head + 45);
    const int32_t frame_step = get_i32(head + 49);
    if (n < 0 || frame_step <= 0) return document_damaged;
    const int64_t left = bytes_left(stream);
    // A count that the remaining bytes cannot hold is rejected before any array is sized by it.
    if (left < 0 || int64_t{n} * frame_bytes > left) return document_damaged;

    auto fresh = std::make_unique<hsmb<hguess>>(record_array_bytes(n, record_bytes));
    uint8_t record[frame_bytes];
    hguess frame;
    for (int32_t i = 0; i < n; ++i) {
        if (!read_exact(stream, record, frame_bytes)) return document_damaged;
        frame.start = get_i32(record);
        frame.length = get_i32(record + 4);
        // Bytes 8 to 11 of the record are skipped.
        std::memcpy(frame.level, record + 12, level_bytes);
        fresh->append(frame);
    }
    if (std::ferror(stream)) return document_damaged;

    frames = std::move(fresh);
    count = n;
    step = frame_step;
    std::memcpy(&block, head + 53, sizeof block);
    return document_read;
}
