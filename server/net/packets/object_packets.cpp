/*
 * Turns items, mobiles and players into the packets that show, move, dress and remove them on a
 * client, and sends their vitals and skills. The builders begin a packet, append its fields in
 * order and return the result of FinishPacket or of a shared helper. What the object does not
 * supply, such as direction, notoriety or resource units, comes in from the caller. Fixed-length
 * packets send their fields even when zero, while 0x1A and 0x78 leave out empty ones and announce
 * those present by high bits in a word sent earlier.
 */
#include "server/net/packets/object_packets.h"

#include <cstring>

#include "core/random_numbers.h"
#include "server/net/packets/packet_build.h"
#include "server/server_config.h"
#include "server/world/map/tile_data.h"
#include "server/world/players/player.h"

namespace {

constexpr u16 kMultiGraphicBit = 0x4000;
// On the graphic word of 0x1A this announces the graphic increment, on x the layer byte and on y
// the hue; in 0x78 it sits on an item's graphic and announces its hue.
constexpr u16 kFieldFollowsBit = 0x8000;
// Has the same value as kMultiGraphicBit but belongs to the y word, so the two do not collide.
constexpr u16 kFlagsFollowBit = 0x4000;
constexpr int kFirstSentLayer = 1;
constexpr int kLastSentLayer = 28;

// The colour word of the login confirmation: entry 1-15 picked at random, entry 0 unused.
constexpr u32 kLoginColours[16] = {0,        0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF,
                                   0x00FFFF, 0xFFFFFF, 0x00007F, 0x007F00, 0x7F0000, 0x7F7F00,
                                   0x7F007F, 0x007F7F, 0x7F7F7F, 0xFF7F00};

// The 16 bytes 0x77 and 0x78 share.
void AppendMobileFields(PacketWriter& w, const CMobile& mobile, int direction, int notoriety) {
    const Location& at = mobile.GetLocation();
    w.AppendLong(mobile.GetSerial());
    w.AppendShort(mobile.GetBody());
    w.AppendShort(at.x);
    w.AppendShort(at.y);
    w.AppendByte(FieldByte(at.z));
    w.AppendByte(FieldByte(direction));
    w.AppendShort(mobile.GetHue());
    w.AppendByte(StatusFlagsByte(mobile));
    w.AppendByte(FieldByte(notoriety));
}

}  // namespace

// An item whose tile is flagged kTileGeneric shows the resource units the caller's values give for
// it; other items show their own packet amount.
int ItemPacketAmount(const CItem& item, const ItemPacketValues& values) {
    if (GetTileData().StaticFlags(item.GetType()) & kTileGeneric) return values.ResourceUnits(item);
    return item.GetPacketAmount();
}

bool BuildObjectInfoPacket(PacketWriter& w, const CItem& item, const ItemPacketValues& values) {
    w.Begin(0x1A, true);
    int amount = ItemPacketAmount(item, values);
    // An amount of 1 is implied by leaving the field out, and 0 is treated as 1. So 0 and 1 send
    // no amount, while 50 sets the top bit of the serial and adds a word of 50.
    if (amount == 0) amount = 1;
    const bool withAmount = amount != 1;
    u16 graphic = item.GetType();
    // Mobiles are not looked up and get -1, which means no multi. Type 0 is a valid multi, hence
    // the test for >= 0; type 0x64 goes out as graphic 0x4064.
    const int multiType = item.IsMobile() ? -1 : values.MultiType(item);
    if (multiType >= 0) graphic = static_cast<u16>(multiType | kMultiGraphicBit);
    // The optional values are fetched before anything is appended, because the bits announcing
    // them sit in words that go out ahead of the fields themselves.
    const u8 increment = GraphicIncrement(item);
    const int layerByte = item.GetLayerByte();
    const u8 flags = StatusFlagsByte(item);
    const Location& at = item.GetLocation();

    w.AppendLong(item.GetSerial() | (withAmount ? 0x80000000u : 0u));
    w.AppendShort(static_cast<u16>(graphic | (increment ? kFieldFollowsBit : 0)));
    if (increment) w.AppendByte(increment);
    if (withAmount) w.AppendShort(FieldWord(amount));
    // Bit 15 is taken by the layer mark, which leaves 15 bits for x: 1500 (0x05DC) with a layer
    // byte goes out as 0x85DC.
    w.AppendShort(static_cast<u16>((at.x & 0x7FFF) | (layerByte ? kFieldFollowsBit : 0)));
    // Two marks leave 14 bits for y: 1600 (0x0640) with both a hue and flags goes out as 0xC640.
    w.AppendShort(static_cast<u16>((at.y & 0x3FFF) | (item.GetHue() ? kFieldFollowsBit : 0) |
                                   (flags ? kFlagsFollowBit : 0)));
    // The order from here is layer byte, z, hue, flags. Only z has no mark and is sent every time;
    // the tests must match those that set the bits, or the client would misread the rest.
    if (layerByte) w.AppendByte(FieldByte(layerByte));
    w.AppendByte(FieldByte(at.z));
    if (item.GetHue()) w.AppendShort(item.GetHue());
    if (flags) w.AppendByte(flags);
    return FinishPacket(w, 0x1A);
}

bool BuildLoginConfirmPacket(PacketWriter& w, const CPlayer& player, int direction) {
    const Location& at = player.GetLocation();
    w.Begin(0x1B, false);
    w.AppendLong(player.GetSerial());
    w.AppendLong(0);
    w.AppendShort(player.GetBody());
    w.AppendShort(at.x);
    w.AppendShort(at.y);
    w.AppendShort(ZWord(at.z));
    w.AppendByte(FieldByte(direction));
    w.AppendByte(FieldByte(g_serverConfig.id));
    // The colour is drawn on each call, so two confirmations for the same player can differ.
    w.AppendLong(kLoginColours[RandomRange(1, 15)]);
    w.AppendShort(FieldWord(g_serverConfig.x));
    w.AppendShort(FieldWord(g_serverConfig.y));
    w.AppendShort(FieldWord(g_serverConfig.width));
    w.AppendShort(FieldWord(g_serverConfig.height));
    w.AppendZeros(6);
    return FinishPacket(w, 0x1B);
}

bool BuildDeleteObjectPacket(PacketWriter& w, u32 serial) {
    return BuildOneLongPacket(w, 0x1D, serial);
}

bool BuildPlayerUpdatePacket(PacketWriter& w, const CPlayer& player, int direction) {
    const Location& at = player.GetLocation();
    w.Begin(0x20, false);
    w.AppendLong(player.GetSerial());
    w.AppendShort(player.GetBody());
    w.AppendByte(GraphicIncrement(player));
    w.AppendShort(player.GetHue());
    w.AppendByte(StatusFlagsByte(player));
    w.AppendShort(at.x);
    w.AppendShort(at.y);
    // The server id takes a word here but a single byte in the login confirmation.
    w.AppendShort(FieldWord(g_serverConfig.id));
    w.AppendByte(FieldByte(direction));
    w.AppendByte(FieldByte(at.z));
    return FinishPacket(w, 0x20);
}

bool BuildMoveRejectPacket(PacketWriter& w, int sequence, int x, int y, int direction, int z) {
    w.Begin(0x21, false);
    w.AppendByte(FieldByte(sequence));
    w.AppendShort(FieldWord(x));
    w.AppendShort(FieldWord(y));
    // Direction comes before z here, the reverse of the order in AppendMobileFields.
    w.AppendByte(FieldByte(direction));
    w.AppendByte(FieldByte(z));
    return FinishPacket(w, 0x21);
}

bool BuildMoveAckPacket(PacketWriter& w, int sequence, int notoriety) {
    w.Begin(0x22, false);
    w.AppendByte(FieldByte(sequence));
    w.AppendByte(FieldByte(notoriety));
    return FinishPacket(w, 0x22);
}

bool BuildMobileUpdatePacket(PacketWriter& w, const CMobile& mobile, int direction, int notoriety) {
    w.Begin(0x77, false);
    AppendMobileFields(w, mobile, direction, notoriety);
    return FinishPacket(w, 0x77);
}

bool BuildMobileIncomingPacket(PacketWriter& w, const CMobile& mobile, int direction,
                               int notoriety) {
    w.Begin(0x78, true);
    AppendMobileFields(w, mobile, direction, notoriety);
    for (int layer = kFirstSentLayer; layer <= kLastSentLayer; ++layer) {
        const CItem* item = mobile.GetLayer(layer);
        if (!item) continue;
        const u16 hue = item->GetHue();
        w.AppendLong(item->GetSerial());
        // The hue mark shares the word with the graphic, so a worn item takes 7 bytes without a
        // hue and 9 with one. Empty layers are skipped, which is why the layer number is sent too.
        w.AppendShort(static_cast<u16>(item->GetType() | (hue ? kFieldFollowsBit : 0)));
        w.AppendByte(FieldByte(layer));
        if (hue) w.AppendShort(hue);
    }
    // A zero where the next serial would stand ends the list; it is sent even when nothing is
    // worn.
    w.AppendLong(0);
    return FinishPacket(w, 0x78);
}

bool BuildWornItemPacket(PacketWriter& w, const CItem& item, const CMobile& wearer, int layer) {
    w.Begin(0x2E, false);
    w.AppendLong(item.GetSerial());
    w.AppendShort(item.GetType());
    w.AppendByte(GraphicIncrement(item));
    w.AppendByte(FieldByte(layer));
    w.AppendLong(wearer.GetSerial());
    w.AppendShort(item.GetHue());
    return FinishPacket(w, 0x2E);
}

// Lists the filled slots of a corpse as a layer byte and a serial. The parameter is a reference to
// an array, so an array of another size does not compile. Slot i is sent as i + 1, which keeps 0
// free as the end mark: slot 4 goes out as layer 5.
bool BuildCorpseEquipmentPacket(PacketWriter& w, u32 corpseSerial,
                                CItem* const (&slots)[kCorpseSlotCount]) {
    w.Begin(0x89, true);
    w.AppendLong(corpseSerial);
    for (int i = 0; i < kCorpseSlotCount; ++i) {
        if (!slots[i]) continue;
        w.AppendByte(FieldByte(i + 1));
        w.AppendLong(slots[i]->GetSerial());
    }
    w.AppendByte(0);
    return FinishPacket(w, 0x89);
}

bool BuildMobileDeathPacket(PacketWriter& w, u32 mobileSerial, u32 corpseSerial, u32 flag) {
    w.Begin(0xAF, false);
    w.AppendLong(mobileSerial);
    w.AppendLong(corpseSerial);
    w.AppendLong(flag);
    return FinishPacket(w, 0xAF);
}

bool BuildStatusPacket(PacketWriter& w, const CMobile& mobile, bool detailed,
                       const MobileStatusValues& values) {
    // A player shows its shown name, an NPC its own name, anything else nothing.
    const char* name = "";
    if (mobile.IsPlayer()) {
        name = mobile.GetName(0);
    } else if (mobile.IsNPC()) {
        name = mobile.GetRealName();
    }
    const MobileVitals& v = values.vitals;
    w.Begin(0x11, true);
    w.AppendLong(mobile.GetSerial());
    w.AppendFixedText(name, 30);
    w.AppendShort(FieldWord(v.hits));
    w.AppendShort(FieldWord(v.maxHits));
    // The pet mark is sent for NPCs only, whatever the caller's values say about a player.
    w.AppendByte(mobile.IsNPC() && values.isPetOfViewer ? 1 : 0);
    w.AppendByte(detailed ? 1 : 0);
    // The short form stops here after 43 bytes; the byte just written tells the client whether the
    // rest follows.
    if (detailed) {
        w.AppendByte(mobile.IsPlayer() ? FieldByte(values.sex) : 0);
        for (int stat : values.stats)
            w.AppendShort(FieldWord(stat));
        w.AppendShort(FieldWord(v.fatigue));
        w.AppendShort(FieldWord(v.maxFatigue));
        w.AppendShort(FieldWord(v.mana));
        w.AppendShort(FieldWord(v.maxMana));
        w.AppendLong(values.gold);
        w.AppendShort(FieldWord(values.armour));
        w.AppendShort(FieldWord(mobile.GetWeight()));
    }
    return FinishPacket(w, 0x11);
}

// Each pair goes out as maximum, then current, and mana comes before fatigue. The status packet
// has both orders the other way round, so the two field lists cannot be swapped.
bool BuildFullStatsPacket(PacketWriter& w, u32 serial, const MobileVitals& v) {
    w.Begin(0x2D, false);
    w.AppendLong(serial);
    w.AppendShort(FieldWord(v.maxHits));
    w.AppendShort(FieldWord(v.hits));
    w.AppendShort(FieldWord(v.maxMana));
    w.AppendShort(FieldWord(v.mana));
    w.AppendShort(FieldWord(v.maxFatigue));
    w.AppendShort(FieldWord(v.fatigue));
    return FinishPacket(w, 0x2D);
}

namespace {
// The hits, mana and fatigue bars share this 9-byte layout and differ only in their id.
bool BuildStatBar(PacketWriter& w, u8 id, u32 serial, int maximum, int current) {
    w.Begin(id, false);
    w.AppendLong(serial);
    w.AppendShort(FieldWord(maximum));
    w.AppendShort(FieldWord(current));
    return FinishPacket(w, id);
}
}  // namespace

bool BuildHitsPacket(PacketWriter& w, u32 serial, int maximum, int current) {
    return BuildStatBar(w, 0xA1, serial, maximum, current);
}
bool BuildManaPacket(PacketWriter& w, u32 serial, int maximum, int current) {
    return BuildStatBar(w, 0xA2, serial, maximum, current);
}
bool BuildFatiguePacket(PacketWriter& w, u32 serial, int maximum, int current) {
    return BuildStatBar(w, 0xA3, serial, maximum, current);
}

bool BuildSkillNamesPacket(PacketWriter& w, int count, const std::vector<SkillNameEntry>& table) {
    w.Begin(0x3A, true);
    w.AppendByte(0xFE);
    w.AppendShort(FieldWord(count));
    for (int i = 0; i < count && i < static_cast<int>(table.size()); ++i) {
        const SkillNameEntry& skill = table[static_cast<size_t>(i)];
        if (!skill.valid) continue;
        // The length byte counts the terminator, so a name is at most 254 characters.
        const size_t length = skill.name ? strnlen(skill.name, 254) : 0;
        w.AppendByte(skill.directlyUsable ? 1 : 0);
        // A name of six characters gives a length byte of 7, followed by the six and the NUL; a
        // null name gives 1 and the NUL alone.
        w.AppendByte(static_cast<u8>(length + 1));
        w.AppendBytes(skill.name, length);
        w.AppendByte(0);
    }
    return FinishPacket(w, 0x3A);
}

bool BuildSkillListPacket(PacketWriter& w, u8 type, const std::vector<int>& values) {
    w.Begin(0x3A, true);
    w.AppendByte(type);
    for (size_t i = 0; i < values.size(); ++i) {
        // Skills are numbered from 1 in the list, so values[0] is sent as skill 1 and the zero
        // word after the loop can only be the end mark.
        w.AppendShort(FieldWord(static_cast<int>(i) + 1));
        w.AppendShort(FieldWord(values[i]));
    }
    w.AppendShort(0);
    return FinishPacket(w, 0x3A);
}

// Shares the id 0x3A with the names and the list; the byte after the length tells them apart, 0xFF
// here and 0xFE for names. The skill number is sent as given, without the list's + 1, and no end
// mark follows.
bool BuildSkillUpdatePacket(PacketWriter& w, int skill, int value) {
    w.Begin(0x3A, true);
    w.AppendByte(0xFF);
    w.AppendShort(FieldWord(skill));
    w.AppendShort(FieldWord(value));
    return FinishPacket(w, 0x3A);
}

bool BuildPaperdollPacket(PacketWriter& w, u32 serial, const char* title, int warMode) {
    w.Begin(0x88, false);
    w.AppendLong(serial);
    // The title fills 60 bytes whatever its length, which keeps the packet at 66 bytes.
    w.AppendFixedText(title, 60);
    w.AppendByte(FieldByte(warMode));
    return FinishPacket(w, 0x88);
}
