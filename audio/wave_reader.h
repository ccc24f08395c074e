// The one front end through which the rest of the system reads audio files.
//
// Identify picks the file's kind by its extension, opens the matching file
// object and reports the file's own format; Prepare builds the decoded byte
// stream and the conversion chain for a requested rate, channel count and
// width (8, 16 or 32 bits), after which Read delivers interleaved frames in
// that format and Seek moves by output frame.
//
// Nothing throws: a failing call returns false (or 0 frames) and leaves its
// failure as ErrorCode(), and one of the texts below as ErrorText(). Users
// tell failures apart by the code; the text is what they show. Each text
// exists once, so the pointer may be compared as well as the characters.
//
// States: empty -> Identify -> identified -> Prepare -> prepared. A failed
// Prepare leaves the reader identified, so another format may be tried;
// Unprepare returns to identified, Close to empty. One thread at a time.
#pragma once

#include <cstdint>
#include <iterator>
#include <memory>

#include "audio/audio_interfaces.h"

class IWaveFormatReader;
class TFileWAV;

namespace wave_reader_text {
inline constexpr char kAlreadyIdentified[] = "File is already identified.";
inline constexpr char kNotIdentified[] = "File is not identified.";
inline constexpr char kInvalidRate[] = "Invalid samples per second.";
inline constexpr char kInvalidChannels[] = "Invalid channel count.";
inline constexpr char kInvalidBits[] = "Invalid bits per sample.";
inline constexpr char kOpenFailed[] = "Attempt to open file failed.";
inline constexpr char kNoMemory[] = "No memory.";
inline constexpr char kUnknownExtension[] = "Unknown audio file extension.";
inline constexpr char kBadFile[] = "Bad audio file.";
inline constexpr char kUnsupportedFormat[] = "Unsupported audio file format.";
}  // namespace wave_reader_text

// The failures of the wave reader, one for each text, in the same order.
enum TWaveReaderError : uint8_t {
    wrNone = 0,
    wrAlreadyIdentified,
    wrNotIdentified,
    wrInvalidRate,
    wrInvalidChannels,
    wrInvalidBits,
    wrOpenFailed,
    wrNoMemory,
    wrUnknownExtension,
    wrBadFile,
    wrUnsupportedFormat,
};

// The texts of the failures, indexed by TWaveReaderError.
inline constexpr const char* const kWaveReaderErrorTexts[] = {
    nullptr,
    wave_reader_text::kAlreadyIdentified,
    wave_reader_text::kNotIdentified,
    wave_reader_text::kInvalidRate,
    wave_reader_text::kInvalidChannels,
    wave_reader_text::kInvalidBits,
    wave_reader_text::kOpenFailed,
    wave_reader_text::kNoMemory,
    wave_reader_text::kUnknownExtension,
    wave_reader_text::kBadFile,
    wave_reader_text::kUnsupportedFormat,
};

// The text of a failure; null for wrNone.
constexpr const char* WaveReaderErrorText(TWaveReaderError error) {
    return error < std::size(kWaveReaderErrorTexts) ? kWaveReaderErrorTexts[error] : nullptr;
}

enum TAudioFileKind : uint8_t { afNone = 0, afWave = 1, afMPEG = 2, afCDA = 3 };

class TWaveReader {
public:
    TWaveReader();
    virtual ~TWaveReader();
    TWaveReader(const TWaveReader&) = delete;
    TWaveReader& operator=(const TWaveReader&) = delete;

    // Opens the file object for `path` (kind by extension, case ignored) and
    // fills the file's own format. Fails while a file is identified.
    bool Identify(const char* path);
    // Builds the stream and the chain for the output format.
    bool Prepare(uint32_t rate, uint16_t channels, uint16_t bits);
    // Close (when identified), Identify, then Prepare.
    bool Open(const char* path, uint32_t rate, uint16_t channels, uint16_t bits);
    // Prepare at the file's own rate, channels and bits.
    bool PrepareNative();
    // Close (when identified), Identify, then PrepareNative.
    bool OpenNative(const char* path);
    // Back to identified: drops the chain, then the stream.
    void Unprepare();
    // Back to empty; the error text stays.
    void Close();

    // Up to `frames` frames in the output format into `buffer` (frames x
    // OutputBlockAlign() bytes). 0 when not prepared or after a failed Seek.
    // Virtual so that a user handed a reader may be handed one that does
    // more around each read (tests hold one back).
    virtual uint32_t Read(void* buffer, uint32_t frames);
    // Moves to output frame `frame`; the result also gates later Reads.
    bool Seek(uint32_t frame);

    bool IsPrepared() const { return prepared_; }
    bool IsIdentified() const { return identified_; }
    // The result of the last Seek; true right after a successful Prepare.
    bool ReadEnabled() const { return readEnabled_; }
    // Length in output frames, from the chain.
    uint32_t OutputLength() const { return outputLength_; }
    // Output frame at which the next Read starts.
    uint32_t Position() const { return position_; }

    TAudioFileKind Kind() const { return kind_; }
    // The WAV file object while the kind is afWave, else null.
    const TFileWAV* WaveFile() const;
    // Size of the opened file in bytes.
    uint32_t FileSize() const { return fileSize_; }
    // Length of the audio in frames at the file's own rate.
    uint32_t Frames() const { return frames_; }
    uint32_t FileRate() const { return fileRate_; }
    uint16_t FileChannels() const { return fileChannels_; }
    // Bits per sample of the decoded PCM (8 or 16).
    uint16_t FileBits() const { return fileBits_; }

    uint32_t OutputRate() const { return outputRate_; }
    uint16_t OutputChannels() const { return outputChannels_; }
    uint16_t OutputBits() const { return outputBits_; }
    // Output rate x output block align, saturated at the uint32 range.
    uint32_t OutputBytesPerSecond() const { return outputBytesPerSecond_; }
    // Output channels x output bytes per sample.
    uint32_t OutputBlockAlign() const { return outputBlockAlign_; }

    // The last failure; wrNone after a call that cleared it.
    TWaveReaderError ErrorCode() const { return error_; }
    // Null or one of the texts of wave_reader_text: the text of ErrorCode().
    const char* ErrorText() const { return WaveReaderErrorText(error_); }

private:
    bool Fail(TWaveReaderError error);

    bool prepared_ = false;
    bool identified_ = false;
    bool readEnabled_ = false;
    uint32_t outputLength_ = 0;
    uint32_t position_ = 0;
    std::unique_ptr<IAudioStream> stream_;
    std::unique_ptr<IAudioReader> chain_;
    TAudioFileKind kind_ = afNone;
    // The file object of the identified kind.
    std::unique_ptr<IWaveFormatReader> file_;
    uint32_t fileSize_ = 0;
    uint32_t frames_ = 0;
    uint32_t fileRate_ = 0;
    uint16_t fileChannels_ = 0;
    uint16_t fileBits_ = 0;
    uint32_t outputRate_ = 0;
    uint16_t outputChannels_ = 0;
    uint16_t outputBits_ = 0;
    uint32_t outputBytesPerSecond_ = 0;
    uint32_t outputBlockAlign_ = 0;
    TWaveReaderError error_ = wrNone;
};
