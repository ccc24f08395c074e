/*
 * Implements hstring's owning text and the helper functions it is built on, each of which treats a
 * null pointer as an absent or empty text instead of passing it to the C library. Constructors
 * copy through hstrdup or concatenate, so each hstring owns its own buffer. write and read move a
 * string through an hmb as an int32 count followed by that many bytes. read checks the count and
 * the final NUL against the bytes left before it allocates or moves the position.
 */
#include "engine/hstring.h"

#include <cstdio>
#include <cstring>

#include "engine/hmb.h"

namespace {

std::unique_ptr<char[]> concatenate(const char* a, const char* b, const char* c) {
    const size_t la = a ? std::strlen(a) : 0;
    const size_t lb = b ? std::strlen(b) : 0;
    const size_t lc = c ? std::strlen(c) : 0;
    // One allocation for all parts plus the NUL; when every part is null or empty the result is a
    // one-byte empty text, not null.
    auto text = std::make_unique<char[]>(la + lb + lc + 1);
    if (la) std::memcpy(text.get(), a, la);
    if (lb) std::memcpy(text.get() + la, b, lb);
    if (lc) std::memcpy(text.get() + la + lb, c, lc);
    text[la + lb + lc] = '\0';
    return text;
}

}  // namespace

std::unique_ptr<char[]> hstrdup(const char* text) {
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    auto copy = std::make_unique<char[]>(n);
    std::memcpy(copy.get(), text, n);
    return copy;
}

int32_t hstrlen(const char* text) { return text ? static_cast<int32_t>(std::strlen(text)) : 0; }

int hstrcmp(const char* a, const char* b) {
    // With a null operand the result is the difference of presence flags: null against null gives
    // 0, and null against text gives 0 - 1 = -1, so null sorts first.
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    const int r = std::strcmp(a, b);  // strcmp compares as unsigned char
    // Normalises strcmp's result of any size to -1, 0 or 1.
    return (r > 0) - (r < 0);
}

hstring::hstring(const hstring& other) : text_(hstrdup(other.c_str())) {}

hstring::hstring(const char* text) : text_(hstrdup(text)) {}

hstring::hstring(const char* a, const char* b) : text_(concatenate(a, b, nullptr)) {}

hstring::hstring(const char* a, const char* b, const char* c) : text_(concatenate(a, b, c)) {}

hstring::hstring(int32_t number) {
    // 33 bytes is ample for the 11 characters of the most negative int32 plus its NUL.
    char digits[33];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(number));
    text_ = hstrdup(digits);
}

hstring::hstring(const std::string& text) : text_(hstrdup(text.c_str())) {}

hstring& hstring::operator=(const hstring& other) {
    // Duplicate before freeing, so that assigning a string to itself keeps it.
    auto copy = hstrdup(other.c_str());
    text_ = std::move(copy);
    return *this;
}

bool hstring::operator==(const hstring& other) const { return hstrcmp(c_str(), other.c_str()) == 0; }

hstring hstring::operator+(const hstring& other) const { return hstring(c_str(), other.c_str()); }

std::string hstring::to_ansi() const { return text_ ? std::string(text_.get()) : std::string(); }

void hstring::write(hmb& buffer) const {
    const int32_t len = length();
    // Null and the empty text both have length 0 and are written as n = 0 with no bytes; for
    // example, "ab" is written as n = 3 followed by 'a', 'b' and NUL.
    const int32_t n = len ? len + 1 : 0;
    buffer.append(&n, sizeof n);
    buffer.append(text_.get(), n);
}

void hstring::read(hmb& buffer) {
    static const char* const damaged = "Damaged text in stored data";
    // Computed in 64 bits, so a position past the size gives a negative count of bytes left rather
    // than wrapping.
    const int64_t left = static_cast<int64_t>(buffer.size()) - buffer.pos();
    if (buffer.pos() < 0 || left < 4) throw damaged;
    int32_t n;
    std::memcpy(&n, buffer.buf() + buffer.pos(), sizeof n);
    // Rejects a count running past the bytes after the 4-byte header; for example, left = 10
    // allows n up to 6.
    if (n < 0 || n > left - 4) throw damaged;
    const uint8_t* stored = buffer.buf() + buffer.pos() + 4;
    // Only the last stored byte must be NUL, so that c_str ends within the copied buffer.
    if (n > 0 && stored[n - 1] != '\0') throw damaged;
    if (n == 0) {
        text_.reset();
    } else {
        auto text = std::make_unique<char[]>(static_cast<size_t>(n));
        std::memcpy(text.get(), stored, static_cast<size_t>(n));
        text_ = std::move(text);
    }
    // Advances past the header and the text, for example by 4 + 3 = 7 bytes for "ab".
    buffer.set_pos(buffer.pos() + 4 + n);
}
