// Feeds arbitrary bytes to the WAV file object as a file image, then reads
// and seeks whatever stream it offers. The test codec is registered so that
// compressed images reach the block decoder as well.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/file_wav.h"
#include "support/doubles/acm_fake_codec.h"
#include "support/doubles/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScopedAcmCodec codec(std::make_unique<FakeAcmCodec>(FakeAcmOptions{.consumeOneBlock = true, .delayed = true}));
    TFileWAV file(std::make_unique<MemoryFile>(std::vector<uint8_t>(data, data + size)));
    std::unique_ptr<IAudioStream> stream = CreatePcmStream(file);
    if (!stream) return 0;
    uint8_t buffer[4096];
    uint64_t total = 0;
    while (uint32_t n = stream->Read(buffer, sizeof buffer)) total += n;
    // Seeks to places the input names: back to the start, into the middle,
    // past the end, then a read after each.
    const uint32_t size32 = stream->GetSize();
    for (uint32_t offset : {uint32_t{0}, size32 / 2, size32, size32 + 1, static_cast<uint32_t>(total / 3)}) {
        stream->Seek(offset);
        stream->Read(buffer, sizeof buffer);
    }
    return 0;
}
