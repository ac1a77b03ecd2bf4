#pragma once
// CByteBuffer: bytes collected while their total length is not known yet (a script message
// packs its name and arguments into one). It owns its array and doubles the capacity when an
// append does not fit, so n appends cost amortised O(total). Not copyable.
#include <cstddef>

#include "platform/types.h"

class CByteBuffer {
public:
    static constexpr s32 kInitialCapacity = 1024;

    CByteBuffer();
    ~CByteBuffer();
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;

    // Appends n bytes after the used ones; 0 bytes change nothing.
    void Append(const void* bytes, size_t n);
    // Little-endian values, as the message blocks carry them.
    void AppendU32(u32 value);
    void AppendS16(s16 value);

    const u8* Data() const { return data_; }
    s32 Length() const { return length_; }
    s32 Capacity() const { return capacity_; }

private:
    u8* data_;
    s32 length_;
    s32 capacity_;
};
