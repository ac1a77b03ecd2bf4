/*
 * Drives macro actions, scroll commands, war mode, pasting and walk codes, and judges them mainly
 * by the packets the client sends. The fixture supplies a player, a gump desktop and a scripted
 * connection; the tests act, then call Sent, which takes the bytes sent since the last call and
 * turns them into short readable strings. Because taking empties the record, each comparison
 * covers only what happened since the one before. The commands, the last used skill and spell and
 * the platform backend are global, so they are put back after use.
 */
#include "client/app/shell/keyboard_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "client/data/skills/client_skill_table.h"
#include "client/data/skills/spell_tables.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/ingame/world/war_mode.h"
#include "client/gumps/windows/yes_no_gump.h"
#include "client/net/handlers/world_packet_handlers.h"
#include "client/net/input/target_cursor.h"
#include "client/world/objects/cell_grid.h"
#include "client/world/walking/walk_queue.h"
#include "core/protocol/packet_table.h"
#include "platform/keys.h"
#include "platform/window_backend.h"
#include "tests/client/gumps/ingame/player/player_windows_fixture.h"
#include "tests/doubles/platform/scripted_backend.h"

namespace {

// The packets of the bytes the client sent, framed as the server frames them, each written
// out: speech as "03 m<mode> <text>", text commands as "12 <type> <text>", others in hex.
std::vector<std::string> Framed(const Bytes& bytes) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < bytes.size()) {
        // The length comes from the packet table, as it would on a receiving side, so a packet
        // built with a wrong length shows up here. If it is not positive or runs past the end,
        // there is no way to find the next packet, so one "unframed" entry is added and the loop
        // stops.
        const int n = PacketFramedLength(bytes.data() + at, bytes.size() - at);
        if (n <= 0 || at + size_t(n) > bytes.size()) {
            out.push_back("unframed");
            break;
        }
        const u8* p = bytes.data() + at;
        std::string line;
        char hex[4];
        // In speech, byte 3 is the mode and the text starts at byte 8; in a text command the type
        // is byte 3 and the text starts at byte 4. Both texts are read up to their zero byte, so
        // the packet must carry one.
        if (p[0] == 0x03) {
            line = "03 m" + std::to_string(p[3]) + " " + reinterpret_cast<const char*>(p + 8);
        } else if (p[0] == 0x12) {
            line = "12 " + std::to_string(p[3]) + " " + reinterpret_cast<const char*>(p + 4);
        } else {
            for (int i = 0; i < n; ++i) {
                // Two digits and the closing zero fit the four-byte buffer. The width of two keeps
                // leading zeros: byte 6 is written as 06.
                std::snprintf(hex, sizeof hex, "%02X", p[i]);
                line += hex;
            }
        }
        out.push_back(line);
        at += size_t(n);
    }
    return out;
}

// Stands in for the world side of the gumps: a test can put the client out of the game by clearing
// inGame, and can read in typed the characters that reached the speech line.
class InGameHost : public WorldGumpHost {
public:
    bool InGame() override { return inGame; }
    void SpeechLineCharacter(u32 character) override { typed.push_back(character); }
    bool inGame = true;
    std::vector<u32> typed;
};

class KeyboardCommandsTest : public PlayerWindowsTest {
protected:
    KeyboardCommandsTest() {
        backend_ = new ScriptedBackend;
        // Ownership of the scripted backend goes to the platform layer, and backend_ stays as a
        // plain pointer for setting the clipboard. The backend it displaces is kept in old_.
        old_ = platform::InstallBackend(std::unique_ptr<platform::WindowBackend>(backend_));
        // The all-names test places its boxes by hand for a view that starts at (0, 0), so a
        // scroll left over from elsewhere would shift the result.
        ViewScrollX = ViewScrollY = 0;
    }
    ~KeyboardCommandsTest() override {
        // Putting the old backend back releases the scripted one, so backend_ must not be used
        // after this.
        platform::InstallBackend(std::move(old_));
        // The command object is global; without a fresh one, the macros set by one test would
        // still answer keys in the next.
        TheKeyboardCommands() = KeyboardCommands{};
    }
    std::vector<std::string> Sent() { return Framed(net.ClientSent()); }
    static MacroAction Act(MacroActionType type, int parameter = 0, const std::string& text = "") {
        MacroAction a;
        a.type = type;
        a.parameter = parameter;
        a.text = text;
        return a;
    }
    // Returns everything sent since the last take, not just this action's packets. Call Sent first
    // if earlier packets may be waiting.
    std::vector<std::string> Run(const MacroAction& a) {
        TheKeyboardCommands().RunAction(a);
        return Sent();
    }

    InGameHost inGameHost;
    ScriptedBackend* backend_ = nullptr;
    std::unique_ptr<platform::WindowBackend> old_;
};

using T = MacroActionType;

TEST_F(KeyboardCommandsTest, EachActionSendsItsPackets) {
    // The player (serial 1) wears a backpack of serial 0x40000010.
    Wear(player, fixture_wear::kBackpack, 0x40000010);
    // Drops whatever dressing the player sent, so that the first row starts from nothing.
    net.ClientSent();
    const struct {
        const char* what;
        MacroAction action;
        std::vector<std::string> sent;
    } cases[] = {
        {"say", Act(T::kSay, 0, "Hail, traveller!"), {"03 m0 Hail, traveller!"}},
        {"emote", Act(T::kEmote, 0, "waves"), {"03 m2 *waves*"}},
        {"whisper", Act(T::kWhisper, 0, "psst"), {"03 m8 psst"}},
        {"yell", Act(T::kYell, 0, "help"), {"03 m9 help"}},
        {"paperdoll", Act(T::kOpen, 1), {"0680000001"}},
        {"status", Act(T::kOpen, 2), {"34EDEDEDED0400000001"}},
        {"skills", Act(T::kOpen, 4), {"34EDEDEDED0500000001"}},
        {"spellbook", Act(T::kOpen, 5), {"12 67 "}},
        {"fighting style opens nothing", Act(T::kOpen, 6), {}},
        {"backpack", Act(T::kOpen, 7), {"0640000010"}},
        {"open door", Act(T::kOpenDoor), {"12 88 "}},
        {"use skill", Act(T::kUseSkill, 21), {"12 36 21 0"}},
        {"cast spell", Act(T::kCastSpell, 4), {"12 86 5"}},
        {"bow", Act(T::kBow), {"12 199 bow"}},
        {"salute", Act(T::kSalute), {"12 199 salute"}},
        {"last skill with none", Act(T::kLastSkill), {}},
        {"last spell with none", Act(T::kLastSpell), {}},
        {"last object with none", Act(T::kLastObject), {}},
        {"an unknown keyword", Act(T::kNone), {}},
    };
    // -1 means none, as 0 is a valid skill and spell. The rows that use skill 21 and cast spell 4
    // run before the "with none" rows, which still expect no packet: a macro that uses a skill or
    // casts a spell does not itself set the last one.
    LastUsedSkill() = -1;
    LastUsedSpell() = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.action), c.sent);
    }
    // Opening the skill window also marks it as requested, a flag in the client's state that the
    // packet comparison above cannot show.
    EXPECT_TRUE(TheClientLink()->state.skills.windowRequested);
    // Skills are sent under their own number, 7 as 7, while spells are counted from 0 here and
    // from 1 in the packet, so spell 0 goes out as 1.
    LastUsedSkill() = 7;
    LastUsedSpell() = 0;
    EXPECT_EQ(Run(Act(T::kLastSkill)), std::vector<std::string>{"12 36 7 0"});
    EXPECT_EQ(Run(Act(T::kLastSpell)), std::vector<std::string>{"12 86 1"});
    LastUsedSkill() = -1;
    LastUsedSpell() = -1;
}

TEST_F(KeyboardCommandsTest, OutOfTheGameOnlyPasteRuns) {
    inGameHost.inGame = false;
    // Parameter 1 and a text are given to every action, so that none stays quiet merely for lack
    // of an argument.
    for (int t = 1; t < kMacroActionTypes; ++t) {
        if (t == int(T::kPaste)) continue;
        SCOPED_TRACE(t);
        EXPECT_TRUE(Run(Act(MacroActionType(t), 1, "x")).empty());
    }
    // Actions that open windows locally might send nothing, so the desktop is checked as well.
    EXPECT_EQ(TheGumpDesktop().TopLevelCount(), 0);
    backend_->SetClipboardText("hi");
    TheKeyboardCommands().RunAction(Act(T::kPaste));
    // The speech line is not made here: the characters went to the host's typing.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(KeyboardCommandsTest, AllNamesAsksForEveryShownMobileAndCorpse) {
    // Boxes are placed by hand: the view is (0, 0)-(640, 480).
    struct Placed {
        u32 serial;
        ScreenRect box;
        u8 flags;
        int body;
        bool expected;
    };
    // The view's edges count as inside. A box whose right edge is 0 is named and one ending at -1
    // is not; a top at 480 counts and a top at 481 does not. The hidden mobile has the same box as
    // the first row, so only its flag can exclude it.
    const Placed placed[] = {
        {0x100, {100, 100, 140, 180}, 0, 400, true},     // inside
        {0x101, {-50, 10, 0, 60}, 0, 400, true},         // right edge on the view's left
        {0x102, {640, 10, 700, 60}, 0, 400, true},       // left edge on the view's right
        {0x103, {10, -80, 50, 0}, 0, 400, true},         // bottom on the top
        {0x104, {10, 480, 50, 560}, 0, 400, true},       // top on the bottom
        {0x105, {-90, 10, -1, 60}, 0, 400, false},       // wholly left
        {0x106, {10, 481, 50, 560}, 0, 400, false},      // wholly below
        {0x107, {100, 100, 140, 180}, 0x80, 400, false}, // hidden
    };
    for (const Placed& p : placed) {
        CClientMobile* m = Mobile(p.serial, p.body, 12, 12);
        ASSERT_NE(m, nullptr);
        m->statusFlags = p.flags;
        m->box = p.box;
    }
    // A mobile without a graphic is left out even with its box in full view. The player gets the
    // same box below and is not expected either: one's own name is not asked for.
    CClientMobile* noGraphic = Mobile(0x108, 400, 12, 12);
    noGraphic->graphic = 0;
    noGraphic->box = {100, 100, 140, 180};
    player->box = {100, 100, 140, 180};
    // Corpses are named too, by the same box test.
    auto* corpse = new CClientCorpse(0x40000400, 0x2006);
    corpse->PlaceInWorld(ClientLocation{12, 12, 0});
    // This box crosses the view's lower right corner, so being partly visible is enough. The
    // second corpse starts at x 700, beyond the right edge at 640.
    corpse->box = {600, 400, 660, 500};
    auto* farCorpse = new CClientCorpse(0x40000401, 0x2006);
    farCorpse->PlaceInWorld(ClientLocation{12, 12, 0});
    farCorpse->box = {700, 400, 760, 500};
    std::vector<u32> expected;
    for (const Placed& p : placed)
        if (p.expected) expected.push_back(p.serial);
    expected.push_back(0x40000400);
    std::vector<u32> got = AllNamesSerials();
    // The order in which the objects are found is not part of the contract. The expected list is
    // already ascending, as the corpse's serial is higher than those of the mobiles.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    // One 0x09 per object.
    TheKeyboardCommands().RunAction(Act(T::kAllNames));
    // Five mobiles and one corpse make six requests.
    EXPECT_EQ(Sent().size(), expected.size());
}

TEST_F(KeyboardCommandsTest, OneQuitQuestionAtATime) {
    TheKeyboardCommands().RunAction(Act(T::kQuitGame));
    TheKeyboardCommands().RunAction(Act(T::kQuitGame));
    int questions = 0;
    // Walks the top-level gumps and counts the yes/no windows; As gives null for a gump of another
    // type. The second quit action must find the open question and not add another.
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (const CYesNoGump* q = g->As<CYesNoGump>()) {
            ++questions;
            EXPECT_EQ(q->question, "Quit         Varnok Online?");
        }
    EXPECT_EQ(questions, 1);
}

TEST_F(KeyboardCommandsTest, WarModeRequestAndConfirmation) {
    // The three bytes after the mode are remembered and sent back in later requests, which is why
    // 00 32 00 appears in the packets expected below.
    net.ServerSends({0x72, 0x00, 0x00, 0x32, 0x00});  // the style bytes 00 32 00
    net.ClientSent();
    // Toggle from peace: war asked for, pending until a matching confirmation.
    SetWarMode(-1);
    EXPECT_EQ(Sent(), std::vector<std::string>{"7201003200"});
    EXPECT_EQ(PendingWarModeRequest(), 1);
    net.ServerSends({0x72, 0x00, 0x00, 0x32, 0x00});  // peace: not what was asked
    EXPECT_EQ(PendingWarModeRequest(), 1);
    EXPECT_EQ(player->warMode, 0);
    // Only now does the player change: asking alone leaves warMode as it was, and the matching
    // answer both sets it and returns the pending request to -1.
    net.ServerSends({0x72, 0x01, 0x00, 0x32, 0x00});
    EXPECT_EQ(PendingWarModeRequest(), -1);
    EXPECT_EQ(player->warMode, 1);
    EXPECT_NE(player->inCell, 0);  // taken out of its cell and put back
    // From war the toggle asks for peace; an explicit mode is sent as it is.
    SetWarMode(-1);
    // The player is already at war, yet the request is sent. An explicit mode is not compared with
    // the current one, unlike -1, which is worked out from it.
    SetWarMode(1);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"7200003200", "7201003200"}));
    // A ghost first says it plays on as a ghost.
    player->graphic = 402;
    // The order matters: 2C 00 has to come before the war mode request.
    SetWarMode(0);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"2C00", "7200003200"}));
}

TEST_F(KeyboardCommandsTest, ScrollCommandsByModeAndTarget) {
    CClientMobile* other = Mobile(0x200, 400, 11, 12);
    ASSERT_NE(other, nullptr);
    // Mode 0 at once: the serial (type 47) or the name (type 39).
    BeginScrollCommand("", 0, 0x40000100);
    BeginScrollCommand("recall", 0, 0);
    // Serials are written in decimal in these texts: 0x40000100 is 1073742080. A serial of 0 means
    // that the spell is given by name.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"12 47 1073742080", "12 39 recall"}));
    // Mode 1 targets a place.
    BeginScrollCommand("", 1, 0x40000100);
    EXPECT_TRUE(TheClientWorld().targeting);
    EXPECT_TRUE(Sent().empty());
    // Picking a mobile in mode 1 sends the place where it stands, 11 12 0, and not its serial.
    TheClientLink()->Target().TargetPicked(other);
    EXPECT_FALSE(TheClientWorld().targeting);
    EXPECT_EQ(Sent(), std::vector<std::string>{"12 47 1073742080 11 12 0"});
    BeginScrollCommand("gate", 1, 0);
    TheClientLink()->Target().TargetPicked(other);
    EXPECT_EQ(Sent(), std::vector<std::string>{"12 39 gate 11 12 0"});
    // Mode 2 targets a mobile; anything else sends nothing.
    BeginScrollCommand("", 2, 0x40000100);
    TheClientLink()->Target().TargetPicked(other);
    BeginScrollCommand("heal", 2, 0);
    TheClientLink()->Target().TargetPicked(other);
    // Mode 2 appends the serial of the picked mobile, 0x200 being 512 in decimal.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"12 47 1073742080 512", "12 39 heal 512"}));
    CClientItem* item = CClientItem::Allocate(0x40000300, 0x0100, 0);
    item->PlaceInWorld(ClientLocation{12, 12, 0});
    BeginScrollCommand("heal", 2, 0);
    // A wrong kind of target still ends the targeting. The command is dropped, and the cursor does
    // not wait for a second pick.
    TheClientLink()->Target().TargetPicked(item);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(TheClientWorld().targeting);
    // A cancelled local cursor tells the server nothing.
    BeginScrollCommand("heal", 2, 0);
    TheClientLink()->Target().CancelTarget();
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(TheClientWorld().targeting);
}

TEST_F(KeyboardCommandsTest, PasteLimitsByFocus) {
    const std::string longText(300, 'a');
    const std::string withReturn = std::string(50, 'b') + "\r" + std::string(50, 'c');
    // With no gump focused the text would go to the speech line, which takes at most 240
    // characters and stops at a carriage return, so the second text gives 50.
    EXPECT_EQ(PasteLength(longText), 240u);
    EXPECT_EQ(PasteLength(withReturn), 50u);
    auto* field = TheGumpDesktop().Open<CInputControlGump>(0, 0, nullptr, 100, 20, 0, 200, 1, 0,
                                                           true, false, false);
    TheGumpDesktop().SetKeyboardFocus(field);
    // A focused input field lowers the limit to 80 but still ends the paste at a carriage return.
    EXPECT_EQ(PasteLength(longText), 80u);
    EXPECT_EQ(PasteLength(withReturn), 50u);
    auto* question = TheGumpDesktop().Open<CYesNoGump>("?", nullptr, nullptr, 0);
    TheGumpDesktop().SetKeyboardFocus(question);
    // Any other focused gump, here a yes/no window, takes up to 1000 characters. The carriage
    // return is no end for it, so all 101 characters of the second text count.
    EXPECT_EQ(PasteLength(std::string(1200, 'a')), 1000u);
    EXPECT_EQ(PasteLength(withReturn), withReturn.size());
}

TEST_F(KeyboardCommandsTest, PasteTypesHighBytesAsCharactersAndTheWalkBytesStep) {
    backend_->SetClipboardText("a\xE9\xF7\xFE\rb");
    // World direction 3 is the opposite of 7, the way byte 0xFE leads, so the press must produce a
    // packet for the turn. Byte 0xF7 is -9 as a signed value, just outside the walk codes -8 to
    // -1, and is typed as a character.
    player->direction = 3;
    TheKeyboardCommands().RunAction(Act(T::kPaste));
    EXPECT_EQ(inGameHost.typed, (std::vector<u32>{'a', 0xE9, 0xF7}));
    // 0xFE is -2: a step (or turn) north-west, world direction 7; the paste stops at the CR.
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(KeyboardCommandsTest, MacroWalkCodesStep) {
    // -8..-1 go to the walk queue's directions (counted from north-west; the step packet
    // carries the world direction, counted from north).
    const struct {
        int code, direction;
    } cases[] = {{-2, 0}, {-3, 1}, {-5, 2}, {-8, 3}, {-7, 4}, {-6, 5}, {-4, 6}, {-1, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Steps still queued from the previous code could hold back or change the next one, so
        // each code starts with an empty queue.
        TheWalkQueue().Clear();
        // Adding 7 modulo 8 turns a queue direction into a world direction. Code -2 has queue
        // direction 0, which gives world 7, so the player is set facing 3.
        const int world = (c.direction + 7) & 7;
        player->direction = u8((world + 4) & 7);  // facing away: the press turns at once
        TypeCharacter(c.code);
        const std::vector<std::string> sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        // The first four hex digits are the packet number 02 and the direction byte, for example
        // 0207. The bytes after them are not compared.
        EXPECT_EQ(sent[0].substr(0, 4), "020" + std::to_string(world));
    }
}

// CastSpell lines name the spells of the client's spell table, each up to its parenthesis.
TEST_F(KeyboardCommandsTest, CastSpellMatchesTheSpellTable) {
    const MacroNameLists names = CurrentMacroNames();
    ASSERT_EQ(names.spells.size(), size_t(kSpellCount));
    for (int spell : {0, 5, 63}) {
        SCOPED_TRACE(spell);
        // The header line holds the key name and three modifier flags, and the # line closes the
        // macro. The spell is given by name and must come back as its index in the table.
        const std::string text = "F1 0 0 0\nCastSpell " + SpellName(spell) + "\n#\n";
        const std::vector<Macro> m = ParseMacros(text, PlatformKeyNames(), names);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].actions[0].parameter, spell);
        // Reading accepts a single # as the end, but writing always puts eight, so the output is
        // not byte for byte the input.
        EXPECT_EQ(FormatMacros(m, names), "F1 0 0 0\nCastSpell " + SpellName(spell) + "\n########\n");
    }
}

TEST_F(KeyboardCommandsTest, TheFirstMacroOfAKeyAndItsModifiersRuns) {
    std::vector<Macro>& macros = TheKeyboardCommands().macros;
    // Macros are stored with a scan code, 0x3B for F1, but looked up by virtual key, so this test
    // also covers the translation between the two.
    Macro f1 = MacroForScanCode(0x3B, false, false, false);
    f1.actions = {Act(T::kBow), Act(T::kSalute)};
    Macro ctrlF1 = MacroForScanCode(0x3B, true, false, false);
    ctrlF1.actions = {Act(T::kOpenDoor)};
    // Has the same key and modifiers as the first entry. It must stay silent: the search ends at
    // the first match.
    Macro again = MacroForScanCode(0x3B, false, false, false);
    again.actions = {Act(T::kSay, 0, "never")};
    macros = {f1, ctrlF1, again};
    EXPECT_TRUE(TheKeyboardCommands().RunMacroForKey(platform::kVkF1, false, false, false));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"12 199 bow", "12 199 salute"}));
    EXPECT_TRUE(TheKeyboardCommands().RunMacroForKey(platform::kVkF1, true, false, false));
    EXPECT_EQ(Sent(), std::vector<std::string>{"12 88 "});
    // With alt held no entry fits, since the modifiers must match exactly; the false result tells
    // the caller that no macro took the key.
    EXPECT_FALSE(TheKeyboardCommands().RunMacroForKey(platform::kVkF1, false, true, false));
    TheKeyboardCommands().RunMacro(1);
    // RunMacro counts from 0, so number 1 is the ctrl entry. With three macros, 3 is just past the
    // end and -1 just before the start, and both are ignored.
    TheKeyboardCommands().RunMacro(3);
    TheKeyboardCommands().RunMacro(-1);
    EXPECT_EQ(Sent(), std::vector<std::string>{"12 88 "});
}

}  // namespace
