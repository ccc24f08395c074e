// The engine's string and the serial form of the shell's records.
//
// hstring owns one heap-allocated NUL-terminated text, or nothing (null). Null
// and the empty text are different values; both serialise as an int32 0 and
// read back as null. Not thread safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class hmb;

// Objects that append their serial form to an hmb at its position and read it
// back from there, advancing the position past it.
class hserial {
public:
    virtual void read(hmb& buffer) = 0;
    virtual void write(hmb& buffer) const = 0;

protected:
    ~hserial() = default;
};

// Duplicate of a text; null gives null.
std::unique_ptr<char[]> hstrdup(const char* text);
// Length of a text; 0 for null.
int32_t hstrlen(const char* text);
// Three-way comparison of unsigned bytes; null equals null and sorts first.
int hstrcmp(const char* a, const char* b);

class hstring final : public hserial {
public:
    hstring() = default;
    hstring(const hstring& other);
    hstring(const char* text);
    // a followed by b (and c); a null operand counts as empty.
    hstring(const char* a, const char* b);
    hstring(const char* a, const char* b, const char* c);
    // Decimal text of the number.
    explicit hstring(int32_t number);
    // An empty string gives the empty text, not null.
    hstring(const std::string& text);
    ~hstring() = default;

    hstring& operator=(const hstring& other);
    bool operator==(const hstring& other) const;
    hstring operator+(const hstring& other) const;

    const char* c_str() const { return text_.get(); }
    // Address of the character at index, unchecked.
    char* operator[](int32_t index) { return text_.get() + index; }
    const char* operator[](int32_t index) const { return text_.get() + index; }
    int32_t length() const { return hstrlen(text_.get()); }
    // A copy as a std::string; null gives an empty string.
    std::string to_ansi() const;

    // Serial form: int32 n = length + 1 (0 for null or empty), then n bytes of
    // text with its NUL. read throws "Damaged text in stored data" when n is
    // negative, runs past the buffer's size or the text lacks its final NUL;
    // the string and the position are unchanged then.
    void read(hmb& buffer) override;
    void write(hmb& buffer) const override;

private:
    std::unique_ptr<char[]> text_;
};
