// A wave reader that holds an expansion at its first read until the test
// lets it go, so a test can act while the copy is known to be under way
// instead of racing it on the clock. The gate outlives the reader, which
// the expansion owns and destroys.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "audio/wave_reader.h"

class ReadGate {
public:
    // GUI thread: returns once a read is waiting at the gate.
    void waitUntilReading() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return reading_; });
    }
    // Lets this and every later read through.
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // The expansion's worker.
    void pass() {
        std::unique_lock lock(mutex_);
        reading_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reading_ = false;
    bool released_ = false;
};

class HeldReader final : public TWaveReader {
public:
    explicit HeldReader(ReadGate& gate) : gate_(gate) {}
    uint32_t Read(void* buffer, uint32_t frames) override {
        gate_.pass();
        return TWaveReader::Read(buffer, frames);
    }

private:
    ReadGate& gate_;
};
