// Decimal integers in the console program's text files, read the way the
// C library reads "%d" but with overflow checked: leading white space, an
// optional sign, then digits. A number beyond the int32 range saturates at
// its end of the range, so a range check after it refuses it instead of
// seeing a wrapped value.
#pragma once

#include <cstdint>
#include <cstdio>

// From text, advancing it past what was read. False when no digit follows
// the blanks and sign; text is then left where it was.
bool parse_decimal(const char*& text, int32_t& value);

// From a stream; on false the character that stopped the number is left
// unread (white space before it is consumed).
bool read_decimal(std::FILE* stream, int32_t& value);
