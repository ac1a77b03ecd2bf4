// The server's rows of the check: every service slot whose interface has defaults, read after
// InstallServerServices as the main loop calls it.
#include <optional>
#include <typeinfo>

#include "server/admin/live_edits.h"
#include "server/net/protocol_world_services.h"
#include "server/net/services/net_services.h"
#include "server/net/staff_desk.h"
#include "server/player/player_life.h"
#include "server/rules/shop_reports.h"
#include "server/world/area_services.h"
#include "server/world/items/magic_item_links.h"
#include "server/world/npc_services.h"
#include "server/world/objects/template_creation.h"
#include "server/world/packet_services.h"
#include "server/world/rules_services.h"
#include "server/world/world_load_services.h"
#include "server/world/world_services.h"
#include "tests/protocol/unbuilt_defaults.h"
#include "tests/server/server_services_scope.h"

namespace unbuilt {

namespace {

// Lives from the install call to the remove call, so the installed services outlast the function
// that sets them up.
std::optional<ServerServicesScope> g_server;

// Takes the object by reference: for a polymorphic T, typeid then gives the class of the object
// really installed, while a copy would give only the interface.
template <class T>
InstalledService Row(const char* interfaceName, T& installed) {
    return {interfaceName, PlainClassName(typeid(installed).name())};
}

}  // namespace

// A repeated call destroys the earlier scope before building the new one. The rows carry class
// names, so the test can remove the services first and check the rows afterwards.
std::vector<InstalledService> InstallServerServicesAsTheGameDoes() {
    g_server.emplace();
    // Read only after the emplace above. Each string must match the interface's class name in the
    // sources, which is how a row is tied to its defaults.
    return {
        Row("StaffDesk", GetStaffDesk()),
        Row("PlayerLifeServices", GetPlayerLifeServices()),
        Row("ProtocolWorldServices", GetProtocolWorldServices()),
        Row("PacketServices", GetPacketServices()),
        Row("NetServices", GetNetServices()),
        Row("WorldLoadServices", GetWorldLoadServices()),
        Row("AreaServices", GetAreaServices()),
        Row("RulesServices", GetRulesServices()),
        Row("NpcServices", GetNpcServices()),
        Row("WorldServices", GetWorldServices()),
        Row("MagicItemLinks", GetMagicItemLinks()),
        Row("TemplateLinks", GetTemplateLinks()),
        Row("ShopReports", GetShopReports()),
        Row("DataChangeLog", GetDataChangeLog()),
    };
}

// Does nothing when no scope is held.
void RemoveServerServices() {
    g_server.reset();
}

}  // namespace unbuilt
