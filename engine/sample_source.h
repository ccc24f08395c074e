// The narrow seam through which the engine's audio source reads its samples.
//
// A sample_source delivers audio already converted to the analysis format
// (one channel, 16-bit samples at the analysis rate), addressed by sample
// index, the way the converting wave reader does. hwav keeps its window over
// one, so the pitch methods can be run on sources made in memory as well as
// on audio files. Used by one thread at a time.
#pragma once

#include <cstdint>

// The source file's own format before conversion, as the info line shows it.
struct sample_source_format {
    uint32_t frames = 0;  // length at the file's own rate
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint16_t bits = 0;
};

class sample_source {
public:
    virtual ~sample_source() = default;
    // Number of converted samples the source reports; it may deliver fewer.
    virtual uint32_t length() = 0;
    // True when the next read starts at sample `index`. After a failed seek
    // reads deliver nothing until a seek succeeds.
    virtual bool seek(uint32_t index) = 0;
    // Copies up to `count` samples; fewer only at the end or on a failure.
    virtual uint32_t read(int16_t* samples, uint32_t count) = 0;
    virtual sample_source_format format() = 0;
};
