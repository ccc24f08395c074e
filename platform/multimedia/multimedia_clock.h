// The multimedia millisecond clock.
//
// Now() is milliseconds since the clock began, as an unsigned 32-bit count
// that wraps after about 49.7 days; users subtract two readings unsigned.
// Every implementation may be read from any thread.
#pragma once

#include <cstdint>

class IMultimediaClock {
public:
    virtual uint32_t Now() = 0;
    virtual ~IMultimediaClock() = default;
};

// The system's clock: a monotonic count from the first reading in the process.
IMultimediaClock& SystemMultimediaClock();
