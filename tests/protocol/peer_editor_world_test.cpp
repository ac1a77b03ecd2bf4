// The world-editing protocol changing the shipped world on the real server, played by the
// scripted editor that writes its requests and reads the replies from their layouts alone.
// Under the editing lock the editor moves the town sign, turns a street lamp into its
// placeholder form and back, and sets the crier's callback, which calls out only once the
// lock is given back; the world saved and a new server started on the save still has the
// sign where it was moved and the lamp whole. On a writable copy of the archive, whose bank
// definitions are long, the editor reads them in pieces, and a script the editor attaches
// runs the demo's hill for the player who uses its object: the ground around him rises.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/archive_builder.h"
#include "script/compiler/script_compiler.h"
#include "script/runtime/script_manager.h"
#include "server/world/map/sector_grid.h"
#include "tests/protocol/peer_world_fixture.h"
#include "tests/protocol/server_player_place.h"
#include "tests/test_paths.h"

namespace {

// The town's objects under the serials the world was made with.
constexpr u32 kSign = 0x40000004;  // the town sign at (386, 569)
constexpr u32 kLamp = 0x40000005;  // the street lamp at (384, 567)
constexpr u16 kSignGraphic = 2980, kLampGraphic = 2850, kHornGraphic = 4973;
constexpr const char* kCrierCall = "Hear ye! The market is open until dusk!";

using peer::LittleEndianWords;

std::vector<u8> WithText(std::vector<u8> data, const std::string& text) {
    data.insert(data.end(), text.begin(), text.end());
    data.push_back(0);
    return data;
}

// An object's scripts and variables as sub-command 1 lists them.
struct Listing {
    u32 serial = 0, type = 0;
    std::vector<std::string> scripts;
    struct Variable {
        u32 tag = 0;
        u32 number = 0;
        std::string text;
    };
    std::map<std::string, Variable> variables;
};
// Reads a listing within its bytes; false when a count, text or value passes its end.
bool ReadListing(const std::vector<u8>& d, Listing& out) {
    size_t at = 0;
    auto word = [&](u32& v) {
        if (d.size() - at < 4 || at > d.size()) return false;
        v = peer::LittleEndianAt(d, at, 4);
        at += 4;
        return true;
    };
    auto text = [&](std::string& s) {
        const auto end = std::find(d.begin() + long(at), d.end(), u8(0));
        if (end == d.end()) return false;
        s.assign(d.begin() + long(at), end);
        at = size_t(end - d.begin()) + 1;
        return true;
    };
    u32 scripts = 0, variables = 0;
    if (!word(out.serial) || !word(out.type) || !word(scripts) || !word(variables)) return false;
    for (u32 i = 0; i < scripts; ++i) {
        std::string name;
        if (!text(name)) return false;
        out.scripts.push_back(name);
    }
    for (u32 i = 0; i < variables; ++i) {
        std::string name;
        Listing::Variable v;
        if (!text(name) || !word(v.tag)) return false;
        bool ok = true;
        u32 ignored = 0;
        switch (v.tag) {
            case 0:
            case 4:
                ok = word(v.number);
                break;
            case 1:
                ok = text(v.text);
                break;
            case 2:
                ok = word(v.number) && word(ignored) && word(ignored);
                break;
            default:
                break;
        }
        if (!ok) return false;
        out.variables[name] = v;
    }
    return at == d.size();
}

class PeerEditorWorldTest : public PeerWorldFixture {
protected:
    // Sends the request and waits for its reply (what arrived before is forgotten).
    bool Ask(peer::ScriptedPeer& p, u8 id, u8 sub, u16 a, const std::vector<u8>& data,
             peer::EditReply& out) {
        p.ClearReceived();
        if (!p.EditRequest(id, sub, a, data)) return false;
        return PulsesUntil([&] { return peer::LastEditReply(p, id, sub, out); }, 20, {&p});
    }
    // Turns god mode on for the peer and waits for the server's word.
    bool GodMode(peer::ScriptedPeer& p) {
        p.ClearReceived();
        return p.GodMode(true) && PulsesUntil([&] { return p.Count(0x2B) > 0; }, 20, {&p});
    }
    // Takes (a = 0) or gives back (a = 255) the editing lock: the reply's value, -1 for none.
    int Lock(peer::ScriptedPeer& p, u16 a) {
        peer::EditReply reply;
        if (!Ask(p, 0x96, 8, a, {}, reply)) return -1;
        return reply.value;
    }
    // Sub-command 13 on the object of the serial: its words (type, hue, x, y, z, flag, ...).
    std::vector<u32> Inspect(peer::ScriptedPeer& p, u32 serial) {
        peer::EditReply reply;
        EXPECT_TRUE(Ask(p, 0x8A, 13, 0, LittleEndianWords({0, 0, 0, 0, 1, serial}), reply));
        EXPECT_EQ(reply.data.size(), size_t(reply.value) * 4);
        std::vector<u32> words;
        for (size_t at = 0; at + 4 <= reply.data.size(); at += 4)
            words.push_back(peer::LittleEndianAt(reply.data, at, 4));
        return words;
    }
    Listing List(peer::ScriptedPeer& p, u32 serial) {
        peer::EditReply reply;
        Listing listing;
        EXPECT_TRUE(Ask(p, 0x8A, 1, 7, LittleEndianWords({serial}), reply));
        EXPECT_EQ(reply.value, 7);
        EXPECT_TRUE(ReadListing(reply.data, listing));
        return listing;
    }
    // Pulses of 250 ms of the clock each, which does not move while the test waits for the
    // server, until `done` holds; at most `pulses`.
    bool EvenPulsesUntil(const std::function<bool()>& done, int pulses, peer::ScriptedPeer& p) {
        for (int i = 0; i < pulses; ++i) {
            if (!server_.RunAfterStep(
                    *clock_, 250, [] {}, nullptr))
                return false;
            p.Pump();
            if (done()) return true;
        }
        return false;
    }
    // Waits until the peer sees the item in the world with the graphic at (x, y).
    bool SeesItem(peer::ScriptedPeer& p, u32 serial, u16 graphic, u16 x, u16 y) {
        return PulsesUntil(
            [&] {
                peer::WorldItem item;
                return p.InWorld(serial, item) && item.graphic == graphic && item.x == x &&
                       item.y == y;
            },
            20, {&p});
    }
};

// Moves the sign, toggles a lamp to a placeholder and back, sets the crier's callback under
// the lock and sees it call only after the release; a restart on the save keeps the edits.
TEST_F(PeerEditorWorldTest, EditsUnderTheLockHoldAcrossARestartAndACallbackWaitsForTheRelease) {
    LocalPeerWire wire;
    peer::ScriptedPeer gwen(wire);
    ASSERT_NE(EnterAsNew(gwen, "Gwen"), 0u);
    ASSERT_TRUE(GodMode(gwen));
    ASSERT_EQ(Lock(gwen, 0), 1);

    // The sign as the inspector reads it: where the town placed it.
    const std::vector<u32> sign = Inspect(gwen, kSign);
    ASSERT_GE(sign.size(), 10u);
    EXPECT_EQ(sign[0], kSignGraphic);
    EXPECT_EQ((std::vector<u32>{sign[2], sign[3], sign[4]}), (std::vector<u32>{386, 569, 0}));
    EXPECT_EQ(sign[9], kSign);
    const u32 hue = sign[1];

    // Moved one step west, its home with it: the inspector and the players in range see it
    // there.
    gwen.ClearReceived();
    ASSERT_TRUE(gwen.EditRequest(
        0x8A, 14, 0,
        LittleEndianWords({kSign, kSignGraphic, hue, 385, 569, 0, 385, 569, 0, 0, 0})));
    EXPECT_TRUE(SeesItem(gwen, kSign, kSignGraphic, 385, 569));
    const std::vector<u32> moved = Inspect(gwen, kSign);
    ASSERT_GE(moved.size(), 9u);
    EXPECT_EQ((std::vector<u32>{moved[0], moved[1], moved[2], moved[3], moved[4]}),
              (std::vector<u32>{kSignGraphic, hue, 385, 569, 0}));
    EXPECT_EQ((std::vector<u32>{moved[6], moved[7], moved[8]}), (std::vector<u32>{385, 569, 0}));

    // The lamp: a placeholder of graphic 1 that keeps its real type and script in variables.
    const Listing lamp = List(gwen, kLamp);
    EXPECT_EQ(lamp.type, kLampGraphic);
    EXPECT_EQ(lamp.scripts, std::vector<std::string>{"lamppost"});
    ASSERT_TRUE(gwen.EditRequest(0x8A, 11, 1, LittleEndianWords({kLamp})));
    EXPECT_TRUE(SeesItem(gwen, kLamp, 1, 384, 567));
    const Listing parked = List(gwen, kLamp);
    EXPECT_EQ(parked.type, 1u);
    EXPECT_EQ(parked.scripts, std::vector<std::string>{"placehld"});
    ASSERT_EQ(parked.variables.count("_objectType"), 1u);
    EXPECT_EQ(parked.variables.at("_objectType").tag, 0u);
    EXPECT_EQ(parked.variables.at("_objectType").number, kLampGraphic);
    ASSERT_EQ(parked.variables.count("_scripts"), 1u);
    EXPECT_EQ(parked.variables.at("_scripts").text, "lamppost");
    // And back: the lamp with its script, nothing of the placeholder left.
    ASSERT_TRUE(gwen.EditRequest(0x8A, 11, 1, LittleEndianWords({kLamp})));
    EXPECT_TRUE(SeesItem(gwen, kLamp, kLampGraphic, 384, 567));
    const Listing back = List(gwen, kLamp);
    EXPECT_EQ(back.type, kLampGraphic);
    EXPECT_EQ(back.scripts, std::vector<std::string>{"lamppost"});
    EXPECT_EQ(back.variables.size(), lamp.variables.size());
    EXPECT_EQ(back.variables.count("_objectType") + back.variables.count("_scripts"), 0u);

    // The crier's horn calls out a second after its callback is set, replacing the one it
    // keeps going itself. The world stands still while the lock is held: no call however
    // long the clock runs, then the call soon after the release.
    unsigned horn = 0;
    ASSERT_TRUE(OnServer([&] { horn = ServerItemAt(387, 571, kHornGraphic); }));
    ASSERT_NE(horn, 0u);
    // The lock is given back and taken afresh: the clock races on while the test waits for
    // the server, and an editor silent for ten minutes of it loses the lock. The pulses of
    // the frozen stretch step the clock evenly.
    ASSERT_EQ(Lock(gwen, 255), 0);
    ASSERT_EQ(Lock(gwen, 0), 1);
    ASSERT_TRUE(gwen.EditRequest(0x8A, 10, 1, LittleEndianWords({horn})));
    EXPECT_FALSE(EvenPulsesUntil([&] { return gwen.Heard(kCrierCall); }, 24, gwen))
        << "the callback ran while the world was frozen";
    peer::EditReply lock;
    ASSERT_TRUE(peer::LastEditReply(gwen, 0x96, 8, lock));
    ASSERT_EQ(lock.value, 1) << "the lock timed out";
    ASSERT_EQ(Lock(gwen, 255), 0);
    EXPECT_TRUE(PulsesUntil([&] { return gwen.Heard(kCrierCall); }, 12, {&gwen}));
    EXPECT_FALSE(gwen.FramingFailed());

    // The server saves at its end; a new one loads the save.
    const std::string error = server_.Restart();
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_TRUE(Ticking());

    LocalPeerWire again;
    peer::ScriptedPeer gwen2(again);
    ASSERT_TRUE(PlayAgain(gwen2, "Gwen"));
    ASSERT_TRUE(GodMode(gwen2));
    EXPECT_TRUE(SeesItem(gwen2, kSign, kSignGraphic, 385, 569));
    EXPECT_TRUE(SeesItem(gwen2, kLamp, kLampGraphic, 384, 567));
    const std::vector<u32> kept = Inspect(gwen2, kSign);
    ASSERT_GE(kept.size(), 9u);
    EXPECT_EQ((std::vector<u32>{kept[0], kept[2], kept[3], kept[6], kept[7]}),
              (std::vector<u32>{kSignGraphic, 385, 569, 385, 569}));
    const Listing whole = List(gwen2, kLamp);
    EXPECT_EQ(whole.type, kLampGraphic);
    EXPECT_EQ(whole.scripts, std::vector<std::string>{"lamppost"});
    EXPECT_EQ(whole.variables.count("_objectType") + whole.variables.count("_scripts"), 0u);
}

// ---------------------------------------------------------------- on a writable copy

// A script for the copy: whoever uses its object gets the demo's hill, three steps high.
constexpr const char* kHillRunnerClass = "hillrunner";
constexpr const char* kHillRunner =
    "// Raises the demo's hill around whoever uses the object.\n"
    "trigger use {\n"
    "    escript(user, \"hill\", \"3\");\n"
    "    return 1;\n"
    "}\n";

// Bank definitions of exactly `size` bytes: the shipped ones, then lines that name nothing
// the reader looks for.
std::string LongBankDefinitions(const std::string& shipped, size_t size) {
    std::string text = shipped;
    while (text.size() < size)
        text += (size - text.size() > 40 ? std::string(39, '.') + "\n" : std::string(1, '.'));
    text.resize(size, '.');
    return text;
}

class PeerEditorCopyTest : public PeerEditorWorldTest {
protected:
    void SetUp() override {
        archive_ = ::testing::TempDir() + "zq_peer_editor_" + std::to_string(getpid()) + ".dat";
        ASSERT_NO_FATAL_FAILURE(MakeCopy());
        server_.archivePath = archive_;
        // The process's script classes and string table outlive a server (a restart on the
        // same archive keeps them); one that ran before on another archive has destroyed its
        // world at its end, so they can go, and this one reads the copy's.
        GetScriptManager().UnloadAll();
        PeerEditorWorldTest::SetUp();
    }
    void TearDown() override {
        PeerEditorWorldTest::TearDown();
        GetScriptManager().UnloadAll();
        std::filesystem::remove(archive_);
    }
    // The shipped archive with its terrain writable, long bank definitions, and the scripts
    // compiled again with the hill runner among them.
    void MakeCopy() {
        DataArchive shipped;
        ASSERT_TRUE(shipped.Open(TestArchivePath().c_str())) << shipped.Error();
        std::map<std::string, std::vector<u8>> replaced;
        const std::string shippedDefinitions = Member(shipped, "../.rundir/bankdefs.txt");
        definitions_ = LongBankDefinitions(shippedDefinitions, 20000);
        replaced[ArchiveMemberName("../.rundir/bankdefs.txt")] =
            std::vector<u8>(definitions_.begin(), definitions_.end());
        const std::string config = ServerConfigMember(shipped);
        std::string writable = config;
        const size_t at = writable.find("<terrain read>");
        ASSERT_NE(at, std::string::npos);
        writable.replace(at, 14, "<terrain write>");
        replaced[ConfigName(shipped)] = std::vector<u8>(writable.begin(), writable.end());

        ScriptCompiler compiler;
        std::string errors;
        std::vector<std::filesystem::path> sources;
        for (const auto& e :
             std::filesystem::directory_iterator(std::string(TestSourceDir()) + "/content/scripts"))
            if (e.path().extension() == ".zqs") sources.push_back(e.path());
        std::sort(sources.begin(), sources.end());
        for (const auto& path : sources) {
            std::ifstream in(path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            compiler.AddSource(ScriptSource{path.string(), path.stem().string(), text.str()},
                               errors);
        }
        compiler.AddSource(
            ScriptSource{std::string(kHillRunnerClass) + ".zqs", kHillRunnerClass, kHillRunner},
            errors);
        compiler.Validate(errors);
        ASSERT_EQ(errors, "");
        const std::string table = compiler.Strings().ToText();
        const std::string dir = kScriptDataDirectory;
        replaced[ArchiveMemberName(dir + "sdb.txt")] = std::vector<u8>(table.begin(), table.end());
        for (const auto& [name, tokens] : compiler.TokenFiles())
            replaced[ArchiveMemberName(dir + name + ".m")] = tokens;

        // New members first: a writable member at the end may grow.
        ArchiveBuilder builder;
        for (const auto& [name, bytes] : replaced) {
            if (shipped.FindMember(name.c_str())) continue;
            ASSERT_TRUE(builder.Add(Stem(name), bytes)) << builder.Error();
        }
        for (int i = 0; i < shipped.EntryCount(); ++i) {
            const ArchiveEntry& e = shipped.Entry(i);
            const auto r = replaced.find(e.name);
            const std::string s = r != replaced.end() ? std::string() : Member(shipped, e.name);
            const std::vector<u8> bytes =
                r != replaced.end() ? r->second : std::vector<u8>(s.begin(), s.end());
            ASSERT_TRUE(builder.Add(Stem(e.name), bytes, e.readOnly != 0, e.capacity))
                << builder.Error();
        }
        ASSERT_TRUE(builder.Write(archive_)) << builder.Error();
    }
    // A member's bytes by its data path or its stored name.
    static std::string Member(DataArchive& archive, const std::string& name) {
        const std::string stored = name.ends_with(".q") ? name : ArchiveMemberName(name);
        ArchiveEntry* entry = archive.FindMember(stored.c_str());
        EXPECT_NE(entry, nullptr) << stored;
        if (!entry) return {};
        ArchiveStream in(archive, *entry, false);
        std::string bytes(size_t(in.Length()), '\0');
        EXPECT_EQ(in.Read(bytes.data(), 1, bytes.size()), bytes.size()) << stored;
        return bytes;
    }
    // The stored name of the server configuration (whatever directory the archive keeps it
    // in) and its text.
    static std::string ConfigName(DataArchive& archive) {
        for (int i = 0; i < archive.EntryCount(); ++i)
            if (archive.Entry(i).name.ends_with("/server.txt.q")) return archive.Entry(i).name;
        return {};
    }
    static std::string ServerConfigMember(DataArchive& archive) {
        const std::string name = ConfigName(archive);
        EXPECT_FALSE(name.empty());
        return name.empty() ? std::string() : Member(archive, name);
    }
    static std::string Stem(const std::string& stored) {
        return stored.substr(0, stored.size() - 2);
    }

    std::string archive_;
    std::string definitions_;
};

// The long bank definitions in pieces of 8000 bytes and a NUL, the last one with value 2; a
// script the editor attaches runs the hill for the player who uses the object.
TEST_F(PeerEditorCopyTest, TheBankDefinitionsComeInPiecesAndAnAttachedScriptRaisesTheHill) {
    LocalPeerWire wire;
    peer::ScriptedPeer ivy(wire);
    ASSERT_NE(EnterAsNew(ivy, "Ivy"), 0u);
    ASSERT_TRUE(GodMode(ivy));

    ivy.ClearReceived();
    ASSERT_TRUE(ivy.EditRequest(0x96, 17, 0, {}));
    std::vector<peer::EditReply> pieces;
    ASSERT_TRUE(PulsesUntil(
        [&] {
            pieces.clear();
            for (const peer::Packet& p : ivy.Received()) {
                peer::EditReply r;
                if (p.Id() == 0x96 && peer::ReadEditReply(p, r) && r.sub == 17) pieces.push_back(r);
            }
            return !pieces.empty() && pieces.back().value != 1;
        },
        20, {&ivy}));
    std::vector<std::pair<int, size_t>> shape;
    std::string joined;
    for (const peer::EditReply& r : pieces) {
        shape.emplace_back(r.value, r.data.size());
        ASSERT_FALSE(r.data.empty());
        EXPECT_EQ(r.data.back(), 0);
        joined.append(r.data.begin(), r.data.end() - 1);
    }
    EXPECT_EQ(shape, (std::vector<std::pair<int, size_t>>{{1, 8001}, {1, 8001}, {2, 4001}}));
    EXPECT_EQ(joined, definitions_);

    // The editor moves itself beside the second lamp, attaches the runner to the lamp and
    // uses it: the hill rises around it, most where it stands and two steps less each ring
    // out, and it reads the script's word.
    constexpr u32 kOtherLamp = 0x40000008;  // at (396, 579)
    constexpr int kX = 397, kY = 579;
    ASSERT_TRUE(ivy.EditRequest(0x96, 2, 0, {u8(kX), u8(kX >> 8), u8(kY), u8(kY >> 8)}));
    int px = 0, py = 0, pz = 0;
    ASSERT_TRUE(PulsesUntil(
        [&] {
            bool placed = false;
            EXPECT_TRUE(OnServer([&] { placed = ServerPlayerPlace("Ivy", px, py, pz); }));
            return placed && px == kX && py == kY;
        },
        20, {&ivy}));
    int before[13][13];
    ASSERT_TRUE(OnServer([&] {
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx)
                before[dy + 6][dx + 6] = g_sectorGrid.TerrainAt(kX + dx, kY + dy)->z;
    }));
    peer::EditReply attached;
    ASSERT_TRUE(Ask(ivy, 0x8A, 2, 3, WithText(LittleEndianWords({kOtherLamp}), kHillRunnerClass),
                    attached));
    EXPECT_EQ(attached.value, 3);
    EXPECT_EQ(attached.data, LittleEndianWords({kOtherLamp})) << "the attach reported an error";

    // The server may throttle a use that follows the last action closely: used again until
    // the word comes.
    bool raised = false;
    for (int attempt = 0; attempt < 4 && !raised; ++attempt) {
        ASSERT_TRUE(ivy.Use(kOtherLamp));
        raised = PulsesUntil([&] { return ivy.Heard("EScr: The ground rises."); }, 12, {&ivy});
    }
    ASSERT_TRUE(raised);
    ASSERT_TRUE(OnServer([&] {
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx) {
                const int ring = std::max(std::abs(dx), std::abs(dy));
                const int rise = ring <= 3 ? (3 + 1 - ring) * 2 : 0;
                EXPECT_EQ(g_sectorGrid.TerrainAt(kX + dx, kY + dy)->z,
                          before[dy + 6][dx + 6] + rise)
                    << dx << ", " << dy;
            }
    }));
    EXPECT_FALSE(ivy.FramingFailed());
}

}  // namespace
