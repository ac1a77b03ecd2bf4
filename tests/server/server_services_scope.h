#pragma once
// For tests that want the real world: puts the server's real services in force for the life
// of the object (InstallServerServices, as the main loop does at start-up, binding the
// builtins afresh) and puts back afterwards what was in force before, the builtins' handlers
// with it.
#include <utility>

#include "script/runtime/builtin_binding.h"
#include "script/runtime/script_services.h"
#include "script/runtime/script_world_link.h"
#include "script/runtime/trigger_services.h"
#include "server/admin/staff_services.h"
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
#include "server/world/rules_services.h"
#include "server/world/time/timed_callbacks.h"
#include "server/world/world_load_services.h"
#include "server/world/world_services.h"

class ServerServicesScope {
public:
    // Every service is put back as it was (the test's doubles).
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
          script_(SetScriptServices(nullptr)),
          scriptObjects_(SetScriptObjectServices(nullptr)),
          scriptTime_(SetScriptTimeServices(nullptr)),
          triggers_(SetTriggerServices(nullptr)),
          builtins_(SetBuiltinHandlers({})) {
        InstallServerServices();
    }
    ~ServerServicesScope() {
        SetStaffDesk(staffDesk_);
        SetPlayerLifeServices(playerLife_);
        SetNetServices(net_);
        SetWorldLoadServices(worldLoad_);
        SetPacketServices(packets_);
        SetShopReports(shops_);
        SetWorldServices(world_);
        SetNpcServices(npcs_);
        SetNpcLoadLimits(nullptr);
        SetRulesServices(rules_);
        SetAreaServices(area_);
        SetMagicItemLinks(magicItems_);
        SetScriptServices(script_);
        SetScriptObjectServices(scriptObjects_);
        SetScriptTimeServices(scriptTime_);
        SetTriggerServices(triggers_);
        SetProtocolWorldServices(protocolWorld_);
        SetCallbackAction(7, nullptr);  // object speech, installed with the world builtins
        SetBuiltinHandlers(std::move(builtins_));
        SetSavedClockSource(nullptr);
    }
    ServerServicesScope(const ServerServicesScope&) = delete;
    ServerServicesScope& operator=(const ServerServicesScope&) = delete;

private:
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
    ScriptServices* script_;
    ScriptObjectServices* scriptObjects_;
    ScriptTimeServices* scriptTime_;
    TriggerServices* triggers_;
    BuiltinHandlers builtins_;
};
