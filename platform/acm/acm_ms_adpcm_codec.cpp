/*
 * Decodes Microsoft ADPCM blocks into interleaved 16-bit samples for the shared block codec.
 * Format checks the format, derives the samples per block and reads the predictor coefficient
 * pairs from the extra bytes into an MsFormat. DecodeBlock takes each channel's predictor, delta
 * and first two samples from the header. It then predicts every further sample from the two before
 * it and corrects the prediction with a 4-bit code scaled by a delta that adapts after each code.
 */
#include "platform/acm/acm_ms_adpcm_codec.h"

#include <algorithm>
#include <vector>

namespace {

// Factors, in 256ths, by which the delta changes after each code, indexed by the whole 4-bit code.
constexpr int kAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
// A delta this large already saturates every sample; holding it there keeps
// hostile data from overflowing the arithmetic.
constexpr int kLargestDelta = 1 << 20;

struct Coefficients {
    int c1;
    int c2;
};

class MsFormat final : public AcmBlockFormat {
public:
    MsFormat(uint32_t blockBytes, uint16_t channels, uint32_t samples, std::vector<Coefficients> coefficients)
        : blockBytes_(blockBytes), channels_(channels), samples_(samples), coefficients_(std::move(coefficients)) {}
    uint32_t BlockBytes() const override { return blockBytes_; }
    uint32_t SamplesPerBlock() const override { return samples_; }
    uint16_t Channels() const override { return channels_; }

    void DecodeBlock(const uint8_t* block, int16_t* out) const override {
        const uint32_t n = channels_;
        const auto word = [&](uint32_t at) { return static_cast<int16_t>(block[at] | block[at + 1] << 8); };
        // Sized for 8 channels; Format allows at most 2.
        Coefficients predictor[8];
        int delta[8];
        for (uint32_t c = 0; c < n; ++c) {
            // An index past the table predicts with the first pair.
            const uint8_t index = block[c];
            predictor[c] = coefficients_[index < coefficients_.size() ? index : 0];
            // The header for n channels is n index bytes, then n deltas, n first samples and n
            // second samples of 2 bytes each, so the codes start at byte 7n.
            delta[c] = word(n + 2 * c);
            out[n + c] = word(3 * n + 2 * c);  // sample 1
            out[c] = word(5 * n + 2 * c);      // sample 2, the older, played first
        }
        const uint8_t* codes = block + 7 * n;
        for (uint32_t k = 0; k < (samples_ - 2) * n; ++k) {
            const uint32_t c = k % n;
            // The two header samples of each channel fill the first 2n slots, so code k goes to
            // slot 2n+k for channel k mod n.
            const size_t at = size_t{2} * n + k;
            // The high nibble comes first: in mono, k=0 uses codes[0]>>4 and k=1 uses
            // codes[0]&0x0F.
            const int code = (k % 2) ? codes[k / 2] & 0x0F : codes[k / 2] >> 4;
            const int step = delta[c];
            // The old delta scales this code. The new one, kept between 16 and kLargestDelta,
            // serves the channel's next code.
            delta[c] = std::clamp((kAdapt[code] * step) >> 8, 16, kLargestDelta);
            const int64_t predicted =
                (int64_t{out[at - n]} * predictor[c].c1 + int64_t{out[at - 2 * n]} * predictor[c].c2) >> 8;
            // Sign-extends the nibble. For example, 9 becomes 9-16 = -7.
            const int64_t signedCode = code - ((code & 8) << 1);
            out[at] = static_cast<int16_t>(std::clamp<int64_t>(signedCode * step + predicted, -32768, 32767));
        }
    }

private:
    uint32_t blockBytes_;
    uint16_t channels_;
    uint32_t samples_;
    std::vector<Coefficients> coefficients_;
};

}  // namespace

std::unique_ptr<AcmBlockFormat> MsAdpcmCodec::Format(const AcmWaveFormat& source) const {
    if (source.tag != kWaveFormatMsAdpcm || source.bits != 4 || source.rate == 0) return nullptr;
    const uint32_t channels = source.channels;
    const uint32_t align = source.blockAlign;
    if (channels == 0 || channels > 2 || align < 7 * channels) return nullptr;
    // Whole bytes of codes for every channel.
    if (((align - 7 * channels) * 2) % channels != 0) return nullptr;
    // Each code byte holds two samples, plus the two samples in the header. For example, mono with
    // align 256 gives (256-7)*2+2 = 500.
    const uint32_t samples = (align - 7 * channels) * 2 / channels + 2;
    uint16_t stated = 0;
    uint16_t count = 0;
    if (!AcmExtraWord(source, 0, stated) || stated != samples) return nullptr;
    // The extra bytes hold the samples per block, the pair count and then that many pairs of
    // 16-bit coefficients, so they need at least 4+4*count bytes.
    if (!AcmExtraWord(source, 2, count) || count == 0 || source.extra.size() < 4 + size_t{count} * 4) return nullptr;
    std::vector<Coefficients> coefficients(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t c1 = 0;
        uint16_t c2 = 0;
        // The size check above covers every offset read in this loop.
        AcmExtraWord(source, 4 + 4 * i, c1);
        AcmExtraWord(source, 6 + 4 * i, c2);
        coefficients[i] = {static_cast<int16_t>(c1), static_cast<int16_t>(c2)};
    }
    return std::make_unique<MsFormat>(align, static_cast<uint16_t>(channels), samples, std::move(coefficients));
}
