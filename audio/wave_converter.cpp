#include "audio/wave_converter.h"

#include <limits>
#include <new>

#include "audio/average_filter.h"
#include "audio/decimation_filter.h"
#include "audio/final_filter.h"
#include "audio/interpolation_filter.h"
#include "audio/sample_average_reader.h"
#include "audio/sample_channel_reader.h"
#include "audio/sample_compress_reader.h"
#include "audio/sample_long_stream.h"

namespace {

// The integer reduction factor of the rate: 1 for equal rates, source /
// target when that divides evenly, else 0 (no integer reduction).
uint32_t IntegerFactor(uint32_t sourceRate, uint32_t targetRate) {
    if (sourceRate < targetRate) return 0;
    if (sourceRate == targetRate) return 1;
    if (sourceRate % targetRate != 0) return 0;
    return sourceRate / targetRate;
}

std::unique_ptr<IAudioReader> Build(IAudioStream& stream, uint32_t sR, uint16_t sC, uint16_t sB,
                                    uint32_t dR, uint16_t dC, uint16_t dB) {
    auto longStream = CreateLongStream(stream, sB);
    const uint32_t g = IntegerFactor(sR, dR);

    // Either side mono at an integer ratio: one averaging reader mixes each
    // group of g frames down to one mono sample. A group too large for a
    // 32-bit count takes the general road below.
    const uint64_t group = static_cast<uint64_t>(sC) * g;
    if (g != 0 && (sC == 1 || dC == 1) && group <= std::numeric_limits<uint32_t>::max()) {
        auto reader = group < 2 ? CreateChannelReader(std::move(longStream), sC)
                                : CreateAverageReader(std::move(longStream),
                                                      static_cast<uint32_t>(group));
        return CreateFinalFilter(std::move(reader), dC, dB);
    }

    // Channels are reduced before the rate changes.
    std::unique_ptr<ISampleStream> stage;
    if (dC >= sC) {
        stage = CreateChannelReader(std::move(longStream), sC);
    } else if (dC == 1) {
        stage = CreateAverageReader(std::move(longStream), sC);
    } else {
        stage = std::make_unique<TCompressReader>(CreateChannelReader(std::move(longStream), sC),
                                                  dC);
    }

    if (sR != dR) {
        if (g != 0)
            stage = CreateAverageFilter(std::move(stage), g);
        else if (dR < sR)
            stage = CreateDecimationFilter(std::move(stage), sR, dR);
        else
            stage = CreateInterpolationFilter(std::move(stage), sR, dR);
    }
    return CreateFinalFilter(std::move(stage), dC, dB);
}

}  // namespace

std::unique_ptr<IAudioReader> CreateWaveConverter(IAudioStream& stream, uint32_t sourceRate,
                                                  uint16_t sourceChannels, uint16_t sourceBits,
                                                  uint32_t targetRate, uint16_t targetChannels,
                                                  uint16_t targetBits) {
    try {
        return Build(stream, sourceRate, sourceChannels, sourceBits, targetRate, targetChannels,
                     targetBits);
    } catch (const std::bad_alloc&) {
        // Every stage made so far is already freed.
        return nullptr;
    }
}

std::string DescribeWaveConverter(const IAudioReader& reader) {
    const auto* converter = dynamic_cast<const IWaveConverter*>(&reader);
    return converter ? converter->Describe() : std::string();
}
