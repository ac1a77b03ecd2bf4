/*
 * Turns key presses, macro actions, typed characters and pasted text into calls on the walk queue,
 * the gump desktop and the server link. A key is matched against the macro list, and the actions
 * of the first match run in order through one switch, which hands each to a small helper or a
 * packet sender. Pasted text takes the same route as typed characters, so it can also walk the
 * player. Helpers look up the player, the world, the desktop and the link anew on each call, and a
 * missing player or link mostly makes an action do nothing.
 */
#include "client/app/shell/keyboard_commands.h"

#include <cstdio>

#include "client/app/shell/main_window.h"
#include "client/data/logs/client_log.h"
#include "client/data/skills/client_skill_table.h"
#include "client/data/skills/spell_tables.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/gumps/ingame/world/container_gump.h"
#include "client/gumps/ingame/world/paperdoll_gump.h"
#include "client/gumps/ingame/world/status_gump.h"
#include "client/gumps/ingame/world/war_mode.h"
#include "client/gumps/windows/yes_no_gump.h"
#include "client/net/input/speech_line.h"
#include "client/net/input/target_cursor.h"
#include "client/net/link/client_link.h"
#include "client/net/link/client_packets.h"
#include "client/render/dirty_rects.h"
#include "client/world/objects/cell_grid.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_world.h"
#include "client/world/view/picking.h"
#include "client/world/walking/walk_queue.h"
#include "core/packet_writer.h"
#include "platform/window_backend.h"

namespace {

// Set on top of the player's own serial in a use request, to ask for the paperdoll.
constexpr u32 kUsePaperdollBit = 0x80000000u;
constexpr u8 kHiddenFlag = 0x80;
constexpr const char* kQuitQuestion = CYesNoGump::kQuitQuestion;

// Types of the text command packet. SendTextCommand narrows the type to one byte, so a new one
// must stay within 0 to 255.
constexpr int kTextCommandSkill = 36;
constexpr int kTextCommandScrollByName = 39;
constexpr int kTextCommandScrollBySerial = 47;
constexpr int kTextCommandSpellbook = 67;
constexpr int kTextCommandSpell = 86;
constexpr int kTextCommandOpenDoor = 88;
constexpr int kTextCommandAnimation = 199;

bool InGame() {
    return GetGumpHostServices().InGame();
}

// Returns 0 when there is no player, and callers take 0 as nobody to act for.
u32 PlayerSerial() {
    return ThePlayer() != nullptr ? ThePlayer()->serial : 0;
}

// Gives 0 both without a player and with an empty backpack layer, so callers need one test for the
// two cases.
u32 BackpackSerial() {
    const CClientPlayer* p = ThePlayer();
    return p != nullptr && p->layers[kBackpackLayer] != nullptr ? p->layers[kBackpackLayer]->serial
                                                                : 0;
}

// The open window a Close, Minimize or Maximize action names, or null.
CGump* MacroWindow(MacroGump which) {
    // Windows the desktop keeps a pointer to are returned directly, and the backpack is found by
    // its serial. The remaining kinds have no such pointer, so the sibling list is walked and the
    // first match wins.
    CGumpDesktop& desktop = TheGumpDesktop();
    const u32 player = PlayerSerial();
    switch (which) {
        case MacroGump::kConfiguration:
            return desktop.optionsGump;
        case MacroGump::kSkills:
            return desktop.skillGump;
        case MacroGump::kFightingStyle:
            return desktop.fightingGump;
        case MacroGump::kOverview:
            return desktop.radarGump;
        case MacroGump::kBackpack:
            return BackpackSerial() != 0 ? FindContainerGump(BackpackSerial()) : nullptr;
        default:
            break;
    }
    for (CGump* g = desktop.head; g != nullptr; g = g->nextSibling) {
        switch (which) {
            case MacroGump::kPaperdoll:
                // Other people's paperdolls may be open too, so the gump must also belong to the
                // player. The status window below is tested the same way.
                if (g->As<CPaperdollGump>() != nullptr && g->object == player) return g;
                break;
            case MacroGump::kStatus:
                if (g->As<CStatusGump>() != nullptr && g->object == player) return g;
                break;
            case MacroGump::kJournal:
                if (g->IsKind(GumpKind::kText)) return g;
                break;
            case MacroGump::kSpellbook:
                if (g->IsKind(GumpKind::kSpellbook)) return g;
                break;
            default:
                break;
        }
    }
    return nullptr;
}

// Some windows are opened here at once, while the paperdoll, skills, spellbook and backpack only
// send a request. The fighting style window has no open action, although MacroWindow can find it
// for the other actions.
void OpenMacroWindow(MacroGump which) {
    const u32 player = PlayerSerial();
    switch (which) {
        case MacroGump::kConfiguration:
            TheGumpDesktop().OpenGump(0, 5000, nullptr, false);
            break;
        case MacroGump::kPaperdoll:
            if (player != 0) SendUseRequest(player | kUsePaperdollBit);
            break;
        case MacroGump::kStatus:
            if (player == 0) break;
            TheGumpDesktop().OpenGump(player, 8, nullptr, false);
            SendStatusRequest(4, player);
            break;
        case MacroGump::kJournal:
            TheGumpDesktop().OpenGump(0, 7, nullptr, false);
            break;
        case MacroGump::kSkills:
            if (player == 0) break;
            SendStatusRequest(5, player);
            // Notes on the link that the skill window was asked for, in addition to the request
            // for the data sent just before.
            if (ClientLink* link = TheClientLink()) link->state.skills.windowRequested = true;
            break;
        case MacroGump::kSpellbook:
            SendTextCommand(kTextCommandSpellbook, "");
            break;
        case MacroGump::kFightingStyle:
            break;
        case MacroGump::kBackpack:
            if (BackpackSerial() != 0) SendUseRequest(BackpackSerial());
            break;
        case MacroGump::kOverview:
            TheGumpDesktop().OpenGump(0, 5010, nullptr, false);
            break;
    }
}

// Compares the question as well as the gump type, so another yes/no window does not count as the
// quit question.
bool QuitQuestionOpen() {
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (const CYesNoGump* q = g->As<CYesNoGump>(); q != nullptr && q->question == kQuitQuestion)
            return true;
    return false;
}

// Keeps at most one quit question open, however often the macro is run.
void AskToQuit() {
    if (QuitQuestionOpen()) return;
    TheGumpDesktop().Open<CYesNoGump>(
        kQuitQuestion,
        [](CGump* question) {
            // Closed before the exit command is sent, because that command runs at once and goes
            // on to save the desktop.
            TheGumpDesktop().Close(question);
            TheMainWindow().SendCommand(kCmdExit);
        },
        [](CGump* question) { TheGumpDesktop().Close(question); }, 0);
}

// The text is the skill number and a zero, so skill 21 sends "21 0".
void UseSkill(int skill) {
    char text[32];
    std::snprintf(text, sizeof text, "%d %d", skill, 0);
    SendTextCommand(kTextCommandSkill, text);
}

// Spells count from 0 here and from 1 in the command, so spell 0 sends "1". Callers must pass the
// zero-based number.
void CastSpell(int spell) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", spell + 1);
    SendTextCommand(kTextCommandSpell, text);
}

// The view draws the object, its box meets the 640 x 480 view (edges touching count), and not
// all it shows there lies behind what is drawn in front of it: no name is asked for the people
// under a roof the player stands outside of (the view leaves them out), nor for one wholly
// behind a house.
bool InView(CDisplayObject& o) {
    constexpr int kProbeStep = 2;
    const int viewX = ViewScrollX, viewY = ViewScrollY;
    // Both edges are inclusive. With viewX at 100, a box whose right edge is 100 and one whose
    // left edge is 740 both count as on screen.
    const bool onScreen = o.box.right >= viewX && o.box.left <= viewX + kScreenWidth &&
                          o.box.bottom >= viewY && o.box.top <= viewY + kScreenHeight;
    // The box test comes first, so the costlier probe for covering objects is skipped for anything
    // outside the view.
    return onScreen && !o.IsHidden() && !HiddenBehindOthers(o, kProbeStep);
}

}  // namespace

// --- The macro list ------------------------------------------------------------------------------

KeyboardCommands& TheKeyboardCommands() {
    static KeyboardCommands commands;
    return commands;
}

// Both lists are filled from index 0 without gaps, so a name's position equals its index in the
// table. Leaving out an entry would shift all the names after it.
MacroNameLists CurrentMacroNames() {
    MacroNameLists names;
    const ClientSkillTable& skills = TheClientSkillTable();
    // Bounded by the slot count as well, so a larger count in the table cannot read past its
    // names.
    for (int i = 0; i < skills.count && i < ClientSkillTable::kSlots; ++i)
        names.skills.emplace_back(skills.names[i]);
    for (int i = 0; i < kSpellCount; ++i) names.spells.emplace_back(SpellText(i));
    return names;
}

// The directory is kept because SaveMacros writes back to it, so this must run before a save. The
// present list is replaced whole.
void KeyboardCommands::ReadMacros(const std::string& dir) {
    dir_ = dir;
    macros = LoadMacros(dir, CurrentMacroNames());
}

bool KeyboardCommands::SaveMacros(std::string* error) {
    // The leading :: is needed, as the member of the same name would otherwise hide the free
    // function.
    return ::SaveMacros(dir_, macros, CurrentMacroNames(), error);
}

// The modifiers must match exactly: a macro on Ctrl+F1 does not run for Ctrl+Shift+F1. Returns
// true once a binding is found, even if its actions then do nothing, and the key handler treats
// such a key as used up.
bool KeyboardCommands::RunMacroForKey(u32 virtualKey, bool ctrl, bool alt, bool shift) {
    for (size_t i = 0; i < macros.size(); ++i) {
        const Macro& m = macros[i];
        if (m.virtualKey == virtualKey && m.ctrl == ctrl && m.alt == alt && m.shift == shift) {
            RunMacro(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

void KeyboardCommands::RunMacro(int index) {
    // The index may come from a hot key message, so it is checked at both ends before use.
    if (index < 0 || static_cast<size_t>(index) >= macros.size()) return;
    // An action may change the list (a window that reads it again): run a copy.
    const std::vector<MacroAction> actions = macros[static_cast<size_t>(index)].actions;
    for (const MacroAction& a : actions) RunAction(a);
}

void KeyboardCommands::RunAction(const MacroAction& a) {
    // Paste is the one action that works outside the game; all the others are dropped there.
    if (a.type != MacroActionType::kPaste && !InGame()) return;
    const MacroGump gump = static_cast<MacroGump>(a.parameter);
    // The cast above is made before the parameter is checked, so the window actions below must
    // test this before they use the gump value.
    const bool knownGump = a.parameter >= 0 && a.parameter < kMacroGumps;
    switch (a.type) {
        case MacroActionType::kNone:
            break;
        case MacroActionType::kSay:
            SendSpeech(a.text, 0);
            break;
        case MacroActionType::kEmote:
            SendSpeech(a.text, 2);
            break;
        case MacroActionType::kWhisper:
            SendSpeech(a.text, 8);
            break;
        case MacroActionType::kYell:
            SendSpeech(a.text, 9);
            break;
        case MacroActionType::kWalk:
            // The mask keeps the direction within 0 to 7; a parameter of 9 walks in direction 1.
            TheWalkQueue().RequestWalk(a.parameter & 7, -1);
            break;
        case MacroActionType::kWarPeace:
            SetWarMode(-1);
            break;
        case MacroActionType::kPaste:
            PasteClipboard();
            break;
        case MacroActionType::kOpen:
            if (knownGump) OpenMacroWindow(gump);
            break;
        case MacroActionType::kClose:
            if (CGump* g = knownGump ? MacroWindow(gump) : nullptr) TheGumpDesktop().Close(g);
            break;
        case MacroActionType::kMinimize:
            if (CGump* g = knownGump ? MacroWindow(gump) : nullptr) g->Minimize();
            break;
        case MacroActionType::kMaximize:
            if (CGump* g = knownGump ? MacroWindow(gump) : nullptr) g->Restore();
            break;
        case MacroActionType::kOpenDoor:
            SendTextCommand(kTextCommandOpenDoor, "");
            break;
        case MacroActionType::kUseSkill:
            UseSkill(a.parameter);
            break;
        case MacroActionType::kLastSkill:
            // A negative number means no skill has been used yet. The last spell below follows the
            // same rule.
            if (LastUsedSkill() >= 0) UseSkill(LastUsedSkill());
            break;
        case MacroActionType::kCastSpell:
            CastSpell(a.parameter);
            break;
        case MacroActionType::kLastSpell:
            if (LastUsedSpell() >= 0) CastSpell(LastUsedSpell());
            break;
        case MacroActionType::kLastObject: {
            CClientWorld& world = TheClientWorld();
            if (world.lastUsedObject == 0) break;
            // Only the serial is remembered, so the object is looked up again each time; one that
            // has left the world gives null and nothing is used.
            if (CClientObject* o = world.FindBySerial(world.lastUsedObject)) world.UseObject(o);
            break;
        }
        case MacroActionType::kBow:
            SendTextCommand(kTextCommandAnimation, "bow");
            break;
        case MacroActionType::kSalute:
            SendTextCommand(kTextCommandAnimation, "salute");
            break;
        case MacroActionType::kQuitGame:
            AskToQuit();
            break;
        case MacroActionType::kAllNames:
            RequestAllNames();
            break;
    }
}

// --- Typing and pasting ---------------------------------------------------------------------------

void TypeCharacter(int c) {
    // The codes do not run in direction order, hence the table. Byte 0xFD arrives as -3 and walks
    // in direction 1, and byte 0xF8 arrives as -8 and walks in direction 3.
    if (c >= -8 && c <= -1) {
        // Bytes 0xF8-0xFF of a macro text: the keypad's eight directions.
        int direction = 0;
        switch (c) {
            case -2: direction = 0; break;
            case -3: direction = 1; break;
            case -5: direction = 2; break;
            case -8: direction = 3; break;
            case -7: direction = 4; break;
            case -6: direction = 5; break;
            case -4: direction = 6; break;
            default: direction = 7; break;  // -1
        }
        TheWalkQueue().Walk(direction, 0, false);
        return;
    }
    TheGumpDesktop().TypedCharacter(static_cast<u32>(c));
}

// The result counts bytes and leaves out the carriage return that ends it. For "hello\rthere" it
// is 5 with no focus window or a one-line input, and 11 in another focus window, where the return
// is pasted too.
size_t PasteLength(const std::string& text) {
    const CGump* focus = TheGumpDesktop().keyboardFocus;
    const bool oneLine = focus != nullptr && focus->IsKind(GumpKind::kInputControl);
    const size_t limit = focus == nullptr ? 240 : oneLine ? 80 : 1000;
    size_t n = 0;
    while (n < text.size() && n < limit) {
        if ((focus == nullptr || oneLine) && text[n] == '\r') break;
        ++n;
    }
    return n;
}

void PasteClipboard() {
    const std::string text = platform::Backend().ClipboardText();
    // Measured once before typing starts, so a character that moves the focus does not change the
    // limit halfway through.
    const size_t n = PasteLength(text);
    for (size_t i = 0; i < n; ++i) {
        // Only bytes 0xF8-0xFF are the walk codes; other high bytes are characters.
        const int b = static_cast<u8>(text[i]);
        // Maps the top eight bytes to -8..-1: 0xF9 is 249 and becomes -7, while 0xE9 stays 233.
        // The byte is read as unsigned first, since a signed char would make other high bytes
        // negative as well.
        TypeCharacter(b >= 0xF8 ? b - 256 : b);
    }
}

// --- Commands to the server ------------------------------------------------------------------------

void SendTextCommand(int type, const std::string& text) {
    ClientLink* link = TheClientLink();
    // Without a link the command is dropped silently; callers get no sign of it.
    if (link == nullptr) return;
    // The 8 extra bytes leave room for what the packet carries besides the text.
    std::vector<u8> buffer(text.size() + 8);
    PacketWriter w(buffer.data(), buffer.size());
    BuildTextCommandPacket(w, u8(type), text);
    link->Send(w);
}

void BeginScrollCommand(const std::string& name, int mode, u32 serial) {
    const int type = serial != 0 ? kTextCommandScrollBySerial : kTextCommandScrollByName;
    // The serial is written as a signed number, so 0x80000001 goes out as -2147483647. The
    // target's serial below is written the same way.
    const std::string who = serial != 0 ? std::to_string(static_cast<int>(serial)) : name;
    if (mode == 0) {
        SendTextCommand(type, who);
        return;
    }
    ClientLink* link = TheClientLink();
    if (link == nullptr || (mode != 1 && mode != 2)) return;
    // The callback runs once a target is picked, after this function has returned, so it captures
    // copies and no references.
    link->Target().BeginLocal([type, who, mode](const CDisplayObject* picked) {
        const ClientLocation& at = picked->loc;
        if (mode == 1) {
            // With serial 0, the name "abc" and a pick at 1400, 1600, 10, this sends type 39 with
            // "abc 1400 1600 10".
            SendTextCommand(type, who + " " + std::to_string(at.x) + " " + std::to_string(at.y) +
                                      " " + std::to_string(at.z));
            return;
        }
        // A mobile is wanted: anything else sends nothing.
        if (!picked->IsMobile()) return;
        const u32 target = static_cast<const CClientItem*>(picked)->serial;
        SendTextCommand(type, who + " " + std::to_string(static_cast<int>(target)));
    });
}

std::vector<u32> AllNamesSerials() {
    std::vector<u32> serials;
    CClientWorld& world = TheClientWorld();
    const CClientPlayer* player = ThePlayer();
    for (CClientMobile* m = world.mobileHead; m != nullptr; m = m->mobileNext) {
        // These cheap tests come before InView, which may have to probe the objects in front.
        if ((m->statusFlags & kHiddenFlag) || m->graphic == 0 || m == player || m->IsPlayer())
            continue;
        if (InView(*m)) serials.push_back(m->serial);
    }
    for (CClientObject* o = world.allHead; o != nullptr; o = o->allNext) {
        if (!o->IsCorpse() || !InView(*o)) continue;
        // The cast relies on the corpse test above, which has already skipped everything else.
        serials.push_back(static_cast<const CClientItem*>(o)->serial);
    }
    return serials;
}

void RequestAllNames() {
    // The serials are gathered in full before the first request goes out, so sending does not take
    // place during the walk over the world's lists.
    for (u32 serial : AllNamesSerials()) SendLookAtRequest(serial);
}
