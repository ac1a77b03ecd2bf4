#pragma once
// A recording stand-in for the login handlers' hooks: every call is one line in `calls`, the
// window title and the in-world and in-game flags are kept, and nothing else happens (no
// window, no world, no quit). A link is given it when made.
#include <string>
#include <vector>

#include "client/net/login/client_login_hooks.h"

class RecordingLoginHooks : public ClientLoginHooks {
public:
    void SetWindowTitle(const std::string& text) override {
        title = text;
        Record("SetWindowTitle " + text);
    }
    bool HardwareProfileChanged(const HardwareProfile&) override {
        Record("HardwareProfileChanged");
        return false;
    }
    void QuitClient() override { Record("QuitClient"); }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        Record("ShowMessage " + caption + ": " + text);
    }
    void EnterWorld(const EnterWorldInfo& info) override {
        Record("EnterWorld " + std::to_string(info.serial) + " " + std::to_string(info.x) + " " +
               std::to_string(info.y) + " " + std::to_string(info.z));
    }
    void ServerChange(const u16 bounds[4], u8 map) override {
        Record("ServerChange " + std::to_string(bounds[2]) + "x" + std::to_string(bounds[3]) + " " +
               std::to_string(map));
    }
    void SetInWorld(bool on) override {
        inWorld = on;
        Record(on ? "SetInWorld 1" : "SetInWorld 0");
    }
    void SetInGame(bool on) override {
        inGame = on;
        Record(on ? "SetInGame 1" : "SetInGame 0");
    }
    void FinishLogin(int chosenSlot) override {
        Record("FinishLogin " + std::to_string(chosenSlot));
    }
    void OpenUrl(const std::string& url) override { Record("OpenUrl " + url); }
    void ShowTip(int kind, u32 number, const std::string& text) override {
        Record("ShowTip " + std::to_string(kind) + " " + std::to_string(number) + " " + text);
    }
    void ServerStep(u8 direction) override { Record("ServerStep " + std::to_string(direction)); }

    // Every call, one line each ("SetInWorld 1", "EnterWorld <serial> <x> <y> <z>", ...).
    std::vector<std::string> calls;
    bool inWorld = false;
    bool inGame = false;
    std::string title;

protected:
    void Record(const std::string& call) { calls.push_back(call); }
};
