// One plain block of bytes with a serial form: the block as it lies.
//
// The data of a tool window's state. Reading is bounded by the buffer's
// size: a block cut short throws "Damaged state in stored data" and leaves
// the data as it was. GUI thread only.
#pragma once

#include <cstring>
#include <type_traits>

#include "engine/hmb.h"
#include "engine/hstring.h"

template <class T>
class hserialplus : public hserial {
    static_assert(std::is_trivially_copyable_v<T>, "a state block is copied as bytes");

public:
    hserialplus() = default;
    explicit hserialplus(const T& data) : data_(data) {}
    hserialplus(const hserialplus&) = default;
    hserialplus& operator=(const hserialplus&) = default;
    ~hserialplus() = default;

    void read(hmb& buffer) override {
        const long long left = static_cast<long long>(buffer.size()) - buffer.pos();
        if (buffer.pos() < 0 || left < static_cast<long long>(sizeof(T))) throw "Damaged state in stored data";
        std::memcpy(&data_, buffer.buf() + buffer.pos(), sizeof(T));
        buffer.set_pos(buffer.pos() + static_cast<int32_t>(sizeof(T)));
    }
    void write(hmb& buffer) const override { buffer.append(&data_, static_cast<int32_t>(sizeof(T))); }

    T* GetData() { return &data_; }
    const T* GetData() const { return &data_; }

private:
    T data_{};
};
