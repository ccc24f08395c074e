// The MPEG frame decoder over libmpg123, fed through its feeder interface
// one frame at a time.
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/mpeg/mpeg_frame_decoder.h"

namespace {

// Lets unique_ptr free the handle with mpg123_delete.
struct HandleDeleter {
    void operator()(mpg123_handle* h) const { mpg123_delete(h); }
};

// Runs mpg123_init once per process, even when threads race here, and keeps its result; a failed
// start stays failed for every later call.
bool LibraryReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = mpg123_init() == MPG123_OK; });
    return ready;
}

class Mpg123FrameDecoder final : public IMpegFrameDecoder {
public:
    // Any channel count other than 1 is taken as 2. A single-channel stream gets the choice left,
    // so Fold reads its one channel whatever was asked.
    Mpg123FrameDecoder(uint16_t streamChannels, TMpegChannelChoice choice)
        : streamChannels_(streamChannels == 1 ? 1 : 2), choice_(streamChannels_ == 1 ? mcLeft : choice) {}

    bool Start(float scale) {
        int error = MPG123_OK;
        handle_.reset(mpg123_new(nullptr, &error));
        if (!handle_) return false;
        // No gapless trimming, no resampling, no info-frame handling: the
        // frames as they are, decoded as soon as each is given.
        const long flags = MPG123_QUIET | MPG123_NO_READAHEAD | MPG123_IGNORE_INFOFRAME | MPG123_SKIP_ID3V2;
        if (mpg123_param(handle_.get(), MPG123_FLAGS, flags, 0) != MPG123_OK) return false;
        // The library's scale is a factor of full scale, so the default 32768 gives 1.0 and 16384
        // halves the signal.
        if (mpg123_param(handle_.get(), MPG123_OUTSCALE, 0, scale / 32768.0) != MPG123_OK) return false;
        // Clears every output format, then allows signed 16-bit mono and stereo at each rate the
        // library knows, so the output stays at the stream's own rate.
        mpg123_format_none(handle_.get());
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(handle_.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        return Open();
    }

    bool Decode(const uint8_t* frame, uint32_t bytes, uint32_t samples, int16_t* out) override {
        const uint32_t outChannels = OutputChannels();
        // Filled with silence first, so every early return and every short decode leaves silence
        // behind.
        std::fill(out, out + size_t{samples} * outChannels, int16_t{0});
        if (!open_ || mpg123_feed(handle_.get(), frame, bytes) != MPG123_OK) return false;
        bool sound = false;
        // Decodes until the library wants more input or fails; a format change only goes round
        // again.
        for (;;) {
            off_t number = 0;
            unsigned char* audio = nullptr;
            size_t produced = 0;
            const int result = mpg123_decode_frame(handle_.get(), &number, &audio, &produced);
            if (result == MPG123_NEW_FORMAT) continue;
            if (result != MPG123_OK) break;
            // A reopened feed keeps its format without announcing it again.
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            // Only the first block with audio is copied; a later one in the same call is still
            // decoded, which empties the feed, but it is dropped.
            if (sound || !audio || mpg123_getformat(handle_.get(), &rate, &channels, &encoding) != MPG123_OK ||
                channels < 1)
                continue;
            // Bytes become sample frames at 2 bytes a sample: 4608 bytes of stereo give 1152
            // frames.
            Fold(reinterpret_cast<const int16_t*>(audio), produced / (2 * size_t(channels)), channels, samples, out);
            sound = true;
        }
        return sound;
    }

    void Reset() override {
        // Closing and reopening the feed drops buffered input and decoder state; if reopening
        // fails, open_ stays false and Decode gives silence from then on.
        mpg123_close(handle_.get());
        Open();
    }

    uint16_t OutputChannels() const override { return streamChannels_ == 2 && choice_ == mcBoth ? 2 : 1; }

private:
    bool Open() {
        open_ = mpg123_open_feed(handle_.get()) == MPG123_OK;
        return open_;
    }

    void Fold(const int16_t* in, size_t frames, int c, uint32_t samples, int16_t* out) const {
        // Never writes past `samples`; when fewer frames came, the rest stays silent.
        const size_t n = std::min<size_t>(frames, samples);
        const auto left = [&](size_t i) { return int32_t{in[i * c]}; };
        // On a single-channel block the right sample is the left one.
        const auto right = [&](size_t i) { return int32_t{in[i * c + (c > 1 ? 1 : 0)]}; };
        for (size_t i = 0; i < n; ++i) {
            switch (OutputChannels() == 2 ? mcBoth : choice_) {
            case mcBoth:
                out[2 * i] = static_cast<int16_t>(left(i));
                out[2 * i + 1] = static_cast<int16_t>(right(i));
                break;
            case mcLeft: out[i] = static_cast<int16_t>(left(i)); break;
            case mcRight: out[i] = static_cast<int16_t>(right(i)); break;
            // The sum is taken in 32 bits before the shift: 1000 and 3001 give 4001 >> 1 = 2000.
            case mcMix: out[i] = static_cast<int16_t>((left(i) + right(i)) >> 1); break;
            }
        }
    }

    uint16_t streamChannels_;
    TMpegChannelChoice choice_;
    std::unique_ptr<mpg123_handle, HandleDeleter> handle_;
    bool open_ = false;
};

}  // namespace

std::unique_ptr<IMpegFrameDecoder> CreateMpegFrameDecoder(uint16_t streamChannels, TMpegChannelChoice choice,
                                                          float scale) {
    if (!LibraryReady()) return nullptr;
    auto decoder = std::make_unique<Mpg123FrameDecoder>(streamChannels, choice);
    if (!decoder->Start(scale)) return nullptr;
    return decoder;
}
