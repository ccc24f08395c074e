// Builder of the sample conversion chain.
//
// CreateWaveConverter turns the decoded PCM bytes of an IAudioStream (8-bit
// unsigned or 16-bit signed, any rate and channel count) into frames at the
// requested rate, channel count and width (8-bit unsigned, 16-bit signed or
// 32-bit signed samples on the 16-bit scale). Channels are reduced before the
// rate is changed and multiplied only at the output.
//
// The stream is borrowed and must outlive the returned reader; deleting the
// reader deletes every stage of the chain. Callers pass rates and channel
// counts of at least 1, source bits of 8 or 16 and target bits of 8, 16 or 32.
// Returns null when memory runs out, leaving nothing allocated.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/audio_interfaces.h"

std::unique_ptr<IAudioReader> CreateWaveConverter(IAudioStream& stream, uint32_t sourceRate,
                                                  uint16_t sourceChannels, uint16_t sourceBits,
                                                  uint32_t targetRate, uint16_t targetChannels,
                                                  uint16_t targetBits);

// The stages of a chain made by CreateWaveConverter, source first, joined by
// " -> " (for instance "TLongStream_16bits -> TAverageReader_Avrg4 ->
// TFinalFilterMono_16bits"); empty for any other reader. For tests.
std::string DescribeWaveConverter(const IAudioReader& reader);
