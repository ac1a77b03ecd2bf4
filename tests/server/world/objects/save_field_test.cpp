// The save field tables: what a class writes, that class or a more general one reads back.
#include "server/world/objects/save_field.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "server/world/items/container.h"
#include "server/world/items/weapon.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_fields.h"
#include "server/world/players/player.h"

namespace {

// The keys a table writes, and the keys it reads.
struct Keys {
    std::vector<std::string> written;
    std::vector<std::string> read;
};

template <class T>
Keys KeysOf(std::span<const SaveField<T>> rows) {
    Keys keys;
    for (const SaveField<T>& row : rows) {
        if (row.write) keys.written.push_back(row.key);
        if (row.read) keys.read.push_back(row.key);
    }
    return keys;
}

bool ReadBy(const std::string& key, const std::vector<Keys>& tables) {
    for (const Keys& t : tables) {
        for (const std::string& read : t.read) {
            if (read == key) return true;
        }
    }
    return false;
}

TEST(SaveFieldTables, EveryWrittenKeyIsReadBackByItsClassOrAMoreGeneralOne) {
    const Keys item = KeysOf(ObjectFieldAccess::ItemFields());
    const Keys weapon = KeysOf(ObjectFieldAccess::WeaponFields());
    const Keys corpse = KeysOf(ObjectFieldAccess::CorpseFields());
    const Keys mobile = KeysOf(ObjectFieldAccess::MobileFields());
    const Keys npc = KeysOf(ObjectFieldAccess::NpcFields());
    const Keys shop = KeysOf(ObjectFieldAccess::ShopKeeperFields());
    const Keys player = KeysOf(ObjectFieldAccess::PlayerFields());
    struct Chain {
        const char* name;
        const Keys& table;
        std::vector<Keys> readers;  // the class and the classes it derives from
    } chains[] = {
        {"item", item, {item}},
        {"weapon", weapon, {weapon, item}},
        {"corpse", corpse, {corpse, item}},
        {"mobile", mobile, {mobile, item}},
        {"npc", npc, {npc, mobile, item}},
        {"shopkeeper", shop, {shop, npc, mobile, item}},
        {"player", player, {player, mobile, item}},
    };
    for (const Chain& c : chains) {
        EXPECT_FALSE(c.table.written.empty()) << c.name;
        for (const std::string& key : c.table.written)
            EXPECT_TRUE(ReadBy(key, c.readers)) << c.name << " writes " << key;
    }
    // The mobile writes the pair of a skill under one row; its second key is read too.
    EXPECT_TRUE(ReadBy("skillmod", {mobile}));
}

// Every class table is checked by a static_assert; the check itself must catch a repeat.
TEST(SaveFieldTables, ARepeatedKeyIsCaught) {
    const SaveField<CItem> once[] = {{"hue", nullptr, nullptr}, {"type", nullptr, nullptr}};
    const SaveField<CItem> twice[] = {
        {"hue", nullptr, nullptr}, {"type", nullptr, nullptr}, {"hue", nullptr, nullptr}};
    EXPECT_TRUE(SaveFieldKeysAreUnique<CItem>(once));
    EXPECT_FALSE(SaveFieldKeysAreUnique<CItem>(twice));
}

// The loader's number reader takes what the C library's strtoll takes in base 10: the value
// and where reading stops, for blanks, signs, no digits and values past either end. It does so
// reading eight bytes at a time too (a text inside a record, with bytes after its NUL that may
// be read): digits run into the neighbours of '0' and '9' and past eight and sixteen, and a
// digit after the NUL is never taken.
TEST(SaveFieldNumbers, ReadAsStrtollReadsThem) {
    const char* cases[] = {"0",
                           "42",
                           "-17 3 9",
                           "  +8x",
                           "\t\n\v\f\r 5",
                           "",
                           "   ",
                           "-",
                           "+ 4",
                           "abc",
                           "007",
                           "123456789012345678",
                           "-123456789012345678",
                           "9223372036854775807",
                           "9223372036854775808",
                           "-9223372036854775808",
                           "-9223372036854775809",
                           "99999999999999999999999 1",
                           "-99999999999999999999999",
                           "4294967296 -2147483648",
                           "1",
                           "1234567",
                           "12345678",
                           "123456789",
                           "1073741825",
                           "000000001234",
                           "1234567890123456",
                           "12345678901234567",
                           "1234567/9",
                           "123:5",
                           "98765432;",
                           "1?",
                           "7@",
                           "4 5 6",
                           "66\xfa" "77",
                           "12\xff",
                           "3\x80"};
    for (const char* text : cases) {
        char* wantEnd = nullptr;
        const long long want = std::strtoll(text, &wantEnd, 10);
        const char* end = nullptr;
        EXPECT_EQ(ParseSavedNumber(text, &end), want) << "'" << text << "'";
        EXPECT_EQ(end, wantEnd) << "'" << text << "'";
        // The same text in a record: its NUL, then digits the reader may see but must not take.
        std::string record = std::string(text) + '\0' + "99999999999999999999";
        const char* inRecord = nullptr;
        EXPECT_EQ(ParseSavedNumber(record.data(), &inRecord, record.data() + record.size()), want)
            << "'" << text << "' in a record";
        EXPECT_EQ(inRecord - record.data(), wantEnd - text) << "'" << text << "' in a record";
    }
}

// A record's reader finds each key's row through the table's index, and nothing for a key the
// table does not read (a row that only writes, or an unknown key).
TEST(SaveFieldNumbers, TheIndexFindsEveryReadingRowOfATable) {
    const std::span<const SaveField<CItem>> rows = ObjectFieldAccess::ItemFields();
    const SaveFieldIndex<CItem> index(rows);
    for (const SaveField<CItem>& row : rows) {
        const SaveField<CItem>* found = index.Find(SaveFieldKey(row.key));
        EXPECT_EQ(found, row.read ? &row : nullptr) << row.key;
    }
    EXPECT_EQ(index.Find(SaveFieldKey("no such key")), nullptr);
    EXPECT_EQ(index.Find(SaveFieldKey("")), nullptr);
}

}  // namespace
