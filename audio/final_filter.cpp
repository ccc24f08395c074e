/*
 * Each output filter's Read pulls frames one at a time from the upstream sample stream through the
 * stage buffer and packs them into the caller's buffer at 8, 16 or 32 bits. CreateFinalFilter
 * picks one of the twelve instantiations by upstream channels, target channels and bits. Seek
 * empties the buffer before moving the upstream, so no frame fetched before the seek is written
 * after it.
 */
#include "audio/final_filter.h"

namespace {

// Writes one sample little-endian. At 8 bits the 16-bit-scale value is shifted down and offset by
// 128, so -32768 gives 0, 0 gives 128 and 32767 gives 255.
template <int Bits>
unsigned char* Put(unsigned char* out, int32_t v) {
    if constexpr (Bits == 8) {
        *out++ = static_cast<unsigned char>((v >> 8) + 128);
    } else {
        const auto u = static_cast<uint32_t>(v);
        for (int byte = 0; byte < Bits / 8; ++byte) *out++ = static_cast<unsigned char>(u >> (8 * byte));
    }
    return out;
}

}  // namespace

bool IWaveConverter::Seek(uint32_t frame) {
    buffer_.Clear();
    return upstream_->Seek(frame);
}

template <int Bits, FinalLayout Layout>
uint32_t TFinalFilter<Bits, Layout>::Read(void* buffer, uint32_t frames) {
    auto* out = static_cast<unsigned char*>(buffer);
    const uint32_t source = UpstreamChannels();
    SetNeeded(frames);
    uint32_t written = 0;
    for (; written < frames; ++written) {
        const int32_t* in = NextFrame();
        // A null frame ends the read early, and the return then counts only the frames written.
        if (!in) break;
        if constexpr (Layout == FinalLayout::Mono) {
            out = Put<Bits>(out, in[0]);
        } else if constexpr (Layout == FinalLayout::Multi) {
            for (uint32_t c = 0; c < source; ++c) out = Put<Bits>(out, in[c]);
        } else {
            // Target channel c takes upstream channel c mod S, so with S of 2 and 5 targets the
            // sources run 0, 1, 0, 1, 0.
            for (uint32_t c = 0, from = 0; c < targetChannels_; ++c) {
                out = Put<Bits>(out, in[from]);
                if (++from == source) from = 0;
            }
        }
    }
    return written;
}

template <int Bits, FinalLayout Layout>
std::string TFinalFilter<Bits, Layout>::Name() const {
    static constexpr const char* kLayouts[] = {"Mono", "MonoCopy", "Multi", "MultiCopy"};
    static constexpr const char* kBits = Bits == 8 ? "__8bits" : Bits == 16 ? "_16bits" : "_32bits";
    return std::string("TFinalFilter") + kLayouts[static_cast<int>(Layout)] + kBits;
}

// Read and Name are defined only in this file, so each layout and width is instantiated here.
template class TFinalFilter<8, FinalLayout::Mono>;
template class TFinalFilter<16, FinalLayout::Mono>;
template class TFinalFilter<32, FinalLayout::Mono>;
template class TFinalFilter<8, FinalLayout::MonoCopy>;
template class TFinalFilter<16, FinalLayout::MonoCopy>;
template class TFinalFilter<32, FinalLayout::MonoCopy>;
template class TFinalFilter<8, FinalLayout::Multi>;
template class TFinalFilter<16, FinalLayout::Multi>;
template class TFinalFilter<32, FinalLayout::Multi>;
template class TFinalFilter<8, FinalLayout::MultiCopy>;
template class TFinalFilter<16, FinalLayout::MultiCopy>;
template class TFinalFilter<32, FinalLayout::MultiCopy>;

namespace {

template <FinalLayout Layout>
std::unique_ptr<IWaveConverter> Make(std::unique_ptr<ISampleStream> stage, uint32_t targetChannels,
                                     uint16_t targetBits) {
    if (targetBits == 8)
        return std::make_unique<TFinalFilter<8, Layout>>(std::move(stage), targetChannels);
    if (targetBits == 16)
        return std::make_unique<TFinalFilter<16, Layout>>(std::move(stage), targetChannels);
    return std::make_unique<TFinalFilter<32, Layout>>(std::move(stage), targetChannels);
}

}  // namespace

// A mono stage with any target count other than 1, or a multi-channel stage with a target count
// other than its own, gets a Copy layout.
std::unique_ptr<IWaveConverter> CreateFinalFilter(std::unique_ptr<ISampleStream> stage,
                                                  uint32_t targetChannels, uint16_t targetBits) {
    const uint32_t channels = stage->Channels;
    if (channels == 1) {
        if (targetChannels == 1) return Make<FinalLayout::Mono>(std::move(stage), 1, targetBits);
        return Make<FinalLayout::MonoCopy>(std::move(stage), targetChannels, targetBits);
    }
    if (targetChannels == channels)
        return Make<FinalLayout::Multi>(std::move(stage), targetChannels, targetBits);
    return Make<FinalLayout::MultiCopy>(std::move(stage), targetChannels, targetBits);
}
