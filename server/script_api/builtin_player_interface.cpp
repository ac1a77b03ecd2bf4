// The player-interface builtins: the dialogs and gumps a script opens on one player's client,
// and the staff predicates. Each packet goes to the player's own connection; a player without
// one receives nothing. A text longer than its packet can carry is cut to fit, never refused:
// the dialog still opens.
#include <algorithm>
#include <string>

#include "core/packet_writer.h"
#include "server/net/container_packets.h"
#include "server/net/packet_senders.h"
#include "server/net/staff_desk.h"
#include "server/net/text_packets.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/gm_list.h"
#include "server/world/player.h"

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
