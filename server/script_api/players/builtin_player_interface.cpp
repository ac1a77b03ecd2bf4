// The player-interface builtins: logging a player out, the dialogs, gumps, containers and
// bank box a script opens on one player's client, resending a player's surroundings, debug
// and log lines, the account-transfer triggers, the stat report and the staff predicates.
// Each packet goes to the player's own connection; a player without one receives nothing. A
// text longer than its packet can carry is cut to fit, never refused: the dialog still opens.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/log_sink.h"
#include "core/packet_writer.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "server/net/packets/container_packets.h"
#include "server/net/packets/text_packets.h"
#include "server/net/senders/object_senders.h"
#include "server/net/senders/packet_senders.h"
#include "server/net/senders/player_senders.h"
#include "server/net/staff_desk.h"
#include "server/player/player_use.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/players/transfer_triggers.h"
#include "server/script_api/script_caller.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/container.h"
#include "server/world/packet_services.h"
#include "server/world/players/gm_list.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

namespace {

// The gump that takes the flag in the serial field instead of the player's serial.
constexpr int kFlaggedGump = 5010;

// At most `room` characters of the text.
std::string CutTo(const CStr& text, size_t room) {
    return std::string(text.CText(), std::min<size_t>(static_cast<size_t>(text.GetLength()), room));
}

// openGump / closeGump (player, gump): 0x24 with the player's serial, or for the flagged
// gump the open (1) or closed (0) flag in its place.
void SendGump(BuiltinCall& c, const char* who, u32 flag) {
    CPlayer* player = ResolvePlayer(static_cast<u32>(c.Int(0)), who);
    if (!player) return;
    const int gump = c.Int(1);
    u8 buffer[kOpenGumpLength];
    PacketWriter w(buffer, sizeof buffer);
    if (BuildOpenGumpPacket(w, gump == kFlaggedGump ? flag : player->GetSerial(), gump))
        SendPacketToPlayer(player, w);
}
void OpenGump(BuiltinCall& c) {
    SendGump(c, "openGump", 1);
}
void CloseGump(BuiltinCall& c) {
    SendGump(c, "closeGump", 0);
}

// textEntry (object, player, a, b, prompt): 0x9A. Its fixed part is 15 bytes, then the prompt
// and its zero.
void TextEntry(BuiltinCall& c) {
    CPlayer* player = ResolvePlayer(static_cast<u32>(c.Int(1)), "textEntry");
    if (!player) return;
    constexpr size_t kFixed = 15;
    const std::string prompt = CutTo(c.Str(4), kMaxPromptPacketLength - kFixed - 1);
    u8 buffer[kMaxPromptPacketLength];
    PacketWriter w(buffer, sizeof buffer);
    if (BuildTextEntryPacket(w, static_cast<u32>(c.Int(0)), static_cast<u32>(c.Int(2)),
                             static_cast<u32>(c.Int(3)), prompt.c_str()))
        SendPacketToPlayer(player, w);
}

// stringQuery (player, object, id, prompt, a, b, c, default): 0xAB. Its fixed part is 19
// bytes; the two texts, each with its zero, share the rest, the prompt first.
void StringQuery(BuiltinCall& c) {
    CPlayer* player = ResolvePlayer(static_cast<u32>(c.Int(0)), "stringQuery");
    if (!player) return;
    constexpr size_t kFixed = 19;
    size_t room = kMaxPromptPacketLength - kFixed - 2;
    const std::string prompt = CutTo(c.Str(3), room);
    room -= prompt.size();
    const std::string defaultText = CutTo(c.Str(7), room);
    u8 buffer[kMaxPromptPacketLength];
    PacketWriter w(buffer, sizeof buffer);
    if (BuildStringQueryPacket(w, static_cast<u32>(c.Int(1)), c.Int(2), prompt.c_str(), c.Int(4),
                               c.Int(5), static_cast<u32>(c.Int(6)), defaultText.c_str()))
        SendPacketToPlayer(player, w);
}

// webBrowse (player, address): 0xA5, 3 bytes and the address with its zero.
void WebBrowse(BuiltinCall& c) {
    CPlayer* player = ResolvePlayer(static_cast<u32>(c.Int(0)), "webBrowse");
    if (!player) return;
    const std::string address = CutTo(c.Str(1), kMaxPromptPacketLength - 3 - 1);
    u8 buffer[kMaxPromptPacketLength];
    PacketWriter w(buffer, sizeof buffer);
    if (BuildWebBrowsePacket(w, address.c_str())) SendPacketToPlayer(player, w);
}

// doLookAt (player, object): the player's single click on the object.
void DoLookAt(BuiltinCall& c) {
    CPlayer* player = ResolvePlayer(static_cast<u32>(c.Int(0)), "cf_dolookat");
    if (player) player->LookAtObject(static_cast<u32>(c.Int(1)));
}

// logOut (player): the player leaves the world now; safeLogOut / safeLogout: as a player
// logging out by itself.
void LogOutNow(BuiltinCall& c) {
    if (CPlayer* player = ResolvePlayer(static_cast<u32>(c.Int(0)), "logOut")) player->LogOut(1);
}
void SafeLogOut(BuiltinCall& c) {
    if (CPlayer* player = ResolvePlayer(static_cast<u32>(c.Int(0)), "safeLogOut"))
        player->LogOut(0);
}

// openContainer (player, container) -> 1 when the container's gump and contents were sent.
void OpenContainer(BuiltinCall& c) {
    CPlayer* player = ResolvePlayer(static_cast<u32>(c.Int(0)), "openContainer");
    CContainer* container = ResolveContainer(static_cast<u32>(c.Int(1)), "openContainer");
    if (!player || !container) return;
    SendContainerOpen(*player, *container, container->GetGumpId());
    c.SetInt(1);
}

// openBank (player): the player's own bank box, opened where the player stands; the box may
// be reached into only from there ("bankOpenLoc").
void OpenBank(BuiltinCall& c) {
    CPlayer* player = ResolvePlayer(static_cast<u32>(c.Int(0)), "openBank");
    if (!player) return;
    OpenBankBox(*player, *player);
    const Location at = player->GetWorldLocation();
    ObjVars::Set(player->ScriptAttachments(), "bankOpenLoc", kTypeLocation,
                 ScriptListValue::Ptr(&at));
}

// Id, length, four longs, the layout's length and text with its zero, the line count.
constexpr size_t kGenericGumpFixedBytes = 3 + 16 + 2 + 1 + 2;

// The layout: the string elements of the list joined in order (the others are left out), at
// most 16,383 characters. The walk ends where the layout is full, so a list far longer than
// any gump costs no more than one that fills it. Answers whether anything was cut.
bool GumpLayout(const CScriptList& list, std::string& out) {
    constexpr size_t kMost = kMaxGumpLayoutBytes - 1;
    for (const CScriptListNode* n = list.Head(); n; n = list.Next(n)) {
        if (n->tag != kTypeString || !n->value.s) continue;
        const size_t length = static_cast<size_t>(n->value.s->GetLength());
        if (length > kMost - out.size()) {
            out.append(n->value.s->CText(), kMost - out.size());
            return true;
        }
        out.append(n->value.s->CText(), length);
    }
    return false;
}

// The text lines, each a 16-bit count and that many 16-bit characters, within `room` bytes:
// a line longer than the room left is cut to it and the lines past a full packet are dropped,
// without walking them. Answers whether anything was cut or dropped.
bool GumpLines(const CScriptList& list, size_t room, std::vector<GumpEntry>& out) {
    for (const CScriptListNode* n = list.Head(); n; n = list.Next(n)) {
        if (room < 2) return true;
        room -= 2;
        const size_t fits = room / 2;
        GumpEntry e;
        size_t length = 0;
        if (n->tag == kTypeString && n->value.s) {
            e.kind = GumpEntry::Kind::kNarrow;
            length = static_cast<size_t>(n->value.s->GetLength());
            e.narrow.assign(n->value.s->CText(), std::min(length, fits));
        } else if (n->tag == kTypeUString && n->value.q) {
            e.kind = GumpEntry::Kind::kWide;
            const CUStr& q = *n->value.q;
            length = static_cast<size_t>(q.GetLength());
            for (size_t i = 0; i < std::min(length, fits); ++i)
                e.wide.push_back(static_cast<char16_t>(*q[static_cast<int>(i)]));
        }
        const size_t kept = std::min(length, fits);
        room -= 2 * kept;
        out.push_back(std::move(e));
        if (kept < length) return true;
    }
    return false;
}

// openGenericGump (object, player, a, b, c, layout, texts): 0xB0. The layout's strings are
// joined and cut to 16,383 characters; the text lines are cut (and the last ones dropped)
// so that the packet stays within its 65,535 bytes. A gump cut to fit says so in the log.
void OpenGenericGump(BuiltinCall& c) {
    CItem* object = ResolveObject(static_cast<u32>(c.Int(0)), "openGenericGump");
    CPlayer* player = ResolvePlayer(static_cast<u32>(c.Int(1)), "openGenericGump");
    if (!object || !player) return;
    GumpEntry layout;
    layout.kind = GumpEntry::Kind::kNarrow;
    bool cut = GumpLayout(c.List(5), layout.narrow);
    std::vector<GumpEntry> texts;
    cut = GumpLines(c.List(6),
                    kMaxGenericGumpLength - kGenericGumpFixedBytes - layout.narrow.size(), texts) ||
          cut;
    if (cut) {
        const std::string line =
            "openGenericGump: the gump is cut to what one packet carries (a layout of " +
            std::to_string(kMaxGumpLayoutBytes - 1) + " characters, " +
            std::to_string(kMaxGenericGumpLength) + " bytes in all)";
        GetLogSink().LogRepeating("openGenericGump", 0, 0, object->GetSerial(),
                                  object->GetRealName(), "script", "error", line.c_str());
    }
    std::vector<u8> buffer(kMaxGenericGumpLength);
    PacketWriter w(buffer.data(), buffer.size());
    if (BuildGenericGumpPacket(w, object->GetSerial(), static_cast<u32>(c.Int(2)),
                               static_cast<u32>(c.Int(3)), static_cast<u32>(c.Int(4)), {layout},
                               texts))
        SendPacketToPlayer(player, w);
}

// How far the players stand who see a player sent again.
constexpr int kResendRadius = 18;

// sendPlayerZmoveStuff (player): after the player was moved by a script (a new z, a
// teleport): its surroundings, its own update, and its mobile to every player near.
void SendPlayerZmoveStuff(BuiltinCall& c) {
    CPlayer* player = ResolvePlayer(static_cast<u32>(c.Int(0)), "sendPlayerZmoveStuff");
    if (!player) return;
    player->SendSurroundings();
    SendPlayerUpdate(*player);
    std::vector<CPlayer*> near;
    CollectPlayersInRange(near, player->GetWorldLocation(), kResendRadius);
    for (CPlayer* viewer : near)
        GetPacketServices().SendObjectTo(viewer, player, false);
}

// debugMessage (text): to the player named by the running script's object variable
// "debugger", as a system message; nothing outside a script or without a debugging player.
void DebugMessage(BuiltinCall& c) {
    CItem* self = ResolveObject(RunningObjectSerial(), nullptr);
    if (!self) return;
    u32 debugger = 0;
    if (!ObjVars::GetObject(self->ScriptAttachments(), "debugger", debugger)) return;
    if (CPlayer* player = ResolvePlayer(debugger, nullptr))
        GetPacketServices().SendSystemMessage(player, c.Str(0).CText());
}

// logEntry (channel, spare, object, text1, text2, text3, text): one line of the server log
// about the object; the spare number and the first three texts are not used.
void LogEntry(BuiltinCall& c) {
    CItem* object = ResolveObject(static_cast<u32>(c.Int(2)), nullptr);
    char message[64];
    std::snprintf(message, sizeof message, "channel %d: ", c.Int(0));
    const std::string line = std::string(message) + c.Str(6).CText();
    GetLogSink().Log(0, 0, object ? object->GetSerial() : 0, object ? object->GetRealName() : "",
                     "script", "misc", line.c_str());
}

// transferPlayer (object, player, text) / checkTransferAccount (object, player): the
// account-transfer triggers of the object with the player; the text is not used.
void TransferPlayer(BuiltinCall& c) {
    CItem* object = ResolveObject(static_cast<u32>(c.Int(0)), nullptr);
    CPlayer* player = ResolvePlayer(static_cast<u32>(c.Int(1)), nullptr);
    if (object && player) SendTransferResponse(object, player);
}
void CheckTransferAccount(BuiltinCall& c) {
    CItem* object = ResolveObject(static_cast<u32>(c.Int(0)), nullptr);
    CPlayer* player = ResolvePlayer(static_cast<u32>(c.Int(1)), nullptr);
    if (object && player) SendTransferAccountCheck(object, player);
}

// getPlayerBugStat (list, minimum) -> 1: appends the serials of the players whose base
// strength, dexterity and intelligence add up to at least the minimum, highest sum first
// (equal sums in the order of the player list). The list is not emptied first.
void GetPlayerBugStat(BuiltinCall& c) {
    std::vector<CPlayer*> players;
    GetPlayerRegistry().CollectOnline(players);
    std::vector<std::pair<int, u32>> found;
    for (CPlayer* p : players) {
        const int sum = p->SumBaseStats();
        if (sum >= c.Int(1)) found.emplace_back(sum, p->GetSerial());
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [sum, serial] : found)
        c.List(0).Append(kTypeObject, ScriptListValue::Int(static_cast<s32>(serial)));
    c.SetInt(1);
}

// getGMCallStatus () -> int / setGMCallStatus (n): the status word kept with the help calls.
void GetGMCallStatus(BuiltinCall& c) {
    c.SetInt(GetGmList().GetStatus());
}
void SetGMCallStatus(BuiltinCall& c) {
    GetGmList().SetStatus(c.Int(0));
}

// addHelpRequestToQueue (player, toGameMasters, kind, text): the counselors' help queue, which
// keeps one request a player; the game masters' with a non-zero flag.
void AddHelpRequestToQueue(BuiltinCall& c) {
    CPlayer* player = ResolvePlayer(static_cast<u32>(c.Int(0)), "addHelpRequestToQueue");
    if (player) GetStaffDesk().AddHelpRequest(*player, c.Int(1) != 0, c.Int(2), c.Str(3).CText());
}

// The staff predicates (player) -> int.
template <u32 kBit>
void PlayerFlag(BuiltinCall& c, const char* who) {
    CPlayer* player = ResolvePlayer(static_cast<u32>(c.Int(0)), who);
    c.SetInt(player && player->HasFlag(kBit) ? 1 : 0);
}
void IsEditing(BuiltinCall& c) {
    PlayerFlag<kPlayerEditing>(c, "isEditing");
}
void IsCounselor(BuiltinCall& c) {
    PlayerFlag<kPlayerCounselor>(c, "isCounselor");
}
void IsGameMaster(BuiltinCall& c) {
    PlayerFlag<kPlayerGameMaster>(c, "isGameMaster");
}
void IsManifesting(BuiltinCall& c) {
    PlayerFlag<kPlayerGhostHeard>(c, "isManifesting");
}

constexpr BuiltinBinding kBindings[] = {
    {"logOut", "vo", LogOutNow},
    {"safeLogOut", "vo", SafeLogOut},
    {"safeLogout", "vo", SafeLogOut},
    {"openContainer", "ioo", OpenContainer},
    {"openBank", "vo", OpenBank},
    {"openGenericGump", "vooiiill", OpenGenericGump},
    {"sendPlayerZmoveStuff", "vo", SendPlayerZmoveStuff},
    {"debugMessage", "vs", DebugMessage},
    {"logEntry", "viiossss", LogEntry},
    {"transferPlayer", "voos", TransferPlayer},
    {"checkTransferAccount", "voo", CheckTransferAccount},
    {"getPlayerBugStat", "ili", GetPlayerBugStat},
    {"openGump", "voi", OpenGump},
    {"closeGump", "voi", CloseGump},
    {"textEntry", "vooiis", TextEntry},
    {"stringQuery", "vooisiiis", StringQuery},
    {"webBrowse", "vos", WebBrowse},
    {"doLookAt", "voo", DoLookAt},
    {"addHelpRequestToQueue", "voiis", AddHelpRequestToQueue},
    {"getGMCallStatus", "i", GetGMCallStatus},
    {"setGMCallStatus", "vi", SetGMCallStatus},
    {"isEditing", "io", IsEditing},
    {"isCounselor", "io", IsCounselor},
    {"isGameMaster", "io", IsGameMaster},
    {"isManifesting", "io", IsManifesting},
};

}  // namespace

std::span<const BuiltinBinding> PlayerInterfaceBuiltins() {
    return kBindings;
}
