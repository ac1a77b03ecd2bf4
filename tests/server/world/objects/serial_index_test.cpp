// The lookup table behind the object manager's FindBySerial: every entry found after any
// mix of additions and removals, through growth and over serials that crowd one home slot;
// shared serials found as the manager names them.
#include "server/world/objects/serial_index.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/random.h"

namespace {

// Stand-ins for objects: the index only keeps and compares the pointers.
CItem* Fake(size_t n) {
    return reinterpret_cast<CItem*>(static_cast<uintptr_t>(0x1000 + n * 16));
}

// Serials of a few shapes: issued in order, a bucket apart (same low 16 bits), multiples
// of a large power of two (the same home slot while the table is small), both forms of each
// number (with and without bit 30, which share a place), and any.
constexpr int kShapes = 5;
u32 SerialOfShape(int shape, u32 n) {
    switch (shape) {
    case 0: return 0x40000000u + n;
    case 1: return (n << 16) | 0x1234u;
    case 2: return n << 22;
    case 3: return (n / 2) | (n % 2 ? 0x40000000u : 0);
    default: {
        const u32 high = static_cast<u32>(platform::Rand());
        return high * 65536u + static_cast<u32>(platform::Rand());
    }
    }
}

TEST(SerialIndexTest, EveryEntryIsFoundThroughGrowthAndRemovalsOfAnyShape) {
    for (int shape = 0; shape < kShapes; ++shape) {
        platform::SeedRandom(7 + shape);
        SerialIndex index;
        std::map<u32, CItem*> model;
        std::vector<u32> live;
        u32 next = 1;
        int checkedWhileMoving = 0;
        // Grow to a few thousand entries, removing one in three at random along the way.
        for (int step = 0; step < 6000; ++step) {
            if (!live.empty() && platform::Rand() % 3 == 0) {
                const size_t at = static_cast<size_t>(platform::Rand()) % live.size();
                const u32 serial = live[at];
                EXPECT_EQ(index.Remove(serial, model[serial]), 0) << shape;
                model.erase(serial);
                live[at] = live.back();
                live.pop_back();
                continue;
            }
            const u32 serial = SerialOfShape(shape, next++);
            if (model.count(serial)) continue;
            CItem* item = Fake(next);
            index.Add(serial, item);
            model[serial] = item;
            live.push_back(serial);
            // While a doubling's entries move over, each is found in whichever table holds it.
            if (index.Moving() && step % 7 == 0) {
                ++checkedWhileMoving;
                for (const auto& [s, i] : model)
                    ASSERT_EQ(index.Find(s), i) << "shape " << shape << " serial " << s;
            }
        }
        EXPECT_GT(checkedWhileMoving, 0) << shape;
        ASSERT_EQ(index.Size(), model.size()) << shape;
        for (const auto& [serial, item] : model)
            ASSERT_EQ(index.Find(serial), item) << "shape " << shape << " serial " << serial;
        // Serials never added, or gone again, find nothing.
        EXPECT_EQ(index.Find(SerialOfShape(shape, next + 10)), nullptr) << shape;
        for (u32 serial : live)
            index.Remove(serial, model[serial]);
        EXPECT_EQ(index.Size(), 0u) << shape;
        for (const auto& entry : model)
            ASSERT_EQ(index.Find(entry.first), nullptr) << shape;
    }
}

// The same story on a small table and on one whose entries are moving over after a doubling
// (the shared serial was added before it, so it starts in the old table), for serial 0 (which
// every object being loaded holds, kept beside the table) and for another.
TEST(SerialIndexTest, ASharedSerialIsFoundAsTheCallerNamesIt) {
    for (u32 shared : {0u, 7u}) {
        for (u32 others : {0u, 520u}) {
            SCOPED_TRACE(others);
            SCOPED_TRACE(shared);
            SerialIndex index;
            CItem* first = Fake(1);
            CItem* second = Fake(2);
            CItem* third = Fake(3);
            index.Add(shared, first);
            index.Add(shared, second);
            index.Add(shared, third);
            index.Add(5, first);
            for (u32 n = 0; n < others; ++n)
                index.Add(0x40000000u + n, Fake(10 + n));
            EXPECT_EQ(index.Moving(), others > 0);
            EXPECT_EQ(index.Find(shared), third) << "the last added is found";
            EXPECT_EQ(index.Size(), 2u + others) << "one entry per serial";
            EXPECT_EQ(index.SharedSerials(), 1u);
            EXPECT_EQ(index.Remove(shared, first), 2) << "one not found goes: the found one stays";
            EXPECT_EQ(index.Find(shared), third);
            EXPECT_EQ(index.Remove(shared, third), 1);
            EXPECT_EQ(index.Find(shared), nullptr) << "until the caller names the next";
            index.Replace(shared, second);
            EXPECT_EQ(index.Find(shared), second);
            EXPECT_EQ(index.SharedSerials(), 0u);
            EXPECT_EQ(index.Remove(shared, second), 0);
            EXPECT_EQ(index.Find(shared), nullptr);
            index.Replace(shared, first);
            EXPECT_EQ(index.Find(shared), nullptr) << "naming a serial nobody holds adds nothing";
            EXPECT_EQ(index.Find(5), first);
            EXPECT_EQ(index.Remove(6, first), 0) << "removing an unknown serial changes nothing";
            EXPECT_EQ(index.Find(5), first);
            for (u32 n = 0; n < others; ++n)
                ASSERT_EQ(index.Find(0x40000000u + n), Fake(10 + n)) << n;
        }
    }
}

// Room made ahead for a load: the additions up to it start no doubling, and what was there
// before is found as before.
TEST(SerialIndexTest, RoomReservedAheadTakesTheAdditionsWithoutADoubling) {
    for (size_t before : {0u, 700u}) {
        SCOPED_TRACE(before);
        SerialIndex index;
        for (u32 n = 0; n < before; ++n)
            index.Add(0x40000001u + n * 3, Fake(n));
        index.Reserve(index.Size() + 20000);
        EXPECT_FALSE(index.Moving());
        for (u32 n = 0; n < 20000; ++n) {
            index.Add(0x50000000u + n * 7, Fake(before + n));
            ASSERT_FALSE(index.Moving()) << "a doubling at addition " << n;
        }
        for (u32 n = 0; n < before; ++n)
            ASSERT_EQ(index.Find(0x40000001u + n * 3), Fake(n)) << n;
        for (u32 n = 0; n < 20000; ++n)
            ASSERT_EQ(index.Find(0x50000000u + n * 7), Fake(before + n)) << n;
        // Asking for less than there is room for changes nothing.
        index.Reserve(10);
        EXPECT_EQ(index.Find(0x50000000u), Fake(before));
        EXPECT_EQ(index.Size(), before + 20000);
    }
}

}  // namespace
