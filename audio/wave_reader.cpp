#include "audio/wave_reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "audio/audio_stream_mpeg.h"
#include "audio/file_cda.h"
#include "audio/file_mpeg.h"
#include "audio/file_wav.h"
#include "audio/wave_converter.h"
#include "platform/acm/acm_mpeg_codec.h"
#include "platform/user_alert/user_alert.h"

namespace text = wave_reader_text;

namespace {

// The text after the last "." in upper case; false when there is no ".".
bool UpperExtension(const char* path, std::string& extension) {
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot) return false;
    extension = dot + 1;
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return true;
}

bool IsMpegExtension(const std::string& e) { return e == "MP1" || e == "MP2" || e == "MP3" || e == "MPP"; }

// MPEG audio below this rate is not read as MPEG.
constexpr uint32_t kLowestMpegRate = 11025;

}  // namespace

TWaveReader::TWaveReader() = default;

TWaveReader::~TWaveReader() { Close(); }

bool TWaveReader::Fail(const char* text) {
    errorText_ = text;
    return false;
}

bool TWaveReader::Identify(const char* path) {
    if (identified_) return Fail(text::kAlreadyIdentified);
    errorText_ = nullptr;
    std::string extension;
    if (!UpperExtension(path, extension)) return Fail(text::kUnknownExtension);
    if (extension == "WAV") return IdentifyWave(path);
    if (IsMpegExtension(extension)) return IdentifyMpeg(path, nullptr);
    if (extension == "CDA") return IdentifyCda(path);
    return Fail(text::kUnknownExtension);
}

bool TWaveReader::IdentifyWave(const char* path) {
    std::unique_ptr<TFileWAV> wav;
    try {
        wav = std::make_unique<TFileWAV>(path);
    } catch (const std::bad_alloc&) {
        return Fail(text::kNoMemory);
    }
    if (!wav->IsOpen()) return Fail(text::kOpenFailed);
    if (wav->IsInvalid()) return Fail(text::kBadFile);
    // MPEG audio held in the data chunk is read as MPEG when it can be.
    if (wav->FormatTag() == kWaveFormatMpegLayer3) return IdentifyMpeg(path, std::move(wav));
    return TakeWave(std::move(wav));
}

// An MPEG file, or the data chunk of a WAV probe; a probe whose chunk holds
// no usable MPEG frames is taken as a compressed WAV.
bool TWaveReader::IdentifyMpeg(const char* path, std::unique_ptr<TFileWAV> probe) {
    std::unique_ptr<TFileMPEG> mpeg;
    try {
        mpeg = probe ? std::make_unique<TFileMPEG>(path, probe->DataOffset(), probe->DataLength())
                     : std::make_unique<TFileMPEG>(path, 0, 0);
    } catch (const std::bad_alloc&) {
        return Fail(text::kNoMemory);
    }
    if (!mpeg->IsOpen()) return Fail(text::kOpenFailed);
    if (mpeg->IsEmpty() || (probe && mpeg->Rate() < kLowestMpegRate)) {
        if (probe) return TakeWave(std::move(probe));
        return Fail(text::kBadFile);
    }
    kind_ = afMPEG;
    fileSize_ = mpeg->FileSize();
    frames_ = mpeg->Samples();
    fileRate_ = mpeg->Rate();
    fileChannels_ = mpeg->Channels();
    fileBits_ = 16;
    mpegFile_ = std::move(mpeg);
    identified_ = true;
    return true;
}

// A WAV whose data cannot be decoded is identified all the same; Prepare
// refuses it.
bool TWaveReader::TakeWave(std::unique_ptr<TFileWAV> wav) {
    kind_ = afWave;
    fileSize_ = wav->FileSize();
    frames_ = wav->Frames();
    fileRate_ = wav->Rate();
    fileChannels_ = wav->Channels();
    fileBits_ = wav->Bits();
    waveFile_ = std::move(wav);
    identified_ = true;
    return true;
}

TWaveReader::Source TWaveReader::MakeWaveSource() {
    Source source;
    if (waveFile_->IsUndecodable()) {
        source.error = text::kUnsupportedFormat;
        return source;
    }
    source.stream = CreatePcmStream(*waveFile_);
    // A conversion that was offered but cannot be opened marks the file.
    if (!source.stream && waveFile_->IsUndecodable()) UserAlert(kAcmDriverBusyAlert);
    if (!source.stream) source.error = waveFile_->IsUndecodable() ? text::kUnsupportedFormat : text::kNoMemory;
    source.channels = fileChannels_;
    return source;
}

// A mono output reads the stream mixed down to one channel.
TWaveReader::Source TWaveReader::MakeMpegSource(uint16_t outputChannels) {
    Source source;
    if (fileRate_ < kLowestMpegRate) {
        source.error = text::kUnsupportedFormat;
        return source;
    }
    const bool mono = outputChannels == 1;
    source.stream = CreateMpegStream(*mpegFile_, mono ? mcMix : mcBoth, 32768.0f);
    source.channels = mono ? 1 : fileChannels_;
    return source;
}

// A CD track file is identified at the disc's format even when no drive or
// track is found; Prepare refuses an unresolved track.
bool TWaveReader::IdentifyCda(const char* path) {
    std::unique_ptr<TFileCDA> cda;
    try {
        cda = std::make_unique<TFileCDA>(path);
    } catch (const std::bad_alloc&) {
        return Fail(text::kNoMemory);
    }
    if (!cda->IsOpen()) return Fail(text::kOpenFailed);
    if (cda->IsInvalid()) return Fail(text::kBadFile);
    kind_ = afCDA;
    fileSize_ = cda->FileSize();
    frames_ = cda->Samples();
    fileRate_ = 44100;
    fileChannels_ = 2;
    fileBits_ = 16;
    cdaFile_ = std::move(cda);
    identified_ = true;
    return true;
}

TWaveReader::Source TWaveReader::MakeCdaSource() {
    Source source;
    if (cdaFile_->IsUnresolved()) {
        source.error = text::kUnsupportedFormat;
        return source;
    }
    source.stream = CreateCdaStream(*cdaFile_);
    source.channels = fileChannels_;
    return source;
}

bool TWaveReader::Prepare(uint32_t rate, uint16_t channels, uint16_t bits) {
    Unprepare();
    if (!identified_) return Fail(text::kNotIdentified);
    readEnabled_ = true;
    errorText_ = nullptr;
    if (rate == 0) return Fail(text::kInvalidRate);
    if (channels == 0) return Fail(text::kInvalidChannels);
    if (bits != 8 && bits != 16 && bits != 32) return Fail(text::kInvalidBits);

    try {
        Source source;
        switch (kind_) {
        case afWave:
            if (waveFile_) source = MakeWaveSource();
            else source.error = text::kNotIdentified;
            break;
        case afMPEG:
            if (mpegFile_) source = MakeMpegSource(channels);
            else source.error = text::kNotIdentified;
            break;
        case afCDA:
            if (cdaFile_) source = MakeCdaSource();
            else source.error = text::kNotIdentified;
            break;
        default:
            source.error = text::kNotIdentified;
            break;
        }
        if (source.error) return Fail(source.error);
        if (!source.stream) return Fail(text::kNoMemory);
        std::unique_ptr<IAudioReader> chain =
            CreateWaveConverter(*source.stream, fileRate_, source.channels, fileBits_, rate, channels, bits);
        if (!chain) return Fail(text::kNoMemory);
        stream_ = std::move(source.stream);
        chain_ = std::move(chain);
    } catch (const std::bad_alloc&) {
        Unprepare();
        return Fail(text::kNoMemory);
    }

    outputRate_ = rate;
    outputChannels_ = channels;
    outputBits_ = bits;
    outputBlockAlign_ = uint32_t{channels} * (bits / 8u);
    outputBytesPerSecond_ =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t{rate} * outputBlockAlign_, UINT32_MAX));
    position_ = 0;
    outputLength_ = chain_->GetLength();
    prepared_ = true;
    return true;
}

bool TWaveReader::Open(const char* path, uint32_t rate, uint16_t channels, uint16_t bits) {
    if (identified_) Close();
    return Identify(path) && Prepare(rate, channels, bits);
}

bool TWaveReader::PrepareNative() {
    if (!identified_) return Fail(text::kNotIdentified);
    return Prepare(fileRate_, fileChannels_, fileBits_);
}

bool TWaveReader::OpenNative(const char* path) {
    if (identified_) Close();
    return Identify(path) && PrepareNative();
}

void TWaveReader::Unprepare() {
    prepared_ = false;
    // The chain reads from the stream, so it goes first.
    chain_.reset();
    stream_.reset();
    outputRate_ = 0;
    outputChannels_ = 0;
    outputBits_ = 0;
    outputBytesPerSecond_ = 0;
    outputBlockAlign_ = 0;
    outputLength_ = 0;
    position_ = 0;
}

void TWaveReader::Close() {
    Unprepare();
    waveFile_.reset();
    mpegFile_.reset();
    cdaFile_.reset();
    identified_ = false;
    kind_ = afNone;
    fileSize_ = 0;
    frames_ = 0;
    fileRate_ = 0;
    fileChannels_ = 0;
    fileBits_ = 0;
}

uint32_t TWaveReader::Read(void* buffer, uint32_t frames) {
    if (!prepared_ || !readEnabled_) return 0;
    const uint32_t n = chain_->Read(buffer, frames);
    position_ += n;
    return n;
}

bool TWaveReader::Seek(uint32_t frame) {
    if (!prepared_) return false;
    if (frame == position_) return readEnabled_;
    position_ = frame;
    readEnabled_ = chain_->Seek(frame);
    return readEnabled_;
}
