// Byte images of GS and NMP files built field by field for the tests, apart
// from the program's own writers, and the hostile variants of them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/wav_image.h"

namespace doctest_bytes {

using Bytes = std::vector<uint8_t>;

inline void put_text(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }
inline void put_i32(Bytes& out, int32_t v) { testsig::put_le32(out, static_cast<uint32_t>(v)); }
inline void put_i16(Bytes& out, int16_t v) { testsig::put_le16(out, static_cast<uint16_t>(v)); }
inline void put_f32(Bytes& out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    testsig::put_le32(out, bits);
}
inline void set_i32(Bytes& out, size_t at, int32_t v) {
    for (int k = 0; k < 4; ++k) out[at + k] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k));
}

// The 64-byte parameter block: highest level, pitch method, highest energy,
// highest rise, 48 reserved bytes (zero unless given).
inline void put_block(Bytes& out, int32_t level, int32_t method, float energy, float rise,
                      const uint8_t* reserved = nullptr) {
    put_i32(out, level);
    put_i32(out, method);
    put_f32(out, energy);
    put_f32(out, rise);
    if (reserved)
        out.insert(out.end(), reserved, reserved + 48);
    else
        out.insert(out.end(), 48, 0);
}

}  // namespace doctest_bytes
