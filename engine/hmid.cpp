/*
 * Collects MIDI event bytes in per-track buffers and turns them into one standard MIDI file image.
 * Each event method checks its track, channel and data bytes before appending, so a track buffer
 * only ever holds whole events. build_image empties the image and buffer 0, then writes the
 * header, the conductor track built from the fields and comment, and one chunk per track
 * 0..note_tracks. image() and save() build only while built_ is 0; read() instead takes a file's
 * raw bytes as the image and marks it built.
 */
#include "engine/hmid.h"

#include <cstdio>
#include <memory>

#include "engine/document_file.h"

namespace {

// Starting room for the image and for the conductor buffer on each build.
constexpr int32_t image_capacity = 2048;
constexpr int32_t track_capacity = 512;
// Four 7-bit groups hold at most 2^28 - 1.
constexpr int64_t vlq_max = 0x0FFFFFFF;

void append(hmb& b, const void* bytes, int32_t n)
{
    if (n > 0)
        b.append(bytes, n);
}

// Big-endian, as chunk lengths in the file need.
void append_be32(hmb& b, uint32_t v)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    append(b, bytes, 4);
}

// For example 200 becomes the two bytes 0x81 0x48.
void append_vlq(hmb& b, int64_t value)
{
    uint8_t bytes[4];
    append(b, bytes, hmid_vlq(value, bytes));
}

bool is_data_byte(int v) { return v >= 0 && v <= 127; }

// The status nibble's channel for an event of a note track, or a throw when
// the event could not be written as a valid status byte.
uint8_t channel_bits(int track, int channel)
{
    // Track 10 resolves to 11 and track 17 to 0, so an own-channel event on track 17 throws.
    const int c = channel == hmid_own_channel ? hmid_track_channel(track) : channel;
    if (c < 1 || c > 16)
        throw hmid_bad_event;
    return static_cast<uint8_t>(c - 1);
}

}  // namespace

int hmid_track_channel(int track)
{
    if (track == 10)
        return 11;
    return track >= 1 && track <= 16 ? track : 0;
}

int hmid_vlq(int64_t value, uint8_t out[4])
{
    const uint32_t v = static_cast<uint32_t>(value < 0 ? 0 : value > vlq_max ? vlq_max : value);
    // The byte count grows while bits remain above the 7n already covered, up to four bytes.
    int n = 1;
    while (n < 4 && (v >> (7 * n)) != 0)
        ++n;
    for (int i = 0; i < n; ++i) {
        // The most significant group comes first, and every byte but the last carries the
        // continuation bit 0x80.
        const uint8_t group = static_cast<uint8_t>((v >> (7 * (n - 1 - i))) & 0x7F);
        out[i] = i < n - 1 ? static_cast<uint8_t>(group | 0x80) : group;
    }
    return n;
}

hmid::hmid() : image_(image_capacity)
{
    for (hmb& t : tracks_)
        t.reset(track_capacity);
}

hmid::~hmid() = default;

void hmid::set_comment(const char* text)
{
    if (text)
        comment_ = text;
    else
        comment_.reset();
}

hmb& hmid::note_track(int track)
{
    // Track 0 is refused because buffer 0 is rewritten as the conductor track on each build.
    if (track < 1 || track > hmid_max_tracks)
        throw hmid_bad_event;
    return tracks_[track];
}

void hmid::delta(int track, int64_t ticks) { append_vlq(note_track(track), ticks); }

void hmid::note_on(int track, int channel, int key, int velocity)
{
    hmb& t = note_track(track);
    if (!is_data_byte(key) || !is_data_byte(velocity))
        throw hmid_bad_event;
    const uint8_t bytes[3] = {static_cast<uint8_t>(0x90 + channel_bits(track, channel)),
                              static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)};
    append(t, bytes, 3);
}

void hmid::note_off(int track, int channel, int key)
{
    hmb& t = note_track(track);
    if (!is_data_byte(key))
        throw hmid_bad_event;
    const uint8_t bytes[3] = {static_cast<uint8_t>(0x80 + channel_bits(track, channel)),
                              static_cast<uint8_t>(key), 0};
    append(t, bytes, 3);
}

void hmid::program_change(int track, int channel, int program)
{
    hmb& t = note_track(track);
    if (!is_data_byte(program))
        throw hmid_bad_event;
    const uint8_t bytes[2] = {static_cast<uint8_t>(0xC0 + channel_bits(track, channel)),
                              static_cast<uint8_t>(program)};
    append(t, bytes, 2);
}

void hmid::write_header()
{
    append(image_, "MThd", 4);
    append_be32(image_, 6);
    // Format 1; the track count includes the conductor; division is a big-endian 16-bit value.
    const uint8_t rest[6] = {0, 1, 0, static_cast<uint8_t>(note_tracks + 1),
                             static_cast<uint8_t>(division >> 8), static_cast<uint8_t>(division)};
    append(image_, rest, 6);
}

void hmid::write_conductor()
{
    hmb& c = tracks_[0];
    if (comment_) {
        // The length is capped at the largest quantity, and only that many text bytes are copied.
        const int64_t length = static_cast<int64_t>(comment_->size()) > vlq_max
                                   ? vlq_max
                                   : static_cast<int64_t>(comment_->size());
        const uint8_t text_event[3] = {0x00, 0xFF, 0x02};
        append(c, text_event, 3);
        append_vlq(c, length);
        append(c, comment_->data(), static_cast<int32_t>(length));
    }
    uint8_t dd = 0;
    // Stores the denominator as a power of two: 8 gives dd 1, 2, then 3.
    for (int32_t d = denominator; d > 1; d /= 2)
        ++dd;
    const uint8_t metre[8] = {0x00, 0xFF, 0x58, 0x04, static_cast<uint8_t>(numerator), dd, 0x18, 0x08};
    append(c, metre, 8);
    // Flats are stored in two's complement, so key -2 is written as 0xFE.
    const uint8_t key_signature[6] = {0x00, 0xFF, 0x59, 0x02, static_cast<uint8_t>(key),
                                      static_cast<uint8_t>(minor)};
    append(c, key_signature, 6);
    // A 24-bit big-endian tempo: the default 500000 is written as 07 A1 20.
    const uint8_t tempo_event[7] = {0x00, 0xFF, 0x51, 0x03, static_cast<uint8_t>(tempo >> 16),
                                    static_cast<uint8_t>(tempo >> 8), static_cast<uint8_t>(tempo)};
    append(c, tempo_event, 7);
}

void hmid::write_track(int track)
{
    const hmb& t = tracks_[track];
    static const uint8_t end_of_track[4] = {0x00, 0xFF, 0x2F, 0x00};
    append(image_, "MTrk", 4);
    // The chunk length also counts the four end-of-track bytes appended after the events.
    append_be32(image_, static_cast<uint32_t>(t.size()) + 4);
    append(image_, t.buf(), t.size());
    append(image_, end_of_track, 4);
}

void hmid::build_image()
{
    if (note_tracks < 0 || note_tracks > hmid_max_tracks)
        throw hmid_bad_event;
    // Only the image and conductor buffer start afresh; note track events stay for a rebuild.
    image_.reset(image_capacity);
    tracks_[0].reset(image_capacity);
    write_header();
    write_conductor();
    for (int t = 0; t <= note_tracks; ++t)
        write_track(t);
    built_ = 1;
}

hmb& hmid::image()
{
    if (!built_)
        build_image();
    return image_;
}

void hmid::set_file_name(const char* name)
{
    if (name)
        file_name_ = name;
    else
        file_name_.reset();
}

int32_t hmid::read(const char* name)
{
    if (name)
        file_name_ = name;
    if (!file_name_)
        return 1;
    unique_file f(open_regular_file(file_name_->c_str()));
    if (!f)
        return 1;
    // If the read fails, built_ stays 0, so the next image() or save() builds from the fields.
    built_ = 0;
    image_.reset(image_capacity);
    const int32_t error = image_.read(f.get(), 0) != 0 ? 1 : 0;
    f.reset();
    if (!error)
        built_ = 1;
    return error;
}

int32_t hmid::save(const char* name)
{
    if (!built_)
        build_image();
    if (name)
        file_name_ = name;
    if (!file_name_)
        return 1;
    // "wb" truncates any existing file of that name.
    std::FILE* f = std::fopen(file_name_->c_str(), "wb");
    if (!f)
        return 1;
    // Success means the bytes reached the file: a write error, a failing
    // flush (a full disk shows only there) and a failing close all count.
    int32_t error = image_.write(f, 0) != 0 ? 1 : 0;
    if (std::fflush(f) != 0 || std::ferror(f))
        error = 1;
    if (std::fclose(f) != 0)
        error = 1;
    return error;
}
