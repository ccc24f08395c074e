/*
 * Decodes a compressed WAV's data chunk through the compression manager and serves the PCM as a
 * byte stream. The constructor describes the PCM target, opens the conversion stream with one
 * buffer split into source and destination parts, and decodes the first block. DecodeBlock refills
 * the destination part; Read drains it, while Seek moves inside it, decodes onward or restarts.
 * bufferStart_ and bufferEnd_ say which decoded bytes it holds, and atEnd_ blocks Read after any
 * stopped decode.
 */
#include "audio/audio_stream_acm.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A source block holds about one second of data; sample rates far beyond
// any real one would otherwise size it from the header alone.
constexpr uint32_t kLargestSourceBlock = 1u << 20;
// A codec's answer for the destination block is not taken beyond this.
constexpr uint32_t kLargestDestinationBlock = 64u << 20;

}  // namespace

TAudioStreamACM::TAudioStreamACM(IFile& file, const AcmWaveFormat& format, uint32_t dataLength,
                                 uint32_t dataOffset, uint32_t frames, uint32_t rate, uint16_t channels,
                                 uint16_t bits)
    : file_(file), dataLength_(dataLength), dataOffset_(dataOffset) {
    file_.Seek(dataOffset_);
    // Worked: 2 channels of 16 bits give 4 bytes per frame; each derived value is clamped to its
    // field's width.
    const uint32_t align = uint32_t{channels} * (bits == 8 ? 1u : 2u);
    destination_.tag = kWaveFormatPcm;
    destination_.channels = channels;
    destination_.rate = rate;
    destination_.blockAlign = static_cast<uint16_t>(std::min<uint32_t>(align, UINT16_MAX));
    destination_.averageBytes =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t{rate} * destination_.blockAlign, UINT32_MAX));
    destination_.bits = bits;
    decodedSize_ = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{frames} * destination_.blockAlign, UINT32_MAX));
    Open(format);
    // Without a stream atEnd_ stays true, so every Read gives nothing and every Seek fails.
    if (!stream_) return;
    atEnd_ = false;
    // With atEnd_ cleared and the buffer covering 0..0, Seek(0) takes the forward path and decodes
    // the first block, leaving its bytes ready.
    Seek(0);
}

TAudioStreamACM::~TAudioStreamACM() { Close(); }

void TAudioStreamACM::Open(const AcmWaveFormat& format) {
    if (AcmStreamOpen(&stream_, format, destination_, kAcmOpenNonRealtime) != kAcmOk || format.blockAlign == 0) {
        stream_.reset();
        return;
    }
    // The sample rate counted in bytes, in whole blocks (not the average
    // byte rate), at least one block.
    const uint32_t align = format.blockAlign;
    const uint32_t largest = std::max(align, kLargestSourceBlock / align * align);
    // Worked: align 2048 at 44100 Hz gives 43008 bytes; align 4096 at 8000 Hz is raised to one
    // block, 4096; the cap is 1 MiB rounded down to whole blocks.
    sourceBlock_ = std::min(largest, std::max(align, format.rate / align * align));
    if (AcmStreamSize(*stream_, sourceBlock_, destinationBlock_) != kAcmOk) destinationBlock_ = 0;
    if (destinationBlock_ == 0 || destinationBlock_ > kLargestDestinationBlock) {
        stream_.reset();
        return;
    }
    // Both parts come from one allocation sized in 64 bits; the nothrow form lets a failure show
    // through OutOfMemory instead of an exception.
    buffer_.reset(new (std::nothrow) uint8_t[uint64_t{sourceBlock_} + destinationBlock_]);
    if (!buffer_) {
        outOfMemory_ = true;
        stream_.reset();
        return;
    }
    header_.source = buffer_.get();
    // The User fields keep the prepared sizes, since DecodeBlock shrinks sourceLength to each read
    // and Close must restore them before unpreparing.
    header_.sourceLength = header_.sourceUser = sourceBlock_;
    header_.destination = buffer_.get() + sourceBlock_;
    header_.destinationLength = header_.destinationUser = destinationBlock_;
    if (AcmStreamPrepareHeader(*stream_, header_) != kAcmOk) {
        stream_.reset();
        buffer_.reset();
        header_ = {};
    }
}

void TAudioStreamACM::Close() {
    if (stream_) {
        // The stream is reset before the header is unprepared, and the buffer freed only after the
        // stream is gone, since the header points into it.
        AcmStreamReset(*stream_);
        if (header_.preparedOn) {
            header_.sourceLength = header_.sourceUser;
            header_.destinationLength = header_.destinationUser;
            AcmStreamUnprepareHeader(*stream_, header_);
        }
        stream_.reset();
    }
    buffer_.reset();
}

bool TAudioStreamACM::DecodeBlock() {
    // Emptied first, so a failed decode leaves no stale bytes for Read; both failure returns also
    // set atEnd_.
    readPosition_ = endPosition_ = 0;
    header_.destinationUsed = 0;
    for (;;) {
        const uint32_t want = std::min(sourceBlock_, dataLength_ - sourcePosition_);
        const auto got = want ? static_cast<uint32_t>(file_.Read(header_.source, want)) : 0;
        sourcePosition_ += got;
        header_.sourceLength = got;
        // Once the data is used up, one more pass converts with the end flag so the codec hands
        // over what it still holds.
        if (!flushing_ && got == 0) {
            flushing_ = true;
            continue;
        }
        const uint32_t flags = flushing_ ? kAcmConvertBlockAlign | kAcmConvertEnd : kAcmConvertBlockAlign;
        if (AcmStreamConvert(*stream_, header_, flags) != kAcmOk) {
            atEnd_ = true;
            return false;
        }
        // What the codec left is read again with the next block.
        const uint32_t consumed = std::min(header_.sourceUsed, got);
        if (consumed < got) {
            // Worked: 43008 bytes read and 43000 used steps sourcePosition_ back 8 and seeks the
            // file to dataOffset_ plus that position.
            sourcePosition_ -= got - consumed;
            file_.Seek(uint64_t{dataOffset_} + sourcePosition_);
        }
        if (header_.destinationUsed > 0) {
            endPosition_ = header_.destinationUsed;
            return true;
        }
        // No output yet: a codec that takes nothing while data remains is switched to flushing;
        // while flushing, no input or no progress ends the stream.
        if (!flushing_) {
            if (consumed == 0) flushing_ = true;
        } else if (got == 0 || consumed == 0) {
            atEnd_ = true;
            return false;
        }
    }
}

bool TAudioStreamACM::DecodeForward(uint64_t target, uint64_t offset) {
    for (;;) {
        if (!DecodeBlock()) {
            atEnd_ = true;
            return false;
        }
        const uint64_t blockStart = offset;
        offset += endPosition_;
        // Worked: target 10000 with 4096-byte blocks decodes 0-4096, 4096-8192, then 8192-12288,
        // which holds it: bufferStart_ 8192, readPosition_ 1808.
        if (offset > target) {
            bufferStart_ = blockStart;
            bufferEnd_ = offset;
            readPosition_ = static_cast<uint32_t>(target - blockStart);
            atEnd_ = false;
            return true;
        }
    }
}

void TAudioStreamACM::Restart() {
    file_.Seek(dataOffset_);
    sourcePosition_ = 0;
    flushing_ = false;
    AcmStreamReset(*stream_);
    header_.sourceLength = 0;
    header_.destinationUsed = 0;
    // Starts the codec afresh; whatever it reports changes nothing here.
    AcmStreamConvert(*stream_, header_, kAcmConvertBlockAlign | kAcmConvertStart);
    bufferStart_ = bufferEnd_ = 0;
    readPosition_ = endPosition_ = 0;
}

bool TAudioStreamACM::Seek(uint32_t offset) {
    if (!stream_) {
        atEnd_ = true;
        return false;
    }
    if (!atEnd_ && offset >= bufferStart_ && offset < bufferEnd_) {
        readPosition_ = static_cast<uint32_t>(offset - bufferStart_);
        return true;
    }
    if (!atEnd_ && offset >= bufferEnd_) return DecodeForward(offset, bufferEnd_);
    // Before the buffer, or after the decode stopped (a failed Seek
    // included): decode again from the start of the data.
    Restart();
    return DecodeForward(offset, 0);
}

uint32_t TAudioStreamACM::Read(void* buffer, uint32_t count) {
    if (atEnd_) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t copied = 0;
    while (copied < count) {
        if (readPosition_ == endPosition_) {
            // A failed decode breaks out with a short count, and the atEnd_ it set makes later
            // Reads return 0.
            if (!DecodeBlock()) break;
            // The window slides forward so Seek can still tell which decoded offsets the
            // destination part holds.
            bufferStart_ = bufferEnd_;
            bufferEnd_ += endPosition_;
        }
        const uint32_t take = std::min(count - copied, endPosition_ - readPosition_);
        std::memcpy(out + copied, header_.destination + readPosition_, take);
        readPosition_ += take;
        copied += take;
    }
    return copied;
}
