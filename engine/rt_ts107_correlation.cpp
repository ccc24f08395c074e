#include "engine/rt_ts107_correlation.h"

#include <cstring>

namespace {

// Eight unsigned lanes: unsigned so that the wrap modulo 2^32 is defined.
using lanes8 = uint32_t __attribute__((vector_size(32)));
constexpr int lane_groups = ts107_correlation_lanes / 8;
static_assert(ts107_correlation_lanes % 8 == 0);

}  // namespace

// Built twice, for AVX2 and for the baseline instruction set; the loader picks
// the one the processor runs. Only g++ builds the pair: clang's fuzz builds do
// not link the loader's choice, and ThreadSanitizer cannot run it (the choice
// is made before the sanitizer is up), so those builds keep the baseline.
#if defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define KUVO_CORRELATE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KUVO_CORRELATE_CLONES
#endif

KUVO_CORRELATE_CLONES
void ts107_correlate(int32_t* acc, const int32_t* kernel, int32_t s) {
    const uint32_t factor = static_cast<uint32_t>(s);
    for (int g = 0; g < lane_groups; ++g) {
        lanes8 a, k;
        std::memcpy(&a, acc + 8 * g, sizeof a);
        std::memcpy(&k, kernel + 8 * g, sizeof k);
        a += k * factor;
        std::memcpy(acc + 8 * g, &a, sizeof a);
    }
}
