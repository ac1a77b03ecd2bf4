#pragma once
// The client subsystems' entry points for tests: installed fresh for every test (and one made by
// a test installs itself over it for its lifetime), it does nothing, answers "no" (the music and
// sound switches keep their setting; the cursor timer always has work), shows the back buffer as
// it stands for the world-view frame and, between Start and Take, records in order the name of
// every entry point called (from any thread).
#include <mutex>
#include <string>
#include <vector>

#include "client/app/shell/client_subsystem_services.h"

class ClientSubsystemTrace : public ClientSubsystemServices {
public:
    ClientSubsystemTrace() : previous_(SetClientSubsystemServices(this)) {}
    ~ClientSubsystemTrace() override { SetClientSubsystemServices(previous_); }
    ClientSubsystemTrace(const ClientSubsystemTrace&) = delete;
    ClientSubsystemTrace& operator=(const ClientSubsystemTrace&) = delete;

    // Clears the trace and starts recording.
    void Start();
    // Whether the entry point was called since Start (recording goes on).
    bool Has(const std::string& name);
    // The trace so far; recording stops.
    std::vector<std::string> Take();

    // A key that runs a macro (0: none does).
    u32 macroKey = 0;

    void CreateMultiPlacement() override { Note("CreateMultiPlacement"); }
    void CursorSetDrawEnabled(int) override { Note("CursorSetDrawEnabled"); }
    void SoundInit() override { Note("SoundInit"); }
    void CreateWorldViewGumps() override { Note("CreateWorldViewGumps"); }
    void CreateSpeechLine() override { Note("CreateSpeechLine"); }
    void CreateConnection() override { Note("CreateConnection"); }
    void ShowSystemMessage(const std::string&, int, int) override { Note("ShowSystemMessage"); }
    void MusicPlayTrack(int, bool, bool) override { Note("MusicPlayTrack"); }
    void ReadMacros(const std::string&) override { Note("ReadMacros"); }
    void PollConnection() override { Note("PollConnection"); }
    void SoundUpdate() override { Note("SoundUpdate"); }
    bool ConnectionCompressionOn() override {
        Note("ConnectionCompressionOn");
        return false;
    }
    void PathWalkerStep() override { Note("PathWalkerStep"); }
    void MusicUpdate() override { Note("MusicUpdate"); }
    void CursorUpdate() override { Note("CursorUpdate"); }
    void WalkQueueStepTick() override { Note("WalkQueueStepTick"); }
    void MobilesTick() override { Note("MobilesTick"); }
    void WeatherTick() override { Note("WeatherTick"); }
    void GumpDesktopUpdate() override { Note("GumpDesktopUpdate"); }
    void DrawWorldViewFrame() override;
    void SendKeepAlive(int) override { Note("SendKeepAlive"); }
    void SaveDesktop() override { Note("SaveDesktop"); }
    int PendingWarModeRequest() override {
        Note("PendingWarModeRequest");
        return -1;
    }
    bool PlayerInWarMode() override {
        Note("PlayerInWarMode");
        return false;
    }
    void SetWarMode(int) override { Note("SetWarMode"); }
    bool OptionsGumpCaptureKey(u32, u32) override {
        Note("OptionsGumpCaptureKey");
        return false;
    }
    bool RunMacroForKey(u32 virtualKey, bool, bool, bool) override {
        Note("RunMacroForKey");
        return virtualKey == macroKey && macroKey != 0;
    }
    void RunMacroNumber(u32) override { Note("RunMacroNumber"); }
    bool SpeechLineOnKeyDown(u32, u32) override {
        Note("SpeechLineOnKeyDown");
        return false;
    }
    void GiveSpeechLineFocus() override { Note("GiveSpeechLineFocus"); }
    bool CursorTimerStep(int, int) override {
        Note("CursorTimerStep");
        return true;
    }
    void SendTextCommand(int, const std::string&) override { Note("SendTextCommand"); }
    void SendHelpRequest() override { Note("SendHelpRequest"); }
    bool IsMusicEnabled() override {
        Note("IsMusicEnabled");
        return musicEnabled_;
    }
    void SetMusicEnabled(bool on) override {
        Note("SetMusicEnabled");
        musicEnabled_ = on;
    }
    bool IsSoundEnabled() override {
        Note("IsSoundEnabled");
        return soundEnabled_;
    }
    void SetSoundEnabled(bool on) override {
        Note("SetSoundEnabled");
        soundEnabled_ = on;
    }
    void LanguageCleanup() override { Note("LanguageCleanup"); }
    void DeleteSpeechLine() override { Note("DeleteSpeechLine"); }
    void DeleteConnection() override { Note("DeleteConnection"); }
    void EndJournal() override { Note("EndJournal"); }

private:
    void Note(const char* name);

    ClientSubsystemServices* previous_;
    std::mutex mutex_;
    bool tracing_ = false;
    std::vector<std::string> trace_;
    bool musicEnabled_ = true;
    bool soundEnabled_ = true;
};
