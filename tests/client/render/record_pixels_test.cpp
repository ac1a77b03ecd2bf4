#include "client/render/record_pixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Whole runs of little-endian values read from any alignment: low byte first, and nothing
// written past the count.
TEST(RecordPixels, ReadLowByteFirstFromAnyAlignment) {
    std::vector<u8> bytes(64);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<u8>(0x11 * i + 3);
    for (size_t offset : {0, 1, 3})
        for (size_t count : {0, 1, 7, 30}) {
            std::vector<u16> out(count + 1, 0xBEEF);
            LoadRecordPixels(out.data(), bytes.data() + offset, count);
            for (size_t i = 0; i < count; ++i)
                EXPECT_EQ(out[i], bytes[offset + 2 * i] | bytes[offset + 2 * i + 1] << 8)
                    << "offset " << offset << " value " << i;
            EXPECT_EQ(out[count], 0xBEEF) << "offset " << offset << " count " << count;
        }
}

// The pixels a drawer reads are the record's values whether it is read where it lies or
// through the buffer, and the buffer is only written when it is used.
TEST(RecordPixels, ReadInPlaceOrThroughTheBufferAlike) {
    alignas(8) u8 bytes[40];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<u8>(0x25 * i + 7);
    for (size_t offset : {0, 1, 2, 5}) {
        std::vector<u16> buffer(16, 0xBEEF);
        const u16* pixels = RecordPixels(buffer.data(), bytes + offset, 16);
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ(pixels[i], bytes[offset + 2 * i] | bytes[offset + 2 * i + 1] << 8)
                << "offset " << offset << " value " << i;
        if (pixels != buffer.data()) {
            EXPECT_EQ(buffer[0], 0xBEEF) << "offset " << offset;
        }
    }
}

}  // namespace
