// CD track files and image drives for the tests. Header-only, so that only
// programs that link the platform library pull it in.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/cd/cd_kit.h"
#include "platform/cd/image_cd_kit.h"
#include "support/doubles/memory_file.h"
#include "support/signals.h"
#include "support/wav_image.h"

namespace testsig {

// "RIFF" size "CDDA" followed by the chunks (each padded to even length);
// the RIFF size is the true one unless `riff_size` is given.
inline std::vector<uint8_t> riff_cdda(const std::vector<WavChunk>& chunks, int64_t riff_size = -1) {
    std::vector<uint8_t> bytes = riff_wave(chunks, riff_size);
    std::memcpy(bytes.data() + 8, "CDDA", 4);
    return bytes;
}

// The 24-byte "fmt " body of a track file: version 1, the track number,
// then serial number, start and length (the rest is not read).
inline std::vector<uint8_t> cdda_format(uint16_t track) {
    std::vector<uint8_t> body;
    put_le16(body, 1);
    put_le16(body, track);
    put_le32(body, 0x12345678);
    put_le32(body, 0);
    put_le32(body, 0);
    put_le32(body, 0);
    put_le32(body, 0);
    return body;
}

// The 44-byte track file that names `track`.
inline std::vector<uint8_t> cda_track_file(uint16_t track) { return riff_cdda({{"fmt ", cdda_format(track)}}); }

// Interleaved 16-bit stereo samples as CD-DA bytes (little-endian).
inline std::vector<uint8_t> cd_frames(const Samples& stereo) {
    std::vector<uint8_t> bytes;
    bytes.reserve(stereo.size() * 2);
    for (int16_t s : stereo) put_le16(bytes, static_cast<uint16_t>(s));
    return bytes;
}

// Audio tracks at the given start addresses, ending at `lead_out`.
inline CdImage cd_image(const std::vector<uint32_t>& starts, uint32_t lead_out) {
    CdImage image;
    for (size_t i = 0; i < starts.size(); ++i)
        image.tracks.push_back({static_cast<uint8_t>(i + 1), starts[i], false});
    image.leadOut = lead_out;
    return image;
}

// An image drive used as the CD library for the lifetime of the object.
class ScopedImageDrive {
public:
    ScopedImageDrive(CdImage image, std::vector<uint8_t> audio = {})
        : kit_(std::move(image), std::make_unique<MemoryFile>(std::move(audio))) {
        UseCdKit(&kit_);
    }
    ~ScopedImageDrive() { UseCdKit(nullptr); }
    ScopedImageDrive(const ScopedImageDrive&) = delete;
    ScopedImageDrive& operator=(const ScopedImageDrive&) = delete;

    ImageCdKit& kit() { return kit_; }

private:
    ImageCdKit kit_;
};

}  // namespace testsig
