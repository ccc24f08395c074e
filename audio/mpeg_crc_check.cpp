#include "audio/mpeg_crc_check.h"

#include <cstdint>

namespace {

// Bits of each subband's allocation in Layer II, by allocation table (the
// tables of ISO/IEC 11172-3 by subband count, and that of ISO/IEC 13818-3).
constexpr uint8_t kTableA[30] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3,
                                 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2};
constexpr uint8_t kTableCD[12] = {4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
constexpr uint8_t kTableLsf[30] = {4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2,
                                   2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};

uint32_t AllocationBits(const THeaderMPEG& h, uint32_t subband) {
    if (h.Layer() == 1) return 4;
    if (h.Version() == 0) return kTableLsf[subband];
    if (h.SubbandCount() <= 12) return kTableCD[subband];
    return kTableA[subband];  // tables a (27 subbands) and b (30) share their rows
}

}  // namespace

bool MpegProtectedBitsMatch(THeaderMPEG& h) {
    const uint32_t channels = h.Mode() == 3 ? 1 : 2;
    const uint32_t subbands = h.Layer() == 1 ? 32 : h.SubbandCount();
    const uint32_t bound = h.Mode() == 1 ? h.IntensityBound() : subbands;
    uint16_t& crc = h.CrcRegister();
    uint8_t allocation[2][32] = {};
    for (uint32_t sb = 0; sb < subbands; ++sb) {
        const uint32_t n = AllocationBits(h, sb);
        for (uint32_t ch = 0; ch < channels; ++ch) {
            // Above the intensity bound both channels share one field, read once and copied so the
            // Layer II pass still sees channel 1 allocated.
            if (sb >= bound && ch == 1) {
                allocation[1][sb] = allocation[0][sb];
                break;
            }
            const uint32_t a = h.GetBits(n);
            MpegCrcAddBits(crc, a, n);
            allocation[ch][sb] = static_cast<uint8_t>(a);
        }
    }
    // Only subbands with a nonzero allocation carry a scale-factor selection.
    if (h.Layer() == 2) {
        for (uint32_t sb = 0; sb < subbands; ++sb)
            for (uint32_t ch = 0; ch < channels; ++ch)
                if (allocation[ch][sb]) MpegCrcAddBits(crc, h.GetBits(2), 2);
    }
    return crc == h.StoredCrc();
}
