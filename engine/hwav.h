// hwav: the engine's audio document, the source of every pitch analysis.
//
// It serves the audio as 16-bit samples at the analysis rate (22050 Hz unless
// constructed with another), one channel, by absolute sample index: in blocks
// of int32 to the pitch methods (get) and one at a time to the wave display
// (sample). Sources of up to window_limit samples are held whole; longer ones
// through a window of window_limit samples in a ring buffer that slides over
// the source and refills only what it lacks, so reading frame after frame
// forward reads every sample about once.
//
// The samples come from a sample_source: open(name) opens an audio file
// through the converting wave reader; open(source, name) takes any other
// source, such as one made in memory. Samples outside the audio, and samples a
// failed seek or short read could not deliver, read as 0.
//
// Used by one thread at a time; get and sample move the window, so even
// reading is not const.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/hmb.h"
#include "engine/hstring.h"
#include "engine/sample_source.h"

class hwav {
public:
    static constexpr int32_t default_rate = 22050;
    // Longest source held whole, and the ring window's size (512 KiB of int16).
    static constexpr int32_t window_limit = 262144;

    // rate 0 means default_rate.
    explicit hwav(int32_t rate = 0);
    ~hwav();
    hwav(const hwav&) = delete;
    hwav& operator=(const hwav&) = delete;

    // Opens an audio file through the wave reader, converted to the rate, one
    // channel, 16 bits: 0 opened; 1 the file cannot be opened or memory ran
    // out; 2 a bad file; 3 an unknown extension or an unsupported format.
    // Defined beside the wave-file source, so that code serving samples from
    // other sources links without the audio file readers.
    int32_t open(const char* name);
    // Opens on a source of converted samples; name (may be null) is kept for
    // the info line. Returns 0.
    int32_t open(std::unique_ptr<sample_source> source, const char* name);
    // Drops the source and the samples; the name stays.
    void close();
    // Passes the info line of the source file to process_info.
    void print_info();

    // Empties out and fills it with count int32 samples from index on (zeros
    // outside 0 .. total - 1). Size ends at count * 4; pos at 0, except when
    // the request runs past the end: then pos marks the first value past it.
    void get(hmb& out, int32_t index, int32_t count);
    // One sample; 0 outside 0 .. total - 1.
    int32_t sample(int32_t index);

    int32_t total() const { return total_; }
    int32_t rate() const { return rate_; }
    bool opened() const { return opened_; }
    // True when every sample is in memory (also when closed).
    bool whole() const { return whole_; }
    // Name last opened; null before the first open.
    const char* name() const { return name_.c_str(); }

    // The window as it stands, for inspection: W, its first sample, one past
    // its last, W / 2.
    int32_t window() const { return window_; }
    int32_t window_start() const { return window_start_; }
    int32_t window_end() const { return window_end_; }
    int32_t half() const { return half_; }

private:
    void fill(int32_t buffer_index, int32_t first, int32_t count);
    void slide_back(int32_t start);
    void slide_forward(int32_t end);
    void slide_back_around(int32_t index);
    void copy_window(int32_t* destination, int32_t index, int32_t count) const;
    void serve(int32_t* destination, int32_t index, int32_t count);
    int16_t held(int32_t index) const;

    hstring name_;
    std::unique_ptr<sample_source> source_;
    int32_t total_ = 0;
    int32_t rate_;
    bool opened_ = false;
    bool whole_ = true;
    int32_t window_ = 0;
    int32_t window_start_ = 0;
    int32_t window_end_ = 0;
    int32_t half_ = 0;
    int16_t* samples_ = nullptr;  // the block of buffer_
    // Buffer index of sample window_start (0 .. W; W addresses like 0), and
    // how many held samples from window_start on lie before the buffer's end.
    int32_t ring_offset_ = 0;
    int32_t ring_length_ = 0;
    hmb buffer_;
};
