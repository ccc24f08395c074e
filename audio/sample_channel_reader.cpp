/*
 * Frame readers over an ILongStream. TMonoReader passes every call straight through. TStereoReader
 * and TMultiChannelReader convert frame positions, counts and lengths to samples through SeekFrame
 * and ReadFrames, multiplying or dividing by the channel count. CreateChannelReader picks the
 * class. Nothing is buffered, so each Read fills the caller's buffer directly.
 */
#include "audio/sample_channel_reader.h"

#include <limits>

namespace {

constexpr uint64_t kMaxU32 = std::numeric_limits<uint32_t>::max();

// Seeks the source to sample frame x channels, refusing positions that do not
// fit the source's 32-bit sample index.
bool SeekFrame(ILongStream& source, uint32_t frame, uint32_t channels) {
    // Frame 3 of a stereo stream is sample 6; the product is formed in 64 bits so the limit check
    // sees the true value.
    const uint64_t sample = static_cast<uint64_t>(frame) * channels;
    return sample <= kMaxU32 && source.Seek(static_cast<uint32_t>(sample));
}

// Reads whole frames' worth of samples; the count asked of the source is
// kept within its 32-bit range.
uint32_t ReadFrames(ILongStream& source, int32_t* buffer, uint32_t frames, uint32_t channels) {
    uint64_t samples = static_cast<uint64_t>(frames) * channels;
    // The clamp stays a multiple of channels: with 2 channels it gives 4294967294 samples, so no
    // partial frame is asked for.
    if (samples > kMaxU32) samples = (kMaxU32 / channels) * channels;
    // Integer division drops a trailing partial frame: 7 samples in stereo give 3 frames.
    return source.Read(buffer, static_cast<uint32_t>(samples)) / channels;
}

}  // namespace

TMonoReader::TMonoReader(std::unique_ptr<ILongStream> source)
    : ISampleStream(1), source_(std::move(source)) {}

// A mono frame is one sample, so positions and counts need no scaling.
bool TMonoReader::Seek(uint32_t frame) { return source_->Seek(frame); }
uint32_t TMonoReader::GetLength() { return source_->GetLength(); }
uint32_t TMonoReader::Read(int32_t* buffer, uint32_t frames) {
    return source_->Read(buffer, frames);
}
std::string TMonoReader::Describe() const { return source_->Describe() + " -> TMonoReader"; }

TStereoReader::TStereoReader(std::unique_ptr<ILongStream> source)
    : ISampleStream(2), source_(std::move(source)) {}

bool TStereoReader::Seek(uint32_t frame) { return SeekFrame(*source_, frame, 2); }
// An odd sample count loses its last sample here, the same as in Read.
uint32_t TStereoReader::GetLength() { return source_->GetLength() >> 1; }
uint32_t TStereoReader::Read(int32_t* buffer, uint32_t frames) {
    return ReadFrames(*source_, buffer, frames, 2);
}
std::string TStereoReader::Describe() const { return source_->Describe() + " -> TStereoReader"; }

TMultiChannelReader::TMultiChannelReader(std::unique_ptr<ILongStream> source, uint32_t channels)
    : ISampleStream(channels), source_(std::move(source)) {}

bool TMultiChannelReader::Seek(uint32_t frame) { return SeekFrame(*source_, frame, Channels); }
uint32_t TMultiChannelReader::GetLength() { return source_->GetLength() / Channels; }
uint32_t TMultiChannelReader::Read(int32_t* buffer, uint32_t frames) {
    return ReadFrames(*source_, buffer, frames, Channels);
}
std::string TMultiChannelReader::Describe() const {
    return source_->Describe() + " -> TMultiChannelReader (" + std::to_string(Channels) + ")";
}

std::unique_ptr<ISampleStream> CreateChannelReader(std::unique_ptr<ILongStream> source,
                                                   uint32_t channels) {
    // Only 1 and 2 get dedicated classes; any other count uses the general multiply-and-divide
    // path.
    if (channels == 1) return std::make_unique<TMonoReader>(std::move(source));
    if (channels == 2) return std::make_unique<TStereoReader>(std::move(source));
    return std::make_unique<TMultiChannelReader>(std::move(source), channels);
}
