/*
 * Serialises standard MIDI file images from hand-assembled parts. Each MidiTrackImage event method
 * writes its delta first as a variable-length quantity, then its status and data, appending to the
 * track's byte vector in call order. MidiImage::bytes wraps a six-byte header plus any extra
 * header bytes in an "MThd" chunk and each track's bytes in an "MTrk" chunk, both with big-endian
 * lengths.
 */
#include "support/midi_image.h"

namespace testsig {

namespace {

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

void append_be32(std::vector<uint8_t>& to, uint32_t value) {
    // Most significant byte first, as MIDI chunk lengths are stored.
    for (int shift = 24; shift >= 0; shift -= 8) to.push_back(uint8_t(value >> shift));
}

}  // namespace

std::vector<uint8_t> midi_varlen(uint32_t value) {
    // The lowest seven bits come last with the top bit clear; each higher group is put in front
    // with the top bit set. 480 (0x1E0) gives 0x83 0x60; 0 gives the single byte 0x00.
    std::vector<uint8_t> bytes{uint8_t(value & 0x7F)};
    while (value >>= 7) bytes.insert(bytes.begin(), uint8_t(0x80 | (value & 0x7F)));
    return bytes;
}

std::vector<uint8_t> midi_chunk(const std::string& id, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> chunk(id.begin(), id.end());
    // The length counts the data only, not the id or the length field; the id bytes are copied as
    // given.
    append_be32(chunk, uint32_t(data.size()));
    append(chunk, data);
    return chunk;
}

MidiTrackImage& MidiTrackImage::raw(std::vector<uint8_t> bytes) {
    append(data, bytes);
    return *this;
}

MidiTrackImage& MidiTrackImage::delta(uint32_t ticks) { return raw(midi_varlen(ticks)); }

MidiTrackImage& MidiTrackImage::message(uint32_t ticks, uint8_t status, uint8_t data1, int data2) {
    delta(ticks);
    data.push_back(status);
    data.push_back(data1);
    // Program change takes one data byte, so it passes no data2 and the default -1 leaves it out.
    if (data2 >= 0) data.push_back(uint8_t(data2));
    return *this;
}

MidiTrackImage& MidiTrackImage::on(uint32_t ticks, uint8_t channel, uint8_t key, uint8_t velocity) {
    return message(ticks, uint8_t(0x90 | channel), key, velocity);
}

MidiTrackImage& MidiTrackImage::off(uint32_t ticks, uint8_t channel, uint8_t key) {
    // Note-off is written with a velocity byte of 0.
    return message(ticks, uint8_t(0x80 | channel), key, 0);
}

MidiTrackImage& MidiTrackImage::program(uint32_t ticks, uint8_t channel, uint8_t number) {
    return message(ticks, uint8_t(0xC0 | channel), number);
}

MidiTrackImage& MidiTrackImage::controller(uint32_t ticks, uint8_t channel, uint8_t number, uint8_t value) {
    return message(ticks, uint8_t(0xB0 | channel), number, value);
}

MidiTrackImage& MidiTrackImage::tempo(uint32_t ticks, uint32_t microsecondsPerQuarter) {
    // Three big-endian bytes, e.g. 500000 (0x07A120) becomes 07 A1 20; bits above 24 are dropped.
    return meta(ticks, 0x51, {uint8_t(microsecondsPerQuarter >> 16), uint8_t(microsecondsPerQuarter >> 8), uint8_t(microsecondsPerQuarter)});
}

MidiTrackImage& MidiTrackImage::meta(uint32_t ticks, uint8_t type, std::vector<uint8_t> bytes) {
    delta(ticks);
    data.push_back(0xFF);
    data.push_back(type);
    // Meta event layout: FF, type, data length as a variable-length quantity, then the data.
    append(data, midi_varlen(uint32_t(bytes.size())));
    return raw(std::move(bytes));
}

MidiTrackImage& MidiTrackImage::sysex(uint32_t ticks, uint8_t status, std::vector<uint8_t> bytes) {
    delta(ticks);
    data.push_back(status);
    append(data, midi_varlen(uint32_t(bytes.size())));
    return raw(std::move(bytes));
}

// FF 2F 00: the end-of-track meta event with no data.
MidiTrackImage& MidiTrackImage::end(uint32_t ticks) { return meta(ticks, 0x2F, {}); }

// emplace_back may reallocate the vector, which is why a reference from an earlier track() call
// stops being valid.
MidiTrackImage& MidiImage::track() { return tracks.emplace_back(); }

std::vector<uint8_t> MidiImage::bytes() const {
    // A set trackCount lets the header claim a count that differs from the tracks actually
    // written.
    const uint16_t count = trackCount < 0 ? uint16_t(tracks.size()) : uint16_t(trackCount);
    std::vector<uint8_t> header{uint8_t(format >> 8), uint8_t(format), uint8_t(count >> 8), uint8_t(count),
                                uint8_t(division >> 8), uint8_t(division)};
    // Extra bytes go inside the "MThd" chunk, so its length field grows with them.
    append(header, extraHeader);
    std::vector<uint8_t> image = midi_chunk("MThd", header);
    for (const MidiTrackImage& track : tracks) append(image, midi_chunk("MTrk", track.data));
    return image;
}

}  // namespace testsig
