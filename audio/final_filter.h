// Output filters: the last stage of every conversion chain and the chain's
// implementation of IAudioReader. Each takes one frame of its upstream per
// output frame and writes it at the output width:
//   8 bits   unsigned byte ((v >> 8) + 128), kept to 8 bits;
//   16 bits  the low 16 bits of v, signed little-endian, never clamped;
//   32 bits  v itself, signed little-endian, still on the 16-bit scale.
// Target channels beyond the upstream's S repeat output channel e mod S of
// the same frame (a mono upstream: the one sample on every channel).
// Deleting an output filter deletes the whole chain above the IAudioStream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/audio_interfaces.h"
#include "audio/sample_stage_buffer.h"
#include "audio/sample_stream.h"

class IWaveConverter : public IAudioReader {
public:
    uint32_t GetLength() override { return upstream_->GetLength(); }
    bool Seek(uint32_t frame) override;
    // Every stage of the chain, source first, joined by " -> ".
    std::string Describe() const { return upstream_->Describe() + " -> " + Name(); }

    IWaveConverter(const IWaveConverter&) = delete;
    IWaveConverter& operator=(const IWaveConverter&) = delete;

protected:
    explicit IWaveConverter(std::unique_ptr<ISampleStream> upstream)
        : upstream_(std::move(upstream)), buffer_(upstream_->Channels) {}
    virtual std::string Name() const = 0;
    const int32_t* NextFrame() { return buffer_.Next(*upstream_); }
    void SetNeeded(uint64_t frames) { buffer_.SetNeeded(frames); }
    uint32_t UpstreamChannels() const { return upstream_->Channels; }

private:
    std::unique_ptr<ISampleStream> upstream_;
    SampleStageBuffer buffer_;
};

enum class FinalLayout {
    Mono,       // 1 upstream channel, 1 target channel
    MonoCopy,   // 1 upstream channel copied onto every target channel
    Multi,      // S upstream channels, S target channels
    MultiCopy,  // S upstream channels, more target channels
};

template <int Bits, FinalLayout Layout>
class TFinalFilter final : public IWaveConverter {
public:
    TFinalFilter(std::unique_ptr<ISampleStream> upstream, uint32_t targetChannels)
        : IWaveConverter(std::move(upstream)), targetChannels_(targetChannels) {}
    uint32_t Read(void* buffer, uint32_t frames) override;

private:
    std::string Name() const override;
    const uint32_t targetChannels_;
};

using TFinalFilterMono__8bits = TFinalFilter<8, FinalLayout::Mono>;
using TFinalFilterMono_16bits = TFinalFilter<16, FinalLayout::Mono>;
using TFinalFilterMono_32bits = TFinalFilter<32, FinalLayout::Mono>;
using TFinalFilterMonoCopy__8bits = TFinalFilter<8, FinalLayout::MonoCopy>;
using TFinalFilterMonoCopy_16bits = TFinalFilter<16, FinalLayout::MonoCopy>;
using TFinalFilterMonoCopy_32bits = TFinalFilter<32, FinalLayout::MonoCopy>;
using TFinalFilterMulti__8bits = TFinalFilter<8, FinalLayout::Multi>;
using TFinalFilterMulti_16bits = TFinalFilter<16, FinalLayout::Multi>;
using TFinalFilterMulti_32bits = TFinalFilter<32, FinalLayout::Multi>;
using TFinalFilterMultiCopy__8bits = TFinalFilter<8, FinalLayout::MultiCopy>;
using TFinalFilterMultiCopy_16bits = TFinalFilter<16, FinalLayout::MultiCopy>;
using TFinalFilterMultiCopy_32bits = TFinalFilter<32, FinalLayout::MultiCopy>;

// Chosen by the stage's Channels, the target channels (never fewer than the
// stage's) and the bits (8, 16, any other value meaning 32). Throws
// std::bad_alloc when memory runs out.
std::unique_ptr<IWaveConverter> CreateFinalFilter(std::unique_ptr<ISampleStream> stage,
                                                  uint32_t targetChannels, uint16_t targetBits);
