// Feeds the conversion chain arbitrary PCM bytes at an arbitrary format and
// mixes reads with seeks; the chain must neither crash nor overflow.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/wave_converter.h"
#include "chain_test_sources.h"

namespace {

uint32_t Take(const uint8_t*& data, size_t& size, size_t bytes) {
    uint32_t v = 0;
    for (size_t i = 0; i < bytes && size > 0; ++i, ++data, --size) v |= uint32_t(*data) << (8 * i);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t sourceRate = std::max<uint32_t>(1, Take(data, size, 4));
    const uint32_t targetRate = std::max<uint32_t>(1, Take(data, size, 4));
    const auto sourceChannels = static_cast<uint16_t>(1 + Take(data, size, 1) % 16);
    const auto targetChannels = static_cast<uint16_t>(1 + Take(data, size, 1) % 16);
    const uint32_t widths = Take(data, size, 1);
    const uint16_t sourceBits = (widths & 1) ? 16 : 8;
    const uint16_t targetBits = static_cast<uint16_t>(8 << ((widths >> 1) % 3));
    const uint32_t seek = Take(data, size, 4);

    chaintest::MemoryAudioStream stream(std::vector<uint8_t>(data, data + size));
    auto reader = CreateWaveConverter(stream, sourceRate, sourceChannels, sourceBits, targetRate,
                                      targetChannels, targetBits);
    if (!reader) return 0;
    // Bounded work: huge rate ratios give long outputs.
    std::vector<uint8_t> buffer(size_t(4099) * targetChannels * 4);
    const uint32_t length = reader->GetLength();
    for (int i = 0; i < 8 && reader->Read(buffer.data(), 4099) != 0; ++i) {
    }
    if (length != 0 && reader->Seek(seek % length)) reader->Read(buffer.data(), 4099);
    return 0;
}
