// Item property, decay and book builtins from compiled scripts: what the tile data says of a
// graphic (out-of-range graphics name themselves "BUG!", the article by its two flags), decay
// counts (negative keeps an item for good, larger numbers keep 8 bits) and the three decay
// modes, the status byte and a weight set by script, and books read-only and writable.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "server/world/items/books.h"
#include "server/world/items/container.h"
#include "server/world/items/decay.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

// First of four graphics in a row, 200 to 203. SetUp fills each from its offset, so the offset 0
// to 3 doubles as the pair of article flags.
constexpr int kNoArticle = 200;
constexpr int kBook = 4081;

class ItemPropertyBuiltins : public BuiltinScriptTest {
protected:
    // Changes the tile data that the fixture holds after its own SetUp, and keeps a copy of
    // g_decay because setDecayTest rewrites that global.
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        saved_ = g_decay;
        for (int i = 0; i < 4; ++i) {
            StaticTileRecord* r = GetTileData().MutableStatic(kNoArticle + i);
            r->flags = static_cast<u32>(i) << 14;  // none, 0x4000, 0x8000, both
            // Wider than 16 bits on purpose, since getMiscData answers the low 16: for i = 3 the
            // value is 0x12348, and 0x2348 is the 9032 expected below.
            r->value = 0x12345u + static_cast<u32>(i);
            // Read back by getQuality: graphic 203 gets layer 13, the third number in its row.
            r->layer = static_cast<u8>(10 + i);
            r->height = 7;
            std::snprintf(r->name, sizeof r->name, "thing %d", i);
        }
        StaticTileRecord* book = GetTileData().MutableStatic(kBook);
        // The page count getBookPages falls back on while a book carries no bookPages variable of
        // its own.
        book->value = 16;
        std::snprintf(book->name, sizeof book->name, "book");
    }
    // g_decay and the read-only books are global, so whatever a test leaves in them would reach
    // the next one.
    void TearDown() override {
        g_decay = saved_;
        GetReadOnlyBooks().Clear();
        BuiltinScriptTest::TearDown();
    }
    // Runs a script with a user and the number it reads as "n". The third argument of RunProbe, a
    // second object, is 0 because these scripts don't read one that way.
    CItem* Probe(const char* cls, u32 user, int n = 0) { return RunProbe(cls, user, 0, n); }
    DecaySettings saved_;
};

// One script serves both loops: "o" depends on the user alone, "name" and "article" on the number
// alone, so each loop checks its own variables and ignores the rest.
TEST_F(ItemPropertyBuiltins, TileDataOfObjectsAndGraphics) {
    Compile({{"tiles", R"(
trigger use {
    setObjVar(this, "o", "" + getQuantity(user) + "," + getMiscData(user) + "," + getQuality(user) + "," + getHeight(user) + "," + getSurfaceHeight(user));
    int n = getObjVar(this, "n");
    setObjVar(this, "name", getNameByType(n));
    setObjVar(this, "article", getArticle(n));
    return 1;
}
)"}});
    struct Object {
        const char* what;
        int graphic;  // 0: no object
        const char* answers;
    };
    // The answers stand in the order quantity, misc data, quality, height, surface height. The
    // last two differ for the bridge part alone: height 4, but 2 to stand on.
    const Object objects[] = {
        {"pebble", kPlainItem, "1,1,0,1,1"},
        {"both articles", kNoArticle + 3, "1,9032,13,7,7"},
        {"bridge: half its height to stand on", kBridgePart, "1,0,0,4,2"},
        {"nothing", 0, "0,0,0,0,0"},
    };
    for (const Object& o : objects) {
        // Serial 0 gives the script no user, and each of the five builtins must then answer 0.
        const u32 serial = o.graphic ? PlacedItem(10, 10, 0, o.graphic)->GetSerial() : 0;
        EXPECT_EQ(VarText(Probe("tiles", serial), "o"), o.answers) << o.what;
    }
    struct Graphic {
        int type;
        const char* name;
        const char* article;
    };
    // Flag 0x4000 alone gives "a", both flags give "the". 16383 and 16384 sit on either side of
    // the upper limit, and -1 checks that a negative number is caught too.
    const Graphic graphics[] = {
        {kNoArticle, "thing 0", ""},
        {kNoArticle + 1, "thing 1", "a"},
        {kNoArticle + 2, "thing 2", ""},
        {kNoArticle + 3, "thing 3", "the"},
        {16383, "", ""},
        {16384, "BUG!", "BUG!"},
        {-1, "BUG!", "BUG!"},
    };
    for (const Graphic& g : graphics) {
        CItem* probe = Probe("tiles", 0, g.type);
        EXPECT_EQ(VarText(probe, "name"), g.name) << g.type;
        EXPECT_EQ(VarText(probe, "article"), g.article) << g.type;
    }
}

// The count script joins the answer of setDecayCount to the count read back, without a separator.
// "144" is therefore 1 for success and then 44, which is 300 - 256.
TEST_F(ItemPropertyBuiltins, DecayCountsAndTheThreeModes) {
    Compile({{"count", R"(
trigger use {
    string s = "" + setDecayCount(user, -5) + getDecayCount(user);
    s = s + "," + setDecayCount(user, 300) + getDecayCount(user);
    s = s + "," + setDecayCount(user, 255) + getDecayCount(user);
    setObjVar(this, "s", s);
    return 1;
}
)"},
             {"mode", R"(
trigger use {
    setDecayTest(getObjVar(this, "n"));
    setObjVar(this, "s", "" + getDecayInterval() + "," + getDecayMax(user) + "," + getDefaultDieDecay() + "," + getHomeDecayRate() + "," + getNonHomeDecayRate());
    return 1;
}
)"}});
    CItem* item = PlacedItem(10, 10, 0);
    // -5 is stored as 255, the same value an explicit 255 gives, so the first and last parts are
    // equal.
    EXPECT_EQ(VarText(Probe("count", item->GetSerial()), "s"), "1255,144,1255");
    // Without an object the setter answers 0 and the getter -10, hence "0-10".
    EXPECT_EQ(VarText(Probe("count", 0), "s"), "0-10,0-10,0-10");
    struct Mode {
        int mode;
        const char* answers;
    };
    // The answers are interval, the object's maximum, default die decay, home rate and non-home
    // rate. Modes 2 and -7 give the same row, so a number other than 0 and 1 isn't refused here
    // but lands in the third mode.
    const Mode modes[] = {
        {0, "16384,250,250,112,112"},
        {1, "32,72,72,18,6"},
        {2, "0,255,255,0,0"},
        {-7, "0,255,255,0,0"},
    };
    for (const Mode& m : modes) {
        // A start value other than 0 is needed, or the check below would pass even if setDecayTest
        // never touched the position.
        g_decay.position = 99;
        EXPECT_EQ(VarText(Probe("mode", item->GetSerial(), m.mode), "s"), m.answers) << m.mode;
        EXPECT_EQ(g_decay.position, 0) << "the sweep starts again at bucket 0";
    }
    // Of the five answers just getDecayMax looks at the object: it turns to -10, while the other
    // four stay those of mode 1.
    EXPECT_EQ(VarText(Probe("mode", 0, 1), "s"), "32,-10,72,18,6");
}

// The four digits of "s" are, in order: bit 0x08 after setting it, the mask 0x09, bit 0x08 after
// clearing it, and bit 1 after overloadWeight. The mask answers 1, a yes or no, not the bits that
// matched.
TEST_F(ItemPropertyBuiltins, StatusBitsAndAWeightSetByScript) {
    Compile({{"status", R"(
trigger use {
    setStatus(user, 0x08, 1);
    string s = "" + getStatus(user, 0x08) + getStatus(user, 0x09);
    setStatus(user, 0x08, 0);
    s = s + getStatus(user, 0x08);
    overloadWeight(user, 50);
    s = s + getStatus(user, 1);
    setObjVar(this, "s", s);
    recalcWeight(getObjVar(this, "bag"));
    return 1;
}
)"}});
    CItem* bag = PlacedItem(10, 10, 0, kBag);
    CItem* stone = NewItem();
    ASSERT_TRUE(stone->AddToContainer(bag, Location(1, 1, 0)));
    // Taken with the stone already inside, so it includes the stone's own weight of 1. That is why
    // the later checks take 1 off before adding 50.
    const int before = bag->AsContainer()->GetCachedContentWeight();
    // Built by hand and not through Probe, because the script needs "bag" set before it runs.
    CItem* probe = Scripted("status", 60, 60);
    ObjVars::Set(probe->ScriptAttachments(), "bag", kTypeObject,
                 ScriptListValue::Int(static_cast<s32>(bag->GetSerial())));
    Use(probe, stone->GetSerial());
    EXPECT_EQ(VarText(probe, "s"), "1101");
    // The weight set by script is kept in an object variable of the stone, so it can be read back
    // apart from the bag's total.
    s32 weight = 0;
    EXPECT_TRUE(stone->GetObjVarIntChecked("overloadedWeight", weight));
    EXPECT_EQ(weight, 50);
    EXPECT_EQ(stone->GetContainer(), bag) << "back where it was";
    EXPECT_EQ(bag->AsContainer()->GetCachedContentWeight(), before - 1 + 50);
    // recalcWeight rebuilds a bag's weight from what it holds.
    bag->AsContainer()->RemoveContentWeight(30);
    // With no user the stone isn't weighed again, so recalcWeight alone must make up for the 30
    // just taken off the cached total.
    Use(probe, 0);
    EXPECT_EQ(bag->AsContainer()->GetCachedContentWeight(), before - 1 + 50);
}

// Script order matters: copybook runs before setROBookNum, so the destination has no number from
// this run when the copy is tried. Titles are asked for a filled slot, an unfilled one and two
// numbers that have no book.
TEST_F(ItemPropertyBuiltins, ReadOnlyAndWritableBooks) {
    BookRecord lore;
    lore.title = "Lore of the Isle";
    GetReadOnlyBooks().Set(3, lore);
    Compile({{"books", R"(
trigger use {
    obj o = getObjVar(this, "o");
    string s = "" + getBookPages(user) + "," + copybook(user, user) + "," + copybook(user, o);
    setROBookNum(o, 70000);
    setObjVar(this, "s", s);
    setObjVar(this, "titles", getROBookTitle(3) + "|" + getROBookTitle(4) + "|" + getROBookTitle(1024) + "|" + getROBookTitle(-1));
    return 1;
}
)"}});
    CItem* source = PlacedItem(10, 10, 0, kBook);
    SetBookTitle(*source, "My Days");
    SetBookPageText(*source, 1, {"It rained."});
    CItem* fresh = PlacedItem(11, 10, 0, kBook);
    CItem* opened = PlacedItem(12, 10, 0, kBook);
    ObjVars::Set(opened->ScriptAttachments(), "bookStatus", kTypeInt, ScriptListValue::Int(1));
    CItem* sealed = PlacedItem(13, 10, 0, kBook);
    // 256 is 0x100, so its low 8 bits are 0 and the book counts as never opened, although the
    // variable isn't zero.
    ObjVars::Set(sealed->ScriptAttachments(), "bookStatus", kTypeInt, ScriptListValue::Int(256));
    CItem* stone = PlacedItem(14, 10, 0);
    struct Case {
        const char* what;
        CItem* destination;
        const char* answers;
    };
    // The answers are the source's page count, the copy onto itself, which is refused, and the
    // copy to the destination.
    const Case cases[] = {
        {"never opened", fresh, "16,0,0"},
        {"opened", opened, "16,0,1"},
        {"a status whose low 8 bits are 0", sealed, "16,0,0"},
        {"not a book", stone, "16,0,0"},
    };
    for (const Case& c : cases) {
        CItem* probe = Scripted("books", 60, 60);
        ObjVars::Set(probe->ScriptAttachments(), "o", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(c.destination->GetSerial())));
        Use(probe, source->GetSerial());
        EXPECT_EQ(VarText(probe, "s"), c.answers) << c.what;
        EXPECT_EQ(VarText(probe, "titles"),
                  "Lore of the Isle|A Buggy Book|A Buggy Book|A Buggy Book");
    }
    // Still the copied title, although setROBookNum gave this book a number after the copy.
    EXPECT_EQ(GetBookTitle(*opened), "My Days");
    EXPECT_EQ(GetBookPageLines(*opened, 1), std::vector<std::string>{"It rained."});
    EXPECT_EQ(GetBookTitle(*source), "My Days") << "copybook(b, b) left it alone";
    s32 number = 0;
    // setROBookNum doesn't ask for a book: the stone took the number that copybook's refusal left
    // it without. 70000 keeps its low 16 bits, 70000 - 65536 = 4464.
    EXPECT_TRUE(stone->GetObjVarIntChecked("bookNum", number));
    EXPECT_EQ(number, 4464);
    // A page count of its own.
    ObjVars::Set(source->ScriptAttachments(), "bookPages", kTypeInt, ScriptListValue::Int(70001));
    // This probe has no "o", so just the page count in front is compared: 70001 - 65536 = 4465,
    // which also shows that the variable wins over the tile's 16.
    CItem* probe = Scripted("books", 60, 60);
    Use(probe, source->GetSerial());
    EXPECT_EQ(VarText(probe, "s").substr(0, 5), "4465,");
}

}  // namespace
