#pragma once
// The world-editing protocol's admin queries (0x79, answered with 0x7A) and the overview of
// every mobile (0x7E, answered with 0x7F), with the per-client edit buffers that let repeated
// bank queries send only what changed. Frame and payload order:
// server/net/packets/editor_packets.h.
// The staff desk serves these only to a player in god mode on the in-process link: they
// delete every NPC (0x79 sub-command 13) and reveal every mobile (0x7E).
//
// 0x79, 9 bytes: u8 sub-command, u8 bank or filter byte b, u16 word w, u32 long L (network
// order). Sub-commands 1-23; an unlisted one, or one naming a missing bank (b is an index of
// the bank index table), does nothing. 0x7A data by sub-command (little-endian):
//   1 u16 bank count, per bank a 128-byte name and u32 x1, y1, x2, y2 (list order)
//   2 the world name (128-byte field), u32 corner x, corner y, width, height
//   3 u16 resource-type count; the edit buffers' per-type walk stops there from now on
//   4 bank b's changes since this client's last answer: u16 b, u16 entry count, entries
//     u16 (type | 0x4000 first counter | 0x2000 amount | 0x1000 second counter) and each
//     flagged value as u16, or with 0x8000 and u32 values when one lies outside s16;
//     no reply when nothing changed; at most about 8 KB a reply, the rest comes next time
//   5 forget what was sent (the next 4 and 18 send everything)
//   6 bank b's amount of type w grows by L            7 bank b's spawn range (u32 low, high)
//   8 bank b's spawn range becomes (w, L); a change rebuilds the spawn tables
//   9 NPC debug watch (w: 1 all, 2 off, else a serial's low 16 bits) and the debug messages
//     newer than L: u32 count, u32 last sequence looked at, texts
//   10/11 spawning enabled (u32) / set to L        14/15 fast spawning (u32) / set to L
//   12 ten u32 counts: players, NPCs, base objects, statics, items, counted objects,
//      bulletin boards, maps, mobiles, containers
//   13 deletes every NPC
//   16 L = 1: "<bank name> (<index>)" of the bank at the player ("No Region (-1)" outside)
//   17 template names: the server keeps no template name table, so nothing is sent
//   18 the per-template live counts that changed: u16 count, entries u16 t and u16 count
//      (or t | 0x8000 and u32 above 32,767)
//   19 takes the player next to the first object of template w (w + 1000 tried for w < 199)
//   20, 21 deletes every object of template w      22 NPC shelter-urge period (u32)
//   23 the shelter-urge period becomes w
// 0x7E, 2 bytes: u8 0. Every NPC (kind 1, 2, 3 by body below 200, below 400, above), guard
// (254) and player (255) standing in a map sector, sector by sector, as 10-byte entries
// u32 serial, u16 x, u16 y, u16 kind; 801 entries a 0x7F (status 0), the rest in a last one;
// nothing listed: one 0x7F with status 255 and no entries.
#include <array>
#include <memory>
#include <string>

#include "platform/types.h"
#include "server/area/resource_bank.h"

class CPlayer;
class EditPayload;
class PacketReader;

// What an editing client was last sent. The three per-type copies hold one value for every
// resource type number (102), whatever count the client asked for.
struct EditBuffer {
    static constexpr int kTemplateCounts = 4096;
    std::unique_ptr<std::array<s32, kResourceTypeCount>> counterA, amount, counterB;
    std::unique_ptr<std::array<s32, kTemplateCounts>> templateCounts;
    int cachedBank = -1;
    u32 owner = 0;
    int age = 0;
};

inline constexpr int kEditBufferSlots = 8;

// The player's buffer: a slot it owns (used: it ages the others), else a new one in the last
// empty slot, else in place of the oldest (the higher slot on equal ages).
EditBuffer& GetEditBuffer(const CPlayer& player);
// The slot's buffer (null when empty), for tests.
const EditBuffer* EditBufferSlot(int slot);
// Makes the per-type copies belong to the bank (zeroed when it changes).
void PrepareEditBuffer(EditBuffer& buffer, int bank);
// Empties every slot and forgets the per-type count set by sub-command 3 (tests).
void ResetEditBuffers();

void HandleAdminQuery(CPlayer& player, PacketReader& packet);      // 0x79
void HandleMobileOverview(CPlayer& player, PacketReader& packet);  // 0x7E

// Every NPC of the mobile table is deleted.
void DeleteAllNpcs();
// Every object of the template's list (numbers below 4096) is deleted.
void DeleteTemplateObjects(int templateNumber);

// The debug message ring of sub-command 9. Nothing in the game writes to it.
struct DebugMessageRing {
    static constexpr int kEntries = 100;
    struct Entry {
        std::string text;  // first character: the filter byte (level low nibble, categories high)
        u32 sequence = 0;
    };
    std::array<Entry, kEntries> entries;
    int writePosition = 0;
    u32 nextSequence = 0;
};
DebugMessageRing& GetDebugMessages();

// Replies to the requester, which must be a player with a connection to receive them.
void SendAdminReply(CPlayer* player, u8 subCommand, const EditPayload& data);
void SendInspectorReply(CPlayer* player, u8 subCommand, u16 value, const EditPayload& data);
void SendEditorReply(CPlayer* player, u8 subCommand, u16 value, const EditPayload& data);
// A reply whose data is one byte that carries nothing.
void SendEditorSignal(CPlayer* player, u8 subCommand, u16 value);
