/*
 * Tests the include checker at two levels. Tables of layer pairs put single questions to
 * MayInclude and MayImplementationInclude, with LayerOf and IsKeptCircle probed beside them; scans
 * by FindLayerViolations then read small trees written to a scratch folder, with forbidden
 * includes planted among permitted ones. A scan test clears its folder, writes its files, scans,
 * and compares the whole list of messages, so a missed include, an extra one and a changed order
 * each fail it. The expected lists run by file path and then by line, whatever order the files
 * were written in. One test scans the real source tree instead, which is where an include added
 * against the order shows up.
 */
#include "layering/include_layers.h"
#include "tests/test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using layering::FindLayerViolations;

namespace {

// A pair of layers, and whether a header of the first, and an implementation file of it, may
// include a header of the second.
struct FamilyCase {
    const char* from;
    const char* to;
    // The answer expected of MayInclude, which speaks for headers.
    bool header;
    // The answer expected of MayImplementationInclude, which speaks for .cpp files. It differs
    // from the header's answer only where a folder lets its implementation files reach across its
    // own families; no row here grants a header what it denies an implementation file.
    bool implementation;
};

// Puts both questions to each row, so one table pins the header rule and the implementation rule
// together. The checks are EXPECT, not ASSERT, so a wrong row does not hide the rows after it.
void ExpectFamilyRules(std::span<const FamilyCase> cases) {
    for (const auto& c : cases) {
        // The pair is streamed into the message because the two bools alone would not tell which
        // row of the table failed.
        EXPECT_EQ(layering::MayInclude(c.from, c.to), c.header) << c.from << " → " << c.to;
        EXPECT_EQ(layering::MayImplementationInclude(c.from, c.to), c.implementation)
            << c.from << " → " << c.to << " (implementation)";
    }
}

}  // namespace

// Holds the real tree to the rule. A new include that points up a layer fails here; the cure is to
// move the code or the include, or to change the rule together with the tables below that pin it.
TEST(IncludeLayers, TheSourceTreeKeepsItsLayers) {
    const auto violations = FindLayerViolations(TestSourceDir());
    // The violations are joined into one text because EXPECT_TRUE by itself would print only that
    // the list was not empty; this way a single run names each offending file and line.
    std::string listed;
    for (const auto& v : violations)
        listed += v + "\n";
    EXPECT_TRUE(violations.empty()) << listed;
}

// Asks only the header question, over pairs of whole layers. Many pairs stand in both directions,
// since a rule that allowed everything would pass the permitted rows and one that denied
// everything would pass the others.
TEST(IncludeLayers, EdgesOfTheRule) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    // Reach is not limited to the next layer down: server/net may include server/world although
    // area and rules lie between them. The server's root sits at the bottom of its half, so
    // server/world may include server, while server may include neither server/world nor
    // server/frame.
    const Case cases[] = {
        {"core", "platform", true},
        {"platform", "core", false},
        {"server", "core", true},
        {"core", "server", false},
        {"server", "client", false},
        {"client", "server", false},
        {"client", "script", false},
        {"script", "server", false},
        {"server", "server/frame", false},
        {"server/frame", "server", true},
        {"app", "client", true},
        {"app", "server/frame", true},
        {"movie", "client", true},
        {"client", "movie", false},
        // Inside the server: world < area < rules < net < player < script_api, admin; the
        // frame above them all.
        {"server/world", "server/net", false},
        {"server/world", "server/area", false},
        {"server/world", "server/player", false},
        {"server/world", "server", true},
        {"server/world", "script", true},
        {"server/area", "server/world", true},
        {"server/area", "server/rules", false},
        {"server/rules", "server/area", true},
        {"server/rules", "server/net", false},
        {"server/net", "server/world", true},
        {"server/net", "server/player", false},
        {"server/player", "server/net", true},
        {"server/player", "server/world", true},
        {"server/player", "server/script_api", false},
        {"server/player", "server/admin", false},
        {"server/script_api", "server/player", true},
        {"server/admin", "server/net", true},
        {"server/script_api", "server/frame", false},
        {"server/frame", "server/script_api", true},
        {"server/frame", "server/world", true},
        {"server", "server/world", false},
        {"app", "server/player", true},
        {"client", "server/world", false},
    };
    // The script language: a library below the server, layered inside.
    const Case scriptCases[] = {
        {"server", "script/runtime", true},
        {"server", "script/builtins", true},
        {"server/frame", "script/language", true},
        {"app", "script/compiler", true},
        {"script/language", "script/compiler", false},
        {"script/language", "script/runtime", false},
        {"script/language", "core", true},
        {"script/compiler", "script/language", true},
        {"script/compiler", "script/runtime", false},
        {"script/compiler", "script/builtins", false},
        {"script/runtime", "script/language", true},
        {"script/runtime", "script/compiler", false},
        {"script/runtime", "script/builtins", false},
        {"script/builtins", "script/runtime", true},
        {"script/builtins", "script/language", true},
        {"script/builtins", "script/compiler", false},
        {"script/builtins", "server", false},
        {"script/runtime", "server", false},
        {"script/language", "server/frame", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(layering::MayInclude(c.from, c.to), c.allowed) << c.from << " → " << c.to;
    }
    // The script rows keep a table of their own for reading but go through the same function. They
    // show that the layers above, such as server and app, may reach into the script's folders
    // directly, while script/builtins is refused script/compiler even though both lie above
    // script/language.
    for (const auto& c : scriptCases) {
        EXPECT_EQ(layering::MayInclude(c.from, c.to), c.allowed) << c.from << " → " << c.to;
    }
    // The world's families: headers keep the families' order, implementation files may use any
    // family of the world but nothing above the world.
    const FamilyCase familyCases[] = {
        {"server/world/objects", "server/world/map", true, true},
        {"server/world/objects", "server/world/mobiles", false, true},
        {"server/world/map", "server/world/players", false, true},
        {"server/world/players", "server/world/mobiles", true, true},
        {"server/world/mobiles", "server/world/time", true, true},
        {"server/world/time", "server/world/persistence", false, true},
        {"server/world/items", "server/world", true, true},
        {"server/world", "server/world/multis", false, true},
        {"server/world/items", "server/area", false, false},
        {"server/world/players", "server/net", false, false},
        {"server/area", "server/world/players", true, true},
        {"server/frame", "server/world/persistence", true, true},
        {"server", "server/world/items", false, false},
        {"script/runtime", "server/world/objects", false, false},
    };
    // Here the two columns part. With map < objects < mobiles, a header in objects may include map
    // but not mobiles, while a .cpp file in objects may include both. The freedom ends at the
    // world's edge: items to server/area is refused in both columns.
    ExpectFamilyRules(familyCases);
    // LayerOf goes by the folders of the path; the file's own name plays no part in these answers.
    EXPECT_EQ(layering::LayerOf("server/frame/time_manager.h"), "server/frame");
    EXPECT_EQ(layering::LayerOf("server/world/item.h"), "server/world");
    // A family folder inside the world is a layer of its own, one level deeper than the world's
    // root, which is what lets the rule order the families among themselves.
    EXPECT_EQ(layering::LayerOf("server/world/items/item.h"), "server/world/items");
    EXPECT_EQ(layering::LayerOf("server/world/map/sector_grid.cpp"), "server/world/map");
    EXPECT_EQ(layering::LayerOf("server/player/player_use.h"), "server/player");
    // A file lying directly in server/ belongs to the root layer, the lowest of the server's half.
    EXPECT_EQ(layering::LayerOf("server/server_config.h"), "server");
    // Folder names must match whole. "worldly" begins with "world" but is not that folder, so the
    // path falls back to the root layer instead of passing for server/world.
    EXPECT_EQ(layering::LayerOf("server/worldly/x.h"), "server");
    EXPECT_EQ(layering::LayerOf("script/language/token_codes.h"), "script/language");
    EXPECT_EQ(layering::LayerOf("script/builtins/builtin_lists.cpp"), "script/builtins");
    // The empty text marks a folder the rule does not govern, so the includes of such a file are
    // not judged.
    EXPECT_EQ(layering::LayerOf("tools/zqsc/main.cpp"), "");
}

namespace {

// A fixture tree under the test's scratch folder, written file by file.
class FixtureTree {
public:
    // Takes the folder named by TEST_TMPDIR when the test runner sets it, else the system's
    // temporary folder, and puts the fixture's name beneath it. The temporary path behind c_str()
    // lives until the end of the initializer, long enough to be copied into root_. Each fixture
    // needs a name of its own: two trees with the same name would delete each other's files.
    explicit FixtureTree(const char* name)
        : root_(fs::path(std::getenv("TEST_TMPDIR") ? std::getenv("TEST_TMPDIR")
                                                    : fs::temp_directory_path().c_str()) /
                name) {
        // Files left by a run that was cut short would be scanned with the new ones and could add
        // violations nobody expects. Removing a folder that does not exist is no error, so a first
        // run passes through here too.
        fs::remove_all(root_);
    }
    // Runs as well when an ASSERT leaves the test early, because that is a plain return from the
    // test's body.
    ~FixtureTree() { fs::remove_all(root_); }
    // Takes a path relative to the tree's root, written with forward slashes as the messages show
    // it. Writing the same path twice replaces the earlier text. It is const because only the disk
    // changes, not the object, which lets the tests hold their tree as const.
    void Write(const std::string& path, const std::string& text) const {
        // An ofstream creates a file but not the folders above it, so these must exist first.
        fs::create_directories((root_ / path).parent_path());
        // The stream is a temporary and is destroyed at the end of this statement, which flushes
        // and closes the file. The text is therefore on disk before a later scan opens it.
        std::ofstream(root_ / path) << text;
    }
    // The reference is good only while the tree lives, and the folder it names is deleted with the
    // tree, so the scan must happen inside the same scope.
    const fs::path& Root() const { return root_; }

private:
    // Set once by the constructor. The folder itself does not exist until the first Write creates
    // it.
    fs::path root_;
};

}  // namespace

// A small tree with one planted upward include, one across the halves and one from the
// file's own folder: the checker names each by file and line and passes the rest.
TEST(IncludeLayers, APlantedUpwardIncludeIsNamedByFileAndLine) {
    const FixtureTree tree("layering_fixture");
    const fs::path& root = tree.Root();
    const auto write = [&](const std::string& path, const std::string& text) {
        tree.Write(path, text);
    };
    write("platform/clock.h", "#pragma once\n#include <cstdint>\n#include \"platform/types.h\"\n");
    write("platform/types.h", "#pragma once\n");
    write("core/log.h",
          "#pragma once\n#include \"platform/clock.h\"\n// a comment\n"
          "#include \"server/world/item.h\"\n");
    // The file script/x.h is never written to this tree, yet it is expected in the list: the
    // target's layer comes from the path in the include, not from a file on disk.
    write("client/app/view.cpp", "#include \"client/app/view.h\"\n#include \"script/x.h\"\n");
    // A bare quoted name means the header beside the including file, so this one stays inside
    // server/world and must pass.
    write("server/world/item.h", "#pragma once\n#include \"sibling.h\"\n");
    write("server/world/sibling.h", "#pragma once\n#include \"core/log.h\"\n");
    // The tools folder reaches into both halves at once, which a governed layer such as server or
    // client could not do. Neither include may appear in the list.
    write("tools/builder/main.cpp", "#include \"server/world/item.h\"\n#include \"client/x.h\"\n");

    const auto violations = FindLayerViolations(root);
    // ASSERT is needed here: with fewer than two entries the indexing below would read past the
    // end of the vector.
    ASSERT_EQ(violations.size(), 2u);
    // This entry comes first although core/log.h was written earlier, because the list is ordered
    // by path and "client" sorts before "core". A maintainer who changes the walk over the tree
    // must keep it sorted, since directory iteration by itself promises no order.
    EXPECT_EQ(violations[0], "client/app/view.cpp:2: includes \"script/x.h\" (client/app → script)");
    EXPECT_EQ(violations[1],
              "core/log.h:4: includes \"server/world/item.h\" (core → server/world)");
}

// Our own headers named in angle brackets are held to the same rule; system and library
// headers in angle brackets, and a bare name that only the quoted form would look for beside
// the file, are not ours to judge.
TEST(IncludeLayers, AnUpwardIncludeInAngleBracketsIsNamedToo) {
    const FixtureTree tree("layering_angled_fixture");
    tree.Write("core/log.h",
               "#pragma once\n#include <cstdint>\n#include <platform/types.h>\n"
               "#include <server/world/item.h>\n");
    tree.Write("server/world/item.cpp",
               "#include <gtest/gtest.h>\n#  include <client/net/client_link.h>\n"
               "#include <core/log.h>\n#include <item.h>\n#include <server/net/socket.h\n");
    // Lies beside the file that names <item.h>, to show that even a real neighbour does not turn
    // the bare bracketed form into an include to be judged.
    tree.Write("server/world/item.h", "#pragma once\n");
    tree.Write("tests/support/peer.cpp", "#include <server/net/socket.h>\n");

    const auto violations = FindLayerViolations(tree.Root());
    // The message repeats the delimiters of the source, angle brackets here and quotes elsewhere,
    // so the text can be searched for as it stands in the file.
    const std::vector<std::string> expected = {
        "core/log.h:4: includes <server/world/item.h> (core → server/world)",
        "server/world/item.cpp:2: includes <client/net/client_link.h> (server/world → "
        "client/net)",
        "tests/support/peer.cpp:1: includes <server/net/socket.h> (tests/support → server/net)",
    };
    // Comparing whole vectors checks the number, the order and the exact wording at once, and
    // unlike indexing it needs no size check beforehand.
    EXPECT_EQ(violations, expected);
}

// A scripted peer may include platform/ and its own folder, nothing of the game's halves nor
// of the tests that hold them.
TEST(IncludeLayers, AScriptedPeerIncludesThePlatformAlone) {
    const FixtureTree tree("layering_support_fixture");
    tree.Write("tests/support/peer.cpp",
               "#include \"tests/support/peer.h\"\n#include \"platform/tcp_socket.h\"\n"
               "#include \"core/packet_reader.h\"\n#include \"server/net/socket.h\"\n"
               "#include \"client/net/client_link.h\"\n"
               "#include \"tests/protocol/server_thread.h\"\n");
    tree.Write("tests/support/peer.h", "#pragma once\n#include \"platform/types.h\"\n");
    // The contrast to the peer: another folder of tests includes the peer and a server header
    // together, and nothing is expected for it. The narrow rule belongs to tests/support, not to
    // tests as a whole.
    tree.Write("tests/protocol/uses_peer.cpp",
               "#include \"tests/support/peer.h\"\n#include \"server/net/socket.h\"\n");

    const auto violations = FindLayerViolations(tree.Root());
    // The last entry gives the target's layer as plain "tests", not "tests/protocol". The
    // remaining test folders share that one name as targets, although their own includes are left
    // alone.
    const std::vector<std::string> expected = {
        "tests/support/peer.cpp:3: includes \"core/packet_reader.h\" (tests/support → core)",
        "tests/support/peer.cpp:4: includes \"server/net/socket.h\" (tests/support → "
        "server/net)",
        "tests/support/peer.cpp:5: includes \"client/net/client_link.h\" (tests/support → "
        "client/net)",
        "tests/support/peer.cpp:6: includes \"tests/protocol/server_thread.h\" (tests/support "
        "→ tests)",
    };
    EXPECT_EQ(violations, expected);
}

// One planted violation of each rule inside the server, among includes the rule allows
// (downward ones, one named from the file's own folder): each is named, nothing else is.
TEST(IncludeLayers, TheServerSubfoldersKeepTheirOrder) {
    const FixtureTree tree("layering_server_fixture");
    // The root of the server lies under the world, so even its .cpp file may not include upward.
    // The header written next goes the other way, from the world to the root, and passes.
    tree.Write("server/server_config.cpp", "#include \"server/world/item.h\"\n");
    tree.Write("server/world/item.h", "#pragma once\n#include \"server/server_config.h\"\n");
    tree.Write("server/world/item.cpp",
               "#include \"item.h\"\n#include \"server/net/socket.h\"\n"
               "#include \"server/area/regions.h\"\n");
    tree.Write("server/area/regions.cpp",
               "#include \"server/world/item.h\"\n#include \"server/rules/combat.h\"\n");
    tree.Write("server/rules/combat.cpp",
               "#include \"server/area/regions.h\"\n#include \"server/net/speech.h\"\n");
    // The first include skips down over rules and area to the world and passes. The next two go
    // up, one to the nearest layer above and one to the frame at the top, and both must be named.
    tree.Write("server/net/socket.cpp",
               "#include \"server/world/player.h\"\n#include \"server/player/player_use.h\"\n"
               "#include \"server/frame/time_manager.h\"\n");
    // Player stands above net and world but below both script_api and admin, so the first two
    // includes pass and the last two are named.
    tree.Write("server/player/player_use.cpp",
               "#include \"server/net/socket.h\"\n#include \"server/world/item.h\"\n"
               "#include \"server/script_api/objvars.h\"\n#include \"server/admin/editor.h\"\n");
    // From here on the files look only downward: script_api to player, admin to net, and the frame
    // to admin and script_api. They add nothing to the expected list and would expose a rule that
    // is too strict.
    tree.Write("server/script_api/objvars.cpp", "#include \"server/player/player_use.h\"\n");
    tree.Write("server/admin/editor.cpp", "#include \"server/net/socket.h\"\n");
    tree.Write("server/frame/main_loop.cpp",
               "#include \"server/admin/editor.h\"\n#include \"server/script_api/objvars.h\"\n");

    const auto violations = FindLayerViolations(tree.Root());
    const std::vector<std::string> expected = {
        "server/area/regions.cpp:2: includes \"server/rules/combat.h\" (server/area → "
        "server/rules)",
        "server/net/socket.cpp:2: includes \"server/player/player_use.h\" (server/net → "
        "server/player)",
        "server/net/socket.cpp:3: includes \"server/frame/time_manager.h\" (server/net → "
        "server/frame)",
        "server/player/player_use.cpp:3: includes \"server/script_api/objvars.h\" "
        "(server/player → server/script_api)",
        "server/player/player_use.cpp:4: includes \"server/admin/editor.h\" (server/player → "
        "server/admin)",
        "server/rules/combat.cpp:2: includes \"server/net/speech.h\" (server/rules → "
        "server/net)",
        "server/server_config.cpp:1: includes \"server/world/item.h\" (server → server/world)",
        "server/world/item.cpp:2: includes \"server/net/socket.h\" (server/world → server/net)",
        "server/world/item.cpp:3: includes \"server/area/regions.h\" (server/world → "
        "server/area)",
    };
    EXPECT_EQ(violations, expected);
}

// The world's families: a header that reaches up the families' order is named, one that reaches
// down is not; an implementation file may use any family but nothing above the world.
TEST(IncludeLayers, TheWorldFamiliesKeepTheirOrder) {
    const FixtureTree tree("layering_world_fixture");
    tree.Write("server/world/objects/object_manager.h",
               "#pragma once\n#include \"server/world/map/tile_data.h\"\n"
               "#include \"server/world/mobiles/mobile.h\"\n");
    tree.Write("server/world/objects/object_manager.cpp",
               "#include \"server/world/objects/object_manager.h\"\n"
               "#include \"server/world/mobiles/mobile.h\"\n"
               "#include \"server/world/players/player.h\"\n");
    tree.Write("server/world/map/sector_grid.h",
               "#pragma once\n#include \"server/world/packet_services.h\"\n"
               "#include \"server/world/players/player.h\"\n");
    tree.Write("server/world/players/player.h",
               "#pragma once\n#include \"server/world/mobiles/mobile.h\"\n");
    // Both targets lie below mobiles, items directly and time two steps further down, so neither
    // is named.
    tree.Write("server/world/mobiles/mobile.h",
               "#pragma once\n#include \"server/world/items/container.h\"\n"
               "#include \"server/world/time/sweep_parking.h\"\n");
    tree.Write("server/world/items/item.cpp",
               "#include \"server/world/mobiles/mobile.h\"\n#include \"server/net/socket.h\"\n");
    // A root header may include no family, since the families are built on it. The .cpp file of
    // the same name, written next, may.
    tree.Write("server/world/packet_services.h",
               "#pragma once\n#include \"server/world/items/item.h\"\n");
    tree.Write("server/world/packet_services.cpp",
               "#include \"server/world/packet_services.h\"\n"
               "#include \"server/world/mobiles/mobile.h\"\n");
    // Code above the world may use its highest family, so the order among the families does not
    // restrict outside layers.
    tree.Write("server/area/regions.cpp", "#include \"server/world/players/player.h\"\n");

    const auto violations = FindLayerViolations(tree.Root());
    const std::vector<std::string> expected = {
        "server/world/items/item.cpp:2: includes \"server/net/socket.h\" (server/world/items → "
        "server/net)",
        "server/world/map/sector_grid.h:3: includes \"server/world/players/player.h\" "
        "(server/world/map → server/world/players)",
        "server/world/objects/object_manager.h:3: includes \"server/world/mobiles/mobile.h\" "
        "(server/world/objects → server/world/mobiles)",
        "server/world/packet_services.h:2: includes \"server/world/items/item.h\" (server/world "
        "→ server/world/items)",
    };
    EXPECT_EQ(violations, expected);
}

// The data layer's families keep one order for headers and implementation files alike: the
// root < logs < pictures < text, the tables on the logs, the cache on text and tables, the
// skill tables on the cache.
TEST(IncludeLayers, TheDataFamiliesKeepTheirOrder) {
    // Both columns agree in each row, because implementation files get no extra freedom in this
    // folder. The order is not a single line: text and tables refuse each other, while cache may
    // include both.
    const FamilyCase cases[] = {
        {"client/data/logs", "client/data", true, true},
        {"client/data", "client/data/logs", false, false},
        {"client/data/pictures", "client/data/logs", true, true},
        {"client/data/text", "client/data/pictures", true, true},
        {"client/data/pictures", "client/data/text", false, false},
        {"client/data/tables", "client/data/logs", true, true},
        {"client/data/tables", "client/data/text", false, false},
        {"client/data/text", "client/data/tables", false, false},
        {"client/data/tables", "client/data/cache", false, false},
        {"client/data/cache", "client/data/tables", true, true},
        {"client/data/cache", "client/data/text", true, true},
        {"client/data/cache", "client/data/skills", false, false},
        {"client/data/skills", "client/data/cache", true, true},
        {"client/data/skills", "client/render", false, false},
        {"client/render", "client/data/skills", true, true},
        {"client/app", "client/data/tables", true, true},
    };
    // Asking both questions matters here although the columns are equal: it would catch the wider
    // rule of the world's .cpp files being applied to the data folder too.
    ExpectFamilyRules(cases);
    EXPECT_EQ(layering::LayerOf("client/data/text/fonts.h"), "client/data/text");
    EXPECT_EQ(layering::LayerOf("client/data/client_settings.h"), "client/data");

    const FixtureTree tree("layering_data_fixture");
    // The root of the data folder lies under logs, so its header may not include the log header.
    tree.Write("client/data/client_settings.h",
               "#pragma once\n#include \"client/data/logs/client_log.h\"\n");
    tree.Write("client/data/pictures/gump_art.h",
               "#pragma once\n#include \"client/data/logs/client_log.h\"\n"
               "#include \"client/data/text/fonts.h\"\n");
    // A .cpp file on purpose: from tables to cache is upward, and it is named although the same
    // step inside server/world would be allowed.
    tree.Write("client/data/tables/tile_data.cpp",
               "#include \"client/data/logs/data_log.h\"\n"
               "#include \"client/data/cache/data_file_cache.h\"\n");
    // Cache stands on both text and tables, which do not know each other, so it is the lowest
    // place where code may use the two together. Nothing is expected from this file or from the
    // skills file after it.
    tree.Write("client/data/cache/client_data_start.cpp",
               "#include \"client/data/text/fonts.h\"\n"
               "#include \"client/data/tables/tile_data.h\"\n");
    tree.Write("client/data/skills/macro_file.cpp",
               "#include \"client/data/cache/data_file_cache.h\"\n");
    const std::vector<std::string> expected = {
        "client/data/client_settings.h:2: includes \"client/data/logs/client_log.h\" (client/data "
        "→ client/data/logs)",
        "client/data/pictures/gump_art.h:3: includes \"client/data/text/fonts.h\" "
        "(client/data/pictures → client/data/text)",
        "client/data/tables/tile_data.cpp:2: includes \"client/data/cache/data_file_cache.h\" "
        "(client/data/tables → client/data/cache)",
    };
    EXPECT_EQ(FindLayerViolations(tree.Root()), expected);
}

// The world model's and the link's families: headers keep the families' order, implementation
// files may use any family of their own folder but nothing above it.
TEST(IncludeLayers, TheWorldModelAndLinkFamiliesKeepTheirOrder) {
    // The rows with false and true are upward steps inside one folder, open to .cpp files alone,
    // such as link to handlers. Rows with false twice leave the folder: client/world/view may not
    // use client/sound even from a .cpp file. In the other direction client/sound may use
    // client/world/view, because sound lies above the world.
    const FamilyCase cases[] = {
        {"client/world/objects", "client/world", true, true},
        {"client/world", "client/world/objects", false, true},
        {"client/world/map", "client/world/objects", true, true},
        {"client/world/objects", "client/world/map", false, true},
        {"client/world/view", "client/world/effects", false, true},
        {"client/world/walking", "client/world/journal", false, true},
        {"client/world/multis", "client/render", true, true},
        {"client/world/view", "client/sound", false, false},
        {"client/world/objects", "client/net/link", false, false},
        {"client/world/journal", "client/data/text", true, true},
        {"client/sound", "client/world/view", true, true},
        {"client/net/link", "client/net", true, true},
        {"client/net", "client/net/link", false, true},
        {"client/net/handlers", "client/net/link", true, true},
        {"client/net/link", "client/net/handlers", false, true},
        {"client/net/handlers", "client/net/input", false, true},
        {"client/net/login", "client/world/walking", true, true},
        {"client/net/input", "client/sound", true, true},
        {"client/net/handlers", "client/gumps/framework", false, false},
        {"client/world/effects", "client/net/handlers", false, false},
        {"client/gumps/framework", "client/net/input", true, true},
        {"server/world/items", "client/world/objects", false, false},
        {"client/net/link", "server/world", false, false},
    };
    ExpectFamilyRules(cases);
    EXPECT_EQ(layering::LayerOf("client/world/view/world_draw.h"), "client/world/view");
    EXPECT_EQ(layering::LayerOf("client/net/link/client_link.cpp"), "client/net/link");
    // The file name starts with "link" but the file lies directly in client/net, so it belongs to
    // the root and not to the link family.
    EXPECT_EQ(layering::LayerOf("client/net/link_report.h"), "client/net");

    const FixtureTree tree("layering_world_model_fixture");
    // Header and .cpp file of one name, each including a family above the root. Only the header is
    // expected in the list.
    tree.Write("client/world/world_hooks.h",
               "#pragma once\n#include \"client/world/objects/client_object.h\"\n");
    tree.Write("client/world/world_hooks.cpp", "#include \"client/world/view/mobile_draw.h\"\n");
    tree.Write("client/world/map/land_objects.h",
               "#pragma once\n#include \"client/world/objects/display_object.h\"\n"
               "#include \"client/world/view/world_draw.h\"\n");
    // The step up to view is free for a .cpp file of the same folder; the step to client/net/link
    // leaves the world model and is named.
    tree.Write("client/world/objects/client_object.cpp",
               "#include \"client/world/view/world_lighting.h\"\n"
               "#include \"client/net/link/client_link.h\"\n");
    // The same boundary seen from the link: handlers belongs to client/net and passes, while the
    // gump framework lies above it and does not.
    tree.Write("client/net/link/client_link.cpp",
               "#include \"client/net/handlers/world_packet_handlers.h\"\n"
               "#include \"client/gumps/framework/gump.h\"\n");
    // Handlers sits between link and input, so of these two includes in a header the first goes
    // down and the second up.
    tree.Write("client/net/handlers/speech_packet_handlers.h",
               "#pragma once\n#include \"client/net/link/client_link.h\"\n"
               "#include \"client/net/input/speech_line.h\"\n");
    tree.Write("client/net/text_window_hooks.h",
               "#pragma once\n#include \"client/net/login/login_front_end.h\"\n");
    const std::vector<std::string> expected = {
        "client/net/handlers/speech_packet_handlers.h:3: includes "
        "\"client/net/input/speech_line.h\" (client/net/handlers → client/net/input)",
        "client/net/link/client_link.cpp:2: includes \"client/gumps/framework/gump.h\" "
        "(client/net/link → client/gumps/framework)",
        "client/net/text_window_hooks.h:2: includes \"client/net/login/login_front_end.h\" "
        "(client/net → client/net/login)",
        "client/world/map/land_objects.h:3: includes \"client/world/view/world_draw.h\" "
        "(client/world/map → client/world/view)",
        "client/world/objects/client_object.cpp:2: includes \"client/net/link/client_link.h\" "
        "(client/world/objects → client/net/link)",
        "client/world/world_hooks.h:2: includes \"client/world/objects/client_object.h\" "
        "(client/world → client/world/objects)",
    };
    EXPECT_EQ(FindLayerViolations(tree.Root()), expected);
}

// The protocol's families: its root under them all, packets and connection side by side, then
// senders < speech < login < requests < services; the order holds for implementation files too.
TEST(IncludeLayers, TheProtocolFamiliesKeepTheirOrder) {
    const char* const kRoot = "server/net";
    const char* const kPackets = "server/net/packets";
    const char* const kConnection = "server/net/connection";
    const char* const kSenders = "server/net/senders";
    const char* const kSpeech = "server/net/speech";
    const char* const kLogin = "server/net/login";
    const char* const kRequests = "server/net/requests";
    const char* const kServices = "server/net/services";
    // One answer per row is enough here, because header and .cpp file must get the same one; the
    // loop below checks it against both functions.
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    // Packets and connection refuse each other in both directions, and senders is the first family
    // that may use the two. The later rows check the edges of the folder: rules lies below net and
    // may not include packets, while player, admin and frame lie above and may include families
    // directly.
    const Case cases[] = {
        {kPackets, kRoot, true},
        {kRoot, kPackets, false},
        {kPackets, "server/world/items", true},
        {kPackets, kConnection, false},
        {kConnection, kPackets, false},
        {kConnection, kSenders, false},
        {kSenders, kConnection, true},
        {kSenders, kPackets, true},
        {kSenders, kSpeech, false},
        {kSpeech, kSenders, true},
        {kSpeech, kLogin, false},
        {kLogin, kSpeech, true},
        {kLogin, kRequests, false},
        {kRequests, kLogin, true},
        {kRequests, kRoot, true},
        {kRequests, kServices, false},
        {kServices, kRequests, true},
        {kServices, "server/player", false},
        {"server/rules", kPackets, false},
        {"server/player", kServices, true},
        {"server/admin", kPackets, true},
        {"server/frame", kServices, true},
    };
    // Unlike the world's families, the protocol's get no wider rule for .cpp files, so a row that
    // passed only one of the two questions would mean the rules had drifted apart.
    for (const auto& c : cases) {
        EXPECT_EQ(layering::MayInclude(c.from, c.to), c.allowed) << c.from << " → " << c.to;
        EXPECT_EQ(layering::MayImplementationInclude(c.from, c.to), c.allowed)
            << c.from << " → " << c.to << " (implementation)";
    }
    EXPECT_EQ(layering::LayerOf("server/net/connection/socket.h"), kConnection);
    // Lies directly in server/net, so it falls under the root, beneath each of the families.
    EXPECT_EQ(layering::LayerOf("server/net/staff_desk.h"), kRoot);
    // The exception is tied to one layer and one exact header. Changing either breaks it: another
    // header of the same requests folder is refused, and so is the same header asked for by
    // senders.
    EXPECT_TRUE(layering::IsKeptCircle(kConnection, "server/net/requests/packet_framer.h"));
    EXPECT_FALSE(layering::IsKeptCircle(kConnection, "server/net/requests/client_dispatcher.h"));
    EXPECT_FALSE(layering::IsKeptCircle(kSenders, "server/net/requests/packet_framer.h"));
}

// One planted include against each step of the protocol's order, among includes it allows: each
// is named by file and line. The socket's read handing its bytes to the framer is the circle
// kept; the framer's header named from a header of the connection, or another header of the
// requests named from the socket, is not.
TEST(IncludeLayers, APlantedIncludeAcrossTheProtocolFamiliesIsNamed) {
    const FixtureTree tree("layering_protocol_fixture");
    tree.Write("server/net/staff_desk.h",
               "#pragma once\n#include \"server/world/players/player.h\"\n"
               "#include \"server/net/packets/text_packets.h\"\n");
    tree.Write(
        "server/net/packets/text_packets.cpp",
        "#include \"server/net/packets/packet_build.h\"\n#include \"server/net/staff_desk.h\"\n"
        "#include \"server/net/connection/socket.h\"\n");
    tree.Write("server/net/connection/socket.cpp",
               "#include \"server/net/connection/socket.h\"\n"
               "#include \"server/net/requests/packet_framer.h\"\n"
               "#include \"server/net/requests/client_dispatcher.h\"\n");
    // Names the same framer header that the .cpp file may include. It is reported here because the
    // exception holds for implementation files only; in a header it would pass the upward
    // dependency on to each file that includes the socket.
    tree.Write("server/net/connection/socket.h",
               "#pragma once\n#include \"server/net/requests/packet_framer.h\"\n");
    tree.Write(
        "server/net/senders/packet_senders.cpp",
        "#include \"server/net/connection/socket.h\"\n#include \"server/net/speech/speech.h\"\n");
    tree.Write("server/net/speech/speech.cpp",
               "#include \"server/net/senders/packet_senders.h\"\n"
               "#include \"server/net/login/world_entry.h\"\n");
    tree.Write("server/net/login/world_entry.cpp",
               "#include \"server/net/speech/speech.h\"\n"
               "#include \"server/net/requests/player_requests.h\"\n");
    tree.Write("server/net/requests/packet_framer.cpp",
               "#include \"server/net/login/pre_login.h\"\n"
               "#include \"server/net/services/local_connection.h\"\n");
    // Services is the top family of the protocol, so requests is open to it, but player lies above
    // the whole folder. The file after it includes services from player, the permitted direction.
    tree.Write("server/net/services/local_connection.cpp",
               "#include \"server/net/requests/packet_framer.h\"\n"
               "#include \"server/player/player_use.h\"\n");
    tree.Write("server/player/player_use.cpp",
               "#include \"server/net/services/local_connection.h\"\n");

    const auto violations = FindLayerViolations(tree.Root());
    const std::vector<std::string> expected = {
        "server/net/connection/socket.cpp:3: includes "
        "\"server/net/requests/client_dispatcher.h\" (server/net/connection → "
        "server/net/requests)",
        "server/net/connection/socket.h:2: includes \"server/net/requests/packet_framer.h\" "
        "(server/net/connection → server/net/requests)",
        "server/net/login/world_entry.cpp:2: includes "
        "\"server/net/requests/player_requests.h\" (server/net/login → server/net/requests)",
        "server/net/packets/text_packets.cpp:3: includes \"server/net/connection/socket.h\" "
        "(server/net/packets → server/net/connection)",
        "server/net/requests/packet_framer.cpp:2: includes "
        "\"server/net/services/local_connection.h\" (server/net/requests → "
        "server/net/services)",
        "server/net/senders/packet_senders.cpp:2: includes \"server/net/speech/speech.h\" "
        "(server/net/senders → server/net/speech)",
        "server/net/services/local_connection.cpp:2: includes \"server/player/player_use.h\" "
        "(server/net/services → server/player)",
        "server/net/speech/speech.cpp:2: includes \"server/net/login/world_entry.h\" "
        "(server/net/speech → server/net/login)",
        "server/net/staff_desk.h:3: includes \"server/net/packets/text_packets.h\" (server/net "
        "→ server/net/packets)",
    };
    EXPECT_EQ(violations, expected);
}

// The world builtins' families stand on their root side by side: one that includes another
// family, or a root header that includes a family, is named; the frame reaches them all.
TEST(IncludeLayers, TheBuiltinFamiliesStandSideBySide) {
    const FixtureTree tree("layering_builtins_fixture");
    tree.Write("server/script_api/world_builtins.h",
               "#pragma once\n#include \"script/runtime/builtin_binding.h\"\n"
               "#include \"server/script_api/objects/builtin_trigger_commands.h\"\n");
    tree.Write("server/script_api/objects/builtin_placement.cpp",
               "#include \"server/script_api/object_validators.h\"\n"
               "#include \"server/world/items/container.h\"\n"
               "#include \"server/script_api/mobiles/builtin_combat.h\"\n");
    tree.Write("server/script_api/mobiles/builtin_combat.cpp",
               "#include \"server/script_api/mobile_lists.h\"\n"
               "#include \"server/net/senders/player_senders.h\"\n"
               "#include \"server/admin/staff_gate.h\"\n");
    // The folder server/script_api/world is a family of the builtins and not the layer
    // server/world. Its own header passes, the one from players is a sideways step.
    tree.Write("server/script_api/world/builtin_arrays.cpp",
               "#include \"server/script_api/world/script_arrays.h\"\n"
               "#include \"server/script_api/players/transfer_triggers.h\"\n");
    // Player lies under script_api, and that must hold for the families as well as for their root.
    // The frame file written next includes both kinds and passes.
    tree.Write("server/player/player_use.cpp",
               "#include \"server/script_api/world/script_arrays.h\"\n");
    tree.Write("server/frame/server_services.cpp",
               "#include \"server/script_api/world_builtins.h\"\n"
               "#include \"server/script_api/speech/builtin_speech.h\"\n");

    const auto violations = FindLayerViolations(tree.Root());
    const std::vector<std::string> expected = {
        "server/player/player_use.cpp:1: includes \"server/script_api/world/script_arrays.h\" "
        "(server/player → server/script_api/world)",
        "server/script_api/mobiles/builtin_combat.cpp:3: includes \"server/admin/staff_gate.h\" "
        "(server/script_api/mobiles → server/admin)",
        "server/script_api/objects/builtin_placement.cpp:3: includes "
        "\"server/script_api/mobiles/builtin_combat.h\" (server/script_api/objects → "
        "server/script_api/mobiles)",
        "server/script_api/world/builtin_arrays.cpp:2: includes "
        "\"server/script_api/players/transfer_triggers.h\" (server/script_api/world → "
        "server/script_api/players)",
        "server/script_api/world_builtins.h:3: includes "
        "\"server/script_api/objects/builtin_trigger_commands.h\" (server/script_api → "
        "server/script_api/objects)",
    };
    EXPECT_EQ(violations, expected);
}

// The client's own floors: data, render < world < net < gumps < app, with movie/ above them.
TEST(IncludeLayers, TheClientFloorsKeepTheirOrder) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    // Sound has its place between world and net: it may use world, net may use it, and neither of
    // these holds the other way round. The last rows put movie and app on top of the client's
    // highest floor.
    const Case cases[] = {
        {"client/render", "client/data", true},
        {"client/data", "client/render", false},
        {"client/world", "client/render", true},
        {"client/render", "client/world", false},
        {"client/net", "client/world", true},
        {"client/sound", "client/world", true},
        {"client/world", "client/sound", false},
        {"client/sound", "client/net", false},
        {"client/net", "client/sound", true},
        {"client/app", "client/sound", true},
        {"client/world", "client/net", false},
        {"client/gumps/framework", "client/net", true},
        {"client/net", "client/gumps/framework", false},
        {"client/app", "client/gumps/framework", true},
        {"client/gumps/framework", "client/app", false},
        {"client/data", "client/app", false},
        {"movie", "client/app", true},
        {"app", "client/app", true},
        {"client/app", "movie", false},
        {"client/app", "server", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(layering::MayInclude(c.from, c.to), c.allowed) << c.from << " → " << c.to;
    }
    EXPECT_EQ(layering::LayerOf("client/gumps/framework/gump.h"), "client/gumps/framework");
    // Folders inside ingame are layers at a depth of four names, so the "world" in this path must
    // not be confused with client/world.
    EXPECT_EQ(layering::LayerOf("client/gumps/ingame/world/drag_gump.h"),
              "client/gumps/ingame/world");
    // A file directly in ingame belongs to none of its families and falls back to client/gumps,
    // not to a layer named after the ingame folder.
    EXPECT_EQ(layering::LayerOf("client/gumps/ingame/stray.h"), "client/gumps");
    EXPECT_EQ(layering::LayerOf("client/world/world_draw.h"), "client/world");
    EXPECT_EQ(layering::LayerOf("client/data/fonts.h"), "client/data");
}

// One planted include against each floor of the client: each is named by file and line, the
// includes down the floors pass.
TEST(IncludeLayers, APlantedUpwardIncludeInsideTheClientIsNamed) {
    // Builds the same kind of scratch path as FixtureTree, but with a plain path and a lambda. No
    // destructor cleans up here, so the folder is removed by hand at both ends of the test.
    const fs::path root = fs::path(std::getenv("TEST_TMPDIR") ? std::getenv("TEST_TMPDIR")
                                                              : fs::temp_directory_path().c_str()) /
                          "layering_client_fixture";
    // Clears what an earlier run may have left, which matters because the removal at the end is
    // skipped when an exception leaves the test.
    fs::remove_all(root);
    const auto write = [&](const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    };
    write("client/data/fonts.cpp",
          "#include \"client/data/fonts.h\"\n#include \"client/render/span_blit.h\"\n");
    write("client/render/span_blit.cpp",
          "#include \"client/data/pixel_format.h\"\n#include \"client/world/cell_grid.h\"\n");
    // The client's world may not reach net even from a .cpp file; the freedom of such files covers
    // the families inside client/world only.
    write("client/world/walk_queue.cpp",
          "#include \"client/render/dirty_rects.h\"\n#include \"client/net/client_link.h\"\n");
    write("client/net/client_link.cpp",
          "#include \"client/world/walk_queue.h\"\n#include \"client/gumps/frontend/x.h\"\n");
    write("client/gumps/framework/gump.cpp",
          "#include \"client/net/client_link.h\"\n#include \"client/app/client_app.h\"\n");
    // The app floor and movie above it look downward, so these two files must stay out of the
    // list.
    write("client/app/client_main.cpp", "#include \"client/gumps/framework/gump.h\"\n");
    write("movie/intro_movie.cpp", "#include \"client/app/client_app.h\"\n");

    const auto violations = FindLayerViolations(root);
    const std::vector<std::string> want = {
        "client/data/fonts.cpp:2: includes \"client/render/span_blit.h\" (client/data → "
        "client/render)",
        "client/gumps/framework/gump.cpp:2: includes \"client/app/client_app.h\" "
        "(client/gumps/framework → client/app)",
        "client/net/client_link.cpp:2: includes \"client/gumps/frontend/x.h\" (client/net → "
        "client/gumps/frontend)",
        "client/render/span_blit.cpp:2: includes \"client/world/cell_grid.h\" (client/render → "
        "client/world)",
        "client/world/walk_queue.cpp:2: includes \"client/net/client_link.h\" (client/world → "
        "client/net)",
    };
    EXPECT_EQ(violations, want);
    // Reached even when the comparison fails, since EXPECT lets the test run on.
    fs::remove_all(root);
}

// The windows' own floors: framework < stock windows < front end < the in-game windows, whose
// shared pieces are at the bottom, reading, options, the server's windows and the world's
// windows side by side on them, the player's own windows on top.
TEST(IncludeLayers, TheWindowFamiliesKeepTheirOrder) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    const char* const kShared = "client/gumps/ingame/shared";
    const char* const kReading = "client/gumps/ingame/reading";
    const char* const kOptions = "client/gumps/ingame/options";
    const char* const kServer = "client/gumps/ingame/server";
    const char* const kWorld = "client/gumps/ingame/world";
    const char* const kPlayer = "client/gumps/ingame/player";
    // The in-game families form a partial order. Shared lies under the others; reading and world,
    // and likewise options and server, refuse each other. Player may use reading and world but not
    // options or server, so being the top family does not open every folder beneath it. Code
    // outside the windows, such as client/app, may use options and player alike.
    const Case cases[] = {
        {"client/gumps/windows", "client/gumps/framework", true},
        {"client/gumps/framework", "client/gumps/windows", false},
        {"client/gumps/frontend", "client/gumps/windows", true},
        {"client/gumps/windows", "client/gumps/frontend", false},
        {kShared, "client/gumps/frontend", true},
        {"client/gumps/frontend", kShared, false},
        {"client/gumps/windows", kWorld, false},
        {"client/gumps/framework", kPlayer, false},
        {kShared, kWorld, false},
        {kShared, kPlayer, false},
        {kReading, kShared, true},
        {kOptions, kShared, true},
        {kServer, kShared, true},
        {kWorld, kShared, true},
        {kWorld, "client/net", true},
        {kReading, kWorld, false},
        {kWorld, kReading, false},
        {kOptions, kServer, false},
        {kServer, kOptions, false},
        {kWorld, kOptions, false},
        {kWorld, kPlayer, false},
        {kReading, kPlayer, false},
        {kPlayer, kWorld, true},
        {kPlayer, kReading, true},
        {kPlayer, kShared, true},
        {kPlayer, kOptions, false},
        {kPlayer, kServer, false},
        {"client/chat", kShared, true},
        {"client/app", kPlayer, true},
        {"client/app", kOptions, true},
        {"app", kServer, true},
        {"movie", kWorld, true},
        {kWorld, "client/chat", false},
        {kPlayer, "client/app", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(layering::MayInclude(c.from, c.to), c.allowed) << c.from << " → " << c.to;
    }
}

// One planted include against each rule of the window families, among the includes the rules
// allow: each is named by file and line, nothing else is.
TEST(IncludeLayers, APlantedIncludeAcrossTheWindowFamiliesIsNamed) {
    const FixtureTree tree("layering_windows_fixture");
    tree.Write("client/gumps/windows/map_gump.cpp",
               "#include \"client/gumps/framework/gump.h\"\n"
               "#include \"client/gumps/ingame/world/drag_gump.h\"\n");
    tree.Write("client/gumps/ingame/shared/ingame_requests.cpp",
               "#include \"client/net/client_link.h\"\n"
               "#include \"client/gumps/ingame/world/war_mode.h\"\n");
    tree.Write(
        "client/gumps/ingame/reading/board_message_gump.cpp",
        "#include \"board_gump.h\"\n#include \"client/gumps/ingame/shared/ingame_requests.h\"\n"
        "#include \"client/gumps/ingame/world/bill_gump.h\"\n");
    tree.Write("client/gumps/ingame/world/paperdoll_gump.cpp",
               "#include \"client/gumps/frontend/character_name.h\"\n"
               "#include \"client/gumps/ingame/player/player_windows.h\"\n");
    tree.Write("client/gumps/ingame/options/hue_gump.cpp",
               "#include \"client/gumps/ingame/shared/item_picture.h\"\n"
               "#include \"client/gumps/ingame/server/generic_gump.h\"\n");
    tree.Write("client/gumps/ingame/player/journal_gump.cpp",
               "#include \"client/gumps/ingame/world/bark_gump.h\"\n"
               "#include \"client/gumps/ingame/reading/scroll_window.h\"\n"
               "#include \"client/gumps/ingame/options/edit_list_gump.h\"\n");
    tree.Write("client/app/client_services.cpp",
               "#include \"client/gumps/ingame/player/journal_gump.h\"\n");

    const auto violations = FindLayerViolations(tree.Root());
    const std::vector<std::string> expected = {
        "client/gumps/ingame/options/hue_gump.cpp:2: includes "
        "\"client/gumps/ingame/server/generic_gump.h\" (client/gumps/ingame/options → "
        "client/gumps/ingame/server)",
        "client/gumps/ingame/player/journal_gump.cpp:3: includes "
        "\"client/gumps/ingame/options/edit_list_gump.h\" (client/gumps/ingame/player → "
        "client/gumps/ingame/options)",
        "client/gumps/ingame/reading/board_message_gump.cpp:3: includes "
        "\"client/gumps/ingame/world/bill_gump.h\" (client/gumps/ingame/reading → "
        "client/gumps/ingame/world)",
        "client/gumps/ingame/shared/ingame_requests.cpp:2: includes "
        "\"client/gumps/ingame/world/war_mode.h\" (client/gumps/ingame/shared → "
        "client/gumps/ingame/world)",
        "client/gumps/ingame/world/paperdoll_gump.cpp:2: includes "
        "\"client/gumps/ingame/player/player_windows.h\" (client/gumps/ingame/world → "
        "client/gumps/ingame/player)",
        "client/gumps/windows/map_gump.cpp:2: includes \"client/gumps/ingame/world/drag_gump.h\" "
        "(client/gumps/windows → client/gumps/ingame/world)",
    };
    EXPECT_EQ(violations, expected);
}

// The families inside the framework, the front end and the shell, each above the one before:
// framework root < desktop < drawing < controls; front end root < login < creation < flow;
// shell < sound < hooks < main. A root that holds shared pieces sits under its families.
TEST(IncludeLayers, TheFrameworkFrontEndAndShellFamiliesKeepTheirOrder) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    const char* const kRoot = "client/gumps/framework";
    const char* const kDesktop = "client/gumps/framework/desktop";
    const char* const kDrawing = "client/gumps/framework/drawing";
    const char* const kControls = "client/gumps/framework/controls";
    const char* const kFrontend = "client/gumps/frontend";
    const char* const kLogin = "client/gumps/frontend/login";
    const char* const kCreation = "client/gumps/frontend/creation";
    const char* const kFlow = "client/gumps/frontend/flow";
    const char* const kShell = "client/app/shell";
    const char* const kSound = "client/app/sound";
    const char* const kHooks = "client/app/hooks";
    const char* const kMain = "client/app/main";
    // Neighbours are tried in both directions, and some rows skip a step, such as controls to the
    // framework's root or main to shell, to show that the whole stretch below a family is open to
    // it. Where one group ends and the next begins, the entire group counts: the stock windows lie
    // above controls, and the front end's root above both.
    const Case cases[] = {
        {kDesktop, kRoot, true},
        {kRoot, kDesktop, false},
        {kDrawing, kDesktop, true},
        {kDesktop, kDrawing, false},
        {kControls, kDrawing, true},
        {kDrawing, kControls, false},
        {kControls, kRoot, true},
        {kDesktop, kControls, false},
        {kDesktop, "client/net", true},
        {kDesktop, "client/gumps/windows", false},
        {"client/gumps/windows", kControls, true},
        {kControls, "client/gumps/windows", false},
        {kFrontend, kControls, true},
        {kFrontend, kLogin, false},
        {kLogin, kFrontend, true},
        {kLogin, "client/gumps/windows", true},
        {kCreation, kLogin, true},
        {kLogin, kCreation, false},
        {kFlow, kCreation, true},
        {kFlow, kLogin, true},
        {kCreation, kFlow, false},
        {kLogin, kFlow, false},
        {"client/gumps/ingame/shared", kFlow, true},
        {kFlow, "client/gumps/ingame/shared", false},
        {kShell, "client/chat", true},
        {"client/chat", kShell, false},
        {kSound, kShell, true},
        {kShell, kSound, false},
        {kHooks, kSound, true},
        {kSound, kHooks, false},
        {kMain, kHooks, true},
        {kHooks, kMain, false},
        {kMain, kShell, true},
        {kShell, kMain, false},
        {kMain, kFlow, true},
        {kHooks, "client/gumps/ingame/options", true},
        {"movie", kMain, true},
        {"app", kMain, true},
        {kMain, "movie", false},
        {kMain, "server", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(layering::MayInclude(c.from, c.to), c.allowed) << c.from << " → " << c.to;
    }
    EXPECT_EQ(layering::LayerOf("client/gumps/framework/desktop/gump.h"), kDesktop);
    EXPECT_EQ(layering::LayerOf("client/gumps/framework/gump_kind.h"), kRoot);
    EXPECT_EQ(layering::LayerOf("client/gumps/frontend/flow/screen_flow.cpp"), kFlow);
    // Directly in the front end's folder, so it belongs to the root that login, creation and flow
    // may all include.
    EXPECT_EQ(layering::LayerOf("client/gumps/frontend/outcome_screen.h"), kFrontend);
    EXPECT_EQ(layering::LayerOf("client/app/main/client_services.cpp"), kMain);
    // A file in none of the shell's families keeps the layer client/app, the name the earlier
    // tables use for the floor as a whole.
    EXPECT_EQ(layering::LayerOf("client/app/stray.h"), "client/app");
}

// One planted include against each family order of the framework, the front end and the
// shell, among includes the order allows (a bare name from the file's own folder too): each is
// named by file and line, nothing else is.
TEST(IncludeLayers, APlantedIncludeAcrossTheFrameworkFrontEndAndShellFamiliesIsNamed) {
    const FixtureTree tree("layering_shell_fixture");
    // The root includes its own header, which passes, and then desktop above it. It is named even
    // in a .cpp file, as the framework's families have no wider rule for those.
    tree.Write("client/gumps/framework/gump_host_services.cpp",
               "#include \"client/gumps/framework/gump_host_services.h\"\n"
               "#include \"client/gumps/framework/desktop/gump_desktop.h\"\n");
    tree.Write("client/gumps/framework/desktop/gump.cpp",
               "#include \"gump.h\"\n#include \"client/gumps/framework/gump_kind.h\"\n"
               "#include \"client/gumps/framework/drawing/gump_drawing.h\"\n");
    tree.Write("client/gumps/framework/drawing/gump_drawing.cpp",
               "#include \"client/gumps/framework/desktop/gump.h\"\n"
               "#include \"client/gumps/framework/controls/button_gump.h\"\n");
    tree.Write("client/gumps/framework/controls/button_gump.h",
               "#pragma once\n#include \"client/gumps/framework/desktop/gump.h\"\n"
               "#include \"client/gumps/windows/waiting_gump.h\"\n");
    tree.Write("client/gumps/frontend/login/login_gump.cpp",
               "#include \"client/gumps/frontend/front_end_screens.h\"\n"
               "#include \"client/gumps/frontend/creation/creation_parts.h\"\n");
    tree.Write("client/gumps/frontend/creation/city_choice_gump.cpp",
               "#include \"client/gumps/frontend/login/login_gump.h\"\n"
               "#include \"client/gumps/frontend/flow/screen_flow.h\"\n");
    // Flow is the top family of the front end and may use creation as well as the framework's
    // controls, so this file adds nothing to the list.
    tree.Write("client/gumps/frontend/flow/screen_flow.cpp",
               "#include \"client/gumps/frontend/creation/city_choice_gump.h\"\n"
               "#include \"client/gumps/framework/controls/dumb_gump.h\"\n");
    tree.Write(
        "client/app/shell/client_app.cpp",
        "#include \"client/chat/chat_kit.h\"\n#include \"client/app/sound/shell_sound.h\"\n");
    tree.Write("client/app/sound/shell_sound.cpp",
               "#include \"client/app/shell/client_app.h\"\n"
               "#include \"client/app/hooks/shell_options.h\"\n");
    tree.Write("client/app/hooks/shell_options.cpp",
               "#include \"client/app/sound/shell_sound.h\"\n"
               "#include \"client/app/main/client_services.h\"\n");
    // Main is the top family of the app folder and looks only downward. The movie file after it
    // includes main from still higher up, and both must stay unnamed.
    tree.Write("client/app/main/client_services.cpp",
               "#include \"client/app/hooks/shell_options.h\"\n"
               "#include \"client/gumps/frontend/flow/screen_flow.h\"\n");
    tree.Write("movie/intro_movie.cpp", "#include \"client/app/main/intro_movie_hook.h\"\n");

    const auto violations = FindLayerViolations(tree.Root());
    const std::vector<std::string> expected = {
        "client/app/hooks/shell_options.cpp:2: includes \"client/app/main/client_services.h\" "
        "(client/app/hooks → client/app/main)",
        "client/app/shell/client_app.cpp:2: includes \"client/app/sound/shell_sound.h\" "
        "(client/app/shell → client/app/sound)",
        "client/app/sound/shell_sound.cpp:2: includes \"client/app/hooks/shell_options.h\" "
        "(client/app/sound → client/app/hooks)",
        "client/gumps/framework/controls/button_gump.h:3: includes "
        "\"client/gumps/windows/waiting_gump.h\" (client/gumps/framework/controls → "
        "client/gumps/windows)",
        "client/gumps/framework/desktop/gump.cpp:3: includes "
        "\"client/gumps/framework/drawing/gump_drawing.h\" (client/gumps/framework/desktop → "
        "client/gumps/framework/drawing)",
        "client/gumps/framework/drawing/gump_drawing.cpp:2: includes "
        "\"client/gumps/framework/controls/button_gump.h\" (client/gumps/framework/drawing → "
        "client/gumps/framework/controls)",
        "client/gumps/framework/gump_host_services.cpp:2: includes "
        "\"client/gumps/framework/desktop/gump_desktop.h\" (client/gumps/framework → "
        "client/gumps/framework/desktop)",
        "client/gumps/frontend/creation/city_choice_gump.cpp:2: includes "
        "\"client/gumps/frontend/flow/screen_flow.h\" (client/gumps/frontend/creation → "
        "client/gumps/frontend/flow)",
        "client/gumps/frontend/login/login_gump.cpp:2: includes "
        "\"client/gumps/frontend/creation/creation_parts.h\" (client/gumps/frontend/login → "
        "client/gumps/frontend/creation)",
    };
    EXPECT_EQ(violations, expected);
}

// The script language's folders, one planted include against each of its rules: the
// language at the bottom, the compiler and the runtime never including each other, the
// builtins above the runtime, and nothing of the script including the server. The allowed
// includes beside them pass.
TEST(IncludeLayers, PlantedScriptIncludesAgainstTheLanguageLayersAreNamed) {
    // Chooses the scratch folder in the same way as the client fixture above, again without
    // FixtureTree, so this test too has to remove the folder itself before and after.
    const fs::path root = fs::path(std::getenv("TEST_TMPDIR") ? std::getenv("TEST_TMPDIR")
                                                              : fs::temp_directory_path().c_str()) /
                          "layering_script_fixture";
    fs::remove_all(root);
    const auto write = [&](const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    };
    write("script/language/tokens.h",
          "#pragma once\n#include \"core/text.h\"\n#include \"script/compiler/compiler.h\"\n");
    write("script/compiler/compiler.cpp",
          "#include \"script/language/tokens.h\"\n#include \"script/runtime/thread.h\"\n"
          "#include \"script/builtins/lists.h\"\n");
    // The mirror image of the compiler's file: it shows that the ban between the two holds in both
    // directions, and that the runtime may not include the builtins that stand on it.
    write("script/runtime/thread.cpp",
          "#include \"script/language/tokens.h\"\n#include \"script/compiler/compiler.h\"\n"
          "#include \"script/builtins/lists.h\"\n");
    write("script/builtins/lists.cpp",
          "#include \"script/runtime/thread.h\"\n#include \"script/language/tokens.h\"\n"
          "#include \"server/area/regions.h\"\n");
    // The opposite direction from the server's side: script_api may include the script's top
    // folder as well as server/area, so nothing is expected here.
    write("server/script_api/regions.cpp",
          "#include \"script/builtins/lists.h\"\n#include \"server/area/regions.h\"\n");

    const auto violations = FindLayerViolations(root);
    const std::vector<std::string> expected = {
        "script/builtins/lists.cpp:3: includes \"server/area/regions.h\" (script/builtins → "
        "server/area)",
        "script/compiler/compiler.cpp:2: includes \"script/runtime/thread.h\" (script/compiler → "
        "script/runtime)",
        "script/compiler/compiler.cpp:3: includes \"script/builtins/lists.h\" (script/compiler → "
        "script/builtins)",
        "script/language/tokens.h:3: includes \"script/compiler/compiler.h\" (script/language → "
        "script/compiler)",
        "script/runtime/thread.cpp:2: includes \"script/compiler/compiler.h\" (script/runtime → "
        "script/compiler)",
        "script/runtime/thread.cpp:3: includes \"script/builtins/lists.h\" (script/runtime → "
        "script/builtins)",
    };
    EXPECT_EQ(violations, expected);
    // Leaves the scratch folder as it was found. A failed comparison above does not prevent it,
    // because EXPECT does not end the test.
    fs::remove_all(root);
}
