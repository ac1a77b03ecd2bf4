#include "core/byte_buffer.h"

#include <cstring>

#include "core/zq_assert.h"

CByteBuffer::CByteBuffer()
    : data_(new u8[kInitialCapacity]), length_(0), capacity_(kInitialCapacity) {}

CByteBuffer::~CByteBuffer() {
    delete[] data_;
}

void CByteBuffer::Append(const void* bytes, size_t n) {
    if (n == 0) return;
    // Sizes are kept below 2 GiB: the capacity doubles in s64 and a request past the
    // 32-bit range is a fault of the caller, not something to wrap.
    const s64 need = static_cast<s64>(length_) + static_cast<s64>(n);
    ZQ_ASSERT(need <= 0x40000000, "byte buffer beyond 1 GiB");
    if (need > capacity_) {
        s64 grown = capacity_;
        while (grown < need)
            grown <<= 1;
        u8* bigger = new u8[static_cast<size_t>(grown)];
        std::memcpy(bigger, data_, static_cast<size_t>(length_));
        delete[] data_;
        data_ = bigger;
        capacity_ = static_cast<s32>(grown);
    }
    std::memcpy(data_ + length_, bytes, n);
    length_ = static_cast<s32>(need);
}

void CByteBuffer::AppendU32(u32 value) {
    const u8 b[4] = {u8(value), u8(value >> 8), u8(value >> 16), u8(value >> 24)};
    Append(b, 4);
}

void CByteBuffer::AppendS16(s16 value) {
    const u16 v = static_cast<u16>(value);
    const u8 b[2] = {u8(v), u8(v >> 8)};
    Append(b, 2);
}
