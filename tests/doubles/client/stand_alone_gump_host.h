#pragma once
// The gump framework's host for a program that runs windows without the rest of the client (a
// benchmark, a fuzz target): nothing is shown, asked, opened or recorded; files are named as
// given. Header only, installed by whoever makes one.
#include <string>

#include "client/gumps/framework/gump_host_services.h"

class StandAloneGumpHost : public GumpHostServices {
public:
    std::string MakeHDPath(const std::string& name) override { return name; }
    bool AutoArrangeMinimized() override { return false; }
    void SetCursorMode(int) override {}
    void PostQuit() override {}
    bool InGame() override { return true; }
    bool Quitting() override { return false; }
    void ShowMessageBox(const std::string&, const std::string&) override {}
    int RandomBelow(int) override { return 0; }
    u32 DoubleClickTimeMs() override { return 500; }
    std::string MakeCDPath(const std::string& name) override { return name; }
    void Present(const u16*, u32) override {}
    u32 PlayerSerial() override { return 0; }
    int PlayerBody() override { return 0; }
    bool EnteredWorldThisRun() override { return true; }
    int ChosenSlot() override { return 0; }
    u32 BackpackSerial() override { return 0; }
    bool ObjectIsContainer(u32) override { return false; }
    bool ObjectIsMobile(u32) override { return false; }
    void RunActionSequencer() override {}
    void RefreshSpeechLineBark() override {}
    bool CancelPromptOrTarget() override { return false; }
    void RequestUseObject(u32) override {}
    void RequestStatus(int, u32) override {}
    void BeginPickPlayer(CGump*) override {}
    void SetOpenSkillsOnList() override {}
    CGump* MakeWindow(int, u32, int, int, bool) override { return nullptr; }
    CGump* MakeStatusWindow(u32, bool) override { return nullptr; }
    CGump* MakeFightingBar(int, int) override { return nullptr; }
    CGump* MakeSpellIcon(int, int, int) override { return nullptr; }
    void SpeechLineCharacter(u32) override {}
};
