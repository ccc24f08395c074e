// The decoded stream of an MPEG audio file: the frames of the frame index
// decoded one at a time into 16-bit PCM (platform/mpeg/mpeg_frame_decoder.h).
//
// The channel choice (TMpegChannelChoice) picks what is delivered from a
// two-channel file: both channels (4 bytes a frame), one of them, or their
// mix (2 bytes a frame); a one-channel file always gives 2 bytes a frame.
// Seeking goes by sample through the index and starts the decoder some
// frames early, so that the frame asked for decodes exactly as it does in a
// read from the start. A protected Layer I or II frame whose CRC does not
// match, and a frame the decoder cannot decode, are silence of the frame's
// full length. Where the encoder's header frame gives its delay and padding,
// the stream trims them together with the decoder's own delay
// (THeaderMPEG::LeadingSamples, SourceSamples), so that its samples are the
// source's, sample for sample; otherwise it is every sample of every frame.
//
// Borrows the frame index of the TFileMPEG, which outlives the stream. One
// frame of PCM is held; Read and Seek allocate nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/audio_interfaces.h"
#include "audio/file_mpeg.h"
#include "platform/mpeg/mpeg_frame_decoder.h"

class TAudioStreamMPEG final : public IAudioStream {
public:
    // Frames decoded and thrown away before the frame a seek lands in.
    static constexpr uint32_t kSeekLeadFrames = 16;

    TAudioStreamMPEG(THeaderMPEG& header, std::unique_ptr<IMpegFrameDecoder> decoder);
    TAudioStreamMPEG(const TAudioStreamMPEG&) = delete;
    TAudioStreamMPEG& operator=(const TAudioStreamMPEG&) = delete;

    uint32_t GetSize() override;
    bool Seek(uint32_t offset) override;
    uint32_t Read(void* buffer, uint32_t count) override;

    // Bytes of one decoded sample frame: 4 with both channels, else 2.
    uint32_t BytesPerFrame() const { return 2u * decoder_->OutputChannels(); }

private:
    void DecodeFrame();
    // Decodes up to the byte `decoded` of the untrimmed PCM of the frames
    // and makes it the next one read.
    bool Land(uint32_t decoded);

    THeaderMPEG& header_;
    std::unique_ptr<IMpegFrameDecoder> decoder_;
    bool atEnd_ = true;
    // One frame of PCM, and the frame's bytes as the decoder takes them.
    int16_t samples_[2 * 1152] = {};
    uint8_t frame_[4 + THeaderMPEG::kBodyBytes] = {};
    // Samples per channel delivered, and decoded samples left out before
    // the first of them.
    uint32_t totalSamples_;
    uint32_t skipSamples_;
    // Bytes left to deliver from the read position.
    uint32_t bytesLeft_ = 0;
    // Byte positions of the next byte to read and of the end of the frame
    // in samples_.
    uint32_t readPosition_ = 0;
    uint32_t endPosition_ = 0;
};

// The stream over `file`'s frames with `choice` (0 both, 1 left, 2 right,
// 3 mix to mono) and `scale` (32768 is full scale). Null when the file is
// not open, has no frames, or the decoder cannot be made.
std::unique_ptr<IAudioStream> CreateMpegStream(TFileMPEG& file, uint8_t choice, float scale);
