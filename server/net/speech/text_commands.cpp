/*
 * Answers the client's 0x12 text commands: HandleTextCommand unpacks a sub-code and a text, and
 * TextCommandDispatch picks the helper that parses that text and acts for the player. Both cast
 * commands come down to finding a scroll item in a book and sending it the use trigger, so the
 * effect is left to the scroll's scripts. Books and doors are opened through the player's own use
 * request. Malformed numbers, unknown sub-codes and unknown gestures end without a reply.
 * RunSCommand is a separate entry that looks a word up in a static table.
 */
#include "server/net/speech/text_commands.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/cstr.h"
#include "core/log_sink.h"
#include "core/next_word.h"
#include "core/packet_reader.h"
#include "core/packet_writer.h"
#include "script/runtime/trigger_services.h"
#include "server/net/object_checks.h"
#include "server/net/senders/packet_senders.h"
#include "server/net/speech/speech.h"
#include "server/net/packets/effect_packets.h"
#include "server/net/packets/text_packets.h"
#include "server/rules/skill_request.h"
#include "server/world/items/container.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"

namespace {

constexpr const char* kNoSpell = "You do not have that spell!";
constexpr int kBackpackLayer = 21;
// Layers 0-25 are worn; what lies beyond is the vendor's and the bank's.
constexpr int kWornLayers = 26;
// Both tables are read with the same facing: 0 steps to y - 1, 2 steps (1, 0) and 5 steps (-1, 1).
constexpr int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Reads up to `max` decimal integers separated by white space from the start of the text.
// Answers how many were read, or -1 when one does not fit an int.
int ScanInts(const char* text, int* out, int max) {
    int count = 0;
    const char* at = text;
    while (count < max) {
        char* end = nullptr;
        // strtol reports overflow through errno and leaves it alone on success, so it must be
        // cleared before each call.
        errno = 0;
        const long value = std::strtol(at, &end, 10);
        // No digits here: "12 abc" with max 2 answers 1, and a caller that needs both numbers
        // drops the command.
        if (end == at) break;
        // The INT limits matter where long is wider than int, ERANGE where it is not. One bad
        // number spoils the whole text, even if earlier ones were already stored in `out`.
        if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return -1;
        out[count++] = static_cast<int>(value);
        at = end;
    }
    return count;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The text in capitals with a '-' between the letters of each word; blanks stay.
std::string SpelledOut(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        // The p != text test keeps p[-1] from reading before the text. "hi you" becomes "H-I
        // Y-O-U", with no dash next to a blank.
        if (!IsBlank(c) && p != text && !IsBlank(p[-1])) out += '-';
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

// The first item lying directly in the book whose spell number is `spell`, or null.
CItem* FindScroll(const CItem* book, int spell) {
    const CContainer* container = book ? book->AsContainer() : nullptr;
    if (!container) return nullptr;
    for (CItem* c = container->GetFirstChild(); c; c = c->GetNextSibling()) {
        if (SpellNumberOf(*c) == spell) return c;
    }
    return nullptr;
}

// The first spellbook lying directly in the container, or null.
CItem* FirstSpellbookIn(const CItem* holder) {
    const CContainer* container = holder ? holder->AsContainer() : nullptr;
    if (!container) return nullptr;
    for (CItem* c = container->GetFirstChild(); c; c = c->GetNextSibling()) {
        if (c->IsSpellbook()) return c;
    }
    return nullptr;
}

// Shared end of both cast commands. A null scroll stands for a missing book, a book that is no
// container or a spell not in it, and the player gets the same message for each.
void UseScroll(CPlayer& player, CItem* scroll) {
    if (!scroll) {
        SendSystemMessage(player, kNoSpell);
        return;
    }
    TriggerArgs args;
    args.serial = player.GetSerial();
    GetTriggerServices().SendTrigger(scroll, kTriggerUse, args);
}

void CastFromBook(CPlayer& player, const char* text) {
    int values[2] = {};
    if (ScanInts(text, values, 2) != 2) return;
    u32 serial = static_cast<u32>(values[1]);
    // Only a book the player reaches: its own, or one lying near.
    CheckReach(player, serial, false);
    // The text gives the spell first and the book's serial second: "5 1073742000" looks for spell
    // 5 in object 1073742000. A serial that finds nothing passes null on to UseScroll.
    UseScroll(player, FindScroll(g_objectManager.FindBySerial(serial), values[0]));
}

void CastSpell(CPlayer& player, const char* text) {
    int spell = 0;
    if (ScanInts(text, &spell, 1) != 1) return;
    CItem* scroll = nullptr;
    // Worn books are tried in layer order. A book without the spell does not end the search; the
    // first scroll found does.
    for (int layer = 0; layer < kWornLayers && !scroll; ++layer) {
        CItem* worn = player.GetLayer(layer);
        if (worn && worn->IsSpellbook()) scroll = FindScroll(worn, spell);
    }
    if (const CContainer* pack = player.GetLayer(kBackpackLayer)
                                     ? player.GetLayer(kBackpackLayer)->AsContainer()
                                     : nullptr) {
        // A scroll from a worn book wins, since the !scroll test then stops this loop before its
        // first step. Books in bags inside the pack are not searched.
        for (CItem* c = pack->GetFirstChild(); c && !scroll; c = c->GetNextSibling()) {
            if (c->IsSpellbook()) scroll = FindScroll(c, spell);
        }
    }
    UseScroll(player, scroll);
}

void OpenSpellbook(CPlayer& player) {
    for (int layer = 0; layer < kWornLayers; ++layer) {
        CItem* worn = player.GetLayer(layer);
        if (!worn) continue;
        // The worn item may be the book or hold one directly, so the backpack on layer 21 is
        // covered by this loop too. The lowest layer with a book wins.
        CItem* book = worn->IsSpellbook() ? worn : FirstSpellbookIn(worn);
        if (book) {
            player.UseObjectRequest(book, 0);
            return;
        }
    }
}

void OpenDoorAhead(CPlayer& player) {
    const Location at = player.GetLocation();
    // The low three bits alone choose the step, which keeps the index within the eight entries:
    // 0x82 gives 2.
    const int facing = player.GetDirection() & 7;
    const int x = at.x + kStepX[facing];
    const int y = at.y + kStepY[facing];
    // At the map's edge the tile ahead may lie outside the grid, so this is tested before the grid
    // is searched.
    if (!g_sectorGrid.Contains(x, y)) return;
    std::vector<CItem*> there;
    g_sectorGrid.CollectObjectsAt(there, Location(x, y, at.z));
    // Each door is looked up again before its turn: opening one may move or delete another.
    std::vector<u32> doors;
    // Height is compared in both directions: for a player at z 10, doors from z 2 to z 18 qualify.
    for (const CItem* o : there) {
        const int dz = o->GetLocation().z - at.z;
        if ((o->GetObjectFlags() & kTileDoor) != 0 && dz >= -kDoorReachZ && dz <= kDoorReachZ)
            doors.push_back(o->GetSerial());
    }
    const u32 self = player.GetSerial();
    for (u32 serial : doors) {
        CItem* door = g_objectManager.FindBySerial(serial);
        if (!door) continue;
        SendSystemMessage(player, "Opening door...");
        player.UseObjectRequest(door, 0);
        // Using a door may remove the player as well. The serial taken before the loop lets this
        // be checked before the next turn touches the player again.
        if (!IsObjectAlive(self, &player)) return;
    }
}

void Gesture(CPlayer& player, const char* text) {
    const int body = player.GetBody();
    // 400 and 401 are the bodies CreatePlayer gives, 400 + sex. Riders and other bodies make no
    // gesture.
    if ((body != 400 && body != 401 && body != CPlayer::kGmBodyType) || player.IsMounted()) return;
    int action = 0;
    // The words must match exactly, so "Bow" or "bow " does nothing.
    if (std::strcmp(text, "bow") == 0) {
        action = kBowAction;
    } else if (std::strcmp(text, "salute") == 0) {
        action = kSaluteAction;
    } else {
        return;
    }
    u8 buffer[kAnimationLength];
    PacketWriter w(buffer, sizeof buffer);
    if (BuildAnimationPacket(w, player.GetSerial(), action, 5, 1, 0, 0, 1))
        SendPacketToNearestPlayers(w, player.GetLocation(), kGestureViewers);
}

void StoreWarModeBytes(CPlayer& player, const char* text) {
    int values[3] = {};
    if (ScanInts(text, values, 3) != 3) return;
    const u8* old = player.GetWarModeBytes();
    // The first byte stays as stored and the three numbers fill the rest, cut to their low 8 bits:
    // "1 2 257" stores 1, 2 and 1. With fewer than three numbers nothing changes.
    const u8 bytes[CPlayer::kWarModeByteCount] = {old[0], static_cast<u8>(values[0]),
                                                  static_cast<u8>(values[1]),
                                                  static_cast<u8>(values[2])};
    player.SetWarModeBytes(bytes);
}

// The s-command table: {name, handler}, ended by an empty row. This game defines none.
using SCommandHandler = int (*)(CPlayer* player, CItem* other, const char* rest, int flag);
// The first row lacking a name or a handler ends the walk in RunSCommand, so the empty row must
// stay last.
struct SCommandRow {
    const char* name;
    SCommandHandler handler;
};
constexpr SCommandRow kSCommands[] = {{nullptr, nullptr}};

}  // namespace

// The number depends on the graphic alone, so items of one graphic share it. A tile value of
// 0x20005 gives 5.
int SpellNumberOf(const CItem& scroll) {
    // The misc word: the low 16 bits of the value of the graphic's tile record.
    return static_cast<int>(GetTileData().Static(scroll.GetType()).value & 0xFFFF);
}

void HandleTextCommand(CPlayer& player, PacketReader& packet) {
    u8 subCode = 0;
    const char* text = nullptr;
    // The reads follow the packet's order, and a packet on which either fails is dropped before
    // any command runs.
    if (!packet.ReadByte(subCode) || !packet.ReadCText(text)) return;
    TextCommandDispatch(player, subCode, text);
}

void TextCommandDispatch(CPlayer& player, int subCode, const char* text) {
    switch (subCode) {
        case kTextCommandUseSkill: {
            int skill = 0;
            if (ScanInts(text, &skill, 1) == 1) UseSkillRequest(player, skill);
            break;
        }
        case kTextCommandSpell:
            // The temporary string lives until this statement ends, so its pointer stays valid
            // during the call.
            SendPlainSystemMessage(player, SpelledOut(text).c_str());
            break;
        case kTextCommandCastFromBook:
            CastFromBook(player, text);
            break;
        case kTextCommandOpenSpellbook:
            OpenSpellbook(player);
            break;
        case kTextCommandCastSpell:
            CastSpell(player, text);
            break;
        case kTextCommandFlipFlag: {
            int bit = 0;
            if (ScanInts(text, &bit, 1) == 1) player.FlipCommandFlag(bit);
            break;
        }
        case kTextCommandOpenDoor:
            OpenDoorAhead(player);
            break;
        case kTextCommandMemoryNote:
            SendSystemMessage(player, "Memory debugging not enabled");
            break;
        case kTextCommandWarModeBytes:
            StoreWarModeBytes(player, text);
            break;
        case kTextCommandGesture:
            Gesture(player, text);
            break;
        default:
            break;
    }
}

// The first row with a matching name decides. Its handler answers 0 for nothing done, which gives
// false and no log line, and later rows are not tried.
bool RunSCommand(CPlayer* player, CItem* other, const char* text, int flag) {
    char word[256];
    const char* rest = NextQuotedWord(text, word);
    for (const SCommandRow* row = kSCommands; row->name && row->handler; ++row) {
        if (StrCompareNoCase(row->name, word) != 0) continue;
        if (row->handler(player, other, rest ? rest : "", flag) == 0) return false;
        // The log names the player's serial, or without a player the other object's, or 0 when
        // both are null.
        const CItem* actor = player ? static_cast<const CItem*>(player) : other;
        const std::string line = std::string("scommand ") + (text ? text : "");
        GetLogSink().Log(0, 0, actor ? actor->GetSerial() : 0,
                         player ? player->GetRealName() : "", "godcommand", "misc", line.c_str());
        return true;
    }
    return false;
}
