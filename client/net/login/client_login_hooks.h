#pragma once
// What the login packet handlers ask of the rest of the client: the window title, the
// hardware-profile store, the client world on entering it (player, map, walk queue, roof
// level, welcome text, back buffer), the end of the login (macros, gumps, desktop), the web
// browser, tips, the walk queue's forced step and the client's normal quit.
//
// The link is given them when made: the client's are ShellLoginHooks, tests give a recording
// double.
#include <string>

#include "client/net/login/hardware_profile.h"
#include "platform/types.h"

struct EnterWorldInfo {
    u32 serial = 0;
    u16 body = 0;
    u16 x = 0, y = 0, z = 0;
    u8 direction = 0;
    u8 map = 0;
    u16 bounds[4] = {0, 0, 0, 0};  // x, y, width, height in cells
};

class ClientLoginHooks {
public:
    virtual ~ClientLoginHooks() = default;

    virtual void SetWindowTitle(const std::string& text) = 0;
    // Stores the fresh profile when it differs from the stored one; true when it did (the
    // caller sends 0xA4).
    virtual bool HardwareProfileChanged(const HardwareProfile& fresh) = 0;
    // The client's normal quit (the quit message), never a process exit.
    virtual void QuitClient() = 0;
    // A message box the player acknowledges.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;

    // The world steps of entering the world: player object and serial, world bounds, reset
    // of the client world, placement and recentring, welcome message, back buffer, roof.
    virtual void EnterWorld(const EnterWorldInfo& info) = 0;
    virtual void ServerChange(const u16 bounds[4], u8 map) = 0;
    virtual void SetInWorld(bool on) = 0;
    virtual void SetInGame(bool on) = 0;
    // Macros, world view visible, speech-line bark, gump clean-up, saved desktop.
    virtual void FinishLogin(int chosenSlot) = 0;
    virtual void OpenUrl(const std::string& url) = 0;
    virtual void ShowTip(int kind, u32 number, const std::string& text) = 0;
    // The walk queue's server-driven step (packet 0x97).
    virtual void ServerStep(u8 direction) = 0;
};
