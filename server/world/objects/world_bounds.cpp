#include "server/world/objects/world_bounds.h"

#include <string>

#include "core/log_sink.h"
#include "script/language/script_class.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_instance.h"
#include "script/runtime/script_thread.h"
#include "server/world/objects/base_object.h"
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
static_assert(u64{kMaxScriptWorldStatics} * kStaticSaveBytes < kMaxSaveFileBytes / 32,
              "the statics scripts may place fill a small part of the largest statics save");

struct BoundInfo {
    s64 most;
    const char* noun;
    const char* site;  // of the refusals' log line, which a handler run folds
};
constexpr BoundInfo kBounds[] = {
    {kMaxScriptWorldObjects, "objects", "world bound: objects"},
    {kMaxScriptWorldNpcs, "NPCs", "world bound: NPCs"},
    {kMaxScriptWorldCallbacks, "timed callbacks", "world bound: callbacks"},
    {kMaxScriptResourceEntries, "resource entries", "world bound: resource entries"},
    {kMaxScriptWorldStatics, "statics", "world bound: statics"},
};

std::string RunningClassName() {
    const CScriptThread* run = CurrentScriptThread();
    const CScriptInstance* instance = run ? run->GetInstance() : nullptr;
    return instance ? instance->GetClass()->name : std::string();
}

}  // namespace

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
    if (count < info.most) return true;
    const std::string cls = RunningClassName();
    const std::string line = std::string(builtin) + " refused" +
                             (cls.empty() ? std::string() : " in class " + cls) +
                             ": the world holds " + std::to_string(count) + " " + info.noun +
                             ", and scripts add none past " + std::to_string(info.most);
    GetLogSink().LogRepeating(info.site, 0, 0, 0, "", "script", "error", line.c_str());
    return false;
}
