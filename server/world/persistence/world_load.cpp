#include "server/world/persistence/world_load.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory_resource>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/byte_order.h"
#include "core/log_sink.h"
#include "core/loop_state.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/trigger_services.h"
#include "script/runtime/triggers.h"
#include "server/world/items/books.h"
#include "server/world/items/container.h"
#include "server/world/items/item_kinds.h"
#include "server/world/items/trade_session.h"
#include "server/world/items/weapon.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/mobile_alignment.h"
#include "server/world/multis/multi_instance.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/object_memory.h"
#include "server/world/objects/save_field.h"
#include "server/world/objects/world_utilities.h"
#include "server/world/persistence/world_data_files.h"
#include "server/world/persistence/world_save.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"
#include "server/world/time/timed_callbacks.h"

namespace {

constexpr u32 kMobileSerialBit = 0x40000000u;
constexpr u16 kNoHomeGraphic = 3760;

std::vector<u32> g_loadedTriggerQueue;
bool g_deferLoadedTriggers = false;

// Trade containers read back inside their traders, handed back after the whole load.
std::vector<u32> g_loadedTradeContainers;

// The bytes of a record are searched sixteen at a time: a record is tens of bytes, its strings
// a few, and every byte of a save is passed twice (the look-ahead, then the reader). Answers
// one bit a byte (bit k for the byte at p + k) for the bytes among the sixteen at `p` that are
// NUL, or '=' too with `orEquals`.
u32 NulMask16(const char* p, bool orEquals) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i found = _mm_cmpeq_epi8(bytes, _mm_setzero_si128());
    if (orEquals) found = _mm_or_si128(found, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('=')));
    return static_cast<u32>(_mm_movemask_epi8(found));
#else
    u32 mask = 0;
    for (int k = 0; k < 16; ++k) {
        if (p[k] == '\0' || (orEquals && p[k] == '=')) mask |= 1u << k;
    }
    return mask;
#endif
}

void SendLoadedTrigger(u32 serial) {
    CItem* object = g_objectManager.FindBySerial(serial);
    if (!object) return;
    ObjectSwitchGuard notLoading(ObjectSwitch::kLoading, false);
    TriggerArgs args;
    GetTriggerServices().SendTrigger(object, kTriggerObjectLoaded, args);
}

// Reads the next NUL-terminated string of the record and splits it at its first '=': key and
// value are read where they lie. A value that runs into the record's end (no NUL after it) is
// copied, so that every value read is followed by a NUL.
struct RecordReader {
    const char* p;
    const char* end;
    std::string_view key;
    std::string_view value;
    std::string unended;
    // Where the bytes that may be read past the value end: the record's end, or null for a
    // copied value (only its NUL follows it).
    const char* readable = nullptr;

    bool Next() {
        if (p >= end) return false;
        // Keys and most values are a few characters: a walk over them sixteen bytes at a time
        // costs less than a library search a field, and a byte at a time was a quarter of the
        // reading's own work.
        const char* eq = FindEnd(p, end, true);
        const char* stop = eq;
        if (eq < end && *eq == '=') {
            stop = FindEnd(eq + 1, end, false);
        } else {
            eq = nullptr;
        }
        const bool ended = stop < end;
        key = std::string_view(p, eq ? eq : stop);
        value = eq ? std::string_view(eq + 1, stop) : std::string_view("", 0);
        // A string without '=' has the empty text for its value, which lies outside the record.
        readable = eq ? end : nullptr;
        if (!ended && eq) {
            unended.assign(value);
            value = unended;
            readable = nullptr;
        }
        p = ended ? stop + 1 : end;
        return true;
    }

    // The first NUL from `from` on (or '=' too, with `orEquals`), or `to` when none comes
    // before it.
    static const char* FindEnd(const char* from, const char* to, bool orEquals) {
        for (; to - from >= 16; from += 16) {
            if (const u32 found = NulMask16(from, orEquals)) return from + std::countr_zero(found);
        }
        for (; from < to; ++from) {
            if (*from == '\0' || (orEquals && *from == '=')) return from;
        }
        return to;
    }
};

// Walks the records of a cell a few records ahead of the reader and asks the processor for
// the memory where each record's serial will be checked and linked: an item's serial is the
// first field after its letter, and the serials of a save lie scattered over the serial
// index and its buckets, so that without this every object would wait for memory two or
// three times in turn. The slot and the bucket are asked for kDistance records ahead; half
// way there, once the bucket has come, the object at its head (which the link writes) too.
class SerialLookahead {
public:
    static constexpr int kDistance = 8;

    SerialLookahead(const char* p, const char* end) : p_(p), end_(end) {
        for (int i = 0; i < kDistance; ++i)
            Step();
    }

    // Passes the next record, readying its serial.
    void Step() {
        const u32 serial = NextSerial();
        if (serial != 0) g_objectManager.PrefetchLink(serial);
        serials_[next_] = serial;
        next_ = (next_ + 1) % kDistance;
        const u32 nearer = serials_[(next_ + kDistance / 2) % kDistance];
        if (nearer == 0) return;
        if (CItem* head = g_objectManager.GetBucketHead(static_cast<int>(nearer & 0xFFFF)))
            __builtin_prefetch(&head->bucketPrev, 1);
    }

private:
    // The serial of the next record ("@=letter", then an item's "id=serial"), or 0.
    u32 NextSerial() {
        if (p_ >= end_ || *p_ != '@') {
            p_ = end_;
            return 0;
        }
        SkipString();
        u32 serial = 0;
        if (end_ - p_ > 3 && p_[0] == 'i' && p_[1] == 'd' && p_[2] == '=') {
            const char* d = p_ + 3;
            if (end_ - d >= 16) {
                // A serial's ten digits are two words; only a first word of eight digits needs
                // the second.
                u64 high = 0;
                u64 low = 0;
                const int n = LeadingDigits(d, high);
                const int more = n == 8 ? LeadingDigits(d + 8, low) : 0;
                u64 scale = 1;
                for (int i = 0; i < more; ++i)
                    scale *= 10;
                serial = static_cast<u32>(high * scale + low);
            } else {
                for (; d < end_ && *d >= '0' && *d <= '9'; ++d)
                    serial = serial * 10 + static_cast<u32>(*d - '0');
            }
        }
        // The record ends at an empty string.
        p_ = PastEmptyString(p_, end_);
        return serial;
    }

    // Past the empty string that ends a record, looked for from `p`, which starts a string of
    // the record (or is `end`); `end` when no empty string follows. An empty string is a NUL
    // after the NUL that ends the string before it: the search looks for a pair of NULs.
    static const char* PastEmptyString(const char* p, const char* end) {
        // The byte before `p` ended a string.
        u32 previousNul = 1;
        for (; end - p >= 16; p += 16) {
            const u32 nuls = NulMask16(p, false);
            if (const u32 afterNul = nuls & ((nuls << 1) | previousNul))
                return p + std::countr_zero(afterNul) + 1;
            previousNul = nuls >> 15;
        }
        for (; p < end; ++p) {
            if (*p == '\0' && previousNul) return p + 1;
            previousNul = *p == '\0';
        }
        return end;
    }

    void SkipString() {
        // Most strings of a record are a few characters: looked at here before the library's
        // search is called for a long one.
        const char* stop = end_ - p_ > 32 ? p_ + 32 : end_;
        for (const char* c = p_; c < stop; ++c) {
            if (*c == '\0') {
                p_ = c + 1;
                return;
            }
        }
        const void* nul = std::memchr(stop, '\0', static_cast<size_t>(end_ - stop));
        p_ = nul ? static_cast<const char*>(nul) + 1 : end_;
    }

    const char* p_;
    const char* end_;
    u32 serials_[kDistance] = {};
    int next_ = 0;
};

// How deep `object` sits in its container chain (0 for an object in the world), when the top
// of the chain is a live character; -1 otherwise. The climb stops at the chain bound.
int DepthUnderLivePlayer(CItem* object) {
    int depth = 0;
    while (CItem* holder = object->GetContainer()) {
        if (++depth > kMaxContainerDepth) return -1;
        object = holder;
    }
    CPlayer* player = object->AsPlayer();
    return player && FindLivePlayerBySerial(player->GetSerial()) == player ? depth : -1;
}

bool IsBook(const CItem* o) {
    return o->GetType() == 4081 || o->GetType() == 4082;
}

bool KeepsOrderedContents(const CItem* container) {
    return container->GetType() == 11000 || container->IsSpellbook();
}

class RecordLoader {
public:
    // The loader's lookups take their memory from `scratch`, which outlives it.
    RecordLoader(DynamicLoadReport& report, std::pmr::memory_resource* scratch)
        : placedDepth_(scratch), report_(report), lastChild_(scratch) {}

    // Finishes one object; false when the load must stop.
    bool Finish(ObjectLoadState& state, std::pmr::vector<u32>& loaded);
    void ResolveCorpses();

private:
    void Drop(ObjectLoadState& state, DropReason reason);
    bool Link(ObjectLoadState& state);
    // The container of that serial a record of this cell may name, and its depth in its
    // chain; null when there is none.
    CItem* FindContainer(u32 serial, int& depth) const;

    // The depth in its container chain of every container this cell's record placed (0 for
    // one in the world), by serial: contents follow their container in the record, so a chain
    // of any length is followed one step per record.
    std::pmr::unordered_map<u32, int> placedDepth_;
    DynamicLoadReport& report_;
    CItem* lastInCell_ = nullptr;
    u32 lastInCellSerial_ = 0;
    std::pmr::unordered_map<CItem*, std::pair<CItem*, u32>> lastChild_;
    std::vector<std::pair<u32, std::vector<std::pair<int, u32>>>> corpses_;
};

// A record dropped without a serial of its own (none, or one another object holds) was never
// part of the world: the multi links its keys made name the live objects of that serial, and
// must not reach them. A master's list is emptied and a part's master forgotten, so freeing
// the link removes no live part from its master and deletes no live master's parts.
void ForgetMultiLinks(CItem& o) {
    if (CMultiInstance* multi = o.GetMultiInstance()) {
        multi->TakeComponents();
    } else if (CMultiComp* link = o.GetMultiLink()) {
        link->SetMasterSerial(0);
    }
    o.DetachMulti();
}

void RecordLoader::Drop(ObjectLoadState& state, DropReason reason) {
    CItem* o = state.object;
    state.object = nullptr;
    ++report_.dropped[static_cast<int>(reason)];
    if (o->GetSerial() == 0) ForgetMultiLinks(*o);
    // A record refused for what it says goes silently; one that could not be put anywhere
    // hears its destroyed trigger first.
    const bool hears = reason == DropReason::kNoContainer || reason == DropReason::kNotWorn ||
                       reason == DropReason::kOffGrid || reason == DropReason::kDetached;
    const u32 serial = o->GetSerial();
    if (hears && serial != 0) {
        o->SetStatus(static_cast<u8>(o->GetStatus() & ~kStatusNoTriggers));
        if (!o->DeleteSelfChecked()) return;  // a handler deleted it
    }
    o->SetStatus(static_cast<u8>(o->GetStatus() | kStatusNoTriggers));
    delete o;
}

CItem* RecordLoader::FindContainer(u32 serial, int& depth) const {
    CItem* found = g_objectManager.FindBySerial(serial);
    if (!found || !found->IsContainer()) return nullptr;
    auto here = placedDepth_.find(serial);
    if (here != placedDepth_.end()) {
        depth = here->second;
        return found;
    }
    depth = DepthUnderLivePlayer(found);
    return depth >= 0 ? found : nullptr;
}

bool RecordLoader::Link(ObjectLoadState& state) {
    CItem* o = state.object;
    if (state.container != 0) {
        int depth = 0;
        CItem* container = FindContainer(state.container, depth);
        // A mobile's serial loses bit 30 when it loads; what it holds still names it with
        // the bit.
        if (!container && (state.container & kMobileSerialBit)) {
            container = FindContainer(state.container & ~kMobileSerialBit, depth);
            if (container && !container->IsMobile()) container = nullptr;
        }
        if (container == o) container = nullptr;
        if (!container) {
            Drop(state, DropReason::kNoContainer);
            return false;
        }
        // A save written before nesting was bounded may hold chains deeper than the bound: what
        // lies past it is kept in the deepest container allowed above it (its contents follow it
        // there in turn), so a deep chain comes back as a bag holding the rest side by side.
        if (depth >= kMaxContainerDepth) {
            ++report_.movedUp;
            state.layer = -1;
        }
        while (depth >= kMaxContainerDepth && container->GetContainer()) {
            container = container->GetContainer();
            --depth;
        }
        if (o->IsContainer()) placedDepth_[o->GetSerial()] = depth + 1;
        if (state.layer != -1) {
            CMobile* wearer = container->AsMobile();
            if (!wearer || !o->EquipOn(wearer, state.layer)) {
                Drop(state, DropReason::kNotWorn);
                return false;
            }
            return true;
        }
        if (!o->AddToContainer(container, o->GetLocation())) return true;  // detached: below
        if (o->GetContainer() == container && !o->GetPrevSibling() &&
            !KeepsOrderedContents(container)) {
            auto it = lastChild_.find(container);
            if (it != lastChild_.end() && IsObjectAlive(it->second.second, it->second.first) &&
                it->second.first->GetContainer() == container) {
                ObjectFieldAccess::MoveAfter(o, it->second.first);
            }
        }
        lastChild_[container] = {o, o->GetSerial()};
        return true;
    }
    const Location at = o->GetLocation();
    if (!g_sectorGrid.Contains(at.x, at.y)) {
        Drop(state, DropReason::kOffGrid);
        return false;
    }
    o->PlaceInWorld(at);
    if (o->IsContainer()) placedDepth_[o->GetSerial()] = 0;
    if (lastInCell_ && IsObjectAlive(lastInCellSerial_, lastInCell_) &&
        !lastInCell_->GetContainer() && !lastInCell_->IsDetached() &&
        g_sectorGrid.CellIndexOf(lastInCell_->GetLocation()) == g_sectorGrid.CellIndexOf(at)) {
        ObjectFieldAccess::MoveAfter(o, lastInCell_);
    }
    lastInCell_ = o;
    lastInCellSerial_ = o->GetSerial();
    return true;
}

bool RecordLoader::Finish(ObjectLoadState& state, std::pmr::vector<u32>& loaded) {
    CItem* o = state.object;
    // A master's link names the master itself (as the writer saves it): one naming another
    // serial would take the parts bound to that one for its own, and delete them with it.
    if (CMultiInstance* multi = o->GetMultiInstance();
        multi && o->GetSerial() != 0 && multi->GetMasterSerial() != o->GetSerial()) {
        multi->SetMasterSerial(o->GetSerial());
        ++report_.mastersRelinked;
    }
    if (state.playerSerialTaken) {
        report_.error = "the character with serial " + std::to_string(state.serial) +
                        " has the serial of another object";
        Drop(state, DropReason::kDuplicate);
        return false;
    }
    ObjectFieldAccess::ReverseObjectLists(o);
    if (o->GetSerial() == 0) state.discard = true;
    if (state.hasHome && o->GetType() != kNoHomeGraphic) o->SetHome(state.home);
    if (state.bookStatus >= 0 && IsBook(o)) {
        SetObjectVariable(o, "bookStatus", kTypeInt, ScriptListValue::Int(state.bookStatus & 0xFF));
    }
    if (CWeapon* weapon = o->AsWeapon()) {
        if (state.weaponRequest >= 0) {
            const int n = static_cast<int>(GetTileInfo(o->GetType()).value & 0xFFFF);
            if (n < 0 || n >= WeaponTemplateTable::kSlots || !g_weaponTemplates.Get(n)) {
                weapon->SetTemplateNumber(kNoWeaponTemplate);
                state.discard = true;
                state.reason = DropReason::kBadWeaponTemplate;
            } else {
                weapon->SetTemplateNumber(n);
            }
        }
        const int n = weapon->GetWeaponTemplate();
        if (n >= WeaponTemplateTable::kSlots || !g_weaponTemplates.Get(n)) {
            state.discard = true;
            state.reason = DropReason::kBadWeaponTemplate;
        }
    }
    if (state.bookCount >= 0) {
        if (IsBook(o)) {
            SetObjectVariable(o, "bookPages", kTypeInt,
                              ScriptListValue::Int(state.bookCount & 0xFFFF));
        } else if (IsReadOnlyBook(*o)) {
            SetBookNumber(*o, state.bookCount);
        }
    }
    o->RestoreWeightOverride();
    // The alignment bytes are not saved: they follow from the resources read back.
    if (CMobile* m = o->AsMobile()) DeriveAlignmentFlags(*m);
    // A character's freeze stays only for a reason its record gives: its own mark or a move
    // type of 0. Older saves kept the freeze of a death on the resurrected, who could then
    // never walk again.
    if (CPlayer* player = o->AsPlayer(); player && !state.freezeKept && player->GetMoveType() != 0)
        player->SetMobFlag(kMobFrozen, false);
    if (state.discard) {
        Drop(state, state.reason);
        return true;
    }
    // A character stands in the world; it is never loaded into a container or onto a wearer.
    if (o->IsPlayer()) {
        state.container = 0;
        state.layer = -1;
    }
    if (!Link(state)) return true;
    ObjectFieldAccess::RestoreAfterLinking(state);
    if (!state.corpseItems.empty()) corpses_.emplace_back(o->GetSerial(), state.corpseItems);
    const u32 serial = o->GetSerial();
    if (o->IsSectorResources()) {
        const int cell = g_sectorGrid.CellIndexOf(o->GetLocation());
        if (cell >= 0 && !o->GetContainer() && !g_sectorGrid.GetResources(cell)) {
            g_sectorGrid.SetResources(cell, static_cast<CSectorResources*>(o));
        } else {
            Drop(state, DropReason::kDuplicate);
            return true;
        }
    }
    // False when a handler of its creation deleted it.
    if (!AttachTypeScript(o)) return true;
    o->SetStatus(static_cast<u8>(o->GetStatus() & ~kStatusNoTriggers));
    if (ObjScripts::HasAny(o->ScriptAttachments())) {
        if (g_deferLoadedTriggers) {
            g_loadedTriggerQueue.push_back(serial);
        } else {
            loaded.push_back(serial);
        }
    }
    if (o->IsDetached() && !o->IsPlayer()) {
        state.object = o;
        Drop(state, DropReason::kDetached);
        return true;
    }
    if (state.master != 0) DeferFollower(o, state.master);
    if (o->GetType() == kTradeContainerGraphic) g_loadedTradeContainers.push_back(serial);
    // A character saved on duty as a game master is on the game-master list again.
    if (CPlayer* player = o->AsPlayer()) player->AnnounceLoadedGameMaster();
    ++report_.loaded;
    return true;
}

void RecordLoader::ResolveCorpses() {
    for (const auto& [serial, items] : corpses_) {
        CCorpse* corpse = dynamic_cast<CCorpse*>(g_objectManager.FindBySerial(serial));
        if (!corpse) continue;
        for (const auto& [layer, itemSerial] : items) {
            CItem* item = g_objectManager.FindBySerial(itemSerial);
            if (item && item->GetContainer() == corpse) corpse->worn[layer] = item;
        }
    }
}

}  // namespace

int DynamicLoadReport::DroppedTotal() const {
    int total = 0;
    for (int n : dropped)
        total += n;
    return total;
}

const char* DropReasonName(DropReason reason) {
    switch (reason) {
        case DropReason::kNoId:
            return "no id";
        case DropReason::kDuplicate:
            return "duplicate serial";
        case DropReason::kNoContainer:
            return "no container";
        case DropReason::kNotWorn:
            return "cannot be worn";
        case DropReason::kOffGrid:
            return "outside the world";
        case DropReason::kBadWeaponTemplate:
            return "bad weapon template";
        case DropReason::kDetached:
            return "left detached";
        default:
            return "?";
    }
}

int ParseObjectRecords(const u8* bytes, size_t length, DynamicLoadReport& report) {
    if (!bytes || length < 1) return 0;
    RecordReader reader{reinterpret_cast<const char*>(bytes),
                        reinterpret_cast<const char*>(bytes) + length,
                        {},
                        {},
                        {},
                        nullptr};
    // A cell's lookups come from one stretch of memory, most cells' from the stack: a load
    // reads tens of thousands of cells, and a heap allocation for each container in each would
    // cost more than the lookups themselves.
    alignas(std::max_align_t) std::byte scratchBytes[8192];
    std::pmr::monotonic_buffer_resource scratch(scratchBytes, sizeof scratchBytes);
    RecordLoader loader(report, &scratch);
    std::pmr::vector<u32> loaded(&scratch);
    SerialLookahead ahead(reader.p, reader.end);
    bool more = reader.Next();
    int result = 0;
    while (more && reader.key == "@") {
        // Asked to end: the rest of the world is not read (a deep or huge save would keep
        // the process for long).
        if (IsQuitting()) {
            report.cutShort = true;
            break;
        }
        ahead.Step();
        ObjectLoadState state;
        {
            ObjectSwitchGuard making(ObjectSwitch::kMakingRecordObject, true);
            state.object = NewObjectOfLetter(reader.value.empty() ? 'd' : reader.value[0]);
        }
        if (state.object->IsWeapon()) state.weaponRequest = 0;
        state.object->SetStatus(static_cast<u8>(state.object->GetStatus() | kStatusNoTriggers));
        more = reader.Next();
        while (more && !reader.key.empty()) {
            ApplyObjectField(state, reader.key, reader.value, reader.readable);
            more = reader.Next();
        }
        if (!loader.Finish(state, loaded)) {
            result = -1;
            break;
        }
        if (more) more = reader.Next();
    }
    loader.ResolveCorpses();
    if (!g_deferLoadedTriggers) {
        for (u32 serial : loaded)
            SendLoadedTrigger(serial);
    }
    return result;
}

int LoadDynamicObjects(const std::vector<u8>& index, const std::vector<u8>& data,
                       const std::string& fileName, DynamicLoadReport* reportOut,
                       size_t recordMarks) {
    DynamicLoadReport local;
    DynamicLoadReport& report = reportOut ? *reportOut : local;
    int result = 0;
    {
        ObjectSwitchGuard loading(ObjectSwitch::kLoading, true);
        // The objects with callbacks join the due order together at the end.
        CallbackBatch callbacks;
        // Every record begins "@=": the lookup by serial is made large enough for all of them
        // at once (a letter in a text only makes it a little larger). A file of little else
        // reserves no more than a world of millions of objects; past that it grows as it goes.
        constexpr size_t kMostReserved = size_t{1} << 22;
        if (recordMarks == kRecordMarksUnknown)
            recordMarks = static_cast<size_t>(std::count(data.begin(), data.end(), kRecordMark));
        g_objectManager.ReserveSerials(std::min(recordMarks, kMostReserved));
        OrderFreeObjectMemory();
        ClearDeferredFollowers();
        g_loadedTradeContainers.clear();
        const int cells = g_sectorGrid.GetCellCount();
        for (int n = 0; n < cells && result == 0 && !report.cutShort; ++n) {
            const u8* record = nullptr;
            size_t length = 0;
            if (SectorRecordAt(index, data, n, record, length))
                result = ParseObjectRecords(record, length, report);
        }
        ResolveDeferredFollowers();
        for (u32 serial : g_loadedTradeContainers)
            ReturnLoadedTradeOffers(g_objectManager.FindBySerial(serial));
        g_loadedTradeContainers.clear();
    }
    if (result != 0) {
        report.error = fileName + ": " + report.error;
        return -1;
    }
    // Every character loaded starts logged out, in the order it was loaded.
    std::vector<CPlayer*> players;
    GetPlayerRegistry().CollectOnline(players);
    for (auto it = players.rbegin(); it != players.rend(); ++it)
        AddLoggedOutPlayer(*it);
    for (int r = 0; r < static_cast<int>(DropReason::kCount); ++r) {
        if (report.dropped[r] == 0) continue;
        const std::string line = fileName + ": dropped " + std::to_string(report.dropped[r]) +
                                 " object(s): " + DropReasonName(static_cast<DropReason>(r));
        GetLogSink().Log(0, 0, 0, "", "load", "error", line.c_str());
    }
    if (report.movedUp != 0) {
        const std::string line =
            fileName + ": " + std::to_string(report.movedUp) + " object(s) lay deeper than " +
            std::to_string(kMaxContainerDepth) +
            " containers; each is kept in the deepest container allowed above it";
        GetLogSink().Log(0, 0, 0, "", "load", "error", line.c_str());
    }
    if (report.mastersRelinked != 0) {
        const std::string line = fileName + ": " + std::to_string(report.mastersRelinked) +
                                 " multi master(s) named another master; each names itself now";
        GetLogSink().Log(0, 0, 0, "", "load", "error", line.c_str());
    }
    return 0;
}

void BeginDeferLoadedTriggers() {
    g_deferLoadedTriggers = true;
}

void EndDeferLoadedTriggers() {
    g_deferLoadedTriggers = false;
    std::vector<u32> queue;
    queue.swap(g_loadedTriggerQueue);
    for (u32 serial : queue)
        SendLoadedTrigger(serial);
}

int QueuedLoadedTriggerCount() {
    return static_cast<int>(g_loadedTriggerQueue.size());
}
