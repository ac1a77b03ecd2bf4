// The growable byte buffer: appends keep every byte in order and grow the capacity by doubling
// only when they do not fit.
#include "core/byte_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Capacity starts at 1024 and an exact fit does not grow it: 1000 + 24 stays at 1024, and one more
// byte makes it 2048. A single append may double several times, as 5000 goes through 2048 and 4096
// to 8192.
TEST(ByteBuffer, GrowsByDoublingOnlyWhenAnAppendDoesNotFit) {
    struct Case {
        std::vector<size_t> appends;
        s32 capacity;
    };
    const Case cases[] = {
        {{}, 1024},         {{0}, 1024},          {{1024}, 1024},
        {{1025}, 2048},     {{5000}, 8192},       {{1000, 24, 1}, 2048},
        {{600, 600}, 2048}, {{1024, 0, 0}, 1024},
    };
    for (const Case& c : cases) {
        CByteBuffer buffer;
        size_t total = 0;
        std::vector<u8> expected;
        for (size_t n : c.appends) {
            std::vector<u8> bytes(n);
            // Values continue from the running total, modulo 256, so a misplaced append shows up
            // in the comparison.
            for (size_t i = 0; i < n; ++i)
                bytes[i] = static_cast<u8>(total + i);
            const u8* before = buffer.Data();
            buffer.Append(bytes.data(), n);
            if (n == 0) {
                EXPECT_EQ(buffer.Data(), before) << "an empty append reallocated";
            }
            expected.insert(expected.end(), bytes.begin(), bytes.end());
            total += n;
        }
        EXPECT_EQ(buffer.Capacity(), c.capacity) << c.appends.size();
        // Must stop the test on a mismatch, since the comparison below reads that many bytes from
        // the buffer.
        ASSERT_EQ(buffer.Length(), static_cast<s32>(total));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.Data()));
    }
}

TEST(ByteBuffer, NumbersAreLittleEndian) {
    CByteBuffer buffer;
    buffer.AppendU32(0x01020304u);
    // -2 is 0xFFFE in 16 bits, stored low byte first as FE FF.
    buffer.AppendS16(-2);
    const std::vector<u8> bytes(buffer.Data(), buffer.Data() + buffer.Length());
    EXPECT_EQ(bytes, (std::vector<u8>{4, 3, 2, 1, 0xFE, 0xFF}));
}

}  // namespace
