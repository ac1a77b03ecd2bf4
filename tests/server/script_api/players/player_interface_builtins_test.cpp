// The player-interface builtins from a compiled script: the dialogs and gumps a player's
// client receives, texts too long for their packets cut to fit, the flagged gump's serial
// field, nothing for a serial that is no player, and the staff predicates; logging out,
// containers and the bank box, a player resent to those near, debug and log lines, the
// transfer triggers and the stat report; help requests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/log_sink.h"
#include "server/admin/counselor_queue.h"
#include "server/world/items/container.h"
#include "server/world/players/gm_list.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

// Compiles small scripts into the world of the fixture and runs their `use` triggers, then checks
// what came out. A test puts its inputs into object variables on a scripted item and uses that
// item as some player or item. The script picks a builtin by `kind` and writes its answers back as
// variables. Effects are read from the packets a fake player received, its recorded calls, the
// captured log, or the shared game-master list and counselors' queue. Received packets are drained
// by reading them, so tests empty the stream before the step they check. The two shared objects
// outlive a test and are reset by the tests that depend on them.
constexpr const char* kDialogs = R"(
trigger use {
    obj o = user;
    int kind = getObjVar(this, "kind");
    string longText = getObjVar(this, "long");
    string lineText = getObjVar(this, "line");
    switch (kind) {
        case 0: textEntry(this, o, 7, 1, "Name?"); break;
        case 1: stringQuery(o, this, 300, "Say", 1, 2, 99, "yes"); break;
        case 2: webBrowse(o, "http://zq.test/"); break;
        case 3: openGump(o, 5010); break;
        case 4: closeGump(o, 5010); break;
        case 5: openGump(o, 9); break;
        case 6: closeGump(o, 9); break;
        case 7: textEntry(this, o, 7, 1, longText); break;
        case 8: stringQuery(o, this, 300, longText, 1, 2, 99, longText); break;
        case 9: webBrowse(o, longText); break;
        case 10: textEntry(this, this, 7, 1, "Name?"); break;
        case 11:
            list layout = "{page 0}", 5, "{text 1 1 0 0}";
            list lines = "Hi", 7, "";
            openGenericGump(this, o, 1, 2, 3, layout, lines);
            break;
        case 12:
            list longLayout = longText, longText;
            list longLines = longText, longText, "x";
            openGenericGump(this, o, 1, 2, 3, longLayout, longLines);
            break;
        case 13:
            list oneLayout = longText;
            list oneLine = lineText;
            openGenericGump(this, o, 1, 2, 3, oneLayout, oneLine);
            break;
    }
    setObjVar(this, "after", 1);
    return 1;
}
)";

// One integer carries both numbers of the request: `n / 10` is the flag and `n % 10` the kind. So
// 12 gives flag 1 and kind 2, while 7 gives flag 0 and kind 7.
constexpr const char* kHelp = R"(
trigger use {
    obj o = getObjVar(this, "o");
    int n = getObjVar(this, "n");
    addHelpRequestToQueue(o, n / 10, n % 10, "lost at sea");
    setObjVar(this, "after", 1);
    return 1;
}
)";

// The four predicates are packed into one sum, so a single variable shows which of them answered
// 1: counselor and game master together give 2 + 4 = 6. The call status is stored before it is
// raised, so "status" holds the old value and the list the new one. Each use raises the status,
// also in tests that look only at the bits.
constexpr const char* kStaff = R"(
trigger use {
    int bits = isEditing(user) + (2 * isCounselor(user));
    bits = bits + (4 * isGameMaster(user));
    bits = bits + (8 * isManifesting(user));
    setObjVar(this, "bits", bits);
    doLookAt(user, this);
    setObjVar(this, "status", getGMCallStatus());
    setGMCallStatus(getGMCallStatus() + 1);
    return 1;
}
)";

// Keeps one item with the "dialogs" script, on which Ask sets the inputs. The tests of staff flags
// and help requests use the other two scripts on items of their own.
class PlayerInterfaceBuiltins : public BuiltinScriptTest {
protected:
    // The base fixture must be up before Compile, and the scripts must be compiled before Scripted
    // can attach one by its name.
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        Compile({{"dialogs", kDialogs}, {"staff", kStaff}, {"help", kHelp}});
        asker = Scripted("dialogs", 21, 21);
    }
    // Runs case `kind` for the user; the packets of the dialog ids it received.
    std::vector<std::vector<u8>> Ask(int kind, CItem* user, const std::string& longText = "",
                                     const std::string& lineText = "") {
        // The script reads "kind", "long" and "line" before its switch, so all three are set on
        // each call. A text left out becomes an empty string and replaces the one from an earlier
        // call.
        ObjVars::Set(asker->ScriptAttachments(), "kind", kTypeInt, ScriptListValue::Int(kind));
        CStr text(longText.c_str());
        ObjVars::Set(asker->ScriptAttachments(), "long", kTypeString, ScriptListValue::Ptr(&text));
        CStr line(lineText.c_str());
        ObjVars::Set(asker->ScriptAttachments(), "line", kTypeString, ScriptListValue::Ptr(&line));
        Use(asker, user->GetSerial());
        // The script sets "after" behind the switch, so the variable shows that the script ran on
        // past the builtin, also when the builtin sent nothing.
        EXPECT_EQ(VarInt(asker, "after"), 1) << kind;
        std::vector<std::vector<u8>> out;
        // Packets with other ids are passed over, so a test can expect exactly one packet even if
        // the client is sent something else as well. A user that is no player has no packets to
        // read and gives an empty list.
        if (CPlayer* p = user->AsPlayer())
            for (auto& packet : Received(p))
                if (packet[0] == 0x9A || packet[0] == 0xAB || packet[0] == 0xA5 ||
                    packet[0] == 0x24 || packet[0] == 0xB0)
                    out.push_back(std::move(packet));
        return out;
    }
    // The four bytes with the highest first, as serials stand in the packets, in the same hex form
    // as the expected strings they are pasted into.
    std::string Serial(u32 s) { return ToHex({u8(s >> 24), u8(s >> 16), u8(s >> 8), u8(s)}); }
    CItem* asker = nullptr;
};

// Compares whole packets byte for byte. The two bytes after the id are the full length where a
// packet has one: for kind 0 it is 0x15 = 21, from 1 id, 2 length, three fields of 4, and "Name?"
// with its zero, 6. The 0x24 packets have a fixed size and no length.
TEST_F(PlayerInterfaceBuiltins, DialogsAndGumpsReachThePlayer) {
    FakePlayer* ann = Player("Ann", 20, 20);
    const std::string me = Serial(asker->GetSerial());
    const std::string her = Serial(ann->GetSerial());
    struct Case {
        int kind;
        std::string packet;
    } const cases[] = {
        {0, "9A 00 15 " + me + " 00 00 00 07 00 00 00 01 4E 61 6D 65 3F 00"},
        {1, "AB 00 1B " + me + " 01 2C 00 04 53 61 79 00 01 02 00 00 00 63 00 04 79 65 73 00"},
        {2, "A5 00 13 68 74 74 70 3A 2F 2F 7A 71 2E 74 65 73 74 2F 00"},
        // The flagged gump carries open (1) or closed (0) where others carry the player.
        {3, "24 00 00 00 01 13 92"},
        {4, "24 00 00 00 00 13 92"},
        {5, "24 " + her + " 00 09"},
        {6, "24 " + her + " 00 09"},
        // The layout's strings joined (the number left out); every line counted, a number as
        // an empty one.
        {11, "B0 00 38 " + me +
                 " 00 00 00 01 00 00 00 02 00 00 00 03 00 17 7B 70 61 67 65 20 30 7D 7B 74 65 78 "
                 "74 20 31 20 31 20 30 20 30 7D 00 00 03 00 02 00 48 00 69 00 00 00 00"},
    };
    // Received packets do not pile up between rows, so each row must bring exactly one. The size
    // is asserted first because the next line reads `got[0]`.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto got = Ask(c.kind, ann);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(ToHex(got[0]), c.packet);
    }
    // A serial that is no player gets nothing, and the script goes on.
    EXPECT_TRUE(Ask(10, ann).empty());
}

// The length field has 16 bits, so a packet can be at most 65,535 bytes long; a text of 70,000
// characters would overflow it. The cut must leave the stated length equal to the real size and
// keep the zero that ends the last text. Kind 8 sends two such texts, so both have to share the
// room.
TEST_F(PlayerInterfaceBuiltins, TextsTooLongForTheirPacketsAreCutToFit) {
    FakePlayer* ann = Player("Ann", 20, 20);
    const std::string longText(70000, 'w');
    for (int kind : {7, 8, 9}) {
        SCOPED_TRACE(kind);
        const auto got = Ask(kind, ann, longText);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].size(), 65535u);
        EXPECT_EQ(Be16(got[0], 1), 65535u);
        EXPECT_EQ(got[0].back(), 0) << "the last text keeps its zero";
    }
    // A generic gump: the layout cut to 16,383 characters; the first line takes the rest of
    // the packet, and the lines after it are dropped, with one line in the log.
    LogCapture log;
    // Kind 12 joins two long strings into the layout, 140,000 characters before the cut, and
    // passes three lines. The log capture is made just before, so the single record belongs to
    // this gump alone, though both the layout and the lines were cut.
    const auto got = Ask(12, ann, longText);
    EXPECT_EQ(log.FromSource("script").size(), 1u);
    ASSERT_EQ(got.size(), 1u);
    const std::vector<u8>& gump = got[0];
    ASSERT_EQ(gump.size(), 65535u);
    EXPECT_EQ(Be16(gump, 1), 65535u);
    EXPECT_EQ(Be16(gump, 19), 16384u) << "16,383 characters and the zero";
    // The line count stands behind 21 bytes of header and the 16,384 bytes of layout, at offset
    // 16,405. The one line's length follows at 16,407 and its text at 16,409. That leaves 65,535 -
    // 16,409 = 49,126 bytes, or 24,563 characters of two bytes each.
    const size_t lines = 21 + 16384;
    EXPECT_EQ(Be16(gump, lines), 1u);
    EXPECT_EQ(Be16(gump, lines + 2), (65535u - lines - 4) / 2);
}

// Tests both limits from each side with one layout string and one line. An exact fit must pass
// whole and without a log record; one character more in either text is cut and logged.
TEST_F(PlayerInterfaceBuiltins, AGenericGumpThatFillsItsPacketIsSentWholeAndOneMoreCharacterIsCut) {
    FakePlayer* ann = Player("Ann", 20, 20);
    // The longest layout that is sent; its closing zero comes on top, so the length field then
    // says 16,384.
    constexpr size_t kLayout = 16383;
    // What the layout leaves of the 65,535 bytes, less the line's count, in characters.
    constexpr size_t kLine = (65535 - 24 - kLayout - 2) / 2;
    // The lengths given to the script, the lengths expected in the packet, and the number of log
    // records. Cutting both texts of one gump still makes one record, as the last row shows.
    struct Case {
        size_t layout, line;
        size_t sentLayout, sentLine;
        size_t logged;
    } const cases[] = {
        {kLayout, kLine, kLayout, kLine, 0},
        {kLayout + 1, 10, kLayout, 10, 1},
        {kLayout, kLine + 1, kLayout, kLine, 1},
        {kLayout + 5000, kLine + 5000, kLayout, kLine, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.layout) + " + " + std::to_string(c.line));
        LogCapture log;
        const auto got = Ask(13, ann, std::string(c.layout, 'w'), std::string(c.line, 'v'));
        ASSERT_EQ(got.size(), 1u);
        const std::vector<u8>& gump = got[0];
        EXPECT_EQ(Be16(gump, 1), gump.size());
        EXPECT_EQ(Be16(gump, 19), c.sentLayout + 1);
        const size_t lines = 21 + c.sentLayout + 1;
        // Guards the reads of the line count and line length below, which would run past the end
        // of a shorter packet.
        ASSERT_GE(gump.size(), lines + 4);
        EXPECT_EQ(Be16(gump, lines), 1u);
        EXPECT_EQ(Be16(gump, lines + 2), c.sentLine);
        EXPECT_EQ(gump.size(), lines + 4 + 2 * c.sentLine);
        const std::vector<LogRecord> said = log.FromSource("script");
        // Asserted, not just expected, because `said[0]` is read next when a record is due.
        ASSERT_EQ(said.size(), c.logged);
        if (c.logged) {
            EXPECT_NE(said[0].message.find("openGenericGump"), std::string::npos);
        }
    }
}

TEST_F(PlayerInterfaceBuiltins, StaffPredicatesReadThePlayersFlags) {
    FakePlayer* ann = Player("Ann", 20, 20);
    CItem* staff = Scripted("staff", 22, 22);
    struct Case {
        u32 flags;
        int bits;
    } const cases[] = {
        {0, 0},
        {kPlayerEditing, 1},
        {kPlayerCounselor, 2},
        {kPlayerGameMaster, 4},
        {kPlayerGhostHeard, 8},
        {kPlayerEditing | kPlayerCounselor | kPlayerGameMaster | kPlayerGhostHeard, 15},
    };
    // The last row holds all four flags, so its complement keeps the player's other flag bits as
    // they were. A flag added to the table must be added to that row too, or it would stay set
    // from one row to the next.
    const u32 others = ann->GetFlagWord() & ~cases[5].flags;
    for (const Case& c : cases) {
        ann->SetFlagWord(others | c.flags);
        Use(staff, ann->GetSerial());
        EXPECT_EQ(VarInt(staff, "bits"), c.bits) << c.flags;
    }
    // Here the item uses itself, so `user` is no player. "bits" was 15 after the last row, so
    // reading 0 shows that the script wrote a new value.
    Use(staff, staff->GetSerial());
    EXPECT_EQ(VarInt(staff, "bits"), 0) << "an item is no player";
}

TEST_F(PlayerInterfaceBuiltins, APlayerLooksAtAnObjectAndTheHelpCallStatusIsKept) {
    FakePlayer* ann = Player("Ann", 20, 20);
    CItem* staff = Scripted("staff", 22, 22);
    // The status lives in a shared list and is raised by each use of this script, so the test
    // starts from a known number. The script stores 41, then sets 42.
    GetGmList().SetStatus(41);
    Use(staff, ann->GetSerial());
    EXPECT_EQ(VarInt(staff, "status"), 41);
    EXPECT_EQ(GetGmList().GetStatus(), 42);
    ASSERT_FALSE(ann->calls.empty());
    // The fake player notes its calls as text. The last one is compared, since others may stand
    // before it.
    EXPECT_EQ(ann->calls.back(), "look " + std::to_string(staff->GetSerial()));
    ann->calls.clear();
    Use(staff, staff->GetSerial());
    EXPECT_TRUE(ann->calls.empty()) << "an item looks at nothing";
    // The second use raised the status again, so the shared list is put back to 0 for later tests.
    GetGmList().SetStatus(0);
}

// Case `kind` for the user; the object "box" is the container to open.
constexpr const char* kSession = R"(
trigger use {
    obj o = user;
    obj box = getObjVar(this, "box");
    int kind = getObjVar(this, "kind");
    switch (kind) {
        case 0: logOut(o); break;
        case 1: safeLogOut(o); break;
        case 2: safeLogout(o); break;
        case 3: setObjVar(this, "opened", openContainer(o, box)); break;
        case 4: openBank(o); break;
        case 5: sendPlayerZmoveStuff(o); break;
        case 6: transferPlayer(this, o, "not used"); break;
        case 7: checkTransferAccount(this, o); break;
        case 8: debugMessage("Hello, debugger"); break;
        case 9: logEntry(3, 99, o, "one", "two", "three", "four"); break;
    }
    return 1;
}
trigger transresponse {
    setObjVar(this, "response", transok);
    setObjVar(this, "responseTo", target);
    return 1;
}
trigger transaccountcheck {
    setObjVar(this, "check", transok);
    setObjVar(this, "checkOf", target);
    return 1;
}
)";

// Appends the players of at least `minimum` stat points to the list `found` twice.
constexpr const char* kBugStat = R"(
trigger use {
    list found = "kept";
    int minimum = getObjVar(this, "minimum");
    int answer = getPlayerBugStat(found, minimum);
    answer = answer + getPlayerBugStat(found, minimum);
    removeItem(found, 0);
    setObjVar(this, "found", found);
    setObjVar(this, "answer", answer);
    return 1;
}
)";

// One item with the "session" script serves these tests. Besides `use`, that script has two
// transfer triggers, which store what they were given on the same item, so a test reads a
// trigger's effect as a variable.
class PlayerSessionBuiltins : public BuiltinScriptTest {
protected:
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        Compile({{"session", kSession}, {"bugstat", kBugStat}});
        session = Scripted("session", 21, 21);
    }
    // Uses the session item as `user`, which may also be an item, to try a builtin on something
    // that is no player. Without a box the variable becomes 0, so a box from an earlier run does
    // not linger. The expected 1 is the script's own return value, reached after the switch.
    void Run(int kind, CItem* user, CItem* box = nullptr) {
        ObjVars::Set(session->ScriptAttachments(), "kind", kTypeInt, ScriptListValue::Int(kind));
        ObjVars::Set(session->ScriptAttachments(), "box", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(box ? box->GetSerial() : 0)));
        EXPECT_EQ(Use(session, user->GetSerial()), 1) << kind;
    }
    // The first byte of each packet in order, each followed by a blank, as in "24 3C ". One
    // comparison thus checks which packets came, how many, and their order.
    static std::string Ids(const std::vector<std::vector<u8>>& packets) {
        std::string out;
        for (const auto& p : packets)
            out += ToHex({p[0]}) + " ";
        return out;
    }
    CItem* session = nullptr;
};

// A player that keeps what its log-out was asked to do.
class LeavingPlayer : public FakePlayer {
public:
    using FakePlayer::FakePlayer;
    // Notes the argument before passing it on, so the usual log-out of the fake player still takes
    // place.
    void LogOut(int wait) override {
        waits.push_back(wait);
        FakePlayer::LogOut(wait);
    }
    std::vector<int> waits;
};

TEST_F(PlayerSessionBuiltins, LoggingOutNowOrSafely) {
    // The player is built by hand because the test needs this subclass. It therefore also needs
    // its own place in the world and a connection in the game before the script can use it. The
    // registry owns it; `ann` only points to it.
    registry.players.push_back(std::make_unique<LeavingPlayer>("Ann"));
    auto* ann = static_cast<LeavingPlayer*>(registry.players.back().get());
    ann->PlaceInWorld(Location(20, 20, 0));
    ConnectInGame(ann, 1 << 22);
    for (int kind : {0, 1, 2})
        Run(kind, ann);
    // One entry per run, in the order of the kinds: `logOut` passes 1, and both spellings of the
    // safe one pass 0.
    EXPECT_EQ(ann->waits, (std::vector<int>{1, 0, 0})) << "logOut at once, the safe ones not";
    Run(0, session);  // no player: nothing, and the script goes on
}

TEST_F(PlayerSessionBuiltins, AContainerOpensWithItsGumpAndContents) {
    FakePlayer* ann = Player("Ann", 20, 20);
    CItem* bag = PlacedItem(22, 20, 0, kBag);
    ASSERT_TRUE(NewItem()->AddToContainer(bag, Location(1, 1, 0)));
    // Placing the bag and its item may already have sent packets; reading them here leaves only
    // those of the opening for the checks below.
    Received(ann);
    Run(3, ann, bag);
    EXPECT_EQ(VarInt(session, "opened"), 1);
    const auto got = Received(ann);
    // The gump packet 0x24 must come before the contents 0x3C. The container's serial is at offset
    // 1 of the first, with the gump id at 5; the second has a length field, so its item count is
    // at 3.
    ASSERT_EQ(Ids(got), "24 3C ");
    EXPECT_EQ(Be32(got[0], 1), bag->GetSerial());
    EXPECT_EQ(Be16(got[0], 5), static_cast<u32>(bag->AsContainer()->GetGumpId()));
    EXPECT_EQ(Be16(got[1], 3), 1u) << "one item inside";
    // Something that is no container opens nothing and answers 0.
    CItem* stone = PlacedItem(23, 20, 0);
    Received(ann);
    Run(3, ann, stone);
    // "opened" was 1 from the bag, so 0 is a fresh answer and not a value left over.
    EXPECT_EQ(VarInt(session, "opened"), 0);
    EXPECT_TRUE(Received(ann).empty());
}

TEST_F(PlayerSessionBuiltins, TheBankBoxOpensForItsOwnerAloneWhereItStands) {
    FakePlayer* ann = Player("Ann", 20, 20);
    FakePlayer* bob = Player("Bob", 21, 20);
    // The player starts without a bank box, so the one found after the run was made by `openBank`.
    EXPECT_EQ(ann->GetLayer(kBankBoxLayer), nullptr);
    Received(ann);
    Received(bob);
    Run(4, ann);
    CItem* box = ann->GetLayer(kBankBoxLayer);
    ASSERT_NE(box, nullptr) << "made on demand";
    auto got = Received(ann);
    // After the status the new box's weight brings: the text, the box, its gump, its contents.
    ASSERT_EQ(Ids(got), "11 1C 2E 24 3C ");
    // Drops the status packet, so that from here on index 0 is the text, 1 the box, 2 its gump and
    // 3 its contents.
    got.erase(got.begin());
    EXPECT_EQ(TextOf(got[0]), "Bank container has 0 items, 0 stones");
    EXPECT_EQ(Be32(got[1], 1), box->GetSerial());
    EXPECT_EQ(Be32(got[2], 1), box->GetSerial());
    EXPECT_EQ(VarLoc(ann, "bankOpenLoc"), ann->GetWorldLocation());
    EXPECT_FALSE(box->IsShownAlone()) << "hidden again from everyone else";
    // The other player must receive nothing that names the box. A serial stands at offset 1 in
    // packets of fixed size and at 3 behind a length field, so both are tried; the size of at
    // least 7 keeps the read at 3 inside the packet.
    for (const auto& p : Received(bob))
        EXPECT_FALSE(p.size() >= 7 && (Be32(p, 1) == box->GetSerial() ||
                                       Be32(p, 3) == box->GetSerial()))
            << ToHex(p);

    // Opened again elsewhere with two things inside: the count, and the new place.
    ASSERT_TRUE(NewItem()->AddToContainer(box->AsContainer(), Location(1, 1, 0)));
    ASSERT_TRUE(NewItem()->AddToContainer(box->AsContainer(), Location(2, 1, 0)));
    // The move makes the second opening place differ from the first, so "bankOpenLoc" has to be
    // written anew to pass.
    ASSERT_TRUE(ann->MoveTo(Location(25, 25, 0)));
    Received(ann);
    Run(4, ann);
    got = ReceivedOf(ann, 0x1C);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(TextOf(got[0]), "Bank container has 2 items, 2 stones");
    EXPECT_EQ(ann->GetLayer(kBankBoxLayer), box) << "the same box";
    EXPECT_EQ(VarLoc(ann, "bankOpenLoc"), Location(25, 25, 0));
}

// One player stands 10 cells away and one 30 cells away on both axes. The near one must get the
// moved player and the far one nothing.
TEST_F(PlayerSessionBuiltins, APlayerMovedByAScriptIsSentToItselfAndThoseNear) {
    FakePlayer* ann = Player("Ann", 20, 20);
    FakePlayer* bob = Player("Bob", 30, 20);
    FakePlayer* far = Player("Far", 50, 50);
    Received(ann);
    Received(bob);
    Received(far);
    // Clears calls noted while the player was set up, so the whole list can be compared.
    ann->calls.clear();
    Run(5, ann);
    EXPECT_EQ(ann->calls, std::vector<std::string>{"surroundings"});
    const std::string own = Ids(Received(ann));
    // Only the first packet is fixed, 0x20 for the player itself; what follows it is left open.
    EXPECT_EQ(own.substr(0, 3), "20 ");
    const auto seen = Received(bob);
    ASSERT_EQ(Ids(seen), "77 ");
    EXPECT_EQ(Be32(seen[0], 1), ann->GetSerial());
    EXPECT_TRUE(Received(far).empty());
}

TEST_F(PlayerSessionBuiltins, TransferTriggersCarryThePlayer) {
    FakePlayer* ann = Player("Ann", 20, 20);
    Run(6, ann);
    EXPECT_EQ(VarInt(session, "response"), 0);
    EXPECT_EQ(VarObj(session, "responseTo"), ann->GetSerial());
    // -12345 is what VarInt gives for a variable that was never set, so the transfer fired the
    // response trigger but not the account check.
    EXPECT_EQ(VarInt(session, "check"), -12345);
    Run(7, ann);
    EXPECT_EQ(VarInt(session, "check"), 1);
    EXPECT_EQ(VarObj(session, "checkOf"), ann->GetSerial());
    // No player: no trigger.
    CItem* fresh = Scripted("session", 22, 22);
    ObjVars::Set(fresh->ScriptAttachments(), "kind", kTypeInt, ScriptListValue::Int(7));
    Use(fresh, fresh->GetSerial());
    EXPECT_EQ(VarInt(fresh, "check"), -12345);
}

TEST_F(PlayerSessionBuiltins, DebugLinesGoToTheDebuggerAndLogLinesToTheLog) {
    FakePlayer* ann = Player("Ann", 20, 20);
    Received(ann);
    Run(8, ann);
    EXPECT_TRUE(Received(ann).empty()) << "no debugger set";
    // The receiver of debug lines is named by the variable "debugger" on the item that runs the
    // script, not by the user.
    ObjVars::Set(session->ScriptAttachments(), "debugger", kTypeObject,
                 ScriptListValue::Int(static_cast<s32>(ann->GetSerial())));
    Run(8, ann);
    const auto got = ReceivedOf(ann, 0x1C);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(TextOf(got[0]), "Hello, debugger");
    ObjVars::Set(session->ScriptAttachments(), "debugger", kTypeObject,
                 ScriptListValue::Int(static_cast<s32>(session->GetSerial())));
    Run(8, ann);
    EXPECT_TRUE(Received(ann).empty()) << "a debugger that is no player";

    // Made only now, so the log lines of the runs above cannot be counted; exactly one record of
    // any source is expected.
    LogCapture log;
    Run(9, ann);
    ASSERT_EQ(log.Entries().size(), 1u);
    const LogRecord& entry = log.Entries()[0];
    EXPECT_EQ(entry.serial, ann->GetSerial());
    EXPECT_EQ(entry.actorName, "Ann");
    EXPECT_EQ(entry.source, "script");
    // Of the four texts only the last reaches the message, behind the channel number; the serial
    // and name come from the object passed in.
    EXPECT_EQ(entry.message, "channel 3: four");
}

// The sums are Low 30, Tie1 90, High 270 and Tie2 90. The script starts with a list holding
// "kept", calls the builtin twice and removes the first entry. A builtin that cleared the list or
// put its results in front would lose a serial instead and fail the comparison.
TEST_F(PlayerSessionBuiltins, TheStatReportListsPlayersByTheirSumHighestFirst) {
    struct Stats {
        const char* name;
        int str, dex, intel;
    } const stats[] = {
        {"Low", 10, 10, 10}, {"Tie1", 40, 30, 20}, {"High", 90, 90, 90}, {"Tie2", 30, 30, 30},
    };
    // Runs parallel to `stats`, so `serial[2]` is High; the expected lists below rely on that
    // order.
    std::vector<u32> serial;
    for (const Stats& s : stats) {
        FakePlayer* p = Player(s.name, 20, 20);
        p->SetRealStat(0, s.str);
        p->SetRealStat(1, s.dex);
        p->SetRealStat(2, s.intel);
        serial.push_back(p->GetSerial());
    }
    CItem* probe = Scripted("bugstat", 22, 22);
    // The minimum is inclusive: 270 still lists High, and 271 lists nobody.
    struct Case {
        int minimum;
        std::vector<u32> once;
    } const cases[] = {
        {90, {serial[2], serial[1], serial[3]}},  // equal sums keep the player list's order
        {270, {serial[2]}},
        {271, {}},
        {0, {serial[2], serial[1], serial[3], serial[0]}},
    };
    for (const Case& c : cases) {
        ObjVars::Set(probe->ScriptAttachments(), "minimum", kTypeInt,
                     ScriptListValue::Int(c.minimum));
        Use(probe);
        // Both calls append, so the expected list is the single result twice over: a minimum of 90
        // gives High, Tie1, Tie2, High, Tie1, Tie2.
        std::vector<u32> twice = c.once;
        twice.insert(twice.end(), c.once.begin(), c.once.end());
        EXPECT_EQ(VarList(probe, "found"), twice) << c.minimum;
        // Each call answers 1, also when it finds nobody, so the sum is 2 in every row.
        EXPECT_EQ(VarInt(probe, "answer"), 2);
    }
}

// addHelpRequestToQueue: a player's first request joins the counselors' queue with its name,
// kind and text; a second one, one for the game masters (flag not 0) or one for an object that
// is no player adds nothing, and the script goes on.
TEST_F(PlayerInterfaceBuiltins, HelpRequestsJoinTheCounselorsQueueOncePerPlayer) {
    // The queue is shared by the whole program, so it is emptied before the rows and again at the
    // end.
    g_counselorQueue.Clear();
    FakePlayer* ann = Player("Ann", 20, 20);
    FakePlayer* bo = Player("Bo", 21, 21);
    CItem* item = PlacedItem(30, 30, 0);
    struct Case {
        u32 who;
        int n;  // the flag in the tens, the kind in the units
        std::vector<std::string> queue;  // "serial status kind name text" afterwards
    };
    const std::string a = std::to_string(ann->GetSerial());
    const std::string b = std::to_string(bo->GetSerial());
    const Case cases[] = {
        {ann->GetSerial(), 3, {a + " n 3 Ann lost at sea"}},
        {ann->GetSerial(), 5, {a + " n 3 Ann lost at sea"}},
        {bo->GetSerial(), 12, {a + " n 3 Ann lost at sea"}},
        {item->GetSerial(), 4, {a + " n 3 Ann lost at sea"}},
        {bo->GetSerial(), 7, {a + " n 3 Ann lost at sea", b + " n 7 Bo lost at sea"}},
    };
    // The rows build on one another and must stay in this order. Ann's second request leaves her
    // kind at 3 instead of 5. Bo's request with flag 1 does not count as his first, so his later
    // one, 7, still joins behind Ann's.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.who) + " " + std::to_string(c.n));
        CItem* probe = RunProbe("help", 0, c.who, c.n);
        EXPECT_EQ(VarInt(probe, "after"), 1);
        std::vector<std::string> queue;
        for (const HelpRequest& e : g_counselorQueue.Entries())
            queue.push_back(std::to_string(e.player) + " " + e.status + " " +
                            std::to_string(e.kind) + " " + e.name + " " + e.text);
        EXPECT_EQ(queue, c.queue);
    }
    g_counselorQueue.Clear();
}

}  // namespace
