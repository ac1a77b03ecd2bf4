/*
 * Carries out the staff editor's requests on resource banks, spawning, decay and templates.
 * HandleEditorRequest turns most sub-commands into records of 32-bit words (requester serial,
 * command, argument, then data) and passes them to RunEditorCommand or RunServerStatusCommand,
 * which look the player up again by serial to reply. HandleBankEdit changes banks directly from
 * the packet. The edit lock, upload key, area name and tick timing source are shared state kept
 * here. A bank upload takes effect only when its key equals the stored one, which status command 1
 * sets.
 */
#include "server/admin/editor_commands.h"

#include <algorithm>
#include <cstring>

#include "core/archive.h"
#include "core/log_sink.h"
#include "core/packet_reader.h"
#include "platform/clock.h"
#include "platform/tcp_socket.h"
#include "server/admin/editor_protocol.h"
#include "server/area/resource_bank.h"
#include "server/area/sector_resources.h"
#include "server/net/packets/editor_packets.h"
#include "server/rules/npc/npc_behaviour.h"
#include "server/server_config.h"
#include "server/world/items/container.h"
#include "server/world/items/decay.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/object_templates.h"
#include "server/world/persistence/world_data_files.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"
#include "server/world/rules_services.h"

namespace {

// State 0 is free, 1 is held by owner, and 2 is set by a bank download that found it free, with no
// owner. The owner pointer can outlive its player, so it is checked with IsPlayerInMemory before
// use.
struct EditLock {
    int state = 0;
    CPlayer* owner = nullptr;
    u32 lastActivity = 0;
};

EditLock g_lock;
s32 g_uploadKey = -1;
std::string g_areaName = "Unknown?";
// Stays null until a source is set; the status reply then reports 0 for mean and peak.
TickTimingSource g_tickTiming = nullptr;

// A full batch is 500 entries of 12 bytes, so 6000 bytes of data in one reply.
constexpr int kDumpBatch = 500;
constexpr size_t kDumpEntrySize = 12;
constexpr size_t kBankDefinitionPiece = 8000;
constexpr u32 kMaxUploadValues = kResourceTypeCount;
constexpr u32 kDumpedDetachedFlag = 0x10000;

// Refusals of malformed editor requests, under the staff channel with who sent them.
void LogRefusal(const CPlayer* player, const char* what) {
    if (player) {
        GetLogSink().Log(player->GetAccountKey(), static_cast<u8>(player->GetCharacterKey()),
                         player->GetSerial(), player->GetRealName(), "godcommand", "misc", what);
    } else {
        GetLogSink().Log(0, 0, 0, "", "godcommand", "misc", what);
    }
}

// Records carry a serial instead of a pointer, so a requester who has left, or a serial of some
// other object, gives null here.
CPlayer* RequesterPlayer(u32 serial) {
    CItem* object = g_objectManager.FindBySerial(serial);
    return object && object->IsPlayer() ? object->AsPlayer() : nullptr;
}

// Saturates instead of wrapping: -5 becomes 0 and 70000 becomes 65535.
u16 Clamp16(s32 v) {
    return v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : static_cast<u16>(v);
}

// Kind 1: every bank in index order, then the closing reply.
void DownloadBanks(CPlayer* to, u32 a) {
    // A lock that someone holds is left with its owner; only a free one changes to 2.
    if (g_lock.state == 0) g_lock.state = 2;
    // Bounds the amount and capacity loops below, and is sent in the header so the receiver knows
    // how many values follow.
    const int types = std::min(GetResourceTypes().CountTypes(), kResourceTypeCount);
    for (int i = 0; i < g_resourceBankManager.IndexCount(); ++i) {
        const CResourceBank* bank = g_resourceBankManager.IndexAt(i);
        if (!bank) continue;
        // Only the first six characters of the area name are used: area "Northern" and bank "Wood"
        // give "Northe+Wood".
        const std::string label = g_areaName.substr(0, 6) + "+" + bank->GetName();
        EditPayload data(kEditorReplyDataCapacity);
        // The length byte is one more than the character count: 12 for that 11-character label.
        data.PutU8(static_cast<u8>(label.size() + 1));
        data.PutCText(label.c_str());
        for (s32 v : {bank->x1, bank->y1, bank->x2, bank->y2, s32(bank->scaling), s32(types),
                      s32(bank->index), s32(a)})
            data.PutU32(static_cast<u32>(v));
        // All amounts come first, then all capacities, in the same type order.
        for (int t = 0; t < types; ++t)
            data.PutU32(static_cast<u32>(bank->GetAmount(t)));
        for (int t = 0; t < types; ++t)
            data.PutU32(static_cast<u32>(bank->GetCapacity(t)));
        SendEditorReply(to, 9, 0, data);
    }
    // Sent even when there are no banks, so the receiver can tell that the list has ended.
    SendEditorSignal(to, 10, static_cast<u16>(a));
}

// Kind 4: record words key, bank index, n, n amounts, n target values.
void UploadBank(CPlayer* to, const std::vector<u32>& record, u32 a) {
    // Words 0 to 2 are the record's own header; the key, bank index and count follow at 3 to 5.
    if (record.size() < 6) {
        LogRefusal(to, "bank upload refused: no key, bank or count");
        return;
    }
    const s32 key = static_cast<s32>(record[3]);
    const u32 index = record[4];
    const u32 n = record[5];
    // The size check above keeps the subtraction from wrapping, and capping n first keeps the
    // doubled count small. With n = 2, four more words are needed, ten in all.
    if (n > kMaxUploadValues || record.size() - 6 < size_t(n) * 2) {
        LogRefusal(to, "bank upload refused: more values than types or than the data holds");
        return;
    }
    // A different key drops the upload with no reply and no log entry.
    if (key != g_uploadKey) return;
    // The index is bounded while still unsigned, so a huge value cannot turn negative in the cast.
    CResourceBank* bank = index < 256 ? g_resourceBankManager.IndexAt(static_cast<int>(index)) : nullptr;
    if (!bank) return;
    for (u32 j = 0; j < n; ++j) {
        // With n = 2 the amounts are words 6 and 7, and the capacities words 8 and 9.
        bank->SetAmount(static_cast<int>(j), static_cast<s32>(record[6 + j]));
        bank->SetCapacity(static_cast<int>(j), static_cast<s32>(record[6 + n + j]));
    }
    bank->scaling = 1;
    EditPayload data(4);
    data.PutU32(index);
    SendEditorReply(to, 14, static_cast<u16>(a), data);
}

// Sub-command 17.
void SendBankDefinitions(CPlayer& player) {
    std::vector<u8> text;
    // The file is read anew on each request. A file that cannot be opened leaves the text empty,
    // which is answered just like an empty file.
    if (ArchiveHandle file = ArchiveOpen(kBankDefinitionsPath, "r")) {
        u8 chunk[4096];
        size_t got = 0;
        while ((got = ArchiveRead(chunk, 1, sizeof chunk, file)) > 0)
            text.insert(text.end(), chunk, chunk + got);
        ArchiveClose(file);
    }
    if (text.empty()) {
        SendEditorSignal(&player, 17, 0);
        return;
    }
    // Ends the whole text, so the last piece already carries its terminator while the earlier ones
    // have one added.
    text.push_back(0);
    size_t at = 0;
    // The strict comparison leaves 1 to 8000 bytes for the last piece, never none. A file of 20000
    // bytes becomes 20001 with the terminator and goes out as 8000, 8000 and 4001.
    while (text.size() - at > kBankDefinitionPiece) {
        EditPayload data(kBankDefinitionPiece + 1);
        data.PutBytes(text.data() + at, kBankDefinitionPiece);
        data.PutU8(0);
        // Argument 1 marks a piece with more to follow, and 2 marks the last one.
        SendEditorReply(&player, 17, 1, data);
        at += kBankDefinitionPiece;
    }
    EditPayload last(text.size() - at);
    last.PutBytes(text.data() + at, text.size() - at);
    SendEditorReply(&player, 17, 2, last);
}

void MoveEditor(CPlayer& player, const u8* data, size_t n) {
    EditPayloadReader in(data, n);
    u16 x = 0, y = 0;
    in.GetU16(x);
    in.GetU16(y);
    // One check covers both reads above.
    if (!in.Ok()) {
        LogRefusal(&player, "editor move refused: fewer than 4 data bytes");
        return;
    }
    const TerrainEntry* cell = g_sectorGrid.TerrainAt(x, y);
    // The target is tested before the player leaves the world; returning after RemoveFromWorld
    // would strand it outside.
    if (!cell) return;
    player.RemoveFromWorld();
    player.PlaceInWorld(Location(x, y, cell->z));
}


}  // namespace

// ---------------------------------------------------------------- the lock

int EditLockState() {
    return g_lock.state;
}

CPlayer* EditLockOwner() {
    return g_lock.owner;
}

// Takes the lock only when it is free. Otherwise the request frees it: the asker and any other
// owner still in memory are told it is off, and a further request is needed to take it.
void AcquireEditLock(CPlayer& player) {
    if (g_lock.state != 0) {
        ReleaseEditLock(&player);
        return;
    }
    g_lock.owner = &player;
    g_lock.state = 1;
    SendEditorSignal(&player, 8, 1);
    g_lock.lastActivity = platform::NowMs();
}

void ReleaseEditLock(CPlayer* player) {
    if (player) SendEditorSignal(player, 8, 0);
    // The owner may have left the world meanwhile: it hears only while it is still in memory.
    if (g_lock.owner && g_lock.owner != player && IsPlayerInMemory(g_lock.owner))
        SendEditorSignal(g_lock.owner, 8, 0);
    g_lock.owner = nullptr;
    // The state is cleared through the command path, which needs only a record of three words;
    // serial 0 stands in when there is no player.
    RunEditorCommand({player ? player->GetSerial() : 0, kEditorFreeLock, 0});
}

void TouchEditLock(CPlayer& player) {
    // Requests from anyone but the owner do not prolong the lock.
    if (g_lock.state == 1 && g_lock.owner == &player) g_lock.lastActivity = platform::NowMs();
}

void CheckEditLockTimeout() {
    // State 2 has no owner and does not expire here.
    if (g_lock.state != 1) return;
    // Unsigned subtraction carries over the clock's 32-bit wrap: from 0xFFFFFF00 to 0x100 is 512
    // ms. A difference too large for the signed type turns negative and counts as expired below.
    const s32 since = static_cast<s32>(platform::NowMs() - g_lock.lastActivity);
    if (since < 0 || since > static_cast<s32>(kEditLockTimeoutMs)) {
        // An owner no longer in memory is passed on as null, so nothing is sent to it.
        CPlayer* owner = g_lock.owner && IsPlayerInMemory(g_lock.owner) ? g_lock.owner : nullptr;
        ReleaseEditLock(owner);
    }
}

// Drops the lock without signalling anyone, and returns the upload key to its starting value.
void ResetEditLock() {
    g_lock = EditLock();
    g_uploadKey = -1;
}

void SetUploadKey(s32 value) {
    g_uploadKey = value;
}

s32 UploadKey() {
    return g_uploadKey;
}

// ---------------------------------------------------------------- the requests

void HandleBankEdit(CPlayer& player, PacketReader& packet) {
    EditRequestHeader h;
    if (!ReadEditRequestHeader(packet, h)) {
        LogRefusal(&player, "bank edit refused: data past the packet");
        return;
    }
    const u8 sub = h.subCommand;
    const u16 a = h.argument, n = h.length;
    const u8* data = h.data;
    CResourceBankManager& banks = g_resourceBankManager;
    // Sub-command 0 rewrites the bank at index a, 1 adds a new bank, and 2 removes the one at
    // index a. The first two share one layout: four 32-bit corner values, a length byte, then the
    // name.
    if (sub == 0 || sub == 1) {
        EditPayloadReader in(data, n);
        u32 r[4] = {};
        u8 length = 0;
        for (u32& v : r)
            in.GetU32(v);
        in.GetU8(length);
        // Only a position so far; the name's bytes are not read until the remaining length has
        // been checked.
        const char* name = reinterpret_cast<const char*>(in.Here());
        // A corner off the map would cover nothing, and the banks' splitting subtracts corners,
        // which near the ends of the 32-bit range would overflow.
        const auto onMap = [](u32 x, u32 y) { return g_sectorGrid.Contains(s32(x), s32(y)); };
        if (!in.Ok() || in.Remaining() < length) {
            LogRefusal(&player, "bank edit refused: data shorter than its rectangle or name");
        } else if (!onMap(r[0], r[1]) || !onMap(r[2], r[3])) {
            LogRefusal(&player, "bank edit refused: a corner of its rectangle lies off the map");
        } else {
            // The name field keeps m - 1 characters (up to a NUL among them).
            const size_t room = length > 0 ? length - 1u : 0;
            // The search stays inside the counted bytes, so a name without a terminator is still
            // bounded. A length of 5 leaves room for 4 characters, enough for "Wood"; a length of
            // 0 or 1 gives an empty name.
            const void* nul = std::memchr(name, 0, room);
            const std::string kept(name, nul ? static_cast<size_t>(static_cast<const char*>(nul) - name) : room);
            const s32 x1 = s32(r[0]), y1 = s32(r[1]), x2 = s32(r[2]), y2 = s32(r[3]);
            if (sub == 1) {
                // The new bank is handed to the manager; no pointer to it is kept here.
                banks.AddBank(new CResourceBank(kept.c_str(), x1, y1, x2, y2));
            } else if (CResourceBank* bank = banks.IndexAt(a)) {
                // An index without a bank changes nothing.
                bank->x1 = x1, bank->y1 = y1, bank->x2 = x2, bank->y2 = y2;
                bank->SetName(kept.c_str());
            }
        }
    } else if (sub == 2) {
        if (CResourceBank* bank = banks.IndexAt(a)) banks.RemoveBank(bank, true);
    }
    // Reached by every request whose header could be read, including refused ones.
    banks.ResetResourceBanks();
}

void HandleEditorRequest(CPlayer& player, PacketReader& packet) {
    EditRequestHeader h;
    if (!ReadEditRequestHeader(packet, h)) {
        LogRefusal(&player, "editor request refused: data past the packet");
        return;
    }
    const u8 sub = h.subCommand;
    const u16 a = h.argument, n = h.length;
    const u8* data = h.data;
    // Done before the dispatch, so whatever sub-command the owner sends counts as activity.
    TouchEditLock(player);
    const u32 serial = player.GetSerial();
    switch (sub) {
        case 1:
            // The argument of 0 also becomes the upload key, which later uploads must match.
            RunServerStatusCommand({serial, 1, 0});
            return;
        case 2:
            MoveEditor(player, data, n);
            return;
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            RunServerStatusCommand({serial, sub, 0});
            return;
        case 8:
            // The argument 255 gives the lock up; any other value asks for it.
            if (a == 255) {
                ReleaseEditLock(&player);
            } else {
                AcquireEditLock(player);
            }
            return;
        case 9:
            RunEditorCommand({serial, kEditorDownloadBanks, 0});
            return;
        case 11:
            RunEditorCommand({serial, kEditorResourceDump, 0});
            // Must follow the dump: the dump closes with signal 12 carrying 0, and this one
            // carries 0xFFFF to end the sequence.
            RunEditorCommand({serial, kEditorEndMarker, 0});
            return;
        case 13: {
            // Only whole words count: 27 data bytes make 6 words, and the last 3 bytes are
            // ignored.
            std::vector<u32> record(n / 4);
            EditPayloadReader in(data, n);
            for (u32& word : record)
                in.GetU32(word);
            // Makes room for the three header words even when the data was shorter.
            if (record.size() < 3) record.resize(3);
            // The first three words received are overwritten, so the record runs as this player's
            // bank upload whatever they held. The sender's own values begin at word 3 with the
            // key.
            record[0] = serial;
            record[1] = kEditorUploadBank;
            record[2] = 0;
            RunEditorCommand(record);
            return;
        }
        case 15:
            RunEditorCommand({serial, kEditorRebuildSectorResources, 0});
            return;
        case 16:
            RunEditorCommand({serial, kEditorResetDecay, 0});
            return;
        case 17:
            SendBankDefinitions(player);
            return;
        case 18:
            RunEditorCommand({serial, kEditorReloadTemplates, 0});
            return;
        default:
            return;
    }
}

// ---------------------------------------------------------------- the commands

void RunEditorCommand(const std::vector<u32>& record) {
    // The three header words are read without further checks below.
    if (record.size() < 3) return;
    CPlayer* to = RequesterPlayer(record[0]);
    const u32 a = record[2];
    // Words missing from a short record read as 0.
    auto word = [&](size_t i) { return i < record.size() ? record[i] : 0u; };
    switch (record[1]) {
        case kEditorDownloadBanks:
            DownloadBanks(to, a);
            return;
        case kEditorResourceDump: {
            ResourceDump dump;
            dump.Run(record[0]);
            SendEditorSignal(to, 12, static_cast<u16>(a));
            return;
        }
        case kEditorFreeLock:
            // Only the state changes here; ReleaseEditLock has already cleared the owner and told
            // the players.
            g_lock.state = 0;
            return;
        case kEditorUploadBank:
            UploadBank(to, record, a);
            return;
        case kEditorEcho: {
            EditPayload data(kEditorReplyDataCapacity);
            // The argument counts groups of three words, taken from the start of the record with
            // its header included. An argument of 2 echoes up to six words, fewer if the record is
            // shorter.
            for (size_t i = 0; i < size_t(a) * 3 && i < record.size(); ++i)
                data.PutU32(record[i]);
            SendEditorReply(to, 11, static_cast<u16>(a), data);
            return;
        }
        case kEditorEndMarker:
            SendEditorSignal(to, 12, 0xFFFF);
            return;
        case kEditorRebuildSectorResources:
            RebuildSectorResources();
            return;
        case kEditorResetDecay:
            ResetDecayCounters();
            return;
        case kEditorReloadTemplates:
            // The old templates are dropped first, so the load fills an empty table.
            g_templateTable.Unload();
            g_templateTable.Load();
            return;
        case kEditorDeleteTemplateObjects:
            DeleteTemplateObjects(static_cast<int>(word(3)));
            return;
        case kEditorSetShelterUrgePeriod:
            g_shelterUrgePeriod = static_cast<s32>(word(3));
            return;
        default:
            return;
    }
}

void RunServerStatusCommand(const std::vector<u32>& record) {
    if (record.size() < 3) return;
    CResourceBankManager& banks = g_resourceBankManager;
    switch (record[1]) {
        case 1: {
            // Set before the requester is looked up, so the key changes even when there is no
            // player to answer.
            SetUploadKey(static_cast<s32>(record[2]));
            CPlayer* to = RequesterPlayer(record[0]);
            if (!to) return;
            std::vector<CPlayer*> live;
            CollectLivePlayers(live);
            // Counts only the live players that are not detached.
            const s32 inWorld = static_cast<s32>(
                std::count_if(live.begin(), live.end(), [](CPlayer* p) { return !p->IsDetached(); }));
            s32 mean = 0, peak = 0;
            if (g_tickTiming) g_tickTiming(mean, peak);
            EditPayload data(kEditorReplyDataCapacity);
            // Only the key's low byte is sent.
            data.PutU8(static_cast<u8>(g_uploadKey));
            // One byte each: on or off, whatever value a flag was set to.
            data.PutU8(banks.spawningEnabled != 0 ? 1 : 0);
            data.PutU8(banks.fastSpawning != 0 ? 1 : 0);
            data.PutU8(static_cast<u8>(g_areaName.size() + 1));
            data.PutCText(g_areaName.c_str());
            const ServerConfig& c = g_serverConfig;
            // In order: players in the world, live NPCs, the area's left and top, its right and
            // bottom edges, a fixed 0, then mean and peak tick time. The edges are sums: x 100
            // with width 500 sends 600. Each value is clamped to 16 bits.
            for (s32 v : {inWorld, GetNpcCounters().live, c.x, c.y, c.x + c.width, c.y + c.height, 0,
                          mean, peak})
                data.PutU16(Clamp16(v));
            SendEditorReply(to, 0, 1, data);
            return;
        }
        case 3:
            banks.spawningEnabled = 1;
            return;
        case 4:
            banks.spawningEnabled = 0;
            return;
        case 5:
            banks.fastSpawning = 0;
            return;
        case 6:
            banks.fastSpawning = 1;
            return;
        case 7:
            DeleteAllNpcs();
            return;
        default:
            return;
    }
}

// ---------------------------------------------------------------- the resource dump

void ResourceDump::Run(u32 requester) {
    requester_ = requester;
    // Drops what an earlier run left behind. The count of pieces sent is not reset here.
    entries_.clear();
    count_ = 0;
    for (int cell = 0; cell < g_sectorGrid.GetCellCount(); ++cell) {
        // Walks only the objects standing directly in the cell; Visit descends into what they hold
        // or wear.
        for (CItem* o = g_sectorGrid.GetCell(cell)->objects; o; o = o->GetNextSibling())
            Visit(o);
    }
    std::vector<CPlayer*> live;
    CollectLivePlayers(live);
    for (CPlayer* p : live) {
        // Detached players are picked up here, and only those with this flag bit set.
        if ((p->GetFlagWord() & kDumpedDetachedFlag) && p->IsDetached()) Visit(p);
    }
    // Sends the last, partly filled batch; when the total is a multiple of 500, nothing is left
    // over.
    if (count_ > 0) Flush();
}

void ResourceDump::Visit(CItem* object) {
    // Lets the layer loop below pass empty layers without testing them.
    if (!object) return;
    for (const ResourceEntry* e = object->GetResources(); e; e = e->next) {
        // Only held resources with a nonzero type are reported.
        if (e->kind != kResourceHeld || e->type == 0) continue;
        // Lowest byte first, whatever the host's byte order. Type 0x0102 with amount 1000 gives
        // the bytes 00 00 00 00 02 01 00 00 E8 03 00 00.
        const u8 entry[kDumpEntrySize] = {0, 0, 0, 0, u8(e->type), u8(e->type >> 8), 0, 0,
                                          u8(e->amounts[2]), u8(e->amounts[2] >> 8),
                                          u8(e->amounts[2] >> 16), u8(e->amounts[2] >> 24)};
        entries_.insert(entries_.end(), entry, entry + kDumpEntrySize);
        // A batch can fill up in the middle of an object; the walk then goes on with an empty
        // buffer.
        if (++count_ == kDumpBatch) Flush();
    }
    if (CContainer* container = object->AsContainer()) {
        for (CItem* child = container->GetFirstChild(); child; child = child->GetNextSibling())
            Visit(child);
    }
    if (CMobile* mobile = object->AsMobile()) {
        for (int layer = 0; layer < kLayerCount; ++layer)
            Visit(mobile->GetLayer(layer));
    }
}

void ResourceDump::Flush() {
    // Replies queue on the connection; the world does not wait between them.
    EditPayload data(entries_.size());
    data.PutBytes(entries_.data(), entries_.size());
    // The requester is looked up for each piece, since the dump holds only a serial.
    SendEditorReply(RequesterPlayer(requester_), 11, static_cast<u16>(count_), data);
    entries_.clear();
    count_ = 0;
    ++pieces_;
}

// ---------------------------------------------------------------- sweeps

void ResetDecayCounters() {
    // A full counter is one step short of "never decays": the counter must stay a decay count.
    const u8 full = static_cast<u8>(std::min(g_decay.limit, int(kNeverDecays) - 1));
    std::vector<u32> serials;
    for (int bucket = 0; bucket < kSerialBuckets; ++bucket) {
        for (CItem* o = g_objectManager.GetBucketHead(bucket); o; o = o->bucketNext) {
            // Limits the sweep to these four kinds, so mobiles among others keep their counters.
            const int kind = GetObjectKind(o);
            if (kind == kKindItem || kind == kKindContainer || kind == kKindMap ||
                kind == kKindWeapon)
                serials.push_back(o->GetSerial());
        }
    }
    // A decay check may delete or move the object: each is found again by its serial.
    for (u32 serial : serials) {
        CItem* o = g_objectManager.FindBySerial(serial);
        // An earlier check in this loop may have deleted this object, for instance together with
        // what contained it.
        if (!o) continue;
        o->SetDecayCount(full);
        o->CheckDecay();
    }
}

// ---------------------------------------------------------------- names

const char* ServerAreaName() {
    // The pointer holds only until ComputeServerAreaName next replaces the string.
    return g_areaName.c_str();
}

void ComputeServerAreaName(const char* areaName) {
    const std::string name = areaName && *areaName ? areaName : "Unknown?";
    // Keeps the part before the first underscore, at most 127 characters: "north_two" becomes
    // "north". Without an underscore, find returns npos and the whole name stays.
    g_areaName = name.substr(0, name.find('_')).substr(0, 127);
    const std::string identity = BuildServerIdentity();
    GetLogSink().Log(0, 0, 0, "", "name", "misc", identity.c_str());
}

std::string BuildServerIdentity() {
    const std::string host = platform::LocalHostName();
    u32 address = 0;
    // A host name that cannot be resolved is printed with four zeros instead of failing.
    if (!platform::ResolveFirstIPv4(host, address)) address = 0;
    char text[400];
    // The highest byte is printed first. A very long host name is cut to fit the buffer.
    std::snprintf(text, sizeof text, "I am Unknown? %s %u.%u.%u.%u", host.c_str(),
                  address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF, address & 0xFF);
    return text;
}

void SetTickTimingSource(TickTimingSource source) {
    // Null is accepted and returns the status reply to zero timings.
    g_tickTiming = source;
}
