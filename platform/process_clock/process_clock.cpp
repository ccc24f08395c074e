#include "platform/process_clock/process_clock.h"

#include <chrono>

namespace {

// Taken during static initialisation, before main runs.
const std::chrono::steady_clock::time_point process_start = std::chrono::steady_clock::now();

}  // namespace

int64_t process_milliseconds() {
    const auto elapsed = std::chrono::steady_clock::now() - process_start;
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}
