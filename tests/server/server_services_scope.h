#pragma once
// For tests that want the real world: puts the server's real services in force for the life
// of the object (InstallServerServices, as the main loop does at start-up, binding the
// builtins afresh) and puts back afterwards what was in force before: every service it
// replaced, the player registry, the object speech callback, the builtins' handlers and the
// moons' clock.
#include <utility>

#include "script/runtime/builtin_binding.h"
#include "script/runtime/script_services.h"
#include "script/runtime/script_world_link.h"
#include "script/runtime/trigger_services.h"
#include "server/admin/staff_services.h"
#include "server/area/moons.h"
#include "server/frame/server_services.h"
#include "server/net/protocol_world_services.h"
#include "server/net/services/net_services.h"
#include "server/rules/shop_reports.h"
#include "server/world/area_services.h"
#include "server/world/items/magic_item_links.h"
#include "server/world/mobiles/npc_load_limits.h"
#include "server/world/npc_services.h"
#include "server/world/packet_services.h"
#include "server/world/persistence/world_save.h"
#include "server/world/players/player_registry.h"
#include "server/world/rules_services.h"
#include "server/world/time/timed_callbacks.h"
#include "server/world/world_load_services.h"
#include "server/world/world_services.h"

class ServerServicesScope {
public:
    ServerServicesScope()
        : staffDesk_(SetStaffDesk(nullptr)),
          playerLife_(SetPlayerLifeServices(nullptr)),
          net_(SetNetServices(nullptr)),
          worldLoad_(SetWorldLoadServices(nullptr)),
          rules_(SetRulesServices(nullptr)),
          area_(SetAreaServices(nullptr)),
          magicItems_(SetMagicItemLinks(nullptr)),
          protocolWorld_(SetProtocolWorldServices(nullptr)),
          world_(SetWorldServices(nullptr)),
          npcs_(SetNpcServices(nullptr)),
          packets_(SetPacketServices(nullptr)),
          shops_(SetShopReports(nullptr)),
          npcLimits_(SetNpcLoadLimits(nullptr)),
          script_(SetScriptServices(nullptr)),
          scriptObjects_(SetScriptObjectServices(nullptr)),
          scriptTime_(SetScriptTimeServices(nullptr)),
          triggers_(SetTriggerServices(nullptr)),
          players_(SetPlayerRegistry(nullptr)),
          speech_(SetCallbackAction(kObjectSpeechAction, nullptr)),
          builtins_(SetBuiltinHandlers({})) {
        InstallServerServices();
    }
    // Put back in the order they were taken, last first: the test's doubles come back in
    // force, so that what the test's own tear-down deletes frees what it carries through them.
    ~ServerServicesScope() {
        SetBuiltinHandlers(std::move(builtins_));
        SetCallbackAction(kObjectSpeechAction, speech_);
        SetPlayerRegistry(players_);
        SetTriggerServices(triggers_);
        SetScriptTimeServices(scriptTime_);
        SetScriptObjectServices(scriptObjects_);
        SetScriptServices(script_);
        SetNpcLoadLimits(npcLimits_);
        SetShopReports(shops_);
        SetPacketServices(packets_);
        SetNpcServices(npcs_);
        SetWorldServices(world_);
        SetProtocolWorldServices(protocolWorld_);
        SetMagicItemLinks(magicItems_);
        SetAreaServices(area_);
        SetRulesServices(rules_);
        SetWorldLoadServices(worldLoad_);
        SetNetServices(net_);
        SetPlayerLifeServices(playerLife_);
        SetStaffDesk(staffDesk_);
        // No reader of these is asked which one it had: they go back to none, and the moons
        // take the light of a world without a clock again.
        SetSavedClockSource(nullptr);
        g_moons.SetClock(nullptr);
        g_moons.Update(0);
    }
    ServerServicesScope(const ServerServicesScope&) = delete;
    ServerServicesScope& operator=(const ServerServicesScope&) = delete;

private:
    static constexpr int kObjectSpeechAction = 7;  // installed with the world builtins

    StaffDesk* staffDesk_;
    PlayerLifeServices* playerLife_;
    NetServices* net_;
    WorldLoadServices* worldLoad_;
    RulesServices* rules_;
    AreaServices* area_;
    MagicItemLinks* magicItems_;
    ProtocolWorldServices* protocolWorld_;
    WorldServices* world_;
    NpcServices* npcs_;
    PacketServices* packets_;
    ShopReports* shops_;
    NpcLoadLimits* npcLimits_;
    ScriptServices* script_;
    ScriptObjectServices* scriptObjects_;
    ScriptTimeServices* scriptTime_;
    TriggerServices* triggers_;
    CPlayerRegistry* players_;
    CallbackAction speech_;
    BuiltinHandlers builtins_;
};
