/*
 * Answers a staff client's polls about the running world and carries out its direct edits.
 * HandleAdminQuery reads one fixed set of arguments, picks the sub-command and either changes
 * world state or fills an EditPayload that leaves through SendAdminReply. The delta replies rest
 * on a per-player EditBuffer that remembers the values last sent, so it has to be prepared for a
 * bank before its arrays are used. HandleMobileOverview is a separate path: it walks the sector
 * chains and writes its packets by hand. The buffer slots, the type count and the debug ring are
 * shared by all callers.
 */
#include "server/admin/editor_protocol.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/packet_reader.h"
#include "core/packet_writer.h"
#include "server/admin/editor_commands.h"
#include "server/area/resource_bank.h"
#include "server/net/packets/editor_packets.h"
#include "server/net/senders/packet_senders.h"
#include "server/rules/npc/npc_behaviour.h"
#include "server/server_config.h"
#include "server/world/items/bulletin_board.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"
#include "server/world/resources/resource_type.h"
#include "server/world/rules_services.h"
#include "server/world/world_services.h"

namespace {

// A bank delta stops once its data (with the 4 bytes of its header) passes this.
constexpr size_t kDeltaDataLimit = 8182;
// Room for the data alone: the reply buffer less the 4 bytes of its header.
constexpr size_t kAdminDataCapacity = kAdminReplyCapacity - 4;
// Counts only message text and the terminators; the count and sequence words at the front of the
// debug reply come on top.
constexpr size_t kDebugDataLimit = 8000;
// A full overview packet is 6 + 801 * 10 = 8,016 bytes.
constexpr int kOverviewBatch = 801;
constexpr size_t kOverviewEntrySize = 10;

// At most one slot per player serial; a null slot is free. GetEditBuffer fills and recycles them.
std::array<std::unique_ptr<EditBuffer>, kEditBufferSlots> g_slots;
// The per-type count sub-command 3 set; -1: the type table's own count.
int g_editTypeCount = -1;

// The cap at kResourceTypeCount keeps the delta loop inside the copy arrays, which have exactly
// that many elements, whatever the type table reports.
int EditTypeCount() {
    const int count = g_editTypeCount >= 0 ? g_editTypeCount : GetResourceTypes().CountTypes();
    return std::min(count, kResourceTypeCount);
}

// Callers test the result for null, which stands for an index that names no bank.
CResourceBank* BankByIndex(int b) {
    return g_resourceBankManager.IndexAt(b);
}

// True when a value would lose bits in a signed 16-bit field: 32767 fits, 32768 does not.
bool OutsideS16(s32 v) {
    return v < -32768 || v > 32767;
}

// After this the next delta carries every non-zero value again. The arrays must already exist, and
// the template counts are left alone because they do not belong to a bank.
void ZeroCopies(EditBuffer& buffer) {
    buffer.counterA->fill(0);
    buffer.amount->fill(0);
    buffer.counterB->fill(0);
}

// Sub-command 4.
void SendBankDelta(CPlayer& player, EditBuffer& buffer, int b) {
    // Sends only the values that differ from this player's copies, then updates those copies. With
    // no types, no such bank or no difference there is no reply at all.
    const int types = EditTypeCount();
    CResourceBank* bank = BankByIndex(b);
    if (types == 0 || !bank) return;
    // Must come before the copies are touched: it allocates them on first use and zeroes them when
    // the player turns to another bank, which makes the first delta for that bank a full one.
    PrepareEditBuffer(buffer, b);
    EditPayload data(kAdminDataCapacity);
    data.PutU16(static_cast<u16>(b));
    // Placeholder for the entry count at offset 2, patched once the loop has run.
    data.PutU16(0);
    int entries = 0;
    for (int j = 0; j < types; ++j) {
        const s32 values[3] = {bank->GetCounterA(j), bank->GetAmount(j), bank->GetCounterB(j)};
        s32* copies[3] = {&(*buffer.counterA)[size_t(j)], &(*buffer.amount)[size_t(j)],
                          &(*buffer.counterB)[size_t(j)]};
        static constexpr u16 kFlags[3] = {0x4000, 0x2000, 0x1000};
        u16 flags = 0;
        // One width serves the whole entry, and all three values decide it, so an unchanged large
        // value also widens a small changed one.
        bool wide = false;
        for (int k = 0; k < 3; ++k) {
            if (values[k] != *copies[k]) flags |= kFlags[k];
            wide = wide || OutsideS16(values[k]);
        }
        if (!flags) continue;
        // The type index shares its word with the flags, so it must stay below 0x1000. If only the
        // amount of type 3 changed, to 90, the entry is 0x2003 and a u16 90; at 40,000 it is
        // 0xA003 and a u32.
        data.PutU16(static_cast<u16>(j | flags | (wide ? 0x8000 : 0)));
        for (int k = 0; k < 3; ++k) {
            if (!(flags & kFlags[k])) continue;
            *copies[k] = values[k];
            if (wide) {
                data.PutU32(static_cast<u32>(values[k]));
            } else {
                data.PutU16(static_cast<u16>(values[k]));
            }
        }
        ++entries;
        // Tested after an entry is complete, so the last one may run past the limit by up to its
        // own 14 bytes. Types not reached keep their old copies and therefore still differ at the
        // next request.
        if (data.Size() + 4 > kDeltaDataLimit) break;
    }
    if (entries == 0) return;
    data.PatchU16(2, static_cast<u16>(entries));
    SendAdminReply(&player, 4, data);
}

// Sub-command 18.
void SendTemplateCountDelta(CPlayer& player, EditBuffer& buffer) {
    // The template copies are allocated together with the bank copies. A player who has asked for
    // no bank yet gets bank 0 prepared; an already cached bank stays as it is.
    if (buffer.cachedBank < 0) PrepareEditBuffer(buffer, 0);
    EditPayload data(kAdminDataCapacity);
    data.PutU16(0);
    int entries = 0;
    for (int t = 0; t < EditBuffer::kTemplateCounts; ++t) {
        const s32 count = g_objectManager.GetTemplateCount(t);
        s32& copy = (*buffer.templateCounts)[size_t(t)];
        if (count == copy) continue;
        // A count up to 32,767 takes a u16 number and a u16 count. A larger one takes a u32 count,
        // announced by bit 15 of the template number: template 5 with 40,000 objects is written as
        // 0x8005, then the count.
        const size_t width = count > 32767 ? 6 : 4;
        // Stops before the copy is updated, so a count that did not fit is still seen as changed
        // at the next request.
        if (!data.Fits(width)) break;
        copy = count;
        if (count > 32767) {
            data.PutU16(static_cast<u16>(t | 0x8000));
            data.PutU32(static_cast<u32>(count));
        } else {
            data.PutU16(static_cast<u16>(t));
            data.PutU16(static_cast<u16>(count));
        }
        ++entries;
    }
    if (entries == 0) return;
    data.PatchU16(0, static_cast<u16>(entries));
    SendAdminReply(&player, 18, data);
}

// Sub-command 9.
void WatchAndSendDebugMessages(CPlayer& player, u8 filter, u16 w, u32 since) {
    // A w of 0 leaves the watch as it is. The values 1 and 2 are switches, not serials: 1 stores 1
    // and 2 stores 0.
    if (w != 0 && w != g_npcDebugWatch) {
        if (w == 1) {
            g_npcDebugWatch = 1;
        } else if (w == 2) {
            g_npcDebugWatch = 0;
        } else {
            g_npcDebugWatch = w;  // the mobile whose serial's low 16 bits are w
        }
    }
    const DebugMessageRing& ring = GetDebugMessages();
    // Nothing is sent when no newer message can exist: with `since` at 41 the walk goes on only
    // once nextSequence is at least 43.
    if (!(since + 1 < ring.nextSequence)) return;
    // The oldest entry newer than `since` starts the walk.
    int start = -1;
    // The slots are not in sequence order once the ring has wrapped, so all of them are searched
    // for the smallest sequence above `since`.
    for (int i = 0; i < DebugMessageRing::kEntries; ++i) {
        const DebugMessageRing::Entry& e = ring.entries[size_t(i)];
        if (e.text.empty() || e.sequence <= since) continue;
        if (start < 0 || e.sequence < ring.entries[size_t(start)].sequence) start = i;
    }
    if (start < 0) return;
    // The low four bits pick one level, 15 meaning every level; the high four are a mask of
    // categories. Filter 0x3F passes any level in category bits 1 or 2. A filter below 0x10 has no
    // category bit and passes nothing.
    const int level = filter & 0x0F;
    const int categories = filter >> 4;
    EditPayload data(kAdminDataCapacity);
    data.PutU32(0);
    data.PutU32(0);
    u32 count = 0;
    u32 last = since;
    size_t used = 0;
    for (int i = start;; i = (i + 1) % DebugMessageRing::kEntries) {
        // The write position ends the walk, except when it is also the start, as in a full ring
        // whose oldest entry is wanted; the check at the loop's end then stops it after one round.
        if (i == ring.writePosition && i != start) break;
        const DebugMessageRing::Entry& e = ring.entries[size_t(i)];
        if (e.text.empty()) break;
        const u8 byte = static_cast<u8>(e.text[0]);
        // Taken before the filter is applied, so messages the filter rejects also move the
        // sequence on and are not walked again next time.
        last = e.sequence;
        const bool levelFits = level == 15 || (byte & 0x0F) == level;
        const bool categoryFits = ((byte >> 4) & categories) != 0;
        if (levelFits && categoryFits) {
            if (used + e.text.size() + 1 > kDebugDataLimit) break;
            data.PutCText(e.text.c_str());
            used += e.text.size() + 1;
            ++count;
        }
        if ((i + 1) % DebugMessageRing::kEntries == ring.writePosition) break;
    }
    // Fills the two words reserved at the front. The reply goes out even with a count of 0, so the
    // client still learns the new sequence.
    data.PatchU32(0, count);
    data.PatchU32(4, last);
    SendAdminReply(&player, 9, data);
}

// Sub-command 19.
void GoToTemplateObject(CPlayer& player, int w) {
    // The player is moved next to the first object in the template's list; if the list is empty,
    // nothing happens.
    if (w > 4095) return;
    CItem* first = g_objectManager.GetTemplateHead(w);
    // Numbers below 199 have a second chance 1,000 higher: with no object of template 50, template
    // 1050 is tried.
    if (!first && w < 199) first = g_objectManager.GetTemplateHead(w + 1000);
    if (!first) return;
    const Location at = first->GetWorldLocation();
    const int x = at.x + 1, y = at.y + 1;
    const TerrainEntry* cell = g_sectorGrid.TerrainAt(x, y);
    // Checked while the player is still in the world, so a target cell off the map leaves them
    // where they were. The height comes from the terrain, not from the object.
    if (!cell) return;
    player.RemoveFromWorld();
    player.PlaceInWorld(Location(x, y, cell->z));
}

// Mixes counters kept elsewhere with two counts made here by walking every serial bucket, so its
// cost grows with the number of objects. An object can count as both mobile and container. The
// order of the ten words is the wire format.
void SendLiveCounts(CPlayer& player) {
    std::vector<CPlayer*> players;
    CollectLivePlayers(players);
    int containers = 0, mobiles = 0;
    for (int bucket = 0; bucket < kSerialBuckets; ++bucket) {
        for (CItem* o = g_objectManager.GetBucketHead(bucket); o; o = o->bucketNext) {
            if (o->IsMobile()) ++mobiles;
            if (o->IsContainer()) ++containers;
        }
    }
    const s32 counts[10] = {static_cast<s32>(players.size()),
                            GetNpcCounters().live,
                            g_liveObjects.baseObjects,
                            g_liveObjects.staticsInUse,
                            g_liveObjects.items,
                            g_liveObjects.countedObjects,
                            CBulletinBoard::Count(),
                            g_liveObjects.mapItems,
                            mobiles,
                            containers};
    EditPayload data(kAdminDataCapacity);
    for (s32 c : counts)
        data.PutU32(static_cast<u32>(c));
    SendAdminReply(&player, 12, data);
}

// Each bank is a 144-byte record: a 128-byte name field and four u32 corners. The list ends before
// a record that would not fit, and the count at the front tells how many were written.
void SendBankList(CPlayer& player) {
    EditPayload data(kAdminDataCapacity);
    data.PutU16(0);
    int written = 0;
    for (const CResourceBank* bank : g_resourceBankManager.Banks()) {
        if (!data.Fits(128 + 16)) break;
        data.PutFixedText(bank->GetName(), 128);
        data.PutU32(static_cast<u32>(bank->x1));
        data.PutU32(static_cast<u32>(bank->y1));
        data.PutU32(static_cast<u32>(bank->x2));
        data.PutU32(static_cast<u32>(bank->y2));
        ++written;
    }
    data.PatchU16(0, static_cast<u16>(written));
    SendAdminReply(&player, 1, data);
}

// Uses the same layout as one bank record, a 128-byte name and four u32 words, but the last two
// are width and height instead of a second corner.
void SendWorldIdentity(CPlayer& player) {
    EditPayload data(kAdminDataCapacity);
    data.PutFixedText(g_serverConfig.serverName.c_str(), 128);
    data.PutU32(static_cast<u32>(g_serverConfig.x));
    data.PutU32(static_cast<u32>(g_serverConfig.y));
    data.PutU32(static_cast<u32>(g_serverConfig.width));
    data.PutU32(static_cast<u32>(g_serverConfig.height));
    SendAdminReply(&player, 2, data);
}

// For the replies that consist of a single number; the payload has room for exactly that.
void SendU32(CPlayer& player, u8 sub, u32 value) {
    EditPayload data(4);
    data.PutU32(value);
    SendAdminReply(&player, sub, data);
}

}  // namespace

// Finds the player's slot or makes one, evicting the least recently used when all are taken. A hit
// ages every slot and then clears its own age, so the age counts hits on other slots since the
// last use. The reference holds only until the slot is recycled or reset.
EditBuffer& GetEditBuffer(const CPlayer& player) {
    const u32 serial = player.GetSerial();
    for (auto& slot : g_slots) {
        if (!slot || slot->owner != serial) continue;
        for (auto& other : g_slots) {
            if (other) ++other->age;
        }
        slot->age = 0;
        return *slot;
    }
    int target = -1;
    for (int i = 0; i < kEditBufferSlots; ++i) {
        // No break, so the highest free index wins.
        if (!g_slots[size_t(i)]) target = i;
    }
    if (target < 0) {
        target = 0;
        for (int i = 1; i < kEditBufferSlots; ++i) {
            // On equal ages the later slot goes: with ages 3, 7 and 7 the third is replaced. Its
            // former owner starts again with a fresh buffer and gets full deltas.
            if (g_slots[size_t(i)]->age >= g_slots[size_t(target)]->age) target = i;
        }
    }
    auto buffer = std::make_unique<EditBuffer>();
    buffer->owner = serial;
    g_slots[size_t(target)] = std::move(buffer);
    return *g_slots[size_t(target)];
}

// Looks without touching the ages; null for a free slot or an index out of range.
const EditBuffer* EditBufferSlot(int slot) {
    return slot >= 0 && slot < kEditBufferSlots ? g_slots[size_t(slot)].get() : nullptr;
}

void PrepareEditBuffer(EditBuffer& buffer, int bank) {
    // Keeping the copies for the same bank is what makes repeated requests incremental.
    if (bank == buffer.cachedBank) return;
    if (!buffer.counterA) {
        buffer.counterA = std::make_unique<std::array<s32, kResourceTypeCount>>();
        buffer.amount = std::make_unique<std::array<s32, kResourceTypeCount>>();
        buffer.counterB = std::make_unique<std::array<s32, kResourceTypeCount>>();
        buffer.templateCounts = std::make_unique<std::array<s32, EditBuffer::kTemplateCounts>>();
        // Zeroed only on allocation: template counts cover the whole world and must survive a
        // change of bank.
        buffer.templateCounts->fill(0);
    }
    buffer.cachedBank = bank;
    ZeroCopies(buffer);
}

// Also drops the type count fixed by sub-command 3, so the type table decides again. References
// from GetEditBuffer are invalid afterwards.
void ResetEditBuffers() {
    for (auto& slot : g_slots)
        slot.reset();
    g_editTypeCount = -1;
}

// All four arguments are read for every sub-command, used or not, so a short packet is dropped
// before anything changes. What b, w and L mean depends on the sub-command.
void HandleAdminQuery(CPlayer& player, PacketReader& packet) {
    u8 sub = 0, b = 0;
    u16 w = 0;
    u32 L = 0;
    packet.ReadByte(sub);
    packet.ReadByte(b);
    packet.ReadShort(w);
    packet.ReadLong(L);
    if (!packet.Ok()) return;
    // Polling debug messages neither ages the slots nor takes one from another player. Every other
    // sub-command does claim a slot, so `buffer` is null only for 9.
    EditBuffer* buffer = sub != 9 ? &GetEditBuffer(player) : nullptr;
    CResourceBank* bank = BankByIndex(b);
    switch (sub) {
        case 1:
            SendBankList(player);
            return;
        case 2:
            SendWorldIdentity(player);
            return;
        case 3: {
            // Fixes the count for the deltas of all players, not just this one, until it is asked
            // again or the buffers are reset.
            g_editTypeCount = GetResourceTypes().CountTypes();
            EditPayload data(2);
            data.PutU16(static_cast<u16>(g_editTypeCount));
            SendAdminReply(&player, 3, data);
            return;
        }
        case 4:
            SendBankDelta(player, *buffer, b);
            return;
        case 5:
            // A cached bank means the arrays have been allocated; without one there is nothing to
            // clear.
            if (buffer->cachedBank >= 0) {
                ZeroCopies(*buffer);
                buffer->templateCounts->fill(0);
            }
            return;
        case 6:
            // L is a signed change: 0xFFFFFFF6 takes 10 away. The sum is made in 64 bits so that
            // it cannot overflow before SetAmount gets it.
            if (bank) bank->SetAmount(w, static_cast<s64>(bank->GetAmount(w)) + static_cast<s32>(L));
            return;
        case 7:
            if (bank) {
                EditPayload data(8);
                data.PutU32(static_cast<u32>(bank->lowestFrequency));
                data.PutU32(static_cast<u32>(bank->highestFrequency));
                SendAdminReply(&player, 7, data);
            }
            return;
        case 8:
            if (bank) {
                // Compared before the new values are stored, so sending the same pair again does
                // not reset the banks. The lower bound comes from w and is limited to 0 to 65,535,
                // while the upper one takes all of L as a signed number.
                const bool changed = bank->lowestFrequency != static_cast<s32>(w) ||
                                     bank->highestFrequency != static_cast<s32>(L);
                bank->lowestFrequency = w;
                bank->highestFrequency = static_cast<s32>(L);
                if (changed) g_resourceBankManager.ResetResourceBanks();
            }
            return;
        case 9:
            WatchAndSendDebugMessages(player, b, w, L);
            return;
        case 10:
            SendU32(player, 10, g_resourceBankManager.spawningEnabled);
            return;
        case 11:
            g_resourceBankManager.spawningEnabled = L;
            return;
        case 12:
            SendLiveCounts(player);
            return;
        case 13:
            DeleteAllNpcs();
            return;
        case 14:
            SendU32(player, 14, g_resourceBankManager.fastSpawning);
            return;
        case 15:
            g_resourceBankManager.fastSpawning = L;
            return;
        case 16:
            if (L == 1) {
                const CResourceBank* at = g_resourceBankManager.FindBankAt(player.GetLocation());
                if (!at) return;
                // The default bank outside every bank has no index: -1.
                const int index = at == g_resourceBankManager.GetDefaultBank() ? -1 : at->index;
                char text[160];
                std::snprintf(text, sizeof text, "%s (%d)", at->GetName(), index);
                EditPayload data(sizeof text);
                data.PutCText(text);
                SendAdminReply(&player, 16, data);
            }
            // L = 0 asks the NPC editing hook, which has nothing to do.
            return;
        case 17:
            // The server keeps no template name table: there is nothing to send.
            return;
        case 18:
            SendTemplateCountDelta(player, *buffer);
            return;
        case 19:
            GoToTemplateObject(player, w);
            return;
        case 20:
            DeleteTemplateObjects(w);
            return;
        case 21:
            // Unlike 20, this goes through the editor's command record: serial, kind, an argument
            // a of 0, then w as the kind's own word.
            RunEditorCommand({player.GetSerial(), kEditorDeleteTemplateObjects, 0, w});
            return;
        case 22:
            SendU32(player, 22, static_cast<u32>(g_shelterUrgePeriod));
            return;
        case 23:
            RunEditorCommand({player.GetSerial(), kEditorSetShelterUrgePeriod, 0, w});
            return;
        default:
            return;
    }
}

namespace {

// The overview's kind of an object; 0 for one it does not list.
u16 OverviewKind(const CItem& o) {
    // The tests run from special to general, and the first match decides.
    if (!o.IsMobile()) return 0;
    if (o.IsPlayer()) return 255;
    if (o.IsGuard()) return 254;
    if (!o.IsNPC()) return 0;
    const u16 body = o.GetType();
    // Bodies 0 to 199 give 1, 200 to 399 give 2, and 400 upward give 3.
    return body < 200 ? 1 : body < 400 ? 2 : 3;
}

using OverviewEntry = std::array<u8, kOverviewEntrySize>;

// The fields are little-endian, unlike the packet's big-endian header: x 1500 (0x05DC) becomes DC
// 05. The height is not sent.
OverviewEntry MakeOverviewEntry(const CItem& o, u16 kind) {
    const Location& at = o.GetLocation();
    const u32 serial = o.GetSerial();
    return {u8(serial),        u8(serial >> 8), u8(serial >> 16), u8(serial >> 24),
            u8(at.x),          u8(at.x >> 8),   u8(at.y),         u8(at.y >> 8),
            u8(kind),          u8(kind >> 8)};
}

// An object's lines are asked for ahead of their reads, in two steps (the offsets follow
// CItem's layout; were it to move, only the speed would suffer): the lines every object of a
// chain is read for (its class at the start, its link to the next in bytes 80-87) when its
// chain reaches it; those only a listed mobile is read for (its place up to byte 19, its
// serial in bytes 112-115) once its class is known. An item, only stepped over, is not read
// for the line of its serial.
void PrefetchChainStep(const CItem* o) {
    const char* bytes = reinterpret_cast<const char*>(o);
    // A prefetch is only a hint and does not fault, so a wrong offset cannot break the walk.
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + 87);
}

void PrefetchOverviewEntry(const CItem* o) {
    const char* bytes = reinterpret_cast<const char*>(o);
    __builtin_prefetch(bytes + 19);
    __builtin_prefetch(bytes + 115);
}

// A listed mobile met on a walk; its entry is made once its cell's walk is done.
struct OverviewFind {
    const CItem* mobile;
    u16 kind;
};

}  // namespace

// Only a request byte of 0 is answered. The reply is a run of packets: 1,000 listed mobiles give
// one of 801 entries and one of 199.
void HandleMobileOverview(CPlayer& player, PacketReader& packet) {
    u8 zero = 0xFF;
    if (!packet.ReadByte(zero) || zero != 0) return;
    // Entries are written straight into the reply (header 6 bytes, then 10-byte entries).
    constexpr size_t kHeader = 6;
    std::array<u8, kHeader + kOverviewBatch * kOverviewEntrySize> reply;
    int batch = 0;
    // Remembers whether anything was listed in the whole run, since `batch` returns to 0 with each
    // packet. Status 255 therefore means an empty list, not merely an empty last packet.
    bool any = false;
    // Sends what has gathered and empties the batch. Length and count are big-endian; a full
    // packet's 8,016 bytes are written as 1F 50.
    auto send = [&](u8 status) {
        const size_t length = kHeader + size_t(batch) * kOverviewEntrySize;
        reply[0] = 0x7F;
        reply[1] = u8(length >> 8);
        reply[2] = u8(length);
        reply[3] = status;
        reply[4] = u8(batch >> 8);
        reply[5] = u8(batch);
        SendPacketToPlayer(&player, reply.data(), length);
        batch = 0;
    };
    auto add = [&](const OverviewEntry& e) {
        std::memcpy(reply.data() + kHeader + size_t(batch) * kOverviewEntrySize, e.data(), e.size());
        any = true;
        // Sending as soon as the batch is full keeps the next entry from being written past the
        // end of `reply`.
        if (++batch == kOverviewBatch) send(0);
    };
    // The chains of a block of cells are walked side by side, one object of each in turn, so
    // that the memory reads of different chains overlap: an object's lines are asked for when
    // its chain reaches it and read a round later. Each cell's entries are then added in cell
    // order and chain order, as a walk cell by cell would add them.
    constexpr int kLanes = 32;
    std::array<CItem*, kLanes> cursor{};
    // Each lane's finds, kept from call to call: a busy cell does not grow them afresh.
    static std::array<std::vector<OverviewFind>, kLanes> found;
    const int cells = g_sectorGrid.GetCellCount();
    for (int first = 0; first < cells; first += kLanes) {
        // The last block may have fewer cells than lanes; cursors beyond `lanes` are then not
        // looked at.
        const int lanes = std::min(kLanes, cells - first);
        bool open = false;
        for (int k = 0; k < lanes; ++k) {
            CItem* head = g_sectorGrid.GetCell(first + k)->objects;
            if (head) {
                PrefetchChainStep(head);
                open = true;
            }
            cursor[size_t(k)] = head;
            found[size_t(k)].clear();
        }
        // The next block's cells are read while this one's chains are walked.
        for (int k = first + kLanes; k < std::min(first + 2 * kLanes, cells); ++k)
            __builtin_prefetch(&g_sectorGrid.GetCell(k)->objects);
        while (open) {
            // Set again only when some chain has another object. The last object of a chain is
            // still handled in this round, so no further round is needed for it.
            open = false;
            for (int k = 0; k < lanes; ++k) {
                CItem* o = cursor[size_t(k)];
                if (!o) continue;
                CItem* next = o->GetNextSibling();
                if (next) {
                    PrefetchChainStep(next);
                    open = true;
                }
                cursor[size_t(k)] = next;
                if (const u16 kind = OverviewKind(*o)) {
                    PrefetchOverviewEntry(o);
                    found[size_t(k)].push_back({o, kind});
                }
            }
        }
        // By now the whole block has been walked, which gave the prefetches of the listed mobiles
        // time to finish before their places and serials are read.
        for (int k = 0; k < lanes; ++k) {
            for (const OverviewFind& f : found[size_t(k)])
                add(MakeOverviewEntry(*f.mobile, f.kind));
        }
    }
    // The list always closes with a packet, an empty one after exactly 801 entries.
    send(any ? 0 : 255);
}

// Works in two passes because a deletion changes the chains being walked. Each serial is looked up
// afresh, so an NPC that vanished along with an earlier one is skipped instead of being reached
// through a stale pointer.
void DeleteAllNpcs() {
    std::vector<u32> serials;
    for (int bucket = 0; bucket < MobileTable::kBucketCount; ++bucket) {
        for (CNPC* npc = g_mobileTable.GetBucket(bucket); npc; npc = npc->tableNext)
            serials.push_back(npc->GetSerial());
    }
    for (u32 serial : serials) {
        CItem* npc = g_objectManager.FindBySerial(serial);
        if (npc && npc->IsNPC()) npc->DeleteSelf();
    }
}

// Numbers outside the template lists are ignored, so callers may pass a request's value unchecked.
void DeleteTemplateObjects(int templateNumber) {
    if (templateNumber < 0 || templateNumber >= kTemplateLists) return;
    // Each deletion unlinks the head; an object that refuses (a player) ends the sweep rather
    // than spinning on it.
    while (CItem* head = g_objectManager.GetTemplateHead(templateNumber)) {
        head->DeleteSelf();
        // The old head may be gone by now; only its address is compared, and it is not read.
        if (g_objectManager.GetTemplateHead(templateNumber) == head) break;
    }
}

// The one ring of the process, created on first use and shared by every caller.
DebugMessageRing& GetDebugMessages() {
    static DebugMessageRing ring;
    return ring;
}

// Frames the data with its header in a temporary buffer and sends it. A null player is ignored, so
// callers need not check that the requester is still there.
void SendAdminReply(CPlayer* player, u8 subCommand, const EditPayload& data) {
    if (!player) return;
    std::vector<u8> buffer(kAdminReplyCapacity);
    PacketWriter w(buffer.data(), buffer.size());
    BuildAdminReply(w, subCommand, data.Data(), data.Size());
    SendPacketToPlayer(player, w);
}

// Differs from SendEditorReply only in the builder that frames the packet; both share the same
// buffer size.
void SendInspectorReply(CPlayer* player, u8 subCommand, u16 value, const EditPayload& data) {
    if (!player) return;
    u8 buffer[kEditorReplyCapacity];
    PacketWriter w(buffer, sizeof buffer);
    BuildInspectorReply(w, subCommand, value, data.Data(), data.Size());
    SendPacketToPlayer(player, w);
}

void SendEditorReply(CPlayer* player, u8 subCommand, u16 value, const EditPayload& data) {
    if (!player) return;
    u8 buffer[kEditorReplyCapacity];
    PacketWriter w(buffer, sizeof buffer);
    BuildEditorReply(w, subCommand, value, data.Data(), data.Size());
    SendPacketToPlayer(player, w);
}

// For replies whose sub-command and value say everything: the data is a single zero byte rather
// than empty.
void SendEditorSignal(CPlayer* player, u8 subCommand, u16 value) {
    EditPayload one(1);
    one.PutU8(0);
    SendEditorReply(player, subCommand, value, one);
}
