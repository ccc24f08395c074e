// The MPEG audio frame decoder: turns one whole frame (its 4 header bytes
// and body) into 16-bit PCM at the stream's own rate.
//
// A decoder is fed the frames of one stream in order and keeps the state
// that runs from frame to frame (Layer III main data of earlier frames,
// overlap, synthesis history); Reset forgets it before a jump. It never
// reads ahead and never trims: every frame gives exactly its own samples,
// silence where it cannot be decoded (a Layer III frame whose main data
// began in frames it was not given, a damaged frame).
//
// The channel choice folds the decoded channels:
//   both  - two channels interleaved (a two-channel stream only),
//   left, right - that channel alone,
//   mix   - one channel, each sample (left + right) >> 1.
// A single-channel stream always gives its one channel.
//
// The real backend is libmpg123. One thread at a time per decoder.
#pragma once

#include <cstdint>
#include <memory>

// Samples per channel by which the decoded Layer III signal lags the
// encoded one: 528 of the standard's filter banks and one of the library's
// synthesis. A stream trims them together with an encoder's own delay.
constexpr uint32_t kMpegLayer3DecoderDelay = 529;

enum TMpegChannelChoice : uint8_t { mcBoth = 0, mcLeft = 1, mcRight = 2, mcMix = 3 };

class IMpegFrameDecoder {
public:
    virtual ~IMpegFrameDecoder() = default;
    // Decodes `frame` (`bytes` long) into `samples` sample frames of
    // OutputChannels() channels at `out`. False when the frame gave no
    // sound of its own; `out` then holds silence.
    virtual bool Decode(const uint8_t* frame, uint32_t bytes, uint32_t samples, int16_t* out) = 0;
    // Forgets everything carried from earlier frames.
    virtual void Reset() = 0;
    // 2 for the choice "both" on a two-channel stream, else 1.
    virtual uint16_t OutputChannels() const = 0;
};

// A decoder for a stream of `streamChannels` channels (1 or 2); `scale`
// multiplies the decoded signal before it is clipped to 16 bits (32768 is
// full scale). Null when the decoder library cannot be started.
std::unique_ptr<IMpegFrameDecoder> CreateMpegFrameDecoder(uint16_t streamChannels, TMpegChannelChoice choice,
                                                          float scale = 32768.0f);
