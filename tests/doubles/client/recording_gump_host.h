#pragma once
// The gump framework's host for tests: records instead of showing, quitting, boxing or asking
// the server (one line each in `calls`); the options, the player, the slot and the random draws
// are steerable, and presented frames are kept in screen order. Installed fresh for every test;
// one made by a test installs itself over it for its lifetime.
#include <string>
#include <vector>

#include "client/gumps/framework/gump_host_services.h"

class RecordingGumpHost : public GumpHostServices {
public:
    RecordingGumpHost() : previous_(SetGumpHostServices(this)) {}
    ~RecordingGumpHost() override { SetGumpHostServices(previous_); }
    RecordingGumpHost(const RecordingGumpHost&) = delete;
    RecordingGumpHost& operator=(const RecordingGumpHost&) = delete;

    bool AutoArrangeMinimized() override { return autoArrange; }
    void SetCursorMode(int mode) override { Record("CursorMode " + std::to_string(mode)); }
    void PostQuit() override { Record("PostQuit"); }
    bool InGame() override { return inGame; }
    bool Quitting() override { return false; }
    void ShowMessageBox(const std::string& text, const std::string&) override {
        Record("MessageBox " + text);
    }
    int RandomBelow(int n) override;
    u32 DoubleClickTimeMs() override { return 500; }
    std::string MakeHDPath(const std::string& name) override { return directory + "/" + name; }
    // The client settings' data directory, as the running client's.
    std::string MakeCDPath(const std::string& name) override;
    void Present(const u16* screen, u32 ringOffset) override;

    u32 PlayerSerial() override { return playerSerial; }
    int PlayerBody() override { return playerBody; }
    bool EnteredWorldThisRun() override { return enteredWorld; }
    int ChosenSlot() override { return slot; }
    u32 BackpackSerial() override { return backpackSerial; }
    bool ObjectIsContainer(u32) override { return false; }
    bool ObjectIsMobile(u32) override { return false; }

    void RunActionSequencer() override { Record("RunActionSequencer"); }
    void RefreshSpeechLineBark() override {}
    void SpeechLineCharacter(u32 character) override {
        Record("SpeechLineCharacter " + std::to_string(character));
    }
    bool CancelPromptOrTarget() override { return false; }
    void RequestUseObject(u32 serial) override {
        Record("RequestUseObject " + std::to_string(serial));
    }
    void RequestStatus(int type, u32 serial) override {
        Record("RequestStatus " + std::to_string(type) + " " + std::to_string(serial));
    }
    void BeginPickPlayer(CGump*) override { Record("BeginPickPlayer"); }
    void SetOpenSkillsOnList() override { Record("SetOpenSkillsOnList"); }
    // Makes no window: records "MakeWindow <art>" (or "MakeWindow container <art>").
    CGump* MakeWindow(int artId, u32, int, int, bool container) override {
        Record(std::string(container ? "MakeWindow container " : "MakeWindow ") +
               std::to_string(artId));
        return nullptr;
    }
    CGump* MakeStatusWindow(u32, bool small) override {
        Record(std::string("MakeStatusWindow ") + (small ? "small" : "full"));
        return nullptr;
    }
    CGump* MakeFightingBar(int, int) override {
        Record("MakeFightingBar");
        return nullptr;
    }
    CGump* MakeSpellIcon(int, int, int spellIndex) override {
        Record("MakeSpellIcon " + std::to_string(spellIndex));
        return nullptr;
    }

    std::vector<std::string> calls;
    bool autoArrange = true;
    bool inGame = false;
    u32 seed = 1;
    // Draws answered first, in order, before the generator's.
    std::vector<int> scripted;
    u32 playerSerial = 0x1234;
    int playerBody = 400;
    bool enteredWorld = true;
    int slot = 0;
    u32 backpackSerial = 0;
    std::string directory = "/tmp";
    int presents = 0;
    std::vector<u16> presented;

protected:
    void Record(const std::string& call);

private:
    GumpHostServices* previous_;
};
