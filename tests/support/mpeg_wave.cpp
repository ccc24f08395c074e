#include "support/mpeg_wave.h"

namespace testsig {

std::vector<uint8_t> mpeg_layer3_wav(const std::vector<uint8_t>& mpeg, int channels, int rate, uint32_t frames,
                                     const std::vector<WavChunk>& after) {
    std::vector<uint8_t> format;
    put_le16(format, 0x55);
    put_le16(format, static_cast<uint16_t>(channels));
    put_le32(format, static_cast<uint32_t>(rate));
    put_le32(format, 16000);  // average bytes: 128 kbit/s
    put_le16(format, 1);      // block align
    put_le16(format, 0);      // bits
    put_le16(format, 12);     // extra bytes
    put_le16(format, 1);      // id: MPEG
    put_le32(format, 2);      // flags: padding off
    put_le16(format, 417);    // block size
    put_le16(format, 1);      // frames per block
    put_le16(format, 0);      // codec delay
    std::vector<WavChunk> chunks = {{"fmt ", format}};
    if (frames) {
        std::vector<uint8_t> fact;
        put_le32(fact, frames);
        chunks.push_back({"fact", fact});
    }
    chunks.push_back({"data", mpeg});
    chunks.insert(chunks.end(), after.begin(), after.end());
    return riff_wave(chunks);
}

}  // namespace testsig
