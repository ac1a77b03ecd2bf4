// Resource types, resource lists of counted objects and the two files that carry them.
#include <climits>
#include <cstring>
#include <string>

#include "core/byte_order.h"
#include "core/log_sink.h"
#include "server/world/items/item_kinds.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_tables.h"
#include "server/world/resources/resource_type.h"
#include "server/world/world_test_support.h"
#include "tests/doubles/core/log_capture.h"

namespace {

// Returns a bare heap pointer, which the callers here pass straight to the table's Add. Number and
// name are set first because Add files the type by them and refuses a number out of range.
CResourceType* NewType(int number, const char* name) {
    auto* t = new CResourceType;
    t->SetNumber(number);
    t->SetInternalName(name);
    return t;
}

// Pairs each entry's type with its third amount, in list order and whatever the entry's kind, so
// comparing two results also catches a lost, doubled or reordered entry.
std::vector<std::pair<int, s32>> HeldThirds(const CCountedObject& o) {
    std::vector<std::pair<int, s32>> out;
    for (const ResourceEntry* e = o.GetResources(); e; e = e->next)
        out.push_back({e->type, e->amounts[2]});
    return out;
}

// ---------------------------------------------------------------- type table

TEST(ResourceTypeTable, NumbersRunOneToOneHundredOneAndThenRefuse) {
    CResourceTypeTable table;
    LogCapture log;
    for (int i = 1; i <= 101; ++i)
        ASSERT_EQ(table.AllocNumber(), i);
    // A 102nd type would overwrite the 101st: there is no number for it.
    EXPECT_EQ(table.AllocNumber(), -1);
    // Running out is a lasting state: a further call gives -1 again, and each refused call writes
    // its own log line, hence two.
    EXPECT_EQ(table.AllocNumber(), -1);
    EXPECT_EQ(log.FromSource("resources").size(), 2u);
}

TEST(ResourceTypeTable, NumbersOutsideTheTableAreRefusedAndLookupsBounded) {
    CResourceTypeTable table;
    LogCapture log;
    EXPECT_TRUE(table.Add(NewType(101, "last")));
    // Covers both sides of the valid range 1 to 101: 0 and 102 lie just outside it, -1 and 70000
    // further off.
    for (int bad : {0, -1, 102, 70000})
        EXPECT_FALSE(table.Add(NewType(bad, "bad"))) << bad;
    EXPECT_EQ(log.FromSource("resources").size(), 4u);
    EXPECT_EQ(table.CountTypes(), 1);
    EXPECT_EQ(table.FindByName("bad"), nullptr);
    // 5 is a valid number with no type in it; it answers null just like the numbers outside the
    // table.
    for (int n : {-1, 0, 5, 102, 1 << 20})
        EXPECT_EQ(table.GetByNumber(n), nullptr) << n;
    EXPECT_STREQ(table.GetByNumber(101)->GetInternalName(), "last");
    // A type at a number already taken replaces it, names and all.
    EXPECT_TRUE(table.Add(NewType(101, "newer")));
    // The old name must leave the name lookup together with the type, or a search for it would
    // still reach the replaced entry.
    EXPECT_EQ(table.FindByName("last"), nullptr);
    EXPECT_EQ(table.FindNumber("newer"), 101);
}

TEST(ResourceTypeTable, NamesHashFoldingCaseButMatchExactly) {
    EXPECT_EQ(ResourceNameHash("Gold"), ResourceNameHash("gOld"));
    // One character worked through: 'g' is 103, shifted left by 3 gives 824, and the low nine bits
    // leave 312. An upper-case 'G' would give 56, so the fold goes to lower case.
    EXPECT_EQ(ResourceNameHash("g"), (('g' << 3) ^ 0) & 0x1FF);
    EXPECT_EQ(ResourceNameHash(""), 0);
    EXPECT_EQ(ResourceNameHash(nullptr), 0);
    CResourceTypeTable table;
    table.Add(NewType(1, "gold"));
    // Both names have the same hash, so only the exact comparison tells them apart. "Gold" hashes
    // alike too but matches neither and gives 0, which is free to mean "not found" because type
    // numbers start at 1.
    table.Add(NewType(2, "GOld"));
    EXPECT_EQ(table.FindNumber("gold"), 1);
    EXPECT_EQ(table.FindNumber("GOld"), 2);
    EXPECT_EQ(table.FindNumber("Gold"), 0);
    EXPECT_EQ(table.FindNumber(""), 0);
    EXPECT_EQ(table.FindByName(nullptr), nullptr);
}

TEST(ResourceTypeTable, RecordsKeepNamesCutAt127Characters) {
    CResourceType type;
    EXPECT_STREQ(type.GetInternalName(), "No internal name");
    EXPECT_STREQ(type.GetProductionName(), "No production name");
    EXPECT_EQ(type.GetValue1(), 1);
    const std::string longName(300, 'x');
    type.SetNumber(7);
    type.SetInternalName(longName.c_str());
    type.SetShelterName("cave");
    type.SetValue2(-9);
    std::vector<u8> bytes;
    type.Write(bytes);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kResourceTypeRecordSize));
    CResourceType back;
    back.Read(bytes.data());
    EXPECT_EQ(back.GetNumber(), 7);
    EXPECT_EQ(std::string(back.GetInternalName()), longName.substr(0, 127));
    EXPECT_STREQ(back.GetShelterName(), "cave");
    // A name that was never set goes through the record as its default text.
    EXPECT_STREQ(back.GetFoodName(), "No food name");
    EXPECT_EQ(back.GetValue2(), -9);
}

// ---------------------------------------------------------------- files

TEST(ResourceTypeFile, TwentyTypesRoundTripAndShortFilesAreRefused) {
    CResourceTypeTable table;
    for (int i = 1; i <= 20; ++i)
        table.Add(NewType(i, ("type" + std::to_string(i)).c_str()));
    const std::vector<u8> bytes = WriteResourceTypeTable(table);
    // A 4-byte count followed by 20 records of 652 bytes: 4 + 20 * 652 = 13044.
    EXPECT_EQ(bytes.size(), 13044u);
    CResourceTypeTable back;
    ASSERT_EQ(LoadResourceTypes(bytes, back, nullptr), 0);
    EXPECT_EQ(back.CountTypes(), 20);
    EXPECT_EQ(back.FindNumber("type13"), 13);
    // Loading also moves the next free number past the highest one loaded, so a type allocated
    // later does not replace a loaded one.
    EXPECT_EQ(back.GetNextNumber(), 21);
    EXPECT_EQ(WriteResourceTypeTable(back), bytes);

    // keep is how many bytes remain and count is what the leading count claims. In turn: nothing
    // at all, a cut inside the count, the last record one byte short, a count with no record
    // behind it, and a count whose size in bytes would overflow 32 bits.
    struct Case {
        size_t keep;
        u32 count;
    } cases[] = {{0, 0}, {3, 0}, {bytes.size() - 1, 20}, {4, 1}, {bytes.size(), 0x7FFFFFFF}};
    for (const Case& c : cases) {
        std::vector<u8> cut(bytes.begin(), bytes.begin() + static_cast<long>(c.keep));
        // With fewer than four bytes kept there is no room for the count, and storing it would
        // write past the vector.
        if (c.keep >= 4) StoreLe32(cut.data(), c.count);
        std::string error;
        EXPECT_EQ(LoadResourceTypes(cut, back, &error), -1) << c.keep;
        EXPECT_NE(error.find("../.rundir/restypes.mul"), std::string::npos) << error;
        EXPECT_EQ(back.CountTypes(), 20) << "left as it was";
    }
}

TEST(ResourceTypeFile, TypeNumbersFromTheFileAreChecked) {
    CResourceTypeTable source;
    source.Add(NewType(3, "three"));
    std::vector<u8> bytes = WriteResourceTypeTable(source);
    // Offset 4 is the first record's number, right after the count. A bad number costs only that
    // record and a log line; the load still returns 0, unlike a wrong count, which refuses the
    // whole file.
    StoreLe32(bytes.data() + 4, 5000);  // a number past the table
    CResourceTypeTable back;
    LogCapture log;
    ASSERT_EQ(LoadResourceTypes(bytes, back, nullptr), 0);
    EXPECT_EQ(back.CountTypes(), 0);
    EXPECT_EQ(log.FromSource("resources").size(), 1u);
}

class ItemResourceFile : public WorldTest {};

TEST_F(ItemResourceFile, PrototypesRoundTripAndCurrentAmountsStayWithinCapacity) {
    std::vector<u8> empty = WriteItemResourceTable();
    // Every one of the 0x4000 prototypes has a 4-byte count, even with no entries, so the smallest
    // file is 65536 bytes. Each entry adds 33 more.
    EXPECT_EQ(empty.size(), 0x4000u * 4);
    CCountedObject* gold = g_objectManager.GetResourcePrototype(3821);
    gold->AddResource(8, kResourceHeld, 1, 0, 1);
    gold->AddResource(9, 1, 5, 6, 7);
    g_objectManager.GetResourcePrototype(0x3FFF)->AddResource(2, kResourceHeld, 10, 1, 50);
    const std::vector<u8> bytes = WriteItemResourceTable();
    EXPECT_EQ(bytes.size(), 0x4000u * 4 + 3 * 33);
    // Taken before the load because the load goes into the same prototypes the bytes came from; it
    // has to replace their lists, not add to them.
    const auto before = HeldThirds(*gold);
    ASSERT_EQ(LoadItemResources(bytes, nullptr), 0);
    EXPECT_EQ(HeldThirds(*gold), before);
    // A current amount above the capacity is lowered to it.
    EXPECT_EQ(HeldThirds(*g_objectManager.GetResourcePrototype(0x3FFF)),
              (std::vector<std::pair<int, s32>>{{2, 10}}));
}

TEST_F(ItemResourceFile, CountsPastTheBytesAreRefusedNamingTheFile) {
    g_objectManager.GetResourcePrototype(3821)->AddResource(8, kResourceHeld, 1, 0, 1);
    const std::vector<u8> good = WriteItemResourceTable();
    // A count of 0 leaves the bytes unpatched, so the first three cases only shorten the file. The
    // last claims 2000 entries for prototype 100: at 33 bytes each that is 66000, more than the
    // whole file of 65569.
    struct Case {
        size_t keep;
        size_t countAt;
        u32 count;
    } cases[] = {
        {0, 0, 0},
        {good.size() - 1, 0, 0},
        {0x4000u * 2, 0, 0},
        {good.size(), 0, 0xFFFFFFFF},
        {good.size(), 4 * 100, 2000},
    };
    for (const Case& c : cases) {
        std::vector<u8> bad(good.begin(), good.begin() + static_cast<long>(c.keep));
        if (c.count) StoreLe32(bad.data() + c.countAt, c.count);
        std::string error;
        EXPECT_EQ(LoadItemResources(bad, &error), -1) << c.keep;
        EXPECT_NE(error.find("../.rundir/itemres.mul"), std::string::npos) << error;
        // One entry, neither dropped nor doubled: the bytes must be checked before any prototype
        // is touched.
        EXPECT_EQ(g_objectManager.GetResourcePrototype(3821)->CountResourceEntries(), 1)
            << "nothing changed";
    }
}

// ---------------------------------------------------------------- resource lists

TEST_F(ItemResourceFile, InsertingTheSameTypeAndKindFoldsTheAmounts) {
    CItem* item = NewItem();
    item->AddResource(4, kResourceHeld, 10, 1, 10);
    item->AddResource(5, kResourceHeld, 3, 0, 3);
    item->AddResource(4, kResourceHeld, 7, 2, 6);
    item->AddResource(4, 1, 100, 0, 100);  // another kind stays apart
    EXPECT_EQ(item->CountResourceEntries(), 3);
    // Each of the three amounts is summed on its own: 10 + 7, 1 + 2 and 10 + 6.
    ResourceEntry* four = item->FindResource(4, kResourceHeld);
    EXPECT_EQ(four->amounts[0], 17);
    EXPECT_EQ(four->amounts[1], 3);
    EXPECT_EQ(four->amounts[2], 16);
    // Sums stop at the end of the range instead of wrapping.
    item->AddResource(5, kResourceHeld, INT_MAX, 0, INT_MAX);
    EXPECT_EQ(item->GetResourceAmount(5), INT_MAX);
    EXPECT_EQ(item->FindResource(0, kResourceHeld), nullptr);
}

TEST_F(ItemResourceFile, TakingFiftyFromThirtyAndFortyMovesOneWholeAndSplitsTheOther) {
    CItem* source = NewItem();
    CItem* dest = NewItem();
    source->AddResource(4, kResourceHeld, 40, 0, 40);
    source->AddResource(6, kResourceHeld, 99, 0, 99);
    // Added as held, this would fold into the 40 above; going in under another kind and switching
    // afterwards is what gives two held entries of one type.
    ResourceEntry* thirty = source->AddResource(4, 2, 30, 0, 30);  // kind 2 is not held
    thirty->kind = kResourceHeld;                                  // (two held entries of 4)
    dest->TakeResources(source, 50, 4);
    EXPECT_EQ(dest->GetResourceAmount(4), 50);
    // 30 + 40 - 50 leaves 20, whichever entry is moved whole.
    EXPECT_EQ(source->GetResourceAmount(4), 20);
    EXPECT_EQ(source->GetResourceAmount(6), 99);
    // Over every type when the type is negative; nothing for 0 or from itself.
    dest->TakeResources(source, 0, -1);
    dest->TakeResources(dest, 10, -1);
    EXPECT_EQ(dest->GetResourceAmount(4), 50);
    // Asking for more than there is takes all that is left, 20 of type 4 and 99 of type 6, and an
    // item's emptied entries are unlinked, so the list ends null.
    dest->TakeResources(source, 1000, -1);
    EXPECT_EQ(source->GetResources(), nullptr);
    EXPECT_EQ(dest->GetResourceAmount(6), 99);
}

TEST_F(ItemResourceFile, ADrainedSectorHolderKeepsItsEntryForRegrowth) {
    auto* holder = new CSectorResources;
    holder->AddResource(4, kResourceHeld, 100, 5, 30);  // capacity, regrowth, current
    CItem* taker = NewItem();
    taker->TakeResources(holder, 50, 4);
    // The take is bounded by the current amount of 30, not by the capacity of 100.
    EXPECT_EQ(taker->GetResourceAmount(4), 30);
    ResourceEntry* kept = holder->FindResource(4, kResourceHeld);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->amounts[0], 100);
    EXPECT_EQ(kept->amounts[2], 0);
    // Removing from an entry already at zero must not unlink it either, or the capacity and
    // regrowth it carries would be lost.
    holder->RemoveResourceAmount(10, 4);
    EXPECT_NE(holder->FindResource(4, kResourceHeld), nullptr);
}

TEST_F(ItemResourceFile, ScaledCopiesStartFullAndNeverOverflow) {
    ResourceEntry prototype;
    prototype.type = 4;
    prototype.amounts[0] = 10;
    prototype.amounts[1] = 2;
    CItem* item = NewItem();
    // The third amount comes from the scaled capacity, 10 * 3 = 30, not from the prototype's own
    // third amount, which is not set here.
    ResourceEntry* copy = item->AddScaledCopy(prototype, 3);
    EXPECT_EQ(copy->amounts[0], 30);
    EXPECT_EQ(copy->amounts[1], 6);
    EXPECT_EQ(copy->amounts[2], 30);
    prototype.type = 5;
    prototype.amounts[0] = 1 << 20;
    prototype.amounts[1] = -(1 << 20);
    // 2^20 times 2^20 is 2^40, far beyond 32 bits, so the product has to be limited to the range
    // before it is stored, at either end according to its sign.
    copy = item->AddScaledCopy(prototype, 1 << 20);
    EXPECT_EQ(copy->amounts[0], INT_MAX);
    EXPECT_EQ(copy->amounts[1], INT_MIN);
    EXPECT_EQ(copy->amounts[2], INT_MAX);
    s32 out = 0;
    // Valid indexes are 0 to 2; index 3 is refused through the return value.
    EXPECT_FALSE(ResourceEntry::GetAmount(copy, 3, out));
    ResourceEntry::AddToAmount(copy, 0, 5);
    EXPECT_EQ(copy->amounts[0], INT_MAX);
}

}  // namespace
