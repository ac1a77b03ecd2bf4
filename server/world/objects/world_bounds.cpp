#include "server/world/objects/world_bounds.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/log_sink.h"
#include "core/zq_assert.h"
#include "platform/clock.h"
#include "script/language/script_class.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_instance.h"
#include "script/runtime/script_manager.h"
#include "script/runtime/script_thread.h"
#include "server/world/items/item.h"
#include "server/world/objects/base_object.h"
#include "server/world/objects/object_templates.h"
#include "server/world/persistence/world_save.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/rules_services.h"
#include "server/world/time/timed_callbacks.h"

namespace {

// The reckoning of the header's comment.
constexpr u64 kScriptShare = kMaxObjectVariableBytes +
                             u64{kMaxScriptWorldObjects} * kLargestItemRecordBytes +
                             u64{kMaxScriptWorldNpcs} * kLargestNpcRecordBytes +
                             u64{kMaxScriptWorldCallbacks} * kCallbackSaveBytes +
                             u64{kMaxScriptResourceEntries} * kResourceEntrySaveBytes;
static_assert(kScriptShare == 417'497'728);
static_assert(kScriptShare * 5 < u64{kMaxSaveFileBytes} * 4,
              "what scripts may make fills under four fifths of the largest save");
constexpr u64 kReserveShare = u64{kWorldClassObjectsReserve} * kLargestItemRecordBytes +
                              u64{kWorldClassNpcsReserve} * kLargestNpcRecordBytes +
                              u64{kWorldClassResourceEntriesReserve} * kResourceEntrySaveBytes;
static_assert(kScriptShare + kReserveShare == 444'925'728);
static_assert((kScriptShare + kReserveShare) * 20 < u64{kMaxSaveFileBytes} * 17,
              "with the world's classes' reserve, under 85 % of the largest save");
static_assert(u64{kMaxScriptWorldStatics} * kStaticSaveBytes < kMaxSaveFileBytes / 32,
              "the statics scripts may place fill a small part of the largest statics save");

struct BoundInfo {
    s64 most;
    s64 forAnyClass;  // past it only a class holding fewer than classShare adds
    s64 classShare;
    s64 reserve;  // past `most`, kept for the world's classes
    const char* noun;
};
constexpr BoundInfo kBounds[] = {
    {kMaxScriptWorldObjects, kScriptWorldObjectsForAnyClass, kMostObjectsOfAFillingClass,
     kWorldClassObjectsReserve, "objects"},
    {kMaxScriptWorldNpcs, kScriptWorldNpcsForAnyClass, kMostNpcsOfAFillingClass,
     kWorldClassNpcsReserve, "NPCs"},
    {kMaxScriptWorldCallbacks, kMaxScriptWorldCallbacks, 0, 0, "timed callbacks"},
    {kMaxScriptResourceEntries, kMaxScriptResourceEntries, 0, kWorldClassResourceEntriesReserve,
     "resource entries"},
    {kMaxScriptWorldStatics, kMaxScriptWorldStatics, 0, 0, "statics"},
};
constexpr int kBoundCount = static_cast<int>(std::size(kBounds));
static_assert(kScriptWorldObjectsForAnyClass < kMaxScriptWorldObjects &&
              kScriptWorldNpcsForAnyClass < kMaxScriptWorldNpcs);

// A class's refusals of one bound, folded to a line a minute.
constexpr u32 kRefusalLineIntervalMs = 60'000;
struct RefusalFold {
    u32 lastLineMs = 0;
    u64 unlogged = 0;
    bool logged = false;
};

// A class by its number (objects keep the number, not the class, which a reload replaces):
// what it holds of the objects and NPCs its handlers made, and its refusals. Number 0 stands
// for the game's own steps.
struct MakerRecord {
    std::string name;
    s64 held[2] = {};  // WorldBound::kObjects, kNpcs
    RefusalFold refusals[kBoundCount];
};

// Lookups by a view of the name, so that a creation inside a handler makes no string.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const noexcept {
        return std::hash<std::string_view>()(name);
    }
};

struct Makers {
    std::vector<MakerRecord> records = std::vector<MakerRecord>(1);
    std::unordered_map<std::string, u16, NameHash, std::equal_to<>> byName;
    // The class asked for last, and its number (kNoMaker: none yet).
    std::string lastName;
    u16 lastNumber = kNoMaker;
};
Makers& TheMakers() {
    // Never destroyed: objects that outlive the statics still count themselves out.
    static Makers* makers = new Makers;
    return *makers;
}

// Past this many class names (more than any archive holds) the rest share the last number.
constexpr size_t kMostMakers = 0xFFFF;

u16 LookUpMaker(Makers& makers, std::string_view name) {
    if (auto found = makers.byName.find(name); found != makers.byName.end()) return found->second;
    if (makers.records.size() > kMostMakers) return static_cast<u16>(kMostMakers);
    const u16 number = static_cast<u16>(makers.records.size());
    makers.records.emplace_back().name = std::string(name);
    makers.byName.emplace(std::string(name), number);
    return number;
}

// A handler that makes objects in a loop asks for its own class again and again: the class
// asked for last is answered by a comparison of its name, not a lookup of its hash (which cost
// a script's every creation over a hundred instructions). Kept out of RunningMaker: inlined
// there, it made every call save and restore registers, so that a creation while no handler
// runs (a load, the game's own spawning), which asks for no number, cost some twenty.
[[gnu::noinline]] u16 MakerNumber(std::string_view name) {
    Makers& makers = TheMakers();
    if (makers.lastNumber == kNoMaker || name != makers.lastName) {
        makers.lastNumber = LookUpMaker(makers, name);
        makers.lastName = name;
    }
    return makers.lastNumber;
}

// What the class holds of the objects or the NPCs (of the objects for the resource entries,
// which come with them).
s64& HeldOf(MakerRecord& maker, WorldBound bound) {
    return maker.held[bound == WorldBound::kNpcs ? 1 : 0];
}

// What all classes hold of the objects or the NPCs: asked only past a bound, by a class of the
// world's templates within its share.
s64 HeldByAllClasses(WorldBound bound) {
    s64 all = 0;
    for (MakerRecord& maker : TheMakers().records)
        all += HeldOf(maker, bound);
    return all;
}

// What a class holds against a bound's reserve: its NPCs for the NPCs', its objects for the
// objects' and for the resource entries', which come with objects.
WorldBound HeldAgainst(WorldBound bound) {
    return bound == WorldBound::kNpcs ? WorldBound::kNpcs : WorldBound::kObjects;
}

// The share of the reserve each class the templates name may hold, of the objects or the NPCs
// it holds against the bound; -1 for a bound without a reserve, or a class that is none of
// them.
s64 ReserveShare(const MakerRecord& maker, WorldBound bound) {
    const CTemplateTable& templates = g_templateTable;
    if (kBounds[static_cast<int>(bound)].reserve == 0 || !templates.NamesScriptClass(maker.name))
        return -1;
    return kBounds[static_cast<int>(HeldAgainst(bound))].reserve /
           std::max(templates.ScriptClassCount(), 1);
}

// Whether the class, of the world's templates and holding fewer than its share, may add one
// more past the bound: while what the reserve holds stays within it. That is what all classes
// hold past the bound of objects or NPCs (only the reserve takes them past it); for the
// resource entries, which no class holds, the world's count past the bound.
bool DrawsOnReserve(MakerRecord& cls, WorldBound bound, s64 count, s64 share) {
    if (share < 0 || HeldOf(cls, HeldAgainst(bound)) >= share) return false;
    const BoundInfo& info = kBounds[static_cast<int>(bound)];
    const s64 used = bound == WorldBound::kResourceEntries ? count : HeldByAllClasses(bound);
    return used < info.most + info.reserve;
}

}  // namespace

const std::string& MakerName(u16 maker) {
    return TheMakers().records[maker].name;
}

u16 MakerNamed(std::string_view className) {
    if (className.empty() || className.size() > kMaxScriptClassNameBytes) return kNoMaker;
    return MakerNumber(className);
}

s64 ClassHolds(std::string_view className, WorldBound bound) {
    Makers& makers = TheMakers();
    auto found = makers.byName.find(className);
    return found == makers.byName.end() ? 0 : HeldOf(makers.records[found->second], bound);
}

u16 RunningMaker() {
    const CScriptThread* run = CurrentScriptThread();
    const CScriptInstance* instance = run ? run->GetInstance() : nullptr;
    if (!instance) return kNoMaker;
    // On an object a handler made, the handler runs for that object's maker, which is already
    // the root of what made it; on the game's own (kNoMaker) for its own class. Only items
    // carry scripts (an instance binds to the attachment set the object services answer for
    // items alone), so the object is taken as one without asking its class, which cost every
    // creation a call more.
    const CBaseObject* object = instance->GetObject();
    ZQ_ASSERT(!object || object->IsDynamic(), "a script runs on an item or on nothing");
    const CItem* item = static_cast<const CItem*>(object);
    if (item && item->GetMaker() != kNoMaker) return item->GetMaker();
    return MakerNumber(instance->GetClass()->name);
}

void CountHeld(u16 maker, WorldBound bound, int change) {
    if (maker == kNoMaker) return;
    s64& held = HeldOf(TheMakers().records[maker], bound);
    held += change;
    ZQ_ASSERT(held >= 0, "a class holds no fewer objects than none");
}

s64 WorldBoundCount(WorldBound bound) {
    switch (bound) {
        case WorldBound::kObjects:
            return g_liveObjects.items;
        case WorldBound::kNpcs:
            return GetNpcCounters().live;
        case WorldBound::kCallbacks:
            return TimedCallbackCount();
        case WorldBound::kResourceEntries:
            return static_cast<s64>(ResourceEntriesInUse());
        case WorldBound::kStatics:
            return g_liveObjects.staticsInUse;
    }
    return 0;
}

bool ScriptMayAdd(WorldBound bound, const char* builtin) {
    const BoundInfo& info = kBounds[static_cast<int>(bound)];
    const s64 count = WorldBoundCount(bound);
    if (count < info.forAnyClass) return true;
    const u16 maker = RunningMaker();
    MakerRecord& cls = TheMakers().records[maker];
    const bool holdsOne = bound == WorldBound::kObjects || bound == WorldBound::kNpcs;
    const s64 held = holdsOne ? HeldOf(cls, bound) : 0;
    const bool filling = maker != kNoMaker && holdsOne && held >= info.classShare;
    if (count < info.most && !filling) return true;
    const s64 share = maker == kNoMaker ? -1 : ReserveShare(cls, bound);
    if (DrawsOnReserve(cls, bound, count, share)) return true;

    RefusalFold& fold = cls.refusals[static_cast<int>(bound)];
    const u32 now = platform::NowMs();
    if (fold.logged && now - fold.lastLineMs < kRefusalLineIntervalMs) {
        ++fold.unlogged;
        return false;
    }
    std::string line = std::string(builtin) + " refused";
    if (maker != kNoMaker) {
        line += " in class " + cls.name;
        // Where the code is another class's, run on an object made for this one, the line
        // names both: the class to read and the class that holds.
        const std::string& ran = CurrentScriptThread()->GetInstance()->GetClass()->name;
        if (ran != cls.name) line += ", whose object ran class " + ran;
    }
    line += ": the world holds " + std::to_string(count) + " " + info.noun;
    if (count < info.most) {
        line += ", " + std::to_string(held) + " of them made by this class, and a class holding " +
                std::to_string(info.classShare) + " adds none past " +
                std::to_string(info.forAnyClass);
    } else {
        line += ", and scripts add none past " + std::to_string(info.most);
        const s64 holds = HeldOf(cls, HeldAgainst(bound));
        if (share >= 0 && holds >= share) {
            line += "; a class of the templates adds past it while it holds fewer than " +
                    std::to_string(share) + " (this one holds " + std::to_string(holds) + ")";
        } else if (share >= 0) {
            line += ", nor the classes of the templates past " +
                    std::to_string(info.most + info.reserve);
        }
    }
    if (fold.unlogged > 0) line += "; " + std::to_string(fold.unlogged) + " more refused since";
    fold.logged = true;
    fold.lastLineMs = now;
    fold.unlogged = 0;
    GetLogSink().Log(0, 0, 0, "", "script", "error", line.c_str());
    return false;
}

bool ScriptMayAddItem(const char* builtin) {
    return ScriptMayAdd(WorldBound::kObjects, builtin) &&
           ScriptMayAdd(WorldBound::kResourceEntries, builtin);
}
