#include "server/net/requests/client_dispatcher.h"

#include "core/packet_reader.h"
#include "script/runtime/script_work_budget.h"
#include "server/net/requests/board_requests.h"
#include "server/net/requests/book_requests.h"
#include "server/net/requests/item_requests.h"
#include "server/net/requests/map_requests.h"
#include "server/net/requests/player_requests.h"
#include "server/net/requests/shop_requests.h"
#include "server/net/requests/trade_requests.h"
#include "server/net/requests/window_replies.h"
#include "server/net/speech/speech.h"
#include "server/net/speech/text_commands.h"
#include "server/net/staff_desk.h"
#include "server/world/players/player.h"

namespace {

struct HandlerRow {
    u8 id;
    ClientPacketHandler handler;
};

// Served for every player.
constexpr HandlerRow kGeneralTable[] = {
    {0x02, HandleWalkRequest},        // walk request
    {0x03, HandleSpeech},             // speech
    {0x04, HandleGodModeRequest},     // god mode on or off
    {0x05, HandleAttackRequest},      // attack request
    {0x06, HandleUseRequest},         // use (double-click)
    {0x07, HandlePickUp},             // pick up
    {0x08, HandleDrop},               // drop
    {0x09, HandleLookAt},             // look at
    {0x12, HandleTextCommand},        // text command
    {0x13, HandleEquipRequest},       // equip
    {0x22, HandleResyncRequest},      // resynchronisation request
    {0x2C, HandleDeathChoice},        // death menu choice
    {0x34, HandleStatusRequest},      // status request
    {0x37, HandleMoveObjectRequest},  // move an object by an offset (staff)
    {0x39, HandleReadTwoSerials},     // read, no effect
    {0x3B, HandleBuyRequest},         // buy from a vendor
    {0x4B, HandleReadTwoLongs},       // read, no effect
    {0x52, HandleReadPageText},       // read, no effect
    {0x56, HandleCoursePin},          // map pin edit
    {0x66, HandleBookPage},           // book page
    {0x69, HandleEmptyClientPacket},  // nothing
    {0x6B, HandleEmptyClientPacket},  // nothing
    {0x6C, HandleTargetResponse},     // target cursor answer
    {0x6F, HandleSecureTrade},        // secure trade
    {0x71, HandleBulletinBoard},      // bulletin board
    {0x72, HandleWarModeRequest},     // war mode
    {0x73, HandleKeepAlive},          // keep-alive
    {0x75, HandleRenamePet},          // rename a pet
    {0x7D, HandleMenuChoice},         // menu choice
    {0x91, HandleGameLoginInGame},    // read, no effect (the framer serves 0x91 first)
    {0x93, HandleBookHeader},         // book title and author
    {0x95, HandleHueChoice},          // hue picker answer
    {0x98, HandleNameRequest},        // name request
    {0x9A, HandleTextEntryReply},     // string query answer
    {0x9B, HandleHelpRequest},        // help request
    {0x9F, HandleSellRequest},        // sell to a vendor
    {0xA0, HandleReadShort},          // read, no effect
    {0xA4, HandleClientSystemInfo},   // read, not kept
    {0xA7, HandleEmptyClientPacket},  // nothing
    {0xAC, HandleGumpTextEntry},      // text entry answer
    {0xAD, HandleEmptyClientPacket},  // Unicode speech: nothing
    {0xB1, HandleGenericGumpReply},   // generic gump answer
};

// The world-editing ids (the edits, the admin queries, the bank and object editors and the
// editing lock), handed to the staff desk, which serves them only to a player in god mode and
// logs a refusal for anyone else.
constexpr HandlerRow kEditTable[] = {
    {0x0A, HandleStaffEditPacket},  // world edit request
    {0x0C, HandleStaffEditPacket},  // tile-data record edit
    {0x0E, HandleStaffEditPacket},  // template list request
    {0x14, HandleStaffEditPacket},  // set a terrain cell
    {0x19, HandleStaffEditPacket},  // reads a serial and a byte
    {0x1D, HandleStaffEditPacket},  // delete an object
    {0x35, HandleStaffEditPacket},  // edit a resource type
    {0x36, HandleStaffEditPacket},  // edit an object's resources
    {0x46, HandleStaffEditPacket},  // art edit
    {0x47, HandleStaffEditPacket},  // terrain edit
    {0x48, HandleStaffEditPacket},  // anim data edit
    {0x49, HandleStaffEditPacket},  // hue edit
    {0x4A, HandleStaffEditPacket},  // art removal
    {0x58, HandleStaffEditPacket},  // region edit
    {0x61, HandleStaffEditPacket},  // remove a static
    {0x62, HandleStaffEditPacket},  // move a static
    {0x67, HandleStaffEditPacket},  // terrain-set fill
    {0x79, HandleStaffEditPacket},  // admin query
    {0x7E, HandleStaffEditPacket},  // overview of all mobiles
    {0x87, HandleStaffEditPacket},  // resource-bank edit
    {0x8A, HandleStaffEditPacket},  // object inspector request
    {0x96, HandleStaffEditPacket},  // editor request
    {0x9C, HandleStaffEditPacket},  // game-master request answer
    {0x9D, HandleStaffEditPacket},  // game-master page relay
};

static_assert(sizeof kGeneralTable / sizeof kGeneralTable[0] == 42);
static_assert(sizeof kEditTable / sizeof kEditTable[0] == 24);

struct Lookup {
    ClientPacketHandler general[256] = {};
    ClientPacketHandler edit[256] = {};
    Lookup() {
        for (const HandlerRow& row : kGeneralTable)
            general[row.id] = row.handler;
        for (const HandlerRow& row : kEditTable)
            edit[row.id] = row.handler;
    }
};

const Lookup& Handlers() {
    static const Lookup lookup;
    return lookup;
}

}  // namespace

ClientPacketHandler FindClientPacketHandler(u8 id) {
    const Lookup& lookup = Handlers();
    if (lookup.general[id]) return lookup.general[id];
    return lookup.edit[id];
}

void DispatchClientPacket(CPlayer& player, u8 id, PacketReader& packet) {
    if (ClientPacketHandler handler = FindClientPacketHandler(id)) {
        // The handlers a player's packet starts draw on the world's script time as a tick's do
        // (script_work_budget.h): each starts whole or is put off, and a packet's handlers
        // together run kScriptWorkBudgetMs at most.
        const ScriptWorkBudget scripts("a player's request", kScriptWorkBudgetMs,
                                       ScriptWork::kRequest);
        handler(player, packet);
    }
}

void HandleReadTwoSerials(CPlayer&, PacketReader& packet) {
    u32 first = 0;
    u32 second = 0;
    packet.ReadLong(first);
    packet.ReadLong(second);
}

void HandleReadTwoLongs(CPlayer& player, PacketReader& packet) {
    HandleReadTwoSerials(player, packet);
}

void HandleReadPageText(CPlayer&, PacketReader& packet) {
    // An 80-byte field, then a text taken to the end of the packet (at most 8192 bytes): the
    // text is not used, so a short one is no fault of the client's.
    constexpr size_t kTextWidth = 8192;
    const u8* title = nullptr;
    const u8* text = nullptr;
    packet.ReadFixedBytes(title, 80);
    const size_t rest = packet.Remaining();
    packet.ReadFixedBytes(text, rest < kTextWidth ? rest : kTextWidth);
}

void HandleGameLoginInGame(CPlayer&, PacketReader& packet) {
    u32 key = 0;
    const u8* first = nullptr;
    const u8* second = nullptr;
    packet.ReadLong(key);
    packet.ReadFixedBytes(first, 30);
    packet.ReadFixedBytes(second, 30);
}

void HandleReadShort(CPlayer&, PacketReader& packet) {
    u16 value = 0;
    packet.ReadShort(value);
}

void HandleClientSystemInfo(CPlayer&, PacketReader& packet) {
    u8 byte = 0;
    u16 word = 0;
    u32 value = 0;
    const u8* text = nullptr;
    packet.ReadByte(byte);
    packet.ReadShort(word);
    packet.ReadByte(byte);
    for (int i = 0; i < 4; ++i)
        packet.ReadFixedBytes(text, 32);
    packet.ReadShort(word);
    packet.ReadShort(word);
    packet.ReadLong(value);
    packet.ReadLong(value);
    packet.ReadLong(value);
}

void HandleEmptyClientPacket(CPlayer&, PacketReader&) {}
