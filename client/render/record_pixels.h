#pragma once
// The 16-bit pixels of a record as the data files store them: little-endian, with no
// alignment promised. The land drawers read a whole tile or texture for every cell they
// draw: on a little-endian host a record on an even address is read where it lies, any
// other is unpacked into the caller's buffer.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/byte_order.h"
#include "platform/types.h"

inline void LoadRecordPixels(u16* out, const u8* record, size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, record, count * sizeof(u16));
    } else {
        for (size_t i = 0; i < count; ++i)
            out[i] = LoadLe16(record + 2 * i);
    }
}

// The record's `count` pixels: the record itself when its bytes already are the host's
// values on a 16-bit boundary, else `buffer` (room for `count`) filled from it.
inline const u16* RecordPixels(u16* buffer, const u8* record, size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
        if (reinterpret_cast<std::uintptr_t>(record) % alignof(u16) == 0)
            return reinterpret_cast<const u16*>(record);
    }
    LoadRecordPixels(buffer, record, count);
    return buffer;
}
