// The MPEG frame index and the decoded stream over arbitrary bytes: every
// frame found is read back, decoded, and sought to.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/audio_stream_mpeg.h"
#include "audio/file_mpeg.h"
#include "support/doubles/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    TFileMPEG file(std::make_unique<MemoryFile>(std::move(bytes)), 0, 0);
    if (!file.IsOpen() || file.IsEmpty()) return 0;
    THeaderMPEG& header = *file.Header();
    for (uint32_t k = 0; k < file.FrameCount(); ++k) {
        header.SeekFrame(k);
        for (int i = 0; i < 40; ++i) header.GetBits(17);
    }
    for (uint8_t choice = 0; choice < 4; ++choice) {
        std::unique_ptr<IAudioStream> stream = CreateMpegStream(file, choice, 32768.0f);
        if (!stream) continue;
        uint8_t buffer[4096];
        while (stream->Read(buffer, sizeof buffer) == sizeof buffer) {
        }
        stream->Seek(stream->GetSize() / 2 + 1);
        stream->Read(buffer, sizeof buffer);
    }
    return 0;
}
