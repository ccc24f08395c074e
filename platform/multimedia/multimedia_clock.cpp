/*
 * Counts milliseconds on the steady clock since the process's one clock object was built, cut to
 * 32 bits.
 */
#include "platform/multimedia/multimedia_clock.h"

#include <chrono>

namespace {

class SteadyMillisecondClock final : public IMultimediaClock {
public:
    uint32_t Now() override {
        const auto elapsed = std::chrono::steady_clock::now() - start_;
        return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }

private:
    // Taken when SystemMultimediaClock is first called.
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

IMultimediaClock& SystemMultimediaClock() {
    static SteadyMillisecondClock clock;
    return clock;
}
