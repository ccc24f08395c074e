/*
 * Every field goes through the little-endian writers; the format builders fill "fmt " bodies and
 * riff_wave wraps the chunk list in the RIFF header, so each image is built from the inside out.
 */
#include "support/wav_image.h"

namespace testsig {

void put_le16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_le32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The body begins with "WAVE" because the RIFF size counts it: a single 16-byte "fmt " chunk gives
// 4 + 8 + 16 = 28.
std::vector<uint8_t> riff_wave(const std::vector<WavChunk>& chunks, int64_t riff_size) {
    std::vector<uint8_t> body{'W', 'A', 'V', 'E'};
    for (const WavChunk& c : chunks) {
        body.insert(body.end(), c.id.begin(), c.id.end());
        put_le32(body, static_cast<uint32_t>(c.body.size()));
        body.insert(body.end(), c.body.begin(), c.body.end());
        // The pad byte counts toward the RIFF size but not toward the chunk's own size field
        // written above.
        if (c.body.size() % 2) body.push_back(0);
    }
    std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
    put_le32(out, static_cast<uint32_t>(riff_size < 0 ? static_cast<int64_t>(body.size()) : riff_size));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> pcm_format(int channels, int rate, int bits) {
    std::vector<uint8_t> f;
    // Bytes per frame: 2 channels of 16 bits give 4, so 44100 Hz gives a byte rate of 176400.
    const int align = channels * bits / 8;
    put_le16(f, 1);
    put_le16(f, static_cast<uint16_t>(channels));
    put_le32(f, static_cast<uint32_t>(rate));
    put_le32(f, static_cast<uint32_t>(rate * align));
    put_le16(f, static_cast<uint16_t>(align));
    put_le16(f, static_cast<uint16_t>(bits));
    return f;
}

std::vector<uint8_t> pcm16_wav(const Samples& interleaved, int channels, int rate) {
    std::vector<uint8_t> data;
    data.reserve(interleaved.size() * 2);
    // The cast keeps the two's complement bits, so -1 is written as FF FF.
    for (int16_t s : interleaved) put_le16(data, static_cast<uint16_t>(s));
    return riff_wave({{"fmt ", pcm_format(channels, rate, 16)}, {"data", data}});
}

std::vector<uint8_t> pcm8_wav(const std::vector<uint8_t>& interleaved, int channels, int rate) {
    return riff_wave({{"fmt ", pcm_format(channels, rate, 8)}, {"data", interleaved}});
}

std::vector<uint8_t> wav_at_rate(uint32_t rate, uint16_t tag, size_t data_bytes) {
    const uint16_t bits = tag == 1 ? 16 : 8;
    const uint16_t align = bits / 8;
    std::vector<uint8_t> format;
    put_le16(format, tag);
    put_le16(format, 1);
    put_le32(format, rate);
    put_le32(format, rate * align);
    put_le16(format, align);
    put_le16(format, bits);
    std::vector<uint8_t> data(data_bytes);
    // The ramp wraps modulo 256: 0, 37, 74, and so on up to 222, then 3.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37);
    return riff_wave({{"fmt ", format}, {"data", data}});
}

}  // namespace testsig
