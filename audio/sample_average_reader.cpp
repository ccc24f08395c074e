/*
 * Averaging readers over an ILongStream. Every Read goes through ReadGroups, which pulls samples
 * one at a time from the stage buffer, sums each group of N and lets the subclass's lambda turn
 * that sum into one output sample. Seek and GetLength convert between output samples and source
 * samples by the factor N. CreateAverageReader picks the subclass by group size.
 */
#include "audio/sample_average_reader.h"

#include <limits>

// The buffer's unit is one sample, because the source yields samples rather than frames.
IAverageReader::IAverageReader(std::unique_ptr<ILongStream> source, uint32_t n)
    : ISampleStream(1), N(n), source_(std::move(source)), buffer_(1) {}

bool IAverageReader::Seek(uint32_t frame) {
    buffer_.Clear();
    // Samples still buffered from the old position are dropped even when this seek is refused;
    // frame 2^31 with N = 4 overflows 32 bits and is refused.
    const uint64_t sample = static_cast<uint64_t>(frame) * N;
    return sample <= std::numeric_limits<uint32_t>::max() &&
           source_->Seek(static_cast<uint32_t>(sample));
}

// A trailing partial group does not count: 10 samples with N = 3 give 3.
uint32_t IAverageReader::GetLength() { return source_->GetLength() / N; }

std::string IAverageReader::Describe() const { return source_->Describe() + " -> " + Name(); }

template <class Sum, class Combine>
uint32_t IAverageReader::ReadGroups(int32_t* buffer, uint32_t count, Combine combine) {
    // Each refill asks for count x N samples, clamped to 1..8192, so 100 outputs of N = 3 ask for
    // 300.
    buffer_.SetNeeded(static_cast<uint64_t>(count) * N);
    uint32_t written = 0;
    for (; written < count; ++written) {
        Sum sum = 0;
        for (uint32_t i = 0; i < N; ++i) {
            const int32_t* sample = buffer_.Next(*source_);
            // Samples already taken from a partial group stay consumed.
            if (!sample) return written;
            sum += *sample;
        }
        buffer[written] = combine(sum);
    }
    return written;
}

uint32_t TAverageReader_Avrg2::Read(int32_t* buffer, uint32_t count) {
    // A sum of two samples on the 16-bit scale fits int32; the shift rounds down, so a sum of -3
    // gives -2.
    return ReadGroups<int32_t>(buffer, count, [](int32_t sum) { return sum >> 1; });
}

uint32_t TAverageReader_Avrg3::Read(int32_t* buffer, uint32_t count) {
    return ReadGroups<int32_t>(buffer, count, [](int32_t sum) { return sum / 3; });
}

uint32_t TAverageReader_Avrg4::Read(int32_t* buffer, uint32_t count) {
    return ReadGroups<int32_t>(buffer, count, [](int32_t sum) { return sum >> 2; });
}

uint32_t TAverageReader_Avrg8::Read(int32_t* buffer, uint32_t count) {
    return ReadGroups<int32_t>(buffer, count, [](int32_t sum) { return sum >> 3; });
}

uint32_t TAverageReader_AvrgX::Read(int32_t* buffer, uint32_t count) {
    // The division needs a 64-bit operand to match the 64-bit sum; the mean fits int32 again.
    const int64_t n = N;
    return ReadGroups<int64_t>(buffer, count,
                               [n](int64_t sum) { return static_cast<int32_t>(sum / n); });
}

std::string TAverageReader_AvrgX::Name() const {
    return "TAverageReader_AvrgX (" + std::to_string(N) + ")";
}

std::unique_ptr<ISampleStream> CreateAverageReader(std::unique_ptr<ILongStream> source, uint32_t n) {
    switch (n) {
        case 2: return std::make_unique<TAverageReader_Avrg2>(std::move(source));
        case 3: return std::make_unique<TAverageReader_Avrg3>(std::move(source));
        case 4: return std::make_unique<TAverageReader_Avrg4>(std::move(source));
        case 8: return std::make_unique<TAverageReader_Avrg8>(std::move(source));
        default: return std::make_unique<TAverageReader_AvrgX>(std::move(source), n);
    }
}
