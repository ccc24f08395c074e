/*
 * Implements the test codec. FakeAcmCodec answers format queries and hands out FakeConversion
 * streams that share one FakeAcmCounters with it, so tests read opens, live streams and call
 * counts through Counters() even after a stream is gone. Suggest fills a PCM destination from the
 * source, and CanConvert accepts only a PCM destination at the same rate and channels with the
 * suggested bits. Each conversion turns one source byte into outPerIn_ output bytes, limits each
 * call by the options and, when delayed, keeps one call's output in held_ until the next.
 */
#include "support/doubles/acm_fake_codec.h"

#include <algorithm>
#include <vector>

namespace {

class FakeConversion final : public AcmConversion {
public:
    FakeConversion(const FakeAcmOptions& options, uint16_t blockAlign, uint16_t bits,
                   std::shared_ptr<FakeAcmCounters> counters)
        : options_(options), blockAlign_(blockAlign), outPerIn_(bits / 8u), counters_(std::move(counters)) {
        ++counters_->opens;
        ++counters_->openStreams;
    }
    ~FakeConversion() override { --counters_->openStreams; }

    uint32_t DestinationSize(uint32_t sourceBytes) const override {
        if (options_.noSize) return 0;
        // A delayed end call can release the previous output plus its own, hence double: 1000
        // source bytes at 16 bits ask for 2000, or 4000 when delayed.
        const uint64_t size = uint64_t{sourceBytes} * outPerIn_ * (options_.delayed ? 2 : 1);
        return static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
    }

    bool Convert(const uint8_t* source, uint32_t sourceLength, uint32_t& consumed, uint8_t* destination,
                 uint32_t destinationLength, uint32_t& produced, uint32_t flags) override {
        ++counters_->conversions;
        if (flags & kAcmConvertStart) ++counters_->starts;
        const bool end = flags & kAcmConvertEnd;
        if (end) ++counters_->ends;
        consumed = produced = 0;
        // Once stopAfter bytes were decoded since the last Reset, every call fails until a Reset.
        if (decoded_ >= options_.stopAfter) return false;

        uint32_t n = sourceLength;
        // Without the end flag only whole blocks are taken: 1000 bytes with blockAlign 256 become
        // 768; the end call takes the tail too.
        if ((flags & kAcmConvertBlockAlign) && !end) n -= n % blockAlign_;
        if (options_.consumeOneBlock) n = std::min<uint32_t>(n, blockAlign_);
        // The call that reaches stopAfter still succeeds with the bytes up to it; only later calls
        // fail.
        n = std::min(n, options_.stopAfter - decoded_);
        // Whatever comes out now must fit the destination.
        const uint32_t held = options_.delayed ? static_cast<uint32_t>(held_.size()) : 0;
        if (held > destinationLength) return false;
        // A delayed middle call sends out only held_, so the fresh output needs room only for the
        // next call. An end call sends both, so its room is what held_ leaves. The cap is in
        // source bytes: 1001 bytes of room at 16 bits allows 500.
        const uint32_t room = options_.delayed && !end ? destinationLength : destinationLength - held;
        n = std::min(n, room / outPerIn_);

        std::vector<uint8_t> fresh;
        for (uint32_t i = 0; i < n; ++i) {
            if (outPerIn_ == 1) {
                fresh.push_back(source[i]);
            } else {
                // Byte 0 becomes -32768 and byte 255 becomes 32512, stored low byte first.
                const auto sample = static_cast<uint16_t>((source[i] - 128) * 256);
                fresh.push_back(static_cast<uint8_t>(sample));
                fresh.push_back(static_cast<uint8_t>(sample >> 8));
            }
        }
        decoded_ += n;
        consumed = n;

        std::vector<uint8_t> out;
        if (options_.delayed) {
            // The previous call's output goes out now; a middle call keeps its own for the next
            // call, and an end call sends it behind.
            out.swap(held_);
            if (end) out.insert(out.end(), fresh.begin(), fresh.end());
            else held_.swap(fresh);
        } else {
            out.swap(fresh);
        }
        std::copy(out.begin(), out.end(), destination);
        produced = static_cast<uint32_t>(out.size());
        return true;
    }

    // Counters are shared and never reset; only this stream's held output and its stopAfter count
    // start again.
    void Reset() override {
        ++counters_->resets;
        held_.clear();
        decoded_ = 0;
    }

private:
    FakeAcmOptions options_;
    uint16_t blockAlign_;
    uint32_t outPerIn_;
    std::shared_ptr<FakeAcmCounters> counters_;
    std::vector<uint8_t> held_;
    uint32_t decoded_ = 0;
};

}  // namespace

FakeAcmCodec::FakeAcmCodec(FakeAcmOptions options)
    : options_(options), counters_(std::make_shared<FakeAcmCounters>()) {}

bool FakeAcmCodec::Suggest(const AcmWaveFormat& source, AcmWaveFormat& destination, uint32_t flags) const {
    if (source.tag != kFakeAcmTag || source.channels == 0) return false;
    if (!(flags & kAcmSuggestTag)) destination.tag = kWaveFormatPcm;
    if (!(flags & kAcmSuggestRate)) destination.rate = source.rate;
    destination.channels = source.channels;
    destination.bits = options_.suggestedBits;
    destination.blockAlign = static_cast<uint16_t>(source.channels * (options_.suggestedBits / 8));
    destination.averageBytes = destination.rate * destination.blockAlign;
    return true;
}

bool FakeAcmCodec::CanConvert(const AcmWaveFormat& source, const AcmWaveFormat& destination) const {
    return source.tag == kFakeAcmTag && source.blockAlign != 0 && destination.tag == kWaveFormatPcm &&
           destination.rate == source.rate && destination.channels == source.channels &&
           (destination.bits == 8 || destination.bits == 16) && destination.bits == options_.suggestedBits;
}

std::unique_ptr<AcmConversion> FakeAcmCodec::Open(const AcmWaveFormat& source,
                                                  const AcmWaveFormat& destination) const {
    if (options_.openFails) return nullptr;
    return std::make_unique<FakeConversion>(options_, source.blockAlign, destination.bits, counters_);
}
