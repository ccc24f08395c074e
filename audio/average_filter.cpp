/*
 * Each Read hints count × N upstream frames and pulls them one at a time through NextFrame. It
 * sums each channel over a group of N and writes the subclass's combine of that sum. Seek and
 * GetLength map between output and upstream frames by the same factor.
 */
#include "audio/average_filter.h"

#include <limits>

IAverageFilter::IAverageFilter(std::unique_ptr<ISampleStream> upstream, uint32_t n)
    : IFilter(std::move(upstream)), N(n), sums_(Channels) {}

bool IAverageFilter::Seek(uint32_t frame) {
    ClearBuffer();
    // Output frame 1000 with N = 3 starts at upstream frame 3000; a start that needs more than 32
    // bits fails without seeking.
    const uint64_t first = static_cast<uint64_t>(frame) * N;
    return first <= std::numeric_limits<uint32_t>::max() &&
           Upstream().Seek(static_cast<uint32_t>(first));
}

// Truncates: 10 upstream frames with N = 3 give 3.
uint32_t IAverageFilter::GetLength() { return Upstream().GetLength() / N; }

template <class Combine>
uint32_t IAverageFilter::ReadGroups(int32_t* buffer, uint32_t count, Combine combine) {
    const uint32_t channels = Channels;
    SetNeeded(static_cast<uint64_t>(count) * N);
    uint32_t written = 0;
    for (; written < count; ++written) {
        const int32_t* frame = NextFrame();
        if (!frame) break;
        for (uint32_t c = 0; c < channels; ++c) sums_[c] = frame[c];
        for (uint32_t i = 1; i < N; ++i) {
            frame = NextFrame();
            // The frames of the cut group are consumed but not written.
            if (!frame) return written;
            for (uint32_t c = 0; c < channels; ++c) sums_[c] += frame[c];
        }
        int32_t* out = buffer + static_cast<size_t>(written) * channels;
        for (uint32_t c = 0; c < channels; ++c) out[c] = static_cast<int32_t>(combine(sums_[c]));
    }
    return written;
}

uint32_t TFilter_Avrg2::Read(int32_t* buffer, uint32_t count) {
    // A sum of -3 gives -2 here, while TFilter_Avrg3 turns a sum of -4 into -1.
    return ReadGroups(buffer, count, [](int64_t sum) { return sum >> 1; });
}

uint32_t TFilter_Avrg3::Read(int32_t* buffer, uint32_t count) {
    return ReadGroups(buffer, count, [](int64_t sum) { return sum / 3; });
}

uint32_t TFilter_Avrg4::Read(int32_t* buffer, uint32_t count) {
    return ReadGroups(buffer, count, [](int64_t sum) { return sum >> 2; });
}

uint32_t TFilter_Avrg8::Read(int32_t* buffer, uint32_t count) {
    return ReadGroups(buffer, count, [](int64_t sum) { return sum >> 3; });
}

uint32_t TFilter_AvrgX::Read(int32_t* buffer, uint32_t count) {
    const int64_t n = N;
    return ReadGroups(buffer, count, [n](int64_t sum) { return sum / n; });
}

std::string TFilter_AvrgX::Name() const { return "TFilter_AvrgX (" + std::to_string(N) + ")"; }

std::unique_ptr<IFilter> CreateAverageFilter(std::unique_ptr<ISampleStream> upstream, uint32_t n) {
    switch (n) {
        case 2: return std::make_unique<TFilter_Avrg2>(std::move(upstream));
        case 3: return std::make_unique<TFilter_Avrg3>(std::move(upstream));
        case 4: return std::make_unique<TFilter_Avrg4>(std::move(upstream));
        case 8: return std::make_unique<TFilter_Avrg8>(std::move(upstream));
        // Any factor other than these four takes the general division.
        default: return std::make_unique<TFilter_AvrgX>(std::move(upstream), n);
    }
}
