// Waits for a condition that another thread or process makes true, looking
// every 2 ms: true once `done()` holds, false when `limit` passes first.
// The default bound fits a sound device and its server: a device notices a
// dead server within about a second, and a player gives up after one open
// refused. Called from the test's own thread.
#pragma once

#include <chrono>
#include <thread>

namespace testsig {

template <typename Done>
bool wait_for(Done done, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace testsig
