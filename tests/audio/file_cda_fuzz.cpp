// Arbitrary track files against arbitrary tables of contents, and the
// track's stream read and sought from what the table gives.
//
// Input: one byte n, then n bytes of the track file, then the table of
// contents as the drive gives it. An odd n takes the bytes as the body of
// the "fmt " chunk of a well-formed track file, so that the search of the
// table is reached from an empty corpus; an even n takes them as the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/cd_library.h"
#include "audio/file_cda.h"
#include "platform/cd/image_cd_kit.h"
#include "support/doubles/memory_file.h"

namespace {

// The image holds audio for the first frames of the disc only; reads
// further in fail, as they may on a damaged disc.
constexpr size_t kAudioFrames = 30;

uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> TrackFile(const uint8_t* bytes, size_t count, bool asFormat) {
    if (!asFormat) return {bytes, bytes + count};
    std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
    PutLe32(out, static_cast<uint32_t>(12 + count));
    out.insert(out.end(), {'C', 'D', 'D', 'A', 'f', 'm', 't', ' '});
    PutLe32(out, static_cast<uint32_t>(count));
    out.insert(out.end(), bytes, bytes + count);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t fileBytes = std::min<size_t>(data[0], size - 1);
    const uint8_t* file = data + 1;
    const uint8_t* toc = file + fileBytes;
    const size_t tocBytes = size - 1 - fileBytes;

    CdImage image;
    image.rawToc.assign(toc, toc + tocBytes);
    image.shortReads = {{3, 1}};
    image.failingReads = {{5, 2}};
    std::vector<uint8_t> audio(kAudioFrames * kCdFrameBytes);
    for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<uint8_t>(i * 31);
    ImageCdKit kit(std::move(image), std::make_unique<MemoryFile>(std::move(audio)));
    UseCdKit(&kit);
    {
        TFileCDA track(std::make_unique<MemoryFile>(TrackFile(file, fileBytes, data[0] % 2 != 0)));
        if (auto stream = CreateCdaStream(track)) {
            std::vector<uint8_t> buffer(26 * kCdFrameBytes + 5);
            const uint32_t streamSize = stream->GetSize();
            stream->Read(buffer.data(), static_cast<uint32_t>(buffer.size()));
            // Seek targets from the table's bytes, kept near the start so that
            // some land inside the audio.
            for (size_t at = 0; at + 4 <= tocBytes && at < 32; at += 4) {
                const uint32_t target = streamSize ? Le32(toc + at) % (streamSize + 10) : Le32(toc + at);
                stream->Seek(target);
                stream->Read(buffer.data(), static_cast<uint32_t>(buffer.size() / 2 + at));
            }
        }
    }
    UseCdKit(nullptr);
    if (CdUseCount() != 0 || kit.OpenDrives() != 0) __builtin_trap();
    return 0;
}
