/*
 * Converts MPEG audio held in wave files to 16-bit little-endian PCM. IsMpegSource and
 * IsDestinationFor decide what Suggest, CanConvert and Open accept. Open makes a frame decoder for
 * the source's channels and wraps it in an MpegConversion. Convert scans its input for frame
 * headers of the stream's rate, decodes each whole frame into a buffer sized for the largest frame
 * and writes the samples out; Reset is passed on to the decoder.
 */
#include "platform/acm/acm_mpeg_codec.h"

#include <algorithm>
#include <vector>

#include "platform/mpeg/mpeg_frame_decoder.h"
#include "platform/mpeg/mpeg_frame_info.h"

namespace {

constexpr uint32_t kLargestFrameSamples = 1152;

bool IsMpegRate(uint32_t rate) {
    // Tries all 12 index combinations MpegSamplingRate takes and accepts the rate if any of them
    // gives it.
    for (uint32_t e = 0; e < 2; ++e)
        for (uint32_t v = 0; v < 2; ++v)
            for (uint32_t i = 0; i < 3; ++i)
                if (MpegSamplingRate(e, v, i) == rate) return true;
    return false;
}

bool IsMpegSource(const AcmWaveFormat& f) {
    return (f.tag == kWaveFormatMpeg || f.tag == kWaveFormatMpegLayer3) && (f.channels == 1 || f.channels == 2) &&
           IsMpegRate(f.rate) && f.blockAlign != 0;
}

bool IsDestinationFor(const AcmWaveFormat& source, const AcmWaveFormat& destination) {
    return destination.tag == kWaveFormatPcm && destination.rate == source.rate &&
           destination.channels == source.channels && destination.bits == 16;
}

class MpegConversion final : public AcmConversion {
public:
    MpegConversion(const AcmWaveFormat& source, std::unique_ptr<IMpegFrameDecoder> decoder)
        : rate_(source.rate), channels_(source.channels), decoder_(std::move(decoder)),
          samples_(size_t{kLargestFrameSamples} * channels_) {}

    uint32_t DestinationSize(uint32_t sourceBytes) const override {
        // The smallest frames carry 12 samples a byte (24 at the low rates).
        const uint64_t perByte = rate_ >= 32000 ? 12 : 24;
        // An upper bound. For example, 1000 bytes at 44100 Hz give 12000 samples plus 1152 for a
        // frame held over; for stereo that is 13152*2*2 = 52608 bytes.
        const uint64_t samples = uint64_t{sourceBytes} * perByte + kLargestFrameSamples;
        return static_cast<uint32_t>(std::min<uint64_t>(samples * channels_ * 2, UINT32_MAX));
    }

    bool Convert(const uint8_t* source, uint32_t sourceLength, uint32_t& consumed, uint8_t* destination,
                 uint32_t destinationLength, uint32_t& produced, uint32_t flags) override {
        consumed = produced = 0;
        uint32_t at = 0;
        while (at + 4 <= sourceLength) {
            // The 4 header bytes are read big-endian from the current position.
            const uint32_t header = uint32_t{source[at]} << 24 | uint32_t{source[at + 1]} << 16 |
                                    uint32_t{source[at + 2]} << 8 | source[at + 3];
            MpegFrameInfo info;
            if (!ParseMpegFrameHeader(header, info) || info.rate != rate_) {
                // A byte that does not start a frame of this rate is skipped and counted as
                // consumed, so data between frames is not offered again.
                consumed = ++at;
                continue;
            }
            // A frame cut by the end of this block comes again with the next.
            if (uint64_t{at} + info.frameBytes > sourceLength) break;
            const uint32_t bytes = info.samples * uint32_t{channels_} * 2;
            // A frame whose samples do not fit the output stays unconsumed for the next call.
            if (produced + bytes > destinationLength) break;
            decoder_->Decode(source + at, info.frameBytes, info.samples, samples_.data());
            for (uint32_t i = 0; i < info.samples * uint32_t{channels_}; ++i) {
                // Each sample is written low byte first.
                destination[produced + 2 * i] = static_cast<uint8_t>(samples_[i] & 0xFF);
                destination[produced + 2 * i + 1] = static_cast<uint8_t>((static_cast<uint16_t>(samples_[i]) >> 8) & 0xFF);
            }
            produced += bytes;
            at += info.frameBytes;
            consumed = at;
        }
        // At the end, if no frame came out, the leftover bytes (a cut frame, or fewer than 4) are
        // consumed so the caller stops offering them. After a frame was produced, the rest waits
        // for another call.
        if ((flags & kAcmConvertEnd) && produced == 0) consumed = sourceLength;
        return true;
    }

    void Reset() override { decoder_->Reset(); }

private:
    uint32_t rate_;
    uint16_t channels_;
    std::unique_ptr<IMpegFrameDecoder> decoder_;
    std::vector<int16_t> samples_;
};

}  // namespace

bool MpegWaveCodec::Suggest(const AcmWaveFormat& source, AcmWaveFormat& destination, uint32_t flags) const {
    if (!IsMpegSource(source)) return false;
    if (!(flags & kAcmSuggestTag)) destination.tag = kWaveFormatPcm;
    if (!(flags & kAcmSuggestRate)) destination.rate = source.rate;
    destination.channels = source.channels;
    destination.bits = 16;
    destination.blockAlign = static_cast<uint16_t>(source.channels * 2);
    destination.averageBytes = destination.rate * destination.blockAlign;
    destination.extra.clear();
    return true;
}

bool MpegWaveCodec::CanConvert(const AcmWaveFormat& source, const AcmWaveFormat& destination) const {
    return IsMpegSource(source) && IsDestinationFor(source, destination);
}

std::unique_ptr<AcmConversion> MpegWaveCodec::Open(const AcmWaveFormat& source,
                                                   const AcmWaveFormat& destination) const {
    if (!CanConvert(source, destination)) return nullptr;
    std::unique_ptr<IMpegFrameDecoder> decoder =
        CreateMpegFrameDecoder(source.channels, source.channels == 2 ? mcBoth : mcLeft);
    // If the factory fails, Open returns null, the same as for a refused format.
    if (!decoder) return nullptr;
    return std::make_unique<MpegConversion>(source, std::move(decoder));
}
