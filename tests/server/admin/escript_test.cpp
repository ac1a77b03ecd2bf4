// The world-edit script language on a world of its own: scripts served from memory, a 16 x 16
// map, the player's messages and the objects made recorded. The game's world under it is
// tested in tests/server/script_api/players/escript_builtin_test.cpp.
#include "server/admin/escript.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/random.h"
#include "server/net/staff_desk.h"

namespace {

constexpr int kSide = 16;

class MemoryWorld : public EScriptWorld {
public:
    MemoryWorld() {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                tiles[y][x] = 3;
                altitudes[y][x] = 0;
            }
    }
    bool ReadScript(const std::string& name, std::string& text) override {
        ++opened;
        const auto found = files.find(name);
        if (found == files.end()) return false;
        text = found->second;
        return true;
    }
    void Tell(const char* text) override { told.emplace_back(text); }
    bool GetTerrain(int x, int y, int& tile, int& altitude) override {
        if (!OnMap(x, y)) return false;
        tile = tiles[y][x];
        altitude = altitudes[y][x];
        return true;
    }
    Edit SetTerrain(int x, int y, int tile, int altitude) override {
        if (!OnMap(x, y)) return Edit::kOffMap;
        if (readOnly) {
            told.emplace_back("Access Denied: Terrain is read-only.");
            return Edit::kRefused;
        }
        if (tile != kKeepTerrainValue) tiles[y][x] = tile;
        if (altitude != kKeepTerrainValue) altitudes[y][x] = altitude;
        ++edits;
        return Edit::kDone;
    }
    Made NewObject(ObjectKind kind, int type, int x, int y, int z, int& height) override {
        if (!OnMap(x, y)) return Made::kOffMap;
        made.push_back({kind, type, x, y, z});
        height = 7;
        return Made::kMade;
    }
    void LoadTerrainScript(const char* name, int count) override {
        loads.push_back(std::string(name) + "*" + std::to_string(count));
    }
    static bool OnMap(int x, int y) { return x >= 0 && y >= 0 && x < kSide && y < kSide; }

    struct Object {
        ObjectKind kind;
        int type, x, y, z;
    };
    std::map<std::string, std::string> files;
    std::vector<std::string> told;
    std::vector<Object> made;
    std::vector<std::string> loads;
    int tiles[kSide][kSide];
    int altitudes[kSide][kSide];
    int edits = 0;
    int opened = 0;
    bool readOnly = false;
};

class EScriptTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SeedRandom(1234); }
    // Runs `text` as escripts/main.esc for a player at (5, 6, 7); answers the messages.
    std::vector<std::string> Run(const std::string& text, const char* arguments = "") {
        world.files["main"] = text;
        world.told.clear();
        RunEScript(world, "main", arguments, 5, 6, 7);
        return world.told;
    }
    // The message of `PRINTVARS [%v%]` after `text`.
    std::string Value(const std::string& text) {
        const auto told = Run(text + "\n@PRINTVARS@ [%v%]\n");
        return told.empty() ? "(nothing)" : told.back();
    }
    MemoryWorld world;
};

// Assignments to %v0% .. %v<count - 1>%.
std::string Variables(int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "@ASSIGN@ [%v" + std::to_string(i) + "% #1#]\n";
    return out;
}

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// A loop counts its body on the right lines whatever the line ends: CR LF gives an extra
// empty line a line, which counts like any other.
TEST_F(EScriptTest, LoopsRunTheirBodyWithEitherLineEnd) {
    const std::string lines[] = {"@ASSIGN@ [%i% #0#]",        "@ASSIGN@ [%n% #0#]",
                                 "@WHILE@ [#%i% < 3#]",       "@ASSIGN@ [%i% #%i% + 1#]",
                                 "@ASSIGN@ [%n% #%n% + 10#]", "@ENDLOOP@",
                                 "@PRINTVARS@ [%i% %n%]"};
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(end[0] == '\r' ? (end[1] ? "CR LF" : "CR") : "LF");
        std::string text;
        for (const std::string& line : lines)
            text += line + end;
        EXPECT_EQ(Run(text), std::vector<std::string>{"i=3 n=30 "});
    }
    // WHILENOT runs while its value is zero.
    EXPECT_EQ(Value("@ASSIGN@ [%v% #0#]\n@WHILENOT@ [#%v% = 4#]\n@ASSIGN@ [%v% #%v% + 1#]\n"
                    "@ENDLOOP@"),
              "v=4 ");
}

// Expressions go left to right from 0 without precedence; arithmetic wraps; a division by zero
// is an error that leaves the value as it was.
TEST_F(EScriptTest, ExpressionsGoLeftToRight) {
    struct Case {
        const char* expression;
        const char* printed;
    } const cases[] = {
        {"#2 + 3 * 4#", "v=20 "},
        {"#-5#", "v=-5 "},
        {"#7 / 2#", "v=3 "},
        {"#-7 / 2#", "v=-3 "},
        {"#-7 \\ 2#", "v=-1 "},
        {"#1 < 2#", "v=1 "},
        {"#2 > 2#", "v=0 "},
        {"#3 = 3#", "v=1 "},
        {"#3 & 0#", "v=0 "},
        {"#3 | 0#", "v=1 "},
        {"#3 ^ 4#", "v=0 "},
        {"#0 ^ 4#", "v=1 "},
        {"#2 3#", "v=5 "},  // no operator: added
        {"#2147483647 + 1#", "v=-2147483648 "},
        {"#0 - 2147483647 - 1 / %m%#", "v=-2147483648 "},
        {"#0 - 2147483647 - 1 \\ %m%#", "v=0 "},
        {"#65536 * 65536#", "v=0 "},
        {"#99999999999#", "v=1215752191 "},
        {"#%u% + 1#", "v=1 "},  // a variable never assigned is 0
        {"#$e$ + 1#", "v=1 "},  // a list never filled is empty: 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Run(std::string("@ASSIGN@ [%m% #-1#]\n@ASSIGN@ [%v% ") + c.expression +
                      "]\n@PRINTVARS@ [%v%]\n"),
                  std::vector<std::string>{c.printed});
    }
    EXPECT_EQ(Run("@ASSIGN@ [%v% #6 / 0#]\n@PRINTVARS@ [%v%]\n"),
              std::vector<std::string>{"EScr: division by zero [@ASSIGN@ [%v% #6 / 0#]]"})
        << "the run ends after the command";
    EXPECT_EQ(Run("@ASSIGN@ [%v% #6 / 0#]\n@PRINTVARS@ [%v%]\n").size(), 1u);
}

// Lists: every run of digits is a number, every other character separates (two in a row give
// 0); a list yields one of its numbers at random, an empty one 0. %a% and $a$ are two.
TEST_F(EScriptTest, ListsYieldTheirNumbers) {
    EXPECT_EQ(Value("@ASSIGN@ [$l$ (7)]\n@ASSIGN@ [%v% #$l$ + $l$ + $l$#]"), "v=21 ");
    EXPECT_EQ(Value("@ASSIGN@ [$l$ ()]\n@ASSIGN@ [%v% $l$]"), "v=0 ");
    EXPECT_EQ(Value("@ASSIGN@ [$l$ (9)]\n@ASSIGN@ [$l$ ()]\n@ASSIGN@ [%v% $l$]"), "v=0 ");
    EXPECT_EQ(Value("@ASSIGN@ [$v$ (4)]\n@ASSIGN@ [%v% #1#]"), "v=1 ");
    std::map<int, int> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string printed = Value("@ASSIGN@ [$l$ (1,,3 5)]\n@ASSIGN@ [%v% $l$]");
        ++seen[std::stoi(printed.substr(2))];
    }
    EXPECT_EQ(seen.size(), 4u);
    for (const int n : {0, 1, 3, 5})
        EXPECT_GT(seen[n], 0) << n;
}

// IF and IFNOT skip to their own ENDIF across nested pairs; names of commands and variables
// match without regard to case.
TEST_F(EScriptTest, IfSkipsToItsOwnEndIf) {
    EXPECT_EQ(Run("@ASSIGN@ [%v% #1#]\n@IF@ [#0#]\n@IF@ [#1#]\n@ASSIGN@ [%v% #2#]\n@ENDIF@\n"
                  "@ASSIGN@ [%v% #3#]\n@ENDIF@\n@PRINTVARS@ [%V%]\n"),
              std::vector<std::string>{"V=1 "});
    EXPECT_EQ(Run("@if@ [#1#]\n@Assign@ [%v% #2#]\n@endif@\n@IFNOT@ [#1#]\n@ASSIGN@ [%v% #3#]\n"
                  "@ENDIF@\n@printvars@ [%v%]\n"),
              std::vector<std::string>{"v=2 "});
    EXPECT_EQ(Run("@IF@ [#0#]\n@MESSAGE@ [never]\n"),
              std::vector<std::string>{"EScr: no corresponding @ENDIF@ [@IF@ [#0#]]"});
    EXPECT_EQ(Run("@WHILE@ [#0#]\n@MESSAGE@ [never]\n"),
              std::vector<std::string>{"EScr: no corresponding @ENDLOOP@ [@WHILE@ [#0#]]"});
}

// The arguments: each word's value in _ARGn, their count in _ARGC; the player's place in
// _PLAYERX/Y/Z.
TEST_F(EScriptTest, ArgumentsAndThePlayersPlaceAreVariables) {
    EXPECT_EQ(Run("@PRINTVARS@ [%_ARGC% %_ARG1% %_ARG2% %_ARG3% %_PLAYERX% %_PLAYERY% %_PLAYERZ%]",
                  "  12 -4 word"),
              std::vector<std::string>{
                  "_ARGC=3 _ARG1=12 _ARG2=-4 _ARG3=0 _PLAYERX=5 _PLAYERY=6 _PLAYERZ=7 "});
    EXPECT_EQ(Run("@PRINTVARS@ [%_ARGC% $l$ #1# %_ARG1%]"),
              std::vector<std::string>{"_ARGC=0 _ARG1=0 "})
        << "tokens that are not integer variables are skipped";
}

// The terrain commands read and write the map; the errors name the command's line and end the
// run after the command.
TEST_F(EScriptTest, TerrainCommandsReadAndWriteTheMap) {
    world.tiles[3][2] = 168;
    world.altitudes[3][2] = -5;
    EXPECT_EQ(Run("@GETTERR@ [%t% #2# #3#]\n@GETALT@ [%a% #2# #3#]\n@SETTERR@ [#22# #4# #5#]\n"
                  "@SETALT@ [#%a% - 10# #4# #5#]\n@PRINTVARS@ [%t% %a%]\n"),
              std::vector<std::string>{"t=168 a=-5 "});
    EXPECT_EQ(world.tiles[5][4], 22);
    EXPECT_EQ(world.altitudes[5][4], -15);
    struct Case {
        const char* line;
        const char* error;
    } const cases[] = {
        {"@GETTERR@ [$l$ #1# #1#]", "tried to get terrain to noninteger"},
        {"@GETALT@ [#1# #1# #1#]", "tried to get terrain to noninteger"},
        {"@GETTERR@ [%t% #16# #1#]", "tried to get terrain off map"},
        {"@GETALT@ [%t% #1# #-1#]", "tried to get altitude off map"},
        {"@SETTERR@ [#5# #16# #0#]", "tried to set terrain off map"},
        {"@SETALT@ [#5# #0# #99#]", "tried to set terrain off map"},
        {"@SETTERR@ [#16384# #0# #0#]", "tile out of range"},
        {"@SETTERR@ [#-1# #0# #0#]", "tile out of range"},
        {"@SETALT@ [#128# #0# #0#]", "altitude out of range"},
        {"@SETALT@ [#-666# #0# #0#]", "altitude out of range"},
        {"@ASSIGN@ [#1# #2#]", "invalid assign"},
        {"@ASSIGN@ [%v% :x:]", "invalid expression"},
        {"@ASSIGN@ [%v% #1]", "nondelimited line"},
        {"@SETTERR@ [#5# #1#]", "nondelimited line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        world.edits = 0;
        const auto told = Run(std::string(c.line) + "\n@MESSAGE@ [after]\n");
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], std::string("EScr: ") + c.error + " [" + c.line + "]");
        EXPECT_EQ(world.edits, 0);
    }
    // A refused edit: the world told the player; the run ends there, without more refusals.
    world.readOnly = true;
    EXPECT_EQ(Run("@SETTERR@ [#5# #1# #1#]\n@SETTERR@ [#5# #1# #2#]\n@MESSAGE@ [after]\n"),
              std::vector<std::string>{"Access Denied: Terrain is read-only."});
}

// NEWOBJ makes the object of its kind and keeps where and what it made.
TEST_F(EScriptTest, NewObjectsLeaveTheirPlaceInVariables) {
    EXPECT_EQ(Run("@NEWOBJ@ [STATIC #1# #2# #3# #4#]\n@NEWOBJ@ [container #3645# %_PLAYERX% "
                  "%_PLAYERY% %_PLAYERZ%]\n@NEWOBJ@ [ROCK #5# #6# #7# #8#]\n"
                  "@PRINTVARS@ [%_OBJTYPE% %_OBJX% %_OBJY% %_OBJZ% %_OBJHEIGHT%]\n"
                  "@NEWOBJ@ [STATIC #1# #99# #3# #4#]\n@MESSAGE@ [after]\n"),
              (std::vector<std::string>{"_OBJTYPE=5 _OBJX=6 _OBJY=7 _OBJZ=8 _OBJHEIGHT=7 ",
                                        "EScr: tried to place object off map [@NEWOBJ@ [STATIC "
                                        "#1# #99# #3# #4#]]"}));
    ASSERT_EQ(world.made.size(), 3u);
    EXPECT_EQ(world.made[0].kind, EScriptWorld::ObjectKind::kStatic);
    EXPECT_EQ(world.made[1].kind, EScriptWorld::ObjectKind::kContainer);
    EXPECT_EQ(world.made[1].x, 5);
    EXPECT_EQ(world.made[2].kind, EScriptWorld::ObjectKind::kDynamic);
    // QLOAD hands its word and count on.
    Run("@QLOAD@ [Dunes 12]\n@QLOAD@ [marsh x]\n");
    EXPECT_EQ(world.loads, (std::vector<std::string>{"dunes*12", "marsh*1"}));
}

// RANDJUMP continues after one of its labels, picked by the seeded generator; a missing label
// is an error.
TEST_F(EScriptTest, RandomJumpsLandOnTheirLabels) {
    const std::string text =
        "@RANDJUMP@ [:a: :B:]\n@MESSAGE@ [skipped]\n:b: second\n@MESSAGE@ [b]\n"
        "@RANDJUMP@ [:end:]\n:A:\n@MESSAGE@ [a]\n:end:\n@MESSAGE@ [done]\n";
    std::map<std::string, int> seen;
    for (int i = 0; i < 40; ++i) {
        const auto told = Run(text);
        ASSERT_EQ(told.size(), 2u);
        EXPECT_EQ(told[1], "EScr: done");
        ++seen[told[0]];
    }
    EXPECT_GT(seen["EScr: a"], 0);
    EXPECT_GT(seen["EScr: b"], 0);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(Run("@RANDJUMP@ []\n@MESSAGE@ [on]\n"), std::vector<std::string>{"EScr: on"});
    EXPECT_EQ(
        Run("@RANDJUMP@ [:gone:]\n@MESSAGE@ [on]\n"),
        std::vector<std::string>{"EScr: failed to find referenced label [@RANDJUMP@ [:gone:]]"});
}

// A nested script works on copies of the caller's variables: its changes stay its own.
TEST_F(EScriptTest, NestedScriptsWorkOnCopies) {
    world.files["inner"] =
        "@PRINTVARS@ [%x% %_ARGC% %_ARG1% %_PLAYERX%]\n@ASSIGN@ [%x% #99#]\n@MESSAGE@ [inner]\n";
    EXPECT_EQ(Run("@ASSIGN@ [%x% #4#]\n@ESCRIPT@ [INNER   8 9]\n@PRINTVARS@ [%x%]\n"),
              (std::vector<std::string>{"x=4 _ARGC=2 _ARG1=8 _PLAYERX=5 ", "EScr: inner", "x=4 "}));
    // A nested script that cannot be opened says so (its own reader has read no line yet);
    // the caller goes on.
    EXPECT_EQ(Run("@ESCRIPT@ [absent]\n@MESSAGE@ [on]\n"),
              (std::vector<std::string>{"EScr: failed to open []", "EScr: on"}));
}

// The limits of the language end the run with an error naming the line; a sentinel after it
// never runs.
TEST_F(EScriptTest, LimitsEndTheRunWithAnError) {
    const std::string longName(16, 'n');
    const std::string name15(15, 'n');
    struct Case {
        const char* what;
        std::string text;
        std::string error;  // the expected error message ("" when the run goes on)
    } const cases[] = {
        {"a line of 255", std::string(255, 'x') + "\n", ""},
        {"a line of 256", std::string(256, 'x') + "\n",
         "EScr: line longer than 255 characters [" + std::string(255, 'x') + "]"},
        {"a name of 15", "@ASSIGN@ [%" + name15 + "% #1#]\n", ""},
        {"a name of 16", "@ASSIGN@ [%" + longName + "% #1#]\n",
         "EScr: variable name longer than 15 characters [@ASSIGN@ [%" + longName + "% #1#]]"},
        // _PLAYERX/Y/Z and _ARGC are four of the 1,024.
        {"1,024 variables", Variables(1020), ""},
        {"1,025 variables", Variables(1021),
         "EScr: more than 1024 variables [@ASSIGN@ [%v1020% #1#]]"},
        {"32 labels", "@RANDJUMP@ [" + Repeat(":z: ", 32) + "]\n:z:\n", ""},
        {"33 labels", "@RANDJUMP@ [" + Repeat(":z: ", 33) + "]\n:z:\n",
         "EScr: more than 32 labels"},
        {"128 open loops", Repeat("@WHILE@ [#1#]\n", 128), ""},
        {"129 open loops", Repeat("@WHILE@ [#1#]\n", 129),
         "EScr: more than 128 open loops [@WHILE@ [#1#]]"},
        {"ENDLOOP without a loop", "@ENDLOOP@\n",
         "EScr: @ENDLOOP@ without an open loop [@ENDLOOP@]"},
        {"an endless loop", "@WHILE@ [#1#]\n@ENDLOOP@\n",
         "EScr: more than 1000000 lines read in one run"},
        {"nesting past 8", "@ESCRIPT@ [main]\n",
         "EScr: scripts nested deeper than 8 [@ESCRIPT@ [main]]"},
        {"a name with /", "@ESCRIPT@ [../main]\n", "EScr: invalid script name []"},
        {"a name with \\", "@ESCRIPT@ [a\\b]\n", "EScr: invalid script name []"},
        {"a name with ..", "@ESCRIPT@ [a..b]\n", "EScr: invalid script name []"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto told = Run(c.text + "@MESSAGE@ [sentinel]\n");
        ASSERT_FALSE(told.empty());
        if (c.error.empty()) {
            EXPECT_EQ(told.back(), "EScr: sentinel");
            EXPECT_EQ(told.size(), 1u) << told.front();
            continue;
        }
        EXPECT_EQ(told.front().substr(0, c.error.size()), c.error);
        if (c.error.rfind("EScr: invalid", 0) == 0) {
            // A nested script of a bad name fails alone: its caller goes on to its sentinel.
            EXPECT_EQ(told.back(), "EScr: sentinel");
        } else {
            EXPECT_NE(told.back(), "EScr: sentinel");
        }
    }
    // The ninth run refuses to nest, and that ends the whole call: none of the eight runs
    // above it reaches its sentinel.
    const auto nested = Run("@ESCRIPT@ [main]\n@MESSAGE@ [sentinel]\n");
    EXPECT_EQ(nested, std::vector<std::string>{"EScr: scripts nested deeper than 8 [@ESCRIPT@ [main]]"});
    // Eight deep is allowed: a chain of eight runs, each telling after its inner one ended.
    for (int i = 1; i < 8; ++i)
        world.files["n" + std::to_string(i)] =
            "@ESCRIPT@ [n" + std::to_string(i + 1) + "]\n@MESSAGE@ [" + std::to_string(i) + "]\n";
    world.files["n8"] = "@MESSAGE@ [8]\n";
    const auto eight = Run("@ESCRIPT@ [n1]\n@MESSAGE@ [0]\n");
    EXPECT_EQ(eight.size(), 9u) << ::testing::PrintToString(eight);
    EXPECT_EQ(eight.front(), "EScr: 8");
    EXPECT_EQ(eight.back(), "EScr: 0");
}

// PRINTVARS stops at 1,023 characters; the run goes on.
TEST_F(EScriptTest, PrintVarsIsCutAt1023Characters) {
    // Tokens back to back: 80 of them print 80 x 14 characters.
    const auto told = Run("@ASSIGN@ [%a% #0 - 2147483647 - 1#]\n@PRINTVARS@ [" + Repeat("%a%", 80) +
                          "]\n@MESSAGE@ [on]\n");
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].size(), 1023u);
    EXPECT_EQ(told[0].substr(0, 28), "a=-2147483648 a=-2147483648 ");
    EXPECT_EQ(told[1], "EScr: on");
}

// A script that fails before its first line tells the player once, with the empty current
// line the error line carries until a line is read: never the script's name in its place.
TEST_F(EScriptTest, AScriptThatFailsBeforeItsFirstLineShowsAnEmptyLine) {
    world.files["big"] = std::string(kEScriptMaxFileBytes + 1, '\n');
    struct Case {
        const char* name;
        const char* told;
    } const cases[] = {
        {"nowhere", "EScr: failed to open []"},
        {"", "EScr: failed to open []"},
        {"../nowhere", "EScr: invalid script name []"},
        {"big", "EScr: script longer than 1 MiB []"},
    };
    for (const Case& c : cases) {
        world.told.clear();
        RunEScript(world, c.name, "", 0, 0, 0);
        EXPECT_EQ(world.told, std::vector<std::string>{c.told}) << c.name;
    }
}

}  // namespace
