/*
 * Alternates a %= b and b %= a: Gcd(48, 18) is 6.
 */
#include "audio/rate_filter.h"

uint32_t Gcd(uint32_t a, uint32_t b) {
    if (b == 0) return a;
    for (;;) {
        a %= b;
        if (a == 0) return b;
        b %= a;
        if (b == 0) return a;
    }
}
