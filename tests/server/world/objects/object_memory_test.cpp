// The pool world objects take their memory from: slots of every size that never overlap and
// keep what is written in them, given-back slots taken again by the next object of their
// size, objects made one after another lying one after another (fresh, or once the free
// slots are ordered), and sizes past the pool's largest left to the heap.
#include "server/world/objects/object_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "platform/random.h"

namespace {

struct Taken {
    unsigned char* at;
    size_t bytes;
    unsigned char fill;
};

TEST(ObjectMemoryTest, SlotsOfMixedSizesKeepTheirBytesThroughTakingAndGivingBack) {
    platform::SeedRandom(11);
    const size_t sizes[] = {
        8, 16, 17, 144, 168, 1192, kLargestPooledObject, kLargestPooledObject + 1, 5000};
    std::map<size_t, size_t> before;
    for (size_t bytes : sizes)
        before[bytes] = ObjectSlotsInUse(bytes);
    std::vector<Taken> live;
    for (int round = 0; round < 4000; ++round) {
        const bool give = !live.empty() && platform::Rand() % 3 == 0;
        if (give) {
            const size_t i = static_cast<size_t>(platform::Rand()) % live.size();
            const Taken t = live[i];
            for (size_t b = 0; b < t.bytes; ++b)
                ASSERT_EQ(t.at[b], t.fill) << "a slot of " << t.bytes << " bytes was overwritten";
            GiveObjectMemory(t.at, t.bytes);
            live[i] = live.back();
            live.pop_back();
            continue;
        }
        const size_t bytes = sizes[static_cast<size_t>(platform::Rand()) % std::size(sizes)];
        auto* at = static_cast<unsigned char*>(TakeObjectMemory(bytes));
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % 16, 0u) << bytes << " bytes";
        const auto fill = static_cast<unsigned char>(round);
        std::memset(at, fill, bytes);
        live.push_back({at, bytes, fill});
    }
    // No two live slots overlap.
    std::map<unsigned char*, size_t> spans;
    for (const Taken& t : live)
        spans[t.at] = t.bytes;
    unsigned char* reach = nullptr;
    for (const auto& [at, bytes] : spans) {
        EXPECT_TRUE(reach == nullptr || at >= reach) << "two slots overlap";
        reach = at + bytes;
    }
    for (const Taken& t : live)
        GiveObjectMemory(t.at, t.bytes);
    for (size_t bytes : sizes)
        EXPECT_EQ(ObjectSlotsInUse(bytes), before[bytes]) << bytes << " bytes";
}

TEST(ObjectMemoryTest, AGivenBackSlotIsTakenAgainAndFreshSlotsFollowOneAnother) {
    constexpr size_t kBytes = 152;
    std::vector<void*> made;
    for (int i = 0; i < 64; ++i)
        made.push_back(TakeObjectMemory(kBytes));
    // Within a block, objects made in turn lie in turn: a load reads them back in that order.
    int inTurn = 0;
    for (size_t i = 1; i < made.size(); ++i) {
        if (static_cast<char*>(made[i]) - static_cast<char*>(made[i - 1]) == 160) ++inTurn;
    }
    EXPECT_GE(inTurn, 60);
    void* given = made[10];
    GiveObjectMemory(given, kBytes);
    EXPECT_EQ(TakeObjectMemory(kBytes), given);
    // A slot of one size is not handed out for another.
    GiveObjectMemory(given, kBytes);
    void* other = TakeObjectMemory(kBytes + 64);
    EXPECT_NE(other, given);
    GiveObjectMemory(other, kBytes + 64);
    EXPECT_EQ(TakeObjectMemory(kBytes), given);
    for (void* at : made)
        GiveObjectMemory(at, kBytes);
}

// Takes `count` slots of one size, gives them back in a shuffled order (or lowest place first,
// as a world emptied in the order it was loaded does), orders the free slots and takes as many
// again: they come in the order of their places, and are the same slots. Each order has a size
// of its own, so that the slots one leaves free are not among the other's.
void ExpectOrderedAfterFree(int count, bool shuffle) {
    const size_t bytes = shuffle ? 1184 : 1216;
    platform::SeedRandom(5);
    std::vector<void*> made;
    for (int i = 0; i < count; ++i)
        made.push_back(TakeObjectMemory(bytes));
    std::vector<void*> given = made;
    if (shuffle) {
        for (size_t i = given.size() - 1; i > 0; --i) {
            const size_t j = static_cast<size_t>(platform::Rand()) % (i + 1);
            std::swap(given[i], given[j]);
        }
    } else {
        std::sort(given.begin(), given.end(), std::less<>());
    }
    for (void* at : given)
        GiveObjectMemory(at, bytes);
    OrderFreeObjectMemory();
    std::vector<void*> again;
    for (size_t i = 0; i < made.size(); ++i)
        again.push_back(TakeObjectMemory(bytes));
    EXPECT_TRUE(std::is_sorted(again.begin(), again.end(), std::less<>()));
    EXPECT_EQ(std::set<void*>(again.begin(), again.end()),
              std::set<void*>(made.begin(), made.end()));
    for (void* at : again)
        GiveObjectMemory(at, bytes);
}

// A world destroyed in one order and read back in another: once the free slots are ordered,
// the objects taken next lie in the order they are taken, whatever order freed them. A few
// slots are compared in turn, many (over several blocks) ordered by the digits of their places.
TEST(ObjectMemoryTest, OrderedFreeSlotsAreTakenInTheirOrderInMemory) {
    for (const bool shuffle : {true, false}) {
        for (const int count : {100, 300, 20000}) {
            SCOPED_TRACE(testing::Message() << count << (shuffle ? " shuffled" : " lowest first"));
            ExpectOrderedAfterFree(count, shuffle);
        }
    }
}

}  // namespace
