/*
 * Checks the generated demo world, from its raw bytes up to what the server's own readers make of
 * them. BuildServerDataMembers returns a map from path to file bytes, and the first tests look at
 * its paths, sizes and checksums and at a second, smaller world. The later ones take the tile set
 * and the hues directly, then pass the economy files and the type script list to the server's
 * loaders and look at what was loaded. The economy test fills the prototypes of the global object
 * manager, so it has to clear them when it is done.
 */
#include "tools/content_builder/demo_content.h"

#include <gtest/gtest.h>

#include <set>

#include "script/compiler/script_compiler.h"
#include "server/world/items/books.h"
#include "server/world/map/tile_data.h"
#include "server/world/objects/object_manager.h"
#include "server/world/persistence/world_data_files.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_tables.h"
#include "server/world/resources/resource_type.h"
#include "tests/test_paths.h"
#include "tools/content_builder/economy_content.h"
#include "tools/content_builder/file_checksum.h"
#include "tools/content_builder/tile_set.h"

namespace {

TEST(DemoContent, TheMembersAndTheirSizes) {
    // The world is 1024 by 1024 tiles and a map block covers 8 by 8, which makes 128 by 128
    // blocks. Each block takes 196 bytes in map0.mul (a 4-byte header and 64 cells of 3 bytes), so
    // 3,211,264 in all, and 12 bytes in staidx0.mul, so 196,608.
    const DataMembers members = BuildServerDataMembers("ZQGoldDemo", 0, 0, 1024, 1024);
    // Fixed sizes are written as sums so that a new record changes one term. restypes.mul is 4 +
    // 25 * 652 = 16,304 bytes. itemres.mul is 65,536 bytes plus 28 records of 33, so 66,460; one
    // more need turns the 9 into 10.
    struct Case {
        const char* path;
        size_t size;  // 0: any non-empty size
    } cases[] = {
        {"../.rundir/ZQGoldDemo/map0.mul", 128u * 128 * 196},
        {"../.rundir/ZQGoldDemo/staidx0.mul", 128u * 128 * 12},
        {"../.rundir/ZQGoldDemo/statics0.mul", 0},
        {"../.rundir/ZQGoldDemo/resregions.txt", 0},
        {"../.rundir/tiledata.mul", static_cast<size_t>(kTileDataFileSize)},
        {"../.rundir/hues.mul", static_cast<size_t>(kHuesFileSize)},
        {"../.rundir/animdata.mul", static_cast<size_t>(kAnimDataFileSize)},
        {"../.rundir/artdim.dat", static_cast<size_t>(kArtDimFileSize)},
        {"../.rundir/time.mul", 4},
        {"../.rundir/scripts/objscr.txt", 0},
        {"../.rundir/restypes.mul", 4u + 25 * 652},
        {"../.rundir/itemres.mul", 0x4000u * 4 + (9 + 19) * 33},  // needs, then yields
        {"../.rundir/skills.txt", 0},
        {"../.rundir/multi.txt", 0},
        {"../.rundir/weather.txt", 0},
        {"../.rundir/books.idx", kReadOnlyBookSlots * kBookIndexEntrySize},
        {"../.rundir/books.mul", 0},
        {"../.rundir/weapons/weapon.1", 0},
        {"../.rundir/weapons/weapon.2", 0},
        {"../.rundir/weapons/weapon.3", 0},
        {"../.rundir/weapons/weapon.4", 0},
        {"../.rundir/weapons/weapon.5", 0},
        {"../.rundir/weapons/weapon.6", 0},
        {"../.rundir/weapons/weapon.7", 0},
        {"../.rundir/weapons/weapon.8", 0},
        {"../.rundir/weapons/weapon.9", 0},
        {"../.rundir/weapons/weapon.10", 0},
        {"../.rundir/weapons/weapon.11", 0},
        {"../.rundir/weapons/weapon.12", 0},
        {"../.rundir/weapons/weapon.13", 0},
        {"../.rundir/weapons/weapon.14", 0},
        {"../.rundir/weapons/weapon.15", 0},
        {"../.rundir/weapons/weapon.16", 0},
        {"../.rundir/weapons/weapon.17", 0},
        {"../.rundir/weapons/weapon.18", 0},
        {"../.rundir/weapons/weapon.19", 0},
    };
    // The loop looks up listed paths only, so this count is what catches a member added to the
    // builder without a row here. It does not stop the test, so the loop can still name a path
    // that is missing.
    EXPECT_EQ(members.size(), std::size(cases));
    for (const Case& c : cases) {
        auto it = members.find(c.path);
        // Has to stop the test, because the iterator is dereferenced right after.
        ASSERT_NE(it, members.end()) << c.path;
        if (c.size) {
            EXPECT_EQ(it->second.size(), c.size) << c.path;
        } else {
            EXPECT_FALSE(it->second.empty()) << c.path;
        }
    }
    // A static is a 7-byte record, so a remainder would mean a cut or misaligned one. The number
    // of statics depends on the generated world, which is why the table gives no exact size.
    EXPECT_EQ(members.at("../.rundir/ZQGoldDemo/statics0.mul").size() % 7, 0u);
}

// The same bytes on every build: the generators use integer arithmetic and fixed rules only.
// A change to the demo world changes these sums on purpose; update them with it.
TEST(DemoContent, BytesAreTheSameOnEveryBuild) {
    const DataMembers first = BuildServerDataMembers("ZQGoldDemo", 0, 0, 1024, 1024);
    const DataMembers second = BuildServerDataMembers("ZQGoldDemo", 0, 0, 1024, 1024);
    // Compares two builds within one process, which shows state carried from one call into the
    // next. The pinned sums below cover what this cannot see: a difference between one run or
    // machine and another.
    EXPECT_TRUE(first == second);
    const std::map<std::string, u64> expected = {
        {"../.rundir/ZQGoldDemo/map0.mul", 0x1ca692dd80dd34c2ull},
        {"../.rundir/ZQGoldDemo/resregions.txt", 0xb054a62e3f1ecfc1ull},
        {"../.rundir/ZQGoldDemo/staidx0.mul", 0x258e3cdc03160e6full},
        {"../.rundir/ZQGoldDemo/statics0.mul", 0xe20c2cfbcabfb8c5ull},
        {"../.rundir/animdata.mul", 0x9bcc2f601a92c553ull},
        {"../.rundir/artdim.dat", 0xb2bbb1c9e3110a08ull},
        {"../.rundir/hues.mul", 0x8fb7c3eae3f52f63ull},
        {"../.rundir/scripts/objscr.txt", 0xc7202d4363685c31ull},
        {"../.rundir/tiledata.mul", 0x08ddad8d3ec0a994ull},
        {"../.rundir/restypes.mul", 0x2ebda097bba83101ull},
        {"../.rundir/itemres.mul", 0xc65bb45f7c5870bbull},
        {"../.rundir/time.mul", 0xad002ab9f9463becull},
        {"../.rundir/multi.txt", 0x5c1d3abeaadbd566ull},
        {"../.rundir/weather.txt", 0x9babbc7e979e09c1ull},
        {"../.rundir/books.idx", 0xeecac7c922dcf727ull},
        {"../.rundir/books.mul", 0x4836332d0449c9cbull},
        {"../.rundir/skills.txt", 0xa6379cdcc695fc0full},
        {"../.rundir/weapons/weapon.1", 0x899aa5263071aeeeull},
        {"../.rundir/weapons/weapon.2", 0x91477e6eadb89d6bull},
        {"../.rundir/weapons/weapon.3", 0xda93d3a074cb3b89ull},
        {"../.rundir/weapons/weapon.4", 0x4858ad1f83fccb97ull},
        {"../.rundir/weapons/weapon.5", 0x44600b110a350cdbull},
        {"../.rundir/weapons/weapon.6", 0x580a97fa7538c827ull},
        {"../.rundir/weapons/weapon.7", 0x48cb951701878e9cull},
        {"../.rundir/weapons/weapon.8", 0x6cadad56b217d22ull},
        {"../.rundir/weapons/weapon.9", 0x3c33983af825c000ull},
        {"../.rundir/weapons/weapon.10", 0x9faffa714a13ed7dull},
        {"../.rundir/weapons/weapon.11", 0xf92302761ed3d466ull},
        {"../.rundir/weapons/weapon.12", 0xfc1a6e71bf4b80e2ull},
        {"../.rundir/weapons/weapon.13", 0x56ec914a8a8bc454ull},
        {"../.rundir/weapons/weapon.14", 0x63020147272a0fa0ull},
        {"../.rundir/weapons/weapon.15", 0x6e5a4973829953d6ull},
        {"../.rundir/weapons/weapon.16", 0x2ece556e845e1cb5ull},
        {"../.rundir/weapons/weapon.17", 0x3f8e27669994b0ecull},
        {"../.rundir/weapons/weapon.18", 0x89be8fd6c951a275ull},
        {"../.rundir/weapons/weapon.19", 0xc08c6c9ab5d14ba5ull},
    };
    // Walks the built members, not the pinned ones, and passes over a path that has no sum. The
    // comparison of the two sizes after the loop is what fails when a member is added or dropped.
    for (const auto& [path, bytes] : first) {
        auto it = expected.find(path);
        if (it != expected.end()) {
            // The failure message prints the new sum in hex, ready to be copied into the table
            // after an intended change.
            EXPECT_EQ(Fnv1a(bytes), it->second) << path << std::hex << " 0x" << Fnv1a(bytes);
        }
    }
    EXPECT_EQ(expected.size(), first.size());
}

TEST(DemoContent, OtherRectanglesAreCoveredToo) {
    // Starts away from the origin and is not square, so a builder that assumed 0, 0 or equal sides
    // would show here. 256 / 8 = 32 and 264 / 8 = 33 blocks give 32 * 33 * 196 = 206,976 bytes.
    const DataMembers members = BuildServerDataMembers("Small", 256, 512, 256, 264);
    EXPECT_EQ(members.at("../.rundir/Small/map0.mul").size(), 32u * 33 * 196);
    const std::string regions(members.at("../.rundir/Small/resregions.txt").begin(),
                              members.at("../.rundir/Small/resregions.txt").end());
    // The rectangle has to follow the name on the very next line, so the search string spans the
    // line break.
    EXPECT_NE(regions.find("Region Name: forest\nRegion Rect: "), std::string::npos);
}

TEST(DemoContent, TheTileSetNamesEveryTileItUses) {
    const TileSet& tiles = DemoTileSet();
    for (int graphic :
         {demo_tiles::kStoneWall, demo_tiles::kDoor, demo_tiles::kRoof, demo_tiles::kWoodFloor,
          demo_tiles::kBridge, demo_tiles::kTree, demo_tiles::kBackpack, demo_tiles::kLongSword,
          demo_tiles::kMap, demo_tiles::kGold, demo_tiles::kBoard}) {
        EXPECT_NE(tiles.statics[graphic].name[0], '\0') << graphic;
    }
    EXPECT_NE(tiles.statics[demo_tiles::kBackpack].flags & kTileContainer, 0u);
    // Wearables carry the wearable flag and their layer; the light-source flag is for lights.
    for (int graphic : {demo_tiles::kBackpack, demo_tiles::kLongSword, demo_tiles::kTunic,
                        demo_tiles::kShortHair, demo_tiles::kBeard}) {
        EXPECT_NE(tiles.statics[graphic].flags & kTileWearable, 0u) << graphic;
        EXPECT_EQ(tiles.statics[graphic].flags & kTileLightSource, 0u) << graphic;
    }
    EXPECT_EQ(tiles.statics[demo_tiles::kTunic].layer, 13);
    EXPECT_NE(tiles.statics[demo_tiles::kCampFire].flags & kTileAnimated, 0u);
    EXPECT_EQ(tiles.statics[demo_tiles::kBackpack].layer, 21);
    // The mask may hold several bits; any one of them is enough to pass.
    EXPECT_NE(tiles.statics[demo_tiles::kLongSword].flags & kTileWeaponFlags, 0u);
    EXPECT_NE(tiles.statics[demo_tiles::kDoor].flags & kTileDoor, 0u);
    // The open door is a graphic of its own, and it must not block, or an opened door would still
    // stop whoever walks through.
    EXPECT_EQ(tiles.statics[demo_tiles::kDoorOpen].flags & kTileImpassable, 0u);
    EXPECT_NE(tiles.statics[demo_tiles::kBridge].flags & kTileBridge, 0u);
    EXPECT_NE(tiles.statics[demo_tiles::kGold].flags & kTileGeneric, 0u);
    EXPECT_NE(tiles.land[demo_tiles::kWater].flags & kTileWet, 0u);
    EXPECT_NE(tiles.land[demo_tiles::kRock].flags & kTileBackground, 0u);
    // Hue families ramp from dark to light.
    const std::vector<HueRecord> hues = DemoHues();
    EXPECT_STREQ(hues[1].name, "red 1");
    // Compares entries 0 and 31 as plain numbers; the steps between them are not looked at.
    EXPECT_LT(hues[1].colours[0], hues[1].colours[31]);
}

// The server's readers take the demo's economy files as they are written, every name the
// server asks for is there, and every stackable graphic needs something per unit.
TEST(DemoContent, TheEconomyFilesReadBackWithEveryTypeAndNeed) {
    CResourceTypeTable types;
    const std::vector<u8> typeFile = DemoResourceTypesFile();
    // Zero means the file was accepted. The rest of the test looks names up in this table, so a
    // failed load ends it here.
    ASSERT_EQ(LoadResourceTypes(typeFile, types, nullptr), 0);
    // Writing the loaded table must give the same bytes again, which shows that the reader kept
    // every field the writer puts out.
    EXPECT_EQ(WriteResourceTypeTable(types), typeFile);
    for (const char* name :
         {"gold", "magic", "cloth", "wood", "water", "leather", "meat", "metal", "jewels", "good",
          "evil", "humans", "CARNIVOREMEAT", "bone", "weapon", "RIDABLE"}) {
        // Number 0 is the answer for an unknown name, so no real type may have it.
        EXPECT_NE(types.FindNumber(name), 0) << name;
    }
    // Together with the names above, this shows that no type was lost or merged while loading.
    EXPECT_EQ(types.CountTypes(), static_cast<int>(DemoResourceTypeNames().size()));

    const std::vector<u8> itemFile = DemoItemResourcesFile();
    // The loader takes no table: the entries go into the object manager's prototypes, which the
    // writer and the loop below then read.
    ASSERT_EQ(LoadItemResources(itemFile, nullptr), 0);
    EXPECT_EQ(WriteItemResourceTable(), itemFile);
    const TileSet& tiles = DemoTileSet();
    for (int graphic = 0; graphic < kTileCount; ++graphic) {
        // The entries of a graphic form a list linked through next, and a null head means that it
        // has none.
        const ResourceEntry* need = g_objectManager.GetResourcePrototype(graphic)->GetResources();
        // The goods the shops keep in units (swords, tunics, bags) need what they are made of.
        const bool shopGood = graphic == demo_tiles::kLongSword || graphic == demo_tiles::kTunic ||
                              graphic == demo_tiles::kBag;
        // Checked before the stackable flag and left with continue, so these three follow their
        // own rule: exactly one need, with a positive amount and a type that the table knows.
        if (shopGood) {
            ASSERT_NE(need, nullptr) << graphic;
            EXPECT_EQ(need->next, nullptr) << graphic;
            EXPECT_GT(need->amounts[0], 0) << graphic;
            EXPECT_NE(types.GetByNumber(need->type), nullptr) << graphic;
            continue;
        }
        if (!(tiles.statics[graphic].flags & kTileGeneric)) {
            // Only what the land yields (terrain prototypes, trees, the well and the vein)
            // holds resources there, and those grow back.
            for (const ResourceEntry* e = need; e; e = e->next) {
                // The terrain prototypes are the 22 graphics from 6500 to 6521, and the trees are
                // 4 in a row from kTree. A yield given to a graphic outside these ranges fails
                // until the condition is widened.
                const bool land = (graphic >= 6500 && graphic <= 6521) ||
                                  (graphic >= demo_tiles::kTree && graphic < demo_tiles::kTree + 4) ||
                                  graphic == demo_tiles::kWell || graphic == demo_tiles::kOreVein;
                EXPECT_TRUE(land) << graphic;
                EXPECT_GT(e->amounts[1], 0) << graphic;
            }
            continue;
        }
        // From here on the graphic is stackable. The first entry is the one that counts: it must
        // be a held resource with an amount above zero.
        ASSERT_NE(need, nullptr) << graphic;
        EXPECT_EQ(need->kind, kResourceHeld);
        EXPECT_GT(need->amounts[0], 0) << graphic;
        EXPECT_NE(types.GetByNumber(need->type), nullptr) << graphic;
    }
    const ResourceEntry* gold =
        g_objectManager.GetResourcePrototype(demo_tiles::kGold)->GetResources();
    // Gold must be made of the type named gold, not just of some known type.
    EXPECT_EQ(gold->type, types.FindNumber("gold"));
    // Leave no prototypes behind for other tests.
    for (int graphic = 0; graphic < kTileCount; ++graphic)
        g_objectManager.GetResourcePrototype(graphic)->ClearResources();
}

// Blood and the ghost's shroud are the graphics with a type script: the list the server reads
// names them, and the demo's scripts hold the class of that number (and the corpse's class).
TEST(DemoContent, BloodHasATypeScript) {
    const DataMembers members = BuildServerDataMembers("ZQGoldDemo", 0, 0, 1024, 1024);
    TypeScriptBitSet bits;
    // The list is taken from the built members, while the scripts below are compiled from the
    // source tree, so the test ties the two together. A missing path makes at() throw, which fails
    // the test.
    LoadTypeScriptList(members.at(kTypeScriptListPath), bits);
    // With the two bits tested below, a count of 2 means that no other graphic is in the list.
    // Giving another graphic a type script means raising this number.
    EXPECT_EQ(bits.count(), 2u);
    EXPECT_TRUE(bits.test(demo_tiles::kBlood));
    EXPECT_TRUE(bits.test(demo_tiles::kDeathRobe));
    std::vector<std::pair<std::string, std::vector<u8>>> compiled;
    std::string errors;
    ASSERT_TRUE(
        CompileScriptDirectory(std::string(TestSourceDir()) + "/content/scripts", compiled, errors))
        << errors;
    std::set<std::string> classes;
    for (const auto& [name, bytes] : compiled)
        classes.insert(name);
    // A type script's class is named by the graphic's decimal number with .m after it, so
    // renumbering a tile means renaming its script too.
    EXPECT_TRUE(classes.count(std::to_string(demo_tiles::kBlood) + ".m"));
    EXPECT_TRUE(classes.count(std::to_string(demo_tiles::kDeathRobe) + ".m"));
    EXPECT_TRUE(classes.count("corpse.m"));
}

}  // namespace
