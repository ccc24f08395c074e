/*
 * Drives a file through identify, prepare and read. Identify asks the extension table for an
 * opener and keeps the format reader it returns, along with that reader's format. Prepare asks the
 * reader for a decoded stream and wraps it in a conversion chain for the requested output. Read
 * and Seek go to the chain and track the output position. Failures set error_ through Fail and
 * return false, and an allocation throw from an opener or from chain building becomes wrNoMemory.
 * Close and the destructor drop the chain before the stream, then the format reader.
 */
#include "audio/wave_reader.h"

#include <algorithm>
#include <new>

#include "audio/wave_converter.h"
#include "audio/wave_format_reader.h"
#include "audio/wave_formats.h"

TWaveReader::TWaveReader() = default;

TWaveReader::~TWaveReader() { Close(); }

bool TWaveReader::Fail(TWaveReaderError error) {
    error_ = error;
    return false;
}

const TFileWAV* TWaveReader::WaveFile() const { return file_ ? file_->WaveFile() : nullptr; }

bool TWaveReader::Identify(const char* path) {
    if (identified_) return Fail(wrAlreadyIdentified);
    error_ = wrNone;
    const TWaveFormatOpener open = FindWaveFormatOpener(path);
    if (!open) return Fail(wrUnknownExtension);
    TOpenedWaveFormat opened;
    try {
        opened = open(path);
    } catch (const std::bad_alloc&) {
        return Fail(wrNoMemory);
    }
    // An opener that returns no reader and no error is taken as out of memory.
    if (!opened.reader) return Fail(opened.error != wrNone ? opened.error : wrNoMemory);
    const TAudioFileFormat format = opened.reader->Format();
    kind_ = opened.reader->Kind();
    fileSize_ = format.fileSize;
    frames_ = format.frames;
    fileRate_ = format.rate;
    fileChannels_ = format.channels;
    fileBits_ = format.bits;
    file_ = std::move(opened.reader);
    identified_ = true;
    return true;
}

bool TWaveReader::Prepare(uint32_t rate, uint16_t channels, uint16_t bits) {
    // Any earlier output is dropped first, so a failed Prepare leaves the reader identified but
    // not prepared.
    Unprepare();
    if (!identified_ || !file_) return Fail(wrNotIdentified);
    // This is set before the checks, but Read still refuses until prepared_ is set at the end.
    readEnabled_ = true;
    error_ = wrNone;
    if (rate == 0) return Fail(wrInvalidRate);
    if (channels == 0) return Fail(wrInvalidChannels);
    if (bits != 8 && bits != 16 && bits != 32) return Fail(wrInvalidBits);

    try {
        TDecodedSource source = file_->MakeSource(channels);
        if (source.error != wrNone) return Fail(source.error);
        if (!source.stream) return Fail(wrNoMemory);
        std::unique_ptr<IAudioReader> chain =
            CreateWaveConverter(*source.stream, fileRate_, source.channels, fileBits_, rate, channels, bits);
        if (!chain) return Fail(wrNoMemory);
        stream_ = std::move(source.stream);
        chain_ = std::move(chain);
    } catch (const std::bad_alloc&) {
        Unprepare();
        return Fail(wrNoMemory);
    }

    outputRate_ = rate;
    outputChannels_ = channels;
    outputBits_ = bits;
    // For example, 2 channels at 16 bits give a block align of 4, and at 44100 Hz that is 176400
    // bytes per second.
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
    if (!identified_) return Fail(wrNotIdentified);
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
    file_.reset();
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
    // Seeking to the current frame leaves the chain alone and repeats the last result.
    if (frame == position_) return readEnabled_;
    position_ = frame;
    // A failed seek still moves position_, and Read stays disabled until a later Seek or Prepare
    // succeeds.
    readEnabled_ = chain_->Seek(frame);
    return readEnabled_;
}
