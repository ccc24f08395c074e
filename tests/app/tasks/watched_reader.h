// A wave reader for the expansion tests that notes each read (frames asked
// and delivered), can deliver fewer frames than asked, and can cancel the
// current long task at a given read, as the progress window's Cancel would
// while that chunk is copied.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/tasks/worker/long_task.h"
#include "audio/wave_reader.h"

class WatchedReader final : public TWaveReader {
public:
    uint32_t Read(void* buffer, uint32_t frames) override {
        asked.push_back(frames);
        if (static_cast<int>(asked.size()) == cancelAtRead) CurrentLongTask()->canceled.store(true);
        const uint32_t delivered = TWaveReader::Read(buffer, std::min(frames, mostPerRead));
        delivered_.push_back(delivered);
        return delivered;
    }

    const std::vector<uint32_t>& delivered() const { return delivered_; }

    // Read by the worker; set before the run, read after it.
    std::vector<uint32_t> asked;
    int cancelAtRead = 0;  // 1 for the first read; 0 never
    uint32_t mostPerRead = UINT32_MAX;

private:
    std::vector<uint32_t> delivered_;
};
