#include "engine/hwav.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/hooks.h"

namespace {

// Sample indices stay int32 with room for a window beyond the last sample.
constexpr int64_t longest_source = INT32_MAX - 2 * int64_t{hwav::window_limit};

}  // namespace

hwav::hwav(int32_t rate) : rate_(rate > 0 ? rate : default_rate), buffer_(2048) {}

hwav::~hwav() { close(); }

int32_t hwav::open(std::unique_ptr<sample_source> source, const char* name) {
    if (opened_) close();
    source_ = std::move(source);
    total_ = static_cast<int32_t>(std::min<int64_t>(source_->length(), longest_source));
    name_ = hstring(name);

    buffer_.reset(2048);
    const int32_t first_window = std::min(total_, window_limit);
    buffer_.reserve(int64_t{first_window} * 2);
    samples_ = reinterpret_cast<int16_t*>(buffer_.buf());
    const auto n = static_cast<int32_t>(
        std::min<uint32_t>(source_->read(samples_, first_window), first_window));

    // Only a source longer than the window limit is served through the ring;
    // one that delivers fewer samples than it reported is held whole at the
    // length it delivered.
    int16_t scratch;
    whole_ = !(first_window == window_limit && n == first_window &&
               source_->read(&scratch, 1) == 1);
    if (whole_) total_ = n;
    window_ = n;
    window_start_ = 0;
    window_end_ = n;
    half_ = n / 2;
    ring_offset_ = 0;
    ring_length_ = n;
    opened_ = true;
    return 0;
}

void hwav::close() {
    source_.reset();
    buffer_.reset(2048);
    samples_ = nullptr;
    opened_ = false;
    total_ = 0;
    whole_ = true;
    window_ = window_start_ = window_end_ = half_ = 0;
    ring_offset_ = ring_length_ = 0;
}

void hwav::print_info() {
    const sample_source_format format = source_ ? source_->format() : sample_source_format{};
    const double seconds = format.rate ? static_cast<double>(format.frames) / format.rate : 0.0;
    const char* name = name_.c_str() ? name_.c_str() : "";
    static constexpr char line_format[] = "Source name:%s Length: %.2fs Freq: %d Channels: %d  %dBit\n";
    std::vector<char> line(std::char_traits<char>::length(name) + 128);
    std::snprintf(line.data(), line.size(), line_format, name, seconds,
                  static_cast<int>(format.rate), static_cast<int>(format.channels),
                  static_cast<int>(format.bits));
    process_info(line.data());
}

void hwav::get(hmb& out, int32_t index, int32_t count) {
    out.reset(0);
    if (count <= 0) return;
    out.reserve(int64_t{count} * 4);
    auto* values = reinterpret_cast<int32_t*>(out.buf());
    const int64_t end = int64_t{index} + count;
    const int64_t first = std::clamp<int64_t>(index, 0, total_);
    const int64_t last = std::clamp<int64_t>(end, first, total_);
    std::fill(values, values + (first - index), 0);
    if (first < last)
        serve(values + (first - index), static_cast<int32_t>(first), static_cast<int32_t>(last - first));
    std::fill(values + (last - index), values + count, 0);
    // A request running past the end leaves pos at its first value past it.
    if (end > total_ && index < total_) out.set_pos(static_cast<int32_t>((total_ - index) * 4));
}

int32_t hwav::sample(int32_t index) {
    if (index < 0 || index >= total_) return 0;
    if (whole_) return samples_[index];
    if (index < window_start_) {
        slide_back_around(index);
    } else if (index >= window_end_) {
        // Only as far as needed when the sample is near; otherwise half a
        // window beyond it.
        const int64_t near = int64_t{window_end_} + half_ >= int64_t{index} + 1;
        const int64_t end = near ? int64_t{index} + 1 : int64_t{index} + half_;
        slide_forward(static_cast<int32_t>(std::min<int64_t>(end, total_)));
    }
    return held(index);
}

// Serves index .. index + count - 1, all inside the audio.
void hwav::serve(int32_t* destination, int32_t index, int32_t count) {
    if (whole_) {
        std::copy(samples_ + index, samples_ + index + count, destination);
        return;
    }
    const int64_t end = int64_t{index} + count;
    if (count > half_) {
        // Long requests are served in pieces of half a window.
        if (index < window_start_)
            slide_back(index);
        else if (index > window_start_)
            slide_forward(index + window_);
        copy_window(destination, index, half_);
        int32_t cur = index + half_;
        for (int32_t pieces = count / half_ - 1; pieces > 0; --pieces) {
            slide_forward(cur + half_);
            copy_window(destination + (cur - index), cur, half_);
            cur += half_;
        }
        if (cur < end) {
            slide_forward(static_cast<int32_t>(end));
            copy_window(destination + (cur - index), cur, static_cast<int32_t>(end - cur));
        }
        return;
    }
    if (index < window_start_) {
        slide_back_around(index);
    } else if (window_end_ < end) {
        const int64_t ahead = int64_t{window_end_} + half_;
        const int64_t new_end = ahead >= end ? ahead : int64_t{index} + half_;
        slide_forward(static_cast<int32_t>(std::min<int64_t>(new_end, total_)));
    }
    copy_window(destination, index, count);
}

// Moves the window back so that it starts half a window before index, or
// ends half a window after its old start when index lies that close.
void hwav::slide_back_around(int32_t index) {
    const int64_t t = int64_t{window_start_} - half_;
    const int64_t start = index < t ? int64_t{index} - half_ : t;
    slide_back(static_cast<int32_t>(std::max<int64_t>(start, 0)));
}

void hwav::fill(int32_t buffer_index, int32_t first, int32_t count) {
    if (count <= 0) return;
    uint32_t delivered = 0;
    if (first >= 0 && source_->seek(static_cast<uint32_t>(first)))
        delivered = std::min<uint32_t>(source_->read(samples_ + buffer_index, count), count);
    std::fill(samples_ + buffer_index + delivered, samples_ + buffer_index + count, int16_t{0});
}

void hwav::slide_back(int32_t start) {
    if (start >= window_start_) return;
    const int32_t shift = window_start_ - start;
    const int32_t old_offset = ring_offset_;
    const int32_t e = ring_offset_ - shift;
    window_start_ = start;
    if (e >= 0) {
        fill(e, start, shift);
        ring_offset_ = e;
        ring_length_ = window_ - e;
    } else if (e + window_ > old_offset) {
        // The new window overlaps the old one around the buffer's start.
        ring_length_ = -e;
        fill(e + window_, start, ring_length_);
        fill(0, start + ring_length_, old_offset);
        ring_offset_ = e + window_;
    } else {
        fill(0, start, window_);
        ring_offset_ = 0;
        ring_length_ = window_;
    }
    window_end_ = window_start_ + window_;
}

// A window that already reaches `end` stays where it is: moving it back
// would leave samples in it that were never read.
void hwav::slide_forward(int32_t end) {
    if (end <= window_end_) return;
    const int32_t d = end - window_end_;
    const int32_t old_end = window_end_;
    const int32_t old_length = ring_length_;
    window_start_ = end - window_;
    int32_t x = ring_offset_ + d;
    if (x <= window_) {
        fill(ring_offset_, old_end, d);
        ring_offset_ = x;
        ring_length_ = window_ - x;
    } else if ((x -= window_) < ring_offset_) {
        // The new samples wrap around the buffer's end.
        fill(ring_offset_, old_end, old_length);
        fill(0, old_end + old_length, x);
        ring_offset_ = x;
        ring_length_ = window_ - x;
    } else {
        fill(0, window_start_, window_);
        ring_offset_ = 0;
        ring_length_ = window_;
    }
    window_end_ = end;
}

void hwav::copy_window(int32_t* destination, int32_t index, int32_t count) const {
    const int32_t k = index - window_start_;
    if (k >= ring_length_) {
        std::copy(samples_ + (k - ring_length_), samples_ + (k - ring_length_) + count, destination);
    } else if (ring_length_ - k < count) {
        const int32_t before_end = ring_length_ - k;
        std::copy(samples_ + ring_offset_ + k, samples_ + window_, destination);
        std::copy(samples_, samples_ + (count - before_end), destination + before_end);
    } else {
        std::copy(samples_ + ring_offset_ + k, samples_ + ring_offset_ + k + count, destination);
    }
}

int16_t hwav::held(int32_t index) const {
    const int32_t k = index - window_start_;
    return k < ring_length_ ? samples_[ring_offset_ + k] : samples_[k - ring_length_];
}
