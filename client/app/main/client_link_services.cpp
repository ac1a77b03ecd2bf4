/*
 * Connects the login and network layer to the running client and owns the client link.
 * ShellLoginHooks turns the link's events into changes of the window, the application flags, the
 * map, the world and the desktop. ClientLinkServices creates, polls and deletes the link, and
 * publishes it both as the global client link and through the application's connection pointer.
 * Neither of those owns anything, so they have to be cleared before the link is destroyed.
 */
#include "client/app/main/client_link_services.h"

#include "client/app/shell/client_app.h"
#include "client/app/shell/client_subsystem_services.h"
#include "client/app/shell/main_window.h"
#include "client/data/client_settings.h"
#include "client/data/logs/client_log.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/reading/tips_gump.h"
#include "client/gumps/windows/waiting_gump.h"
#include "client/net/link/client_link.h"
#include "client/net/link/client_packets.h"
#include "client/world/map/client_map.h"
#include "client/world/objects/client_world.h"
#include "client/world/walking/walk_queue.h"
#include "core/packet_writer.h"
#include "platform/browser_launch.h"

void ShellLoginHooks::SetWindowTitle(const std::string& text) {
    SetClientWindowTitle(text.c_str());
}

bool ShellLoginHooks::HardwareProfileChanged(const HardwareProfile& fresh) {
    return ::HardwareProfileChanged(HardwareProfilePath(), fresh);
}

void ShellLoginHooks::QuitClient() {
    TheMainWindow().PostQuit(0);
}

void ShellLoginHooks::ShowMessage(const std::string& text, const std::string& caption) {
    ShowMessageBox(text, caption, false);
}

// Dropped without effect when there is no application, as in SetInGame.
void ShellLoginHooks::SetInWorld(bool on) {
    if (CClientApp* app = CClientApp::Instance()) app->inWorld = on;
}

void ShellLoginHooks::SetInGame(bool on) {
    if (CClientApp* app = CClientApp::Instance()) app->inGame = on;
}

void ShellLoginHooks::EnterWorld(const EnterWorldInfo& info) {
    // The map gets its bounds before the player is placed, so whatever EnterWorld runs already
    // sees the new area.
    CClientMap& map = TheClientMap();
    for (int i = 0; i < 4; ++i)
        map.area[i] = info.bounds[i];
    TheClientWorld().EnterWorld(info.serial, info.body, s16(info.x), s16(info.y), s16(info.z),
                                info.direction, info.map);
}

void ShellLoginHooks::FinishLogin(int) {
    GetClientSubsystemServices().ReadMacros(TheClientSettings().InstallDir());
    GetGumpHostServices().RefreshSpeechLineBark();
    CGumpDesktop& desktop = TheGumpDesktop();
    // The sweep comes before the restore, so it cannot take away windows that the restore has just
    // brought back.
    desktop.DeleteNonWorldGumps();
    desktop.RestoreDesktop();
}

void ShellLoginHooks::ServerChange(const u16 bounds[4], u8 map) {
    CClientMap& m = TheClientMap();
    for (int i = 0; i < 4; ++i)
        m.area[i] = bounds[i];
    m.Recenter(-1, -1, -1, map);
}

void ShellLoginHooks::OpenUrl(const std::string& url) {
    // The browser opens beside the game: a full-screen window would hide it.
    LeaveFullScreen();
    // The player is told only when no browser could be started. A refused address goes to the log,
    // and any other result needs no message.
    switch (platform::OpenWebPage(url)) {
        case platform::BrowserLaunch::kFailed:
            ShowWaitingGump("Web browser not found!", nullptr, 0, false);
            break;
        case platform::BrowserLaunch::kRefused:
            LogClientError("browser", ("not a web address, not opened: " + url).c_str());
            break;
        default:
            break;
    }
}

void ShellLoginHooks::ServerStep(u8 direction) {
    TheWalkQueue().ServerStep(direction);
}

// --- The tips window ---------------------------------------------------------------------------

void ShellLoginHooks::ShowTip(int kind, u32, const std::string& text) {
    ClientLink* link = TheClientLink();
    if (link == nullptr) return;
    TipsLink tips;
    tips.requestTip = [](u8 direction) {
        // The tips window can outlive the connection it was opened under, so both callbacks look
        // the link up when they run instead of capturing the pointer.
        ClientLink* l = TheClientLink();
        if (l == nullptr) return;
        u8 buffer[8];
        PacketWriter w(buffer, sizeof buffer);
        // The request carries the last tip's number and a direction, so the answer depends on the
        // link's state at the moment of the click.
        BuildTipRequestPacket(w, u16(l->state.lastTip), direction);
        l->Send(w);
    };
    tips.setShowTips = [](bool on) {
        if (ClientLink* l = TheClientLink()) l->state.showTips = on;
    };
    TheGumpDesktop().Open<CTipsGump>(CTipsGump::LinesOf(text), kind == 0, link->state.showTips,
                                     std::move(tips));
}

ClientLinkServices::ClientLinkServices() = default;

ClientLinkServices::~ClientLinkServices() {
    DeleteConnection();
}

void ClientLinkServices::CreateConnection() {
    // A second call replaces the link, and the global pointer is set to the new one straight
    // afterwards.
    link_.reset(new ClientLink(hooks_));
    SetTheClientLink(link_.get());
    if (CClientApp* app = CClientApp::Instance()) {
        const ClientOptions& o = app->options;
        // The new link's state is seeded from the application's options and player record. This
        // happens only at creation, so options changed later do not reach a link that already
        // exists through this class.
        ClientStateRecord& s = link_->state;
        s.accountName = o.acctId;
        s.accountLastName = o.acctLastName;
        s.accountPassword = o.acctPassword;
        s.nextLoginKey = o.nextLoginKey;
        s.playerName = app->playerName;
        s.playerPassword = o.password;
        s.showTips = o.showTips;
        s.lastTip = o.lastTip;
        s.currentVer = o.currentVer;
        link_->loginServerCount = int(o.loginServers.size());
        app->connection = &link_->Connection();
    }
}

void ClientLinkServices::PollConnection() {
    if (!link_) return;
    link_->Poll();
    // Taken again after every poll, so the application follows if polling has put another
    // connection in place.
    if (CClientApp* app = CClientApp::Instance()) app->connection = &link_->Connection();
}

// Without a link the answer is false.
bool ClientLinkServices::ConnectionCompressionOn() {
    return link_ && link_->Stream().compression;
}

void ClientLinkServices::SendKeepAlive(int) {
    if (!link_) return;
    // Two bytes of room for the ping; the argument is not used.
    u8 buffer[2];
    PacketWriter w(buffer, sizeof buffer);
    BuildPingPacket(w);
    link_->Send(w);
}

void ClientLinkServices::DeleteConnection() {
    // Both outside pointers are cleared while the link still exists, so nobody is left holding a
    // freed one. The global pointer is cleared only if it is this object's link. Calling this
    // twice is harmless, which lets the destructor call it whatever happened before.
    if (CClientApp* app = CClientApp::Instance()) app->connection = nullptr;
    if (TheClientLink() == link_.get()) SetTheClientLink(nullptr);
    link_.reset();
}
