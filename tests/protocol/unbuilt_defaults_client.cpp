// The client's rows of the check: every service slot whose interface has defaults, read after
// InstallClientServices and the link's creation, as the client thread makes them.
#include <typeinfo>

#include "client/app/main/client_services.h"
#include "client/app/shell/client_subsystem_services.h"
#include "client/data/pictures/gump_art.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/options/options_services.h"
#include "client/gumps/ingame/world/map_gump_walker.h"
#include "client/net/handlers/chat_packet_handlers.h"
#include "client/net/input/speech_line.h"
#include "client/net/link/client_link.h"
#include "client/net/login/client_login_hooks.h"
#include "client/net/login/login_front_end.h"
#include "client/net/object_window_hooks.h"
#include "client/net/text_window_hooks.h"
#include "client/world/bark_views.h"
#include "client/world/world_effects.h"
#include "client/world/world_hooks.h"
#include "tests/protocol/unbuilt_defaults.h"

namespace unbuilt {

namespace {

// T is deduced as the interface the getter returns, but typeid on a reference to a polymorphic
// object gives the class it was created as, which is what a row needs. The interface name is given
// by hand and must match the spelling in the sources, because FindDefaultsInForce looks it up
// there as text.
template <class T>
InstalledService Row(const char* interfaceName, T& installed) {
    return {interfaceName, PlainClassName(typeid(installed).name())};
}

}  // namespace

std::vector<InstalledService> InstallClientServicesAsTheGameDoes() {
    InstallClientServices();
    // This goes through the subsystem services, so they must be installed first. The link it makes
    // supplies the last two rows.
    GetClientSubsystemServices().CreateConnection();
    std::vector<InstalledService> rows = {
        Row("ClientSubsystemServices", GetClientSubsystemServices()),
        Row("MapGumpWalker", TheMapGumpWalker()),
        Row("GumpHostServices", GetGumpHostServices()),
        Row("ObjectWindowHooks", TheObjectWindowHooks()),
        Row("SpeechLineHost", TheSpeechLineHost()),
        Row("OptionsServices", TheOptionsServices()),
        Row("TextWindowHooks", TheTextWindowHooks()),
        Row("ChatWindowHooks", TheChatWindowHooks()),
        Row("WorldHooks", TheWorldHooks()),
        Row("WorldEffects", TheWorldEffects()),
        Row("BarkViews", TheBarkViews()),
        Row("GumpArtServices", GetGumpArtServices()),
        // The world view's objects are no slot: every kind the client makes draws itself.
        {"CDisplayObject", kEveryLeaf},
    };
    // The front end and the login hooks hang on the link, not on a slot of their own. Without a
    // link both rows are left out, and not-built defaults of their interfaces would then be
    // reported as having no row.
    if (ClientLink* link = TheClientLink()) {
        rows.push_back(Row("LoginFrontEnd", link->FrontEnd()));
        rows.push_back(Row("ClientLoginHooks", link->Hooks()));
    }
    return rows;
}

// The connection is deleted while the installed subsystem services are still in their slot, since
// the call goes through them. Only then are the slots reset, one for each slot row above.
void RemoveClientServices() {
    GetClientSubsystemServices().DeleteConnection();
    SetClientSubsystemServices(nullptr);
    SetMapGumpWalker(nullptr);
    SetGumpHostServices(nullptr);
    SetObjectWindowHooks(nullptr);
    SetSpeechLineHost(nullptr);
    SetOptionsServices(nullptr);
    SetTextWindowHooks(nullptr);
    SetChatWindowHooks(nullptr);
    SetWorldHooks(nullptr);
    SetWorldEffects(nullptr);
    SetBarkViews(nullptr);
    SetGumpArtServices(nullptr);
}

}  // namespace unbuilt
