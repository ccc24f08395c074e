// The audio source's samples from an audio file: the converting wave reader
// at the analysis rate, one channel, 16 bits.
#pragma once

#include <cstdint>

#include "audio/wave_reader.h"
#include "engine/sample_source.h"

class wave_file_source : public sample_source {
public:
    // Opens the file converted to rate, one channel, 16 bits: 0, or 1 when the
    // file cannot be opened or memory ran out, 3 for an unknown extension or
    // an unsupported format, 2 for a bad file or any other failure.
    int32_t open(const char* name, int32_t rate);

    uint32_t length() override { return reader_.OutputLength(); }
    bool seek(uint32_t index) override { return reader_.Seek(index); }
    uint32_t read(int16_t* samples, uint32_t count) override { return reader_.Read(samples, count); }
    sample_source_format format() override {
        return {reader_.Frames(), reader_.FileRate(), reader_.FileChannels(), reader_.FileBits()};
    }

private:
    TWaveReader reader_;
};
