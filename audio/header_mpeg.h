// The frame layer of MPEG audio (layers I to III, MPEG-1, the low sampling
// frequencies and MPEG 2.5): finds frame headers in a byte window of a
// file, decodes their fields, reads each frame's body into a word buffer
// and hands it out bit by bit, keeps the CRC of protected frames, and, when
// it is made, scans the whole window once into an index of every frame.
//
// The first header is taken only where a real frame stands: an ID3v2 tag at
// the start of the window is skipped, and a candidate counts only when its
// layer, bit-rate index and sampling index are valid and the next frame's
// header follows it (or the window ends with it). Later headers must share
// the first one's sync, version and sampling bits and its mono-ness. An
// encoder's header frame (audio/mpeg_info_frame.h) in first place is not
// audio and is left out of the index; what its LAME tag says of the
// encoder's delay and padding is kept for the stream to trim.
//
// Owns the file. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "audio/mpeg_info_frame.h"
#include "platform/file/file.h"

// Folds the `n` low bits of `value`, most significant first, into the
// CRC-16 register of MPEG audio (polynomial 0x8005).
void MpegCrcAddBits(uint16_t& crc, uint32_t value, uint32_t n);

// Samples per channel an encoder added before and after the source's own.
struct TMpegEncoderGap {
    uint32_t delay = 0;
    uint32_t padding = 0;
};

class THeaderMPEG {
public:
    // Largest frame body held (bytes after the 4-byte header).
    static constexpr uint32_t kBodyBytes = 1732;

    // Indexes the window of `length` bytes (0: to the end of the file) from
    // file offset `start`. Leaves the fields of frame 0 when there is one.
    THeaderMPEG(std::unique_ptr<IFile> file, uint32_t start, uint32_t length);
    THeaderMPEG(const THeaderMPEG&) = delete;
    THeaderMPEG& operator=(const THeaderMPEG&) = delete;

    // Finds the next header, decodes it, reads its body and starts the CRC.
    bool ReadHeader();
    // Makes frame n the current one (its header and body read again).
    bool SeekFrame(uint32_t n);
    // The next n bits of the body (1 <= n <= 17), most significant first; 0
    // for bits past the body.
    uint32_t GetBits(uint32_t n);
    uint32_t GetSamplesPerFrame() const;
    const char* GetVersionText() const;
    uint32_t GetFileSize() const { return fileSize_; }

    // The current frame: its 4 header bytes and body, in file order, into
    // `out` (4 + FrameSize() bytes, at most 4 + kBodyBytes).
    uint32_t CopyFrame(uint8_t* out) const;

    // Index.
    uint32_t FrameCount() const { return frameCount_; }
    uint32_t TotalSamples() const { return totalSamples_; }
    const std::vector<uint32_t>& FrameStartSamples() const { return startSamples_; }
    const std::vector<uint32_t>& FrameOffsets() const { return offsets_; }
    int32_t FrameNumber() const { return frameNumber_; }
    // The encoder's delay and padding from the LAME tag of the header frame;
    // none without one, or when they would leave no sound. The padding
    // counts only when the tag's frame count is that of the index (a cut or
    // lengthened file does not end where the encoder ended it).
    const std::optional<TMpegEncoderGap>& EncoderGap() const { return gap_; }
    // The source's audio within the decoded frames: the decoded samples
    // before its first (the encoder's and the decoder's delay), and its
    // length, which ends with the frames at the latest. Without an encoder
    // gap, every sample of every frame.
    uint32_t LeadingSamples() const { return leadingSamples_; }
    uint32_t SourceSamples() const { return sourceSamples_; }

    // Fields of the current header.
    uint32_t Header() const { return header_; }
    int32_t FrameSize() const { return frameSize_; }
    int32_t MainDataSize() const { return mainDataSize_; }
    uint32_t Layer() const { return layer_; }
    uint32_t Protection() const { return protection_; }
    uint32_t BitrateIndex() const { return bitrateIndex_; }
    uint32_t Padding() const { return padding_; }
    uint32_t ModeExtension() const { return modeExtension_; }
    uint32_t SubbandCount() const { return subbandCount_; }
    uint32_t IntensityBound() const { return intensityBound_; }
    uint32_t ExtensionBit() const { return extensionBit_; }
    uint8_t Version() const { return version_; }
    uint8_t Mode() const { return mode_; }
    uint8_t SamplingIndex() const { return samplingIndex_; }
    // Channels of the stream, from the first header: 1 in mode 3, else 2.
    uint16_t Channels() const { return channels_; }
    // Rate of the stream in Hz.
    uint32_t Rate() const;

    uint16_t StoredCrc() const { return storedCrc_; }
    // The CRC of the header's low 16 bits so far; the decoder folds the
    // protected side bits into it.
    uint16_t& CrcRegister() { return crc_; }

private:
    bool FindSync();
    bool IsFirstHeader(const uint8_t bytes[4]);
    bool MatchesPattern(uint32_t h) const;
    // n bytes of the window at `offset` through the read cache; false when
    // they are not all there.
    bool ReadBytesAt(uint32_t offset, uint8_t* out, uint32_t n);
    void SkipId3v2Tag();
    void CalcFrameSize();
    bool ReadFrame();
    void BuildIndex();
    // The current frame is the encoder's header frame; `info` is what it says.
    bool IsHeaderFrame(TMpegInfoFrame& info) const;
    void KeepGap(const TMpegInfoFrame& info);

    std::unique_ptr<IFile> file_;
    std::vector<uint8_t> cache_;
    uint32_t cacheStart_ = 0;
    uint32_t cacheLength_ = 0;
    uint32_t fileSize_ = 0;
    // One word more than the largest body, always zero, so a read across the
    // last word boundary stays inside.
    uint32_t words_[kBodyBytes / 4 + 1] = {};
    int32_t frameSize_ = 0;
    uint32_t word_ = 0;
    uint32_t bit_ = 0;
    uint32_t pattern_ = 0;
    bool singleChannel_ = false;
    int32_t frameNumber_ = -1;
    bool patternSet_ = false;
    uint16_t crc_ = 0xFFFF;
    std::vector<uint32_t> offsets_;
    std::vector<uint32_t> startSamples_;
    uint16_t storedCrc_ = 0;
    int32_t mainDataSize_ = 0;
    uint32_t header_ = 0;
    uint32_t padding_ = 0;
    uint32_t modeExtension_ = 0;
    uint32_t subbandCount_ = 0;
    uint32_t intensityBound_ = 0;
    uint32_t extensionBit_ = 0;
    uint32_t layer_ = 0;
    uint32_t protection_ = 0;
    uint32_t bitrateIndex_ = 0;
    uint8_t version_ = 0;
    uint8_t mode_ = 0;
    uint8_t samplingIndex_ = 0;
    uint8_t flagBits_ = 0;
    uint16_t channels_ = 0;
    uint32_t frameCount_ = 0;
    uint32_t totalSamples_ = 0;
    std::optional<TMpegEncoderGap> gap_;
    uint32_t leadingSamples_ = 0;
    uint32_t sourceSamples_ = 0;
    uint32_t windowStart_ = 0;
    uint32_t windowLength_ = 0;
    uint32_t position_ = 0;
};
