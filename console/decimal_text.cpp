/*
 * Parses optionally signed decimal integers from a string or a stdio stream into int32, saturating
 * values out of range. Both parsers share add_digit, which caps the 64-bit magnitude, and
 * saturated, which applies the sign and clamps the result.
 */
#include "console/decimal_text.h"

#include <cctype>
#include <limits>

namespace {

// Accumulates one more digit in 64 bits, held at the first value past the
// int32 range so that long digit runs cannot overflow the accumulator.
void add_digit(int64_t& magnitude, int digit) {
    // 2,147,483,649 is above both 2,147,483,647 and 2,147,483,648, the magnitude of the minimum,
    // so "-2147483648" stays exact and anything larger clamps.
    constexpr int64_t past_range = int64_t{std::numeric_limits<int32_t>::max()} + 2;
    magnitude = magnitude * 10 + digit;
    if (magnitude > past_range) magnitude = past_range;
}

int32_t saturated(bool negative, int64_t magnitude) {
    // For example, "-99999999999" caps at 2,147,483,649, becomes -2,147,483,649 once signed, and
    // clamps to the int32 minimum.
    const int64_t signed_value = negative ? -magnitude : magnitude;
    if (signed_value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (signed_value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(signed_value);
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

bool parse_decimal(const char*& text, int32_t& value) {
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // Text is left untouched on this return because only the local copy p has moved, so "-x" or
    // "+" alone fails without consuming anything.
    if (!is_digit(*p)) return false;
    int64_t magnitude = 0;
    for (; is_digit(*p); ++p) add_digit(magnitude, *p - '0');
    value = saturated(negative, magnitude);
    text = p;
    return true;
}

bool read_decimal(std::FILE* stream, int32_t& value) {
    int c = std::fgetc(stream);
    while (c != EOF && std::isspace(c)) c = std::fgetc(stream);
    const bool negative = c == '-';
    if (c == '-' || c == '+') {
        const int next = std::fgetc(stream);
        if (!is_digit(next)) {
            // Only the character after the sign is pushed back; the sign stays consumed, since
            // ungetc promises just one character of push-back.
            if (next != EOF) std::ungetc(next, stream);
            return false;
        }
        c = next;
    }
    if (!is_digit(c)) {
        if (c != EOF) std::ungetc(c, stream);
        return false;
    }
    int64_t magnitude = 0;
    for (; is_digit(c); c = std::fgetc(stream)) add_digit(magnitude, c - '0');
    if (c != EOF) std::ungetc(c, stream);
    value = saturated(negative, magnitude);
    return true;
}
