#include "audio/sample_long_stream.h"

#include <limits>

namespace {

constexpr uint32_t kMaxU32 = std::numeric_limits<uint32_t>::max();

}  // namespace

uint32_t TLongStream__8bits::GetLength() { return stream_.GetSize(); }

bool TLongStream__8bits::Seek(uint32_t sample) { return stream_.Seek(sample); }

uint32_t TLongStream__8bits::Read(int32_t* buffer, uint32_t n) {
    // The bytes land in the last quarter of the caller's buffer; converting
    // from the first sample forward never overwrites a byte not yet read.
    auto* bytes = reinterpret_cast<unsigned char*>(buffer);
    const size_t from = static_cast<size_t>(n) * 3;
    const uint32_t got = stream_.Read(bytes + from, n);
    for (uint32_t i = 0; i < got; ++i) {
        const int32_t b = bytes[from + i];
        buffer[i] = (b - 128) * 256;
    }
    return got;
}

uint32_t TLongStream_16bits::GetLength() { return stream_.GetSize() >> 1; }

bool TLongStream_16bits::Seek(uint32_t sample) {
    const uint64_t byte = static_cast<uint64_t>(sample) * 2;
    return byte <= kMaxU32 && stream_.Seek(static_cast<uint32_t>(byte));
}

uint32_t TLongStream_16bits::Read(int32_t* buffer, uint32_t n) {
    // The byte count must fit the stream's 32-bit Read.
    if (n > kMaxU32 / 2) n = kMaxU32 / 2;
    // The bytes land in the second half of the caller's buffer.
    auto* bytes = reinterpret_cast<unsigned char*>(buffer);
    const size_t from = static_cast<size_t>(n) * 2;
    const uint32_t samples = stream_.Read(bytes + from, n * 2) >> 1;
    for (uint32_t i = 0; i < samples; ++i) {
        const unsigned char* s = bytes + from + 2 * static_cast<size_t>(i);
        buffer[i] = static_cast<int16_t>(static_cast<uint16_t>(s[0] | (s[1] << 8)));
    }
    return samples;
}

std::unique_ptr<ILongStream> CreateLongStream(IAudioStream& stream, uint16_t bits) {
    if (bits == 8) return std::make_unique<TLongStream__8bits>(stream);
    return std::make_unique<TLongStream_16bits>(stream);
}
