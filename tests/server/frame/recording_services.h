/*
 * Swaps the process-wide service pointers for fakes that write their calls as text into one list
 * owned by RecordingServices, which the fakes hold by reference. Constructing that struct installs
 * the world, script, net, rules and area fakes and the log output, and destroying it takes them
 * out again. The banks fake is built but not installed, so a test hands it over itself. The script
 * fake reads serials through RecordingWorld::SerialOf and ids through FakeInstances, so the
 * objects and instances passed to it must come from those two.
 */
#pragma once
// Recording stand-ins for the subsystems the world tick and the load governor call. Every
// call is appended to one shared trace, so a test sees which entry points ran in which order.
// The world keeps a small table of fake objects and NPCs; the script side answers messages
// from a table and can run a test's code inside a handler.
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/log_sink.h"
#include "platform/clock.h"
#include "script/runtime/script_services.h"
#include "server/area/resource_bank.h"
#include "server/frame/time_manager.h"
#include "server/world/time/script_scheduler.h"
#include "server/net/services/net_services.h"
#include "server/world/area_services.h"
#include "server/world/rules_services.h"
#include "server/world/world_services.h"
#include "tests/doubles/default_doubles.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/doubles/server/empty_world.h"
#include "tests/doubles/server/offline_net.h"
#include "tests/doubles/server/regionless_area.h"
#include "tests/doubles/server/scriptless_world.h"
#include "tests/doubles/server/witnessless_rules.h"

namespace testing_services {

using Trace = std::vector<std::string>;

// Fixes the text that tests compare against: Call("DecayTick", 5) gives "DecayTick(5)", and the
// two-number form gives "RunSpawnPass(2,0)" with no space after the comma.
inline std::string Call(const char* name, long long a) {
    return std::string(name) + "(" + std::to_string(a) + ")";
}
inline std::string Call(const char* name, long long a, long long b) {
    return std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")";
}

// Script instances are opaque to the tick: tests name them by small numbers.
struct FakeInstances {
    // The values are never read; an instance is just the address of a slot, and its id is the
    // slot's index. Get(3) returns the address of slots[3], and IdOf subtracts the start of the
    // array to get 3 back. The result has a meaning only for pointers that Get of this same object
    // returned.
    std::array<int, 64> slots{};
    // at() throws for a number outside 0 to 63, so a wrong id stops the test instead of yielding a
    // stray pointer.
    CScriptInstance* Get(int n) { return reinterpret_cast<CScriptInstance*>(&slots.at(n)); }
    int IdOf(CScriptInstance* p) const {
        return static_cast<int>(reinterpret_cast<const int*>(p) - slots.data());
    }
};

class RecordingWorld : public EmptyWorld {
public:
    explicit RecordingWorld(Trace& trace) : trace_(trace) {}

    // This is what a CBaseObject pointer from this world really points to. Such a pointer may be
    // compared, passed around or given to SerialOf, but using any real CBaseObject member through
    // it would read memory that is not there.
    struct FakeObject {
        u32 serial;
    };

    // Objects and NPCs (an NPC is an object listed in its mobile-table bucket).
    void AddObject(u32 serial) {
        // The map owns the object through a pointer, so its address stays the same while other
        // serials come and go. Adding a serial again frees the earlier object, and pointers to
        // that one dangle.
        objects_[serial] = std::make_unique<FakeObject>(FakeObject{serial});
    }
    void AddNpc(u32 serial) {
        AddObject(serial);
        // The low six bits choose the bucket, so serials 1, 65 and 129 all land in bucket 1, in
        // the order they were added. Add an NPC serial once only, because Remove takes out a
        // single bucket entry.
        buckets_[serial & 0x3F].push_back(serial);
    }
    // Serves plain objects and NPCs alike: a serial that is in no bucket leaves the lists as they
    // are, and an unknown one changes nothing. The other NPCs of the bucket keep their order.
    void Remove(u32 serial) {
        objects_.erase(serial);
        auto& b = buckets_[serial & 0x3F];
        for (size_t i = 0; i < b.size(); ++i) {
            if (b[i] == serial) {
                b.erase(b.begin() + static_cast<long>(i));
                break;
            }
        }
    }
    bool Has(u32 serial) const { return objects_.count(serial) != 0; }
    static u32 SerialOf(CBaseObject* object) {
        return reinterpret_cast<FakeObject*>(object)->serial;
    }
    size_t CountObjects() const { return objects_.size(); }

    // Set by the test: CountOnline answers with online and CountLiveItems with liveItems. Neither
    // follows the objects in the table.
    u16 online = 0;
    s32 liveItems = 0;
    std::vector<u32> deleted;

    // Answers null once a serial has been removed, which lets a test check how its caller treats a
    // stale serial. This lookup and the two bucket walks below leave no trace entry.
    CBaseObject* FindBySerial(u32 serial) override {
        auto it = objects_.find(serial);
        return it == objects_.end() ? nullptr : reinterpret_cast<CBaseObject*>(it->second.get());
    }
    void DecayTick(s32 pulse) override { trace_.push_back(Call("DecayTick", pulse)); }
    s32 CountLiveItems() override {
        trace_.push_back("CountLiveItems");
        return liveItems;
    }
    void DeleteSelf(CBaseObject* object) override {
        // The serial is copied first because Remove frees the object, after which the pointer must
        // not be read.
        const u32 serial = SerialOf(object);
        trace_.push_back(Call("DeleteSelf", serial));
        deleted.push_back(serial);
        Remove(serial);
    }
    void NpcHeartbeatSweep() override { trace_.push_back("NpcHeartbeatSweep"); }
    void NpcStateSweep() override { trace_.push_back("NpcStateSweep"); }
    // Zero stands for an empty bucket here and for the end of the walk in NextNpcInBucket, so a
    // fake NPC must not have serial 0.
    u32 FirstNpcInBucket(int bucket) override {
        const auto& b = buckets_.at(static_cast<size_t>(bucket));
        return b.empty() ? 0 : b.front();
    }
    // Searches for the serial afresh at each step instead of keeping a position. With 1, 65 and
    // 129 in the bucket, 1 gives 65 and 129 gives 0. A serial removed in the meantime also gives
    // 0, so a caller that deletes the current NPC has to fetch the next one first.
    u32 NextNpcInBucket(u32 serial) override {
        const auto& b = buckets_[serial & 0x3F];
        // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an
        // empty bucket.
        for (size_t i = 0; i + 1 < b.size(); ++i) {
            if (b[i] == serial) return b[i + 1];
        }
        return 0;
    }
    void CombatHeartBeat(s32 pulse) override { trace_.push_back(Call("CombatHeartBeat", pulse)); }
    void CountDownMobileLights() override { trace_.push_back("CountDownMobileLights"); }
    int RunAllCallbacks() override {
        trace_.push_back("RunAllCallbacks");
        return 0;
    }
    u16 CountOnline() override {
        trace_.push_back("CountOnline");
        return online;
    }
    void AddPlayAgeToAll(int amount) override { trace_.push_back(Call("AddPlayAgeToAll", amount)); }
    void TickAll() override { trace_.push_back("TickAll"); }
    void StrikeRandomPlayers(int count) override {
        trace_.push_back(Call("StrikeRandomPlayers", count));
    }
    void ExpireBulletinMessages(int day) override {
        trace_.push_back(Call("ExpireBulletinMessages", day));
    }

private:
    Trace& trace_;
    std::map<u32, std::unique_ptr<FakeObject>> objects_;
    std::array<std::vector<u32>, kMobileTableBuckets> buckets_;
};

class RecordingScript : public ScriptServices {
public:
    RecordingScript(Trace& trace, FakeInstances& instances)
        : trace_(trace), instances_(instances) {}

    // Manual clock stepped by every trigger sent, to spend the deferred queue's budget.
    ManualClock* clock = nullptr;
    // With a clock set, each sendTrigger moves it on by this much after recording the call: at 5
    // ms, three triggers use up 15 ms. With no clock, the time stays as it is.
    u32 msPerTrigger = 0;
    // Message answers by serial (absent: 0), and code run inside a message handler.
    std::map<u32, int> messageAnswers;
    std::function<void(u32 serial)> inMessageHandler;
    // Objects the instances are attached to, and code run while a schedule fires.
    std::map<int, u32> instanceObjects;
    std::function<void(int instance)> onInstanceLookup;

    void ReleaseQueuedScriptValues() override { trace_.push_back("ReleaseQueuedScriptValues"); }
    void ReleaseQueuedScriptInstances() override {
        trace_.push_back("ReleaseQueuedScriptInstances");
    }
    int sendTrigger(CBaseObject* object, int trigger, CScriptInstance* instance) override {
        trace_.push_back("sendTrigger(" + std::to_string(RecordingWorld::SerialOf(object)) + "," +
                         std::to_string(trigger) + "," + std::to_string(instances_.IdOf(instance)) +
                         ")");
        if (clock) clock->Advance(msPerTrigger);
        return 1;
    }
    int SendScriptMessage(CBaseObject* object, const char* message, int number) override {
        const u32 serial = RecordingWorld::SerialOf(object);
        trace_.push_back(std::string("SendScriptMessage(") + std::to_string(serial) + "," +
                         message + "," + std::to_string(number) + ")");
        // The answer is fetched before the handler code runs, so a change that code makes to
        // messageAnswers counts from the next message on. The serial is already a copy, so the
        // handler may also delete the object.
        int answer = messageAnswers.count(serial) ? messageAnswers[serial] : 0;
        if (inMessageHandler) inMessageHandler(serial);
        return answer;
    }
    u32 GetInstanceObjectSerial(CScriptInstance* instance) override {
        const int id = instances_.IdOf(instance);
        // The hook runs before the map is read, the reverse of the order in SendScriptMessage, so
        // it can attach or detach the instance and change this very answer. An instance without an
        // entry answers 0.
        if (onInstanceLookup) onInstanceLookup(id);
        return instanceObjects.count(id) ? instanceObjects[id] : 0;
    }

private:
    Trace& trace_;
    FakeInstances& instances_;
};

class RecordingNet : public OfflineNet {
public:
    explicit RecordingNet(Trace& trace) : trace_(trace) {}
    bool editLockHeld = false;
    bool IsEditLockHeld() override {
        trace_.push_back("IsEditLockHeld");
        return editLockHeld;
    }
    void CheckEditLockIdle() override { trace_.push_back("CheckEditLockIdle"); }
    int BuildTimePacket(u8* buffer, int hour, int minute, int pulseInMinute) override {
        trace_.push_back("BuildTimePacket");
        // Names NetServices explicitly, so its own packet builder fills the buffer whatever
        // OfflineNet does, and the bytes shown by SendToAll are the ones it built.
        return NetServices::BuildTimePacket(buffer, hour, minute, pulseInMinute);
    }
    const char* GetWorldName() override {
        trace_.push_back("GetWorldName");
        return OfflineNet::GetWorldName();
    }
    // Writes the packet as two-digit hex with single spaces: the bytes 0x1B, 0x00 become
    // "SendToAll(1b 00)", and a length of 0 gives "SendToAll()".
    void SendToAll(const u8* packet, int length) override {
        std::string s = "SendToAll(";
        char hex[4];
        for (int i = 0; i < length; ++i) {
            std::snprintf(hex, sizeof hex, "%02x", packet[i]);
            s += (i ? " " : "") + std::string(hex);
        }
        trace_.push_back(s + ")");
    }

private:
    Trace& trace_;
};

class RecordingRules : public WitnesslessRules {
public:
    explicit RecordingRules(Trace& trace) : trace_(trace) {}
    void SkillTableStep() override { trace_.push_back("SkillTableStep"); }

private:
    Trace& trace_;
};

class RecordingArea : public RegionlessArea {
public:
    explicit RecordingArea(Trace& trace) : trace_(trace) {}

private:
    Trace& trace_;
};

// The resource banks' tick entries, recorded (a CTimeManager is given it explicitly).
class RecordingBanks : public CResourceBankManager {
public:
    explicit RecordingBanks(Trace& trace) : trace_(trace) {}
    // A const method can still append, since constness does not reach through the reference to the
    // trace.
    void LogSpawnStatistics(const char*) const override { trace_.push_back("LogSpawnStatistics"); }
    bool IsFastSpawning() const override {
        trace_.push_back("IsFastSpawning");
        return fastSpawning;
    }
    void RunSpawnPass(int kind, int restricted) override {
        trace_.push_back(Call("RunSpawnPass", kind, restricted));
    }
    void RestartRegrowth() override { trace_.push_back("RestartRegrowth"); }
    void RegrowStep() override { trace_.push_back("RegrowStep"); }

private:
    Trace& trace_;
};

// Installs every recording service for the lifetime of the object, with the log entries
// going into the same trace as "log(source,severity,message)"; puts the test's default
// doubles back and drops anything left in the deferred trigger queue afterwards.
struct RecordingServices {
    // Declared ahead of the fakes and the log output that refer to it, so it is built before them
    // and destroyed after them.
    Trace trace;
    FakeInstances instances;
    RecordingWorld world{trace};
    RecordingScript script{trace, instances};
    RecordingNet net{trace};
    RecordingRules rules{trace};
    RecordingArea area{trace};
    RecordingBanks banks{trace};

    RecordingServices() {
        SetWorldServices(&world);
        SetScriptServices(&script);
        SetNetServices(&net);
        SetRulesServices(&rules);
        SetAreaServices(&area);
        // The counters are global, so they are cleared here and again in the destructor to keep
        // one test's counts out of the next.
        GetNpcCounters() = NpcCounters{};
        previousOutput_ = GetLogSink().SetOutput(&logToTrace_);
    }
    // The globals point at members of this object, so they must be redirected before those members
    // die. The services go back to the default doubles, not to whatever was installed earlier;
    // only the log output gets its previous value. The queues are emptied after the switch, so
    // whatever that calls adds nothing to the trace.
    ~RecordingServices() {
        SetWorldServices(&doubles::Current<EmptyWorld>());
        SetScriptServices(&doubles::Current<ScriptlessRuntime>());
        SetNetServices(&doubles::Current<OfflineNet>());
        SetRulesServices(&doubles::Current<WitnesslessRules>());
        SetAreaServices(&doubles::Current<RegionlessArea>());
        GetNpcCounters() = NpcCounters{};
        GetLogSink().SetOutput(previousOutput_);
        // Whatever a test left queued or waiting goes, as with a world that ends.
        ResetDeferredTriggers();
        TheScriptScheduler().Reset();
    }
    // A copy's fakes would still refer to the first object's trace, and its destructor would
    // uninstall services that are still in use.
    RecordingServices(const RecordingServices&) = delete;
    RecordingServices& operator=(const RecordingServices&) = delete;

    // Log entries go into the trace as "log(source,severity,message)".
    struct LogToTrace : LogOutput {
        explicit LogToTrace(Trace& t) : trace(t) {}
        // Entries are not passed on to previousOutput_, so the earlier output receives nothing
        // from the sink while this one is installed.
        void Write(const LogEntryView& e) override {
            trace.push_back(std::string("log(") + e.source + "," + e.severity + "," + e.message +
                            ")");
        }
        void EndStartup() override {}
        Trace& trace;
    };
    LogToTrace logToTrace_{trace};
    LogOutput* previousOutput_ = nullptr;

    // The trace entries that start with `prefix`, in order.
    std::vector<std::string> Only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& s : trace) {
            // An entry shorter than the prefix compares unequal and is left out, while an empty
            // prefix selects everything. Ending the prefix with "(", as in "log(", keeps out
            // longer names that begin alike.
            if (s.compare(0, prefix.size(), prefix) == 0) out.push_back(s);
        }
        return out;
    }
};

}  // namespace testing_services
