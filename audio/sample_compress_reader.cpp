#include "audio/sample_compress_reader.h"

// Example with C = 5 and A = 2: output 0 takes channels 0, 2 and 4 and is divided by 3, and output
// 1 takes channels 1 and 3 and is divided by 2. With C = 3 and A = 2, output 0 is ch0 + ch2 halved
// and output 1 stays ch1.
TCompressReader::TCompressReader(std::unique_ptr<ISampleStream> upstream, uint32_t targetChannels)
    : ISampleStream(targetChannels),
      upstream_(std::move(upstream)),
      sourceChannels_(upstream_->Channels),
      buffer_(sourceChannels_),
      fullDivisor_(static_cast<int32_t>(sourceChannels_ / targetChannels + 1)),
      divisor_(static_cast<int32_t>(sourceChannels_ / targetChannels)),
      divides_(sourceChannels_ / targetChannels >= 2),
      fuller_(sourceChannels_ % targetChannels),
      paired_(sourceChannels_ - targetChannels) {}

bool TCompressReader::Seek(uint32_t frame) {
    // Otherwise frames buffered before the seek would come out first.
    buffer_.Clear();
    return upstream_->Seek(frame);
}

uint32_t TCompressReader::GetLength() { return upstream_->GetLength(); }

uint32_t TCompressReader::Read(int32_t* buffer, uint32_t frames) {
    const uint32_t a = Channels;
    // The buffer's unit is one upstream frame, so the request is counted in frames.
    buffer_.SetNeeded(frames);
    uint32_t written = 0;
    for (; written < frames; ++written) {
        const int32_t* in = buffer_.Next(*upstream_);
        if (!in) break;
        int32_t* out = buffer + static_cast<size_t>(written) * a;
        for (uint32_t k = 0; k < a; ++k) out[k] = in[k];
        // k wraps to 0 after A, so source channel j lands on output j mod A.
        for (uint32_t j = a, k = 0; j < sourceChannels_; ++j) {
            out[k] += in[j];
            if (++k == a) k = 0;
        }
        if (divides_) {
            for (uint32_t k = 0; k < a; ++k) out[k] /= k < fuller_ ? fullDivisor_ : divisor_;
        } else {
            // Only the first C - A outputs received a second channel.
            for (uint32_t k = 0; k < paired_; ++k) out[k] >>= 1;
        }
    }
    return written;
}

std::string TCompressReader::Describe() const {
    return upstream_->Describe() + " -> TCompressReader (" + std::to_string(sourceChannels_) +
           " -> " + std::to_string(Channels) + ")";
}
