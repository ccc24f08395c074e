// The CD track kind of the wave reader: a track file read from the drive as
// 16-bit stereo PCM at 44100 Hz.
#include <memory>

#include "audio/file_cda.h"
#include "audio/wave_formats.h"

namespace {

class TCdaFormatReader : public IWaveFormatReader {
public:
    explicit TCdaFormatReader(std::unique_ptr<TFileCDA> cda) : cda_(std::move(cda)) {}

    TAudioFileKind Kind() const override { return afCDA; }
    // The disc's format, even when no drive or track is found.
    TAudioFileFormat Format() const override { return {cda_->FileSize(), cda_->Samples(), 44100, 2, 16}; }

    TDecodedSource MakeSource(uint16_t) override {
        TDecodedSource source;
        if (cda_->IsUnresolved()) {
            source.error = wrUnsupportedFormat;
            return source;
        }
        source.stream = CreateCdaStream(*cda_);
        source.channels = 2;
        return source;
    }

private:
    std::unique_ptr<TFileCDA> cda_;
};

}  // namespace

TOpenedWaveFormat OpenCdaFormat(const char* path) {
    auto cda = std::make_unique<TFileCDA>(path);
    if (!cda->IsOpen()) return {nullptr, wrOpenFailed};
    if (cda->IsInvalid()) return {nullptr, wrBadFile};
    return {std::make_unique<TCdaFormatReader>(std::move(cda)), wrNone};
}
