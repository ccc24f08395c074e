// The WAV kind of the wave reader: PCM read directly, other formats through
// the compression manager, MPEG audio in the data chunk handed to the MPEG
// kind.
#include <memory>

#include "audio/file_wav.h"
#include "audio/wave_formats.h"
#include "platform/acm/acm_mpeg_codec.h"
#include "platform/user_alert/user_alert.h"

namespace {

class TWavFormatReader : public IWaveFormatReader {
public:
    explicit TWavFormatReader(std::unique_ptr<TFileWAV> wav) : wav_(std::move(wav)) {}

    TAudioFileKind Kind() const override { return afWave; }
    TAudioFileFormat Format() const override {
        return {wav_->FileSize(), wav_->Frames(), wav_->Rate(), wav_->Channels(), wav_->Bits()};
    }
    const TFileWAV* WaveFile() const override { return wav_.get(); }

    // A WAV whose data cannot be decoded was identified all the same; it is
    // refused here.
    TDecodedSource MakeSource(uint16_t) override {
        TDecodedSource source;
        if (wav_->IsUndecodable()) {
            source.error = wrUnsupportedFormat;
            return source;
        }
        source.stream = CreatePcmStream(*wav_);
        // A conversion that was offered but cannot be opened marks the file.
        if (!source.stream && wav_->IsUndecodable()) {
            UserAlert(kAcmDriverBusyAlert);
            source.error = wrUnsupportedFormat;
        }
        source.channels = wav_->Channels();
        return source;
    }

private:
    std::unique_ptr<TFileWAV> wav_;
};

}  // namespace

std::unique_ptr<IWaveFormatReader> MakeWavFormatReader(std::unique_ptr<TFileWAV> wav) {
    return std::make_unique<TWavFormatReader>(std::move(wav));
}

TOpenedWaveFormat OpenWavFormat(const char* path) {
    auto wav = std::make_unique<TFileWAV>(path);
    if (!wav->IsOpen()) return {nullptr, wrOpenFailed};
    if (wav->IsInvalid()) return {nullptr, wrBadFile};
    // MPEG audio held in the data chunk is read as MPEG when it can be.
    if (wav->FormatTag() == kWaveFormatMpegLayer3) return OpenMpegInWav(path, std::move(wav));
    return {MakeWavFormatReader(std::move(wav)), wrNone};
}
