#include "server/frame/server_services.h"

#include <string>

#include "core/log_sink.h"
#include "script/builtins/language_builtins.h"
#include "script/runtime/script_runtime.h"
#include "script/runtime/script_world_link.h"
#include "script/runtime/trigger_services.h"
#include "server/admin/editor_commands.h"
#include "server/admin/live_edits.h"
#include "server/admin/login_scripts.h"
#include "server/admin/staff_services.h"
#include "server/area/moons.h"
#include "server/area/region_area_services.h"
#include "server/frame/load_governor.h"
#include "server/frame/script_time_link.h"
#include "server/frame/tick_latency_stats.h"
#include "server/frame/time_manager.h"
#include "server/net/protocol_world_services.h"
#include "server/net/senders/shop_senders.h"
#include "server/net/services/local_connection.h"
#include "server/net/services/protocol_packet_services.h"
#include "server/rules/crime.h"
#include "server/rules/magic_item_names.h"
#include "server/rules/npc/npc_rules.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/trade_session.h"
#include "server/world/mobiles/npc_load_limits.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"
#include "server/world/world_model_services.h"
#include "server/world/world_script_link.h"

namespace {

// The protocol's world answers: the game clock and calendar, and the world entry's steps
// (open trades, an object held from last time, the guard zone and the combat target).
class ClockProtocolServices : public ProtocolWorldServices {
public:
    void GameClock(int& hour, int& minute, int& pulseInMinute) override {
        hour = g_timeManager.GetHour();
        minute = g_timeManager.GetMinute();
        pulseInMinute = g_timeManager.GetPulseInMinute();
    }
    int GameDay() override { return g_timeManager.GetDay(); }
    void CalendarNow(GameDate& out) override {
        const GameCalendar& now = g_timeManager.GetCalendar();
        out.year = now.year;
        out.month = now.month;
        out.week = now.week;
        out.day = now.day;
        out.hour = now.hour;
        out.minute = now.minute;
        out.second = now.pulseInMinute * 60 / kPulsesPerGameMinute;
    }
    void UpdateGuardZone(CPlayer& player) override { player.UpdateGuardZone(); }
    void RestoreTrades(CPlayer& player) override { TradeSessionList::ResendFor(&player); }
    void RestoreHeldObject(CPlayer& player) override { player.ReturnHeldItem(); }
    void ResendCombatTarget(CPlayer& player) override { player.ResendCombatTarget(); }
};

// The world's object packets, with every static placed or taken away in play recorded in the
// world-data change log.
class ServerPacketServices : public ProtocolPacketServices {
public:
    void NoteStaticsChanged(int cell) override { RecordStaticsChange(cell); }
};

// The handlers of the script builtins: the language's own and the world's. The lists are
// fixed in the code, so a fault is a defect the tests name; the rows of a faulty list stay
// unbound (their builtins stop the script that calls them) and the log says why.
void BindAllBuiltins() {
    std::string error;
    const bool language = BindLanguageBuiltins(error);
    const bool world = BindWorldBuiltins(error);
    if (!language || !world) GetLogSink().Log(0, 0, 0, "", "script", "error", error.c_str());
}

// The load governor's limits on NPC speed and births.
class GovernorNpcLimits : public NpcLoadLimits {
public:
    int SpeedCap() const override { return g_loadGovernor.NpcDelayCap(); }
    bool IsSpawnBlocked() const override { return g_loadGovernor.IsNpcSpawnBlocked() != 0; }
};

}  // namespace

void InstallServerServices() {
    static StaffConnectionServices net;
    static WorldModelServices world;
    static ScriptRuntimeServices script;
    static ClockTimeServices time;
    static ClockProtocolServices protocol;
    static ServerPacketServices packets;
    static CPlayerRegistry players;
    static RegionAreaServices area;
    static NpcRules npcs;
    static GameRules rules;
    static GovernorNpcLimits npcLimits;
    static EffectMagicItemLinks magicItems;
    static ProtocolShopReports shops;
    SetNetServices(&net);
    SetWorldLoadServices(&net);
    SetAreaServices(&area);
    SetWorldServices(&world);
    SetScriptServices(&script);
    SetScriptObjectServices(&WorldScriptObjectServices());
    SetTriggerServices(&WorldScriptTriggerServices());
    SetScriptTimeServices(&time);
    SetProtocolWorldServices(&protocol);
    SetPacketServices(&packets);
    SetShopReports(&shops);
    SetPlayerRegistry(&players);
    SetNpcServices(&npcs);
    SetRulesServices(&rules);
    SetNpcLoadLimits(&npcLimits);
    g_moons.SetClock([](int& hour, int& minute) {
        hour = g_timeManager.GetHour();
        minute = g_timeManager.GetMinute();
    });
    SetSavedClockSource([] { return g_timeManager.ClockToSave(); });
    SetMagicItemLinks(&magicItems);
    InstallStaffServices();
    SetTickTimingSource([](s32& mean, s32& peak) {
        mean = g_tickLatencyStats.ringMean;
        peak = g_tickLatencyStats.ringPeak;
    });
    BindAllBuiltins();
}
