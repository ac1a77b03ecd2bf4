// The demo's templates, name sets, regions and town file: the shipped content passes the
// strict checks, and each kind of mistake fails with its file and line.
#include "tools/content_builder/town_content.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/archive_builder.h"
#include "server/admin/login_scripts.h"
#include "server/area/regions.h"
#include "server/server_config.h"
#include "server/world/objects/object_templates.h"
#include "server/world/persistence/world_data_files.h"
#include "tests/support/text_file.h"
#include "tests/test_paths.h"
#include "tests/tools/content_builder/file_checksum.h"

namespace {

const std::string kContentDir = std::string(TestSourceDir()) + "/content";

// Reads the content with the builder's strict checks and then loads the same text into the
// server's own CTemplateTable, so the entries examined below are the ones the server would see.
TEST(TownContent, TheDemoContentPasses) {
    TownContent content;
    std::string error;
    ASSERT_TRUE(ReadTownContent(kContentDir, content, &error)) << error;
    EXPECT_GE(content.placements.size(), 15u);
    CTemplateTable table;
    table.LoadNamesText(content.names);
    // The defines go in before the templates that use them. The strength check further down
    // depends on this: it expects the value "4d10+20" and not the name of a define.
    table.LoadDefinesFrom(TextFile(content.defines).get());
    table.LoadTemplatesText(content.templates);
    for (int n :
         {10, 11, 12, 13, 14, 500, 501, 502, 1000, 1001, 1002, 1003, 1004, 1005, 2998, 2999})
        EXPECT_EQ(table.Contains(n), 1) << n;
    // Spawned creatures carry their frequency, regions and corpse name.
    const ObjectTemplate* wolf = table.Find(501);
    ASSERT_NE(wolf, nullptr);
    EXPECT_GT(wolf->frequency, 0);
    EXPECT_GT(wolf->regions.GetCount(), 0);
    EXPECT_STREQ(wolf->corpseName.CText(), "wolf");
    // The defines were substituted.
    int strengths = 0;
    // Counted as well as compared, since a wolf with no strength line would otherwise pass without
    // a single check.
    for (const TemplateEntry& e : wolf->entries) {
        if (e.code != kKeyStrength) continue;
        ++strengths;
        EXPECT_EQ(e.value, "4d10+20");
    }
    EXPECT_EQ(strengths, 1);
    // The fighting animals: what they sound like when they strike, are struck and die, their
    // natural armour and combat skills, their carcass and the pelts it gives up.
    const ObjectTemplate* deer = table.Find(502);
    ASSERT_NE(deer, nullptr);
    EXPECT_STREQ(deer->corpseName.CText(), "deer");
    for (const ObjectTemplate* t : {wolf, deer}) {
        // Gathered into a set because the order of the entries does not matter here and a code may
        // occur more than once.
        std::set<int> codes;
        for (const TemplateEntry& e : t->entries)
            codes.insert(e.code);
        for (int code : {kKeySfxHit, kKeySfxWasHit, kKeySfxDie, kKeyNaturalWc, kKeyNaturalAc})
            EXPECT_TRUE(codes.count(code)) << code;
        int skills = 0, pelts = 0;
        for (const TemplateEntry& e : t->entries) {
            if (e.code == kKeySkill) ++skills;
            // rfind with position 0 tests the start of the value only. The space after the number
            // keeps a longer one such as 42160 from being counted.
            if (e.code == kKeyEq && e.value.rfind("4216 ", 0) == 0) ++pelts;
        }
        EXPECT_GE(skills, 2);
        EXPECT_EQ(pelts, 1);
    }
    // Whoever carries goods to sell or to buy keeps a shop: a shopkeeper who opens it to the
    // words of trade (the shop's script), so that its goods can be had.
    int shops = 0;
    for (int n : table.TemplateNumbers()) {
        const ObjectTemplate* t = table.Find(n);
        bool goods = false, shopScript = false;
        for (const TemplateEntry& e : t->entries) {
            const std::string& v = e.value;
            // The word may stand anywhere in the value, and the space before it makes sure that it
            // starts a word. Either word marks the template as one that carries goods.
            if (e.code == kKeyEq && (v.find(" sellable") != std::string::npos ||
                                     v.find(" buyable") != std::string::npos))
                goods = true;
            // The whole value has to match, so a script line with anything after the name is not
            // counted as the shop.
            if (e.code == kKeyScript && v == "shopkeeper") shopScript = true;
        }
        if (!goods) continue;
        ++shops;
        // Entry 0 is the type line, which the strict checks insist comes first, and its value
        // begins with the kind.
        EXPECT_EQ(t->entries[0].value.rfind("shopkeeper ", 0), 0u) << n;
        EXPECT_TRUE(shopScript) << n << " carries goods and has no shop";
    }
    // An exact count, so the loop cannot pass by finding no goods at all. A new shop in the
    // content means a new number here.
    EXPECT_EQ(shops, 3) << "the smith, the provisioner and the baker";
    // Creatures are numbered by what they are: people in the human ranges, animals 500-699,
    // and the folk of human shape who are not people (orcs) 700-799.
    for (int n : table.TemplateNumbers()) {
        const ObjectTemplate* t = table.Find(n);
        // Items are not creatures and follow other number ranges, so they are left out.
        if (t->kind == TemplateKind::Item || t->kind == TemplateKind::None) continue;
        const char* type = t->entries[0].value.c_str();
        // The type line gives the kind and then the body, as in "normal 400". The bodies 400 and
        // 401 count as human shape.
        const bool humanShape = std::strstr(type, " 400") || std::strstr(type, " 401");
        const bool humanNumber = n < 200 || (n >= 1000 && n < 1200);
        const bool otherFolk = n >= 700 && n < 800;
        // This works in both directions: template 750 must have a human body, and one with a human
        // body may not be numbered 550. The check below is narrower for the rest, so an animal
        // numbered 300 fails there although it passes here.
        EXPECT_EQ(humanShape, humanNumber || otherFolk) << n;
        if (!humanShape) {
            EXPECT_TRUE(n >= 500 && n < 700) << n;
        }
    }
}

TEST(TownContent, TheArchiveHoldsTheFilesUnderTheServersPaths) {
    ArchiveBuilder builder;
    std::string error;
    ASSERT_TRUE(AddTownContent(builder, kContentDir, "Demo", &error)) << error;
    // fmemopen reads from this buffer without a copy of its own, so the bytes must outlive the
    // archive. Being declared first, they are destroyed last.
    std::vector<u8> bytes = builder.Build();
    DataArchive archive;
    ASSERT_TRUE(archive.OpenFile(fmemopen(bytes.data(), bytes.size(), "rb"), "town"));
    for (const char* path :
         {"../.rundir/bank/templatestable.dat", "../.rundir/bank/namestable.dat",
          "../.rundir/bank/defines", "../.rundir/Demo/regions.txt", "../.rundir/loginscr.txt"}) {
        // The server's path is turned into a member name by ArchiveMemberName, so the test asks by
        // path and does not depend on how members are named. The "Demo" passed to AddTownContent
        // is the directory in the regions path.
        EXPECT_NE(archive.FindMember(ArchiveMemberName(path).c_str()), nullptr) << path;
    }
}

TEST(TownContent, MistakesNameTheirFileAndLine) {
    // The small world the templates are checked against: one script class and one name set, number
    // 1. That makes "ghost" an unknown script and 9 a missing name set.
    const std::set<std::string> scripts = {"lamppost"};
    const std::string names = "<1>\n<male Bob>\n<@@@ END @@@>\n";
    struct Case {
        const char* what;
        std::string templates;
        std::string expected;
    };
    const Case cases[] = {
        {"unknown key", "<1>\n<type item 5>\n<colour 3>\n<@@@ END @@@>\n",
         "templatestable.dat:3: template 1: unknown key \"colour\""},
        {"type not first", "<1>\n<hue 3 0>\n<type item 5>\n<@@@ END @@@>\n",
         "templatestable.dat:2: template 1: the type line must come first"},
        {"no type line", "\n<1>\n<@@@ END @@@>\n",
         "templatestable.dat:2: template 1: has no type line"},
        {"unknown kind", "<1>\n<type dragon 5>\n<@@@ END @@@>\n",
         "templatestable.dat:2: template 1: unknown kind \"dragon\""},
        {"missing name set", "<1>\n<type normal 400>\n<name 9>\n<@@@ END @@@>\n",
         "templatestable.dat:3: template 1: no name set 9 in namestable.dat"},
        {"missing script", "<1>\n<type item 5>\n<script ghost>\n<@@@ END @@@>\n",
         "templatestable.dat:3: template 1: no script class \"ghost\" in scripts/"},
        {"no end", "<1>\n<type item 5>\n", "templatestable.dat:3: template 1: has no end entry"},
        {"twice", "<1>\n<type item 5>\n<@@@ END @@@>\n<1>\n<type item 5>\n<@@@ END @@@>\n",
         "templatestable.dat:4: template 1: defined twice"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(CheckTemplateTable(c.templates, names, scripts, &error)) << c.what;
        // The whole message is compared, so a change to its wording has to be made here too.
        EXPECT_EQ(error, c.expected) << c.what;
    }
    std::string error;
    // The accepted case: a script line may carry a number after the class name, and just the name
    // is looked up among the scripts.
    EXPECT_TRUE(CheckTemplateTable("<1>\n<type item 5>\n<script lamppost 50>\n<@@@ END @@@>\n",
                                   names, scripts, &error))
        << error;

    EXPECT_FALSE(CheckNameTable("<1>\n<male Bob>\n<ghost Boo>\n<@@@ END @@@>\n", &error));
    EXPECT_EQ(error,
              "namestable.dat:3: unknown name kind in \"ghost Boo\" (male, female or other)");

    EXPECT_FALSE(
        CheckRegions("version 64207\n1 0 0 5 5 0 0 0 city_a 0 0 0 0 0 NONE\n"
                     "1 0 0 5 5 0 0 0 city_b 0 0 0 0 0 NONE\n",
                     &error));
    EXPECT_EQ(error, "regions.txt:3: not a region, or one already given");
    EXPECT_FALSE(CheckRegions(
        "version 64207\n1 0 0 5 5 0 0 0 " + std::string(40, 'x') + " 0 0 0 0 0 NONE\n", &error));
    // Compares only the start of the message; the rest of its wording is left open.
    EXPECT_EQ(error.rfind("regions.txt:2: the region name", 0), 0u);

    EXPECT_TRUE(CheckLoginScripts("welcome\n\n   \n", {"welcome"}, &error)) << error;
    EXPECT_FALSE(CheckLoginScripts("welcome\n\n  greeter extra words\n", {"welcome"}, &error));
    EXPECT_EQ(error, "loginscr.txt:3: no script class greeter");

    std::vector<TownPlacement> placements;
    // Text outside angle brackets is skipped as a comment but counts as a line, which puts the
    // unknown entry at 2.
    EXPECT_FALSE(ParseTownPlacements("a comment\n<put 1 2 3 4>\n", placements, &error));
    EXPECT_EQ(error, "town.txt:2: unknown entry \"put\"");
    EXPECT_FALSE(ParseTownPlacements("<place 1 2 x 4>\n", placements, &error));
    EXPECT_EQ(error, "town.txt:1: a placement is <place TEMPLATE X Y Z>");
    // The same vector serves all the calls, so it is emptied between them. Otherwise a placement
    // left by one text could count in the next, for instance as the leader that a follower needs.
    placements.clear();
    EXPECT_FALSE(ParseTownPlacements("<place 1 2 3 4 dance>\n", placements, &error));
    EXPECT_EQ(error, "town.txt:1: unknown role \"dance\" (loiter, leads, follows, sits or stands)");
    // The facings tried are a missing one, the first number past the range, one below it, a word,
    // and 12, whose first digit alone would be a valid facing.
    for (const char* facing : {"", " 8", " -1", " north", " 12"}) {
        placements.clear();
        EXPECT_FALSE(ParseTownPlacements("<place 1 2 3 4 sits" + std::string(facing) + ">\n",
                                         placements, &error))
            << facing;
        EXPECT_EQ(error, "town.txt:1: a sitter faces 0-7 (sits FACING)") << facing;
    }
    placements.clear();
    EXPECT_FALSE(ParseTownPlacements("<place 1 2 3 4 stands 9>\n", placements, &error));
    EXPECT_EQ(error, "town.txt:1: a post faces 0-7 (stands FACING)");
    placements.clear();
    // A sitter takes exactly one number, so the 2 is its facing and the 5 is too much.
    EXPECT_FALSE(ParseTownPlacements("<place 1 2 3 4 sits 2 5>\n", placements, &error));
    EXPECT_EQ(error, "town.txt:1: text after the placement");
    placements.clear();
    EXPECT_FALSE(ParseTownPlacements("<place 1 2 3 4 loiter>\n<place 1 2 3 4 follows>\n",
                                     placements, &error));
    EXPECT_EQ(error, "town.txt:2: a follower before any leader");
    placements.clear();
    // A leader takes no number at all, unlike the sitter and the post.
    EXPECT_FALSE(ParseTownPlacements("<place 1 2 3 4 leads 5>\n", placements, &error));
    EXPECT_EQ(error, "town.txt:1: text after the placement");
    placements.clear();
    // Each role in its accepted form. The follower comes after a leader, the fourth line names no
    // role and gets kNone, and the last two carry their facing.
    ASSERT_TRUE(ParseTownPlacements(
        "<place 1 2 3 4 loiter>\n<place 1 2 3 4 leads>\n<place 1 2 3 4 follows>\n"
        "<place 1 2 3 4>\n<place 1 2 3 4 sits 6>\n<place 1 2 3 4 stands 1>\n",
        placements, &error))
        << error;
    ASSERT_EQ(placements.size(), 6u);
    EXPECT_EQ(placements[0].role, TownRole::kLoiter);
    EXPECT_EQ(placements[1].role, TownRole::kLeads);
    EXPECT_EQ(placements[2].role, TownRole::kFollows);
    EXPECT_EQ(placements[3].role, TownRole::kNone);
    EXPECT_EQ(placements[4].role, TownRole::kSits);
    EXPECT_EQ(placements[4].facing, 6);
    EXPECT_EQ(placements[5].role, TownRole::kStands);
    EXPECT_EQ(placements[5].facing, 1);
    placements.clear();
    ASSERT_TRUE(ParseTownPlacements("\n\n<place 7 2 3 -4>\n", placements, &error)) << error;
    ASSERT_EQ(placements.size(), 1u);
    EXPECT_EQ(placements[0].at.z, -4);
    EXPECT_FALSE(CheckTownPlacements(placements, "<1>\n<type item 5>\n<@@@ END @@@>\n", &error));
    EXPECT_EQ(error, "town.txt:3: no template 7 in templatestable.dat");
}

// Works on the server's global objects, as a starting server would. The archive has to be open
// before the config, the templates and the regions are read, and the calls at the end undo the
// loading so that later tests do not meet this data.
TEST(TownContent, TheServerReadsThemFromTheBuildsArchive) {
    ASSERT_TRUE(InitDataArchive(TestArchivePath().c_str())) << DataArchiveError();
    std::string error;
    ASSERT_TRUE(ReadServerConfig(g_serverConfig, &error)) << error;
    g_templateTable.Load();
    g_regionManager.Load();
    EXPECT_EQ(g_templateTable.Contains(2998), 1);
    EXPECT_EQ(g_templateTable.Contains(1000), 1);
    EXPECT_NE(g_templateTable.FindNameSet(1), nullptr);
    EXPECT_NE(g_templateTable.FindDefine("guardstr"), nullptr);
    EXPECT_GE(g_regionManager.RegionCount(), 8);
    EXPECT_TRUE(g_regionManager.IsInCityRegion(Location(390, 575, 0)));
    // Every character is greeted by the welcome script.
    ASSERT_TRUE(LoadLoginScripts());
    // The full list is compared, so a second login script in the archive would fail this as well.
    EXPECT_EQ(LoginScripts(), std::vector<std::string>{"welcome"});
    ClearLoginScripts();
    g_templateTable.Unload();
    g_regionManager.Clear();
    ShutdownDataArchive();
}

// The regions are loaded, written, loaded again and written again. The two written texts are
// compared with each other and not with the file, whose layout may differ from what
// FormatRegionLine produces.
TEST(TownContent, TheRegionsRoundTrip) {
    TownContent content;
    std::string error;
    ASSERT_TRUE(ReadTownContent(kContentDir, content, &error)) << error;
    RegionManager regions;
    regions.LoadText(content.regions);
    // Two empty lists would also compare equal, so the test first makes sure that regions were
    // loaded.
    ASSERT_GT(regions.RegionCount(), 5);
    // FormatRegionLine gives the region lines alone, so the version line that LoadText expects at
    // the top is added by hand, here and below.
    std::string written = "version 64207\n";
    for (const CRegion* r : regions.AllRegions())
        written += RegionManager::FormatRegionLine(kRegionFileVersion, *r);
    RegionManager again;
    again.LoadText(written);
    std::string rewritten = "version 64207\n";
    for (const CRegion* r : again.AllRegions())
        rewritten += RegionManager::FormatRegionLine(kRegionFileVersion, *r);
    EXPECT_EQ(written, rewritten);
    // The town is a city with its justice area, the inn a safe place to leave the game.
    EXPECT_TRUE(regions.IsInCityRegion(Location(390, 575, 0)));
    EXPECT_TRUE(regions.IsInJusticeRegion(Location(390, 575, 0)));
    EXPECT_TRUE(regions.IsSafeLogoutSpot(Location(374, 584, 0)));
    // Nothing spawns on the square or on the cottage's lot, walls or yard.
    EXPECT_TRUE(regions.HasRegionWithPrefix(Location(390, 573, 0), "nospawn"));
    EXPECT_TRUE(regions.HasRegionWithPrefix(Location(406, 579, 0), "nospawn"));
    EXPECT_TRUE(regions.HasRegionWithPrefix(Location(412, 572, 0), "nospawn"));
    // The one place that must not be covered: it shows that the nospawn regions end and do not
    // simply lie over the whole town.
    EXPECT_FALSE(regions.HasRegionWithPrefix(Location(413, 579, 0), "nospawn"));
    // Nor in the cave north of the town, which is dark (its light level, the fourth value).
    const CRegion* cave = regions.FindById(14);
    ASSERT_NE(cave, nullptr);
    // The same spot has to be inside the cave and under a nospawn region, so the two regions must
    // overlap there.
    EXPECT_TRUE(cave->Holds(Location(399, 534, 0)));
    EXPECT_TRUE(regions.HasRegionWithPrefix(Location(399, 534, 0), "nospawn"));
    EXPECT_EQ(cave->fourth, 26u);
}

// The town the build writes as the world's dynamic pair. Made under a fixed seed, it is the same
// on every build; a change to the town's content changes these sums on purpose.
TEST(TownContent, TheBuildsArchiveHoldsTheTown) {
    ASSERT_TRUE(InitDataArchive(TestArchivePath().c_str())) << DataArchiveError();
    std::vector<u8> index, data;
    EXPECT_TRUE(ReadArchiveFile(WorldDataPath("ZQGoldDemo", "dynidx0.mul"), index));
    EXPECT_TRUE(ReadArchiveFile(WorldDataPath("ZQGoldDemo", "dynamic0.mul"), data));
    // The two reads above use EXPECT, so the archive is closed here even when one of them fails.
    ShutdownDataArchive();
    // A cell covers 8 x 8 tiles, so the world has 1024 / 8 = 128 cells on each side. At 12 bytes
    // an entry that makes 196608 bytes.
    EXPECT_EQ(index.size(), 128u * 128 * 12);  // one entry per cell of the 1024 x 1024 world
    // On a mismatch the sum found is printed in hex, ready to replace the expected one when the
    // content was changed on purpose.
    EXPECT_EQ(Fnv1a(index), 0xfedc417e8e525b48ull) << std::hex << " 0x" << Fnv1a(index);
    EXPECT_EQ(Fnv1a(data), 0xdd661bf1f4d543e7ull) << std::hex << " 0x" << Fnv1a(data);
}

}  // namespace
