/*
 * Lets a test see which subsystem entry points the client called and in what order. The
 * constructor swaps the object in as the current services and keeps the pointer it displaced,
 * which the destructor puts back. Each override passes its name to Note and then calls the base
 * class, so behaviour and return values stay those of the base; a key equal to macroKey is the one
 * exception. A test calls Start after its setup, runs the client, may ask Has along the way, and
 * ends with Take. One mutex guards the trace and the recording flag.
 */
#pragma once
// A recording implementation of the client subsystems' entry points: installed for its
// lifetime, it answers as the empty one does and, between Start and Take, records in order the
// name of every entry point called (from any thread).
#include <mutex>
#include <string>
#include <vector>

#include "client/app/shell/client_subsystem_services.h"

// Objects of this class must be destroyed in the reverse order of their creation, since each one
// restores whatever was installed when it was made. An entry point without an override here still
// works but leaves no mark in the trace, so a new one needs an override to be seen.
class ClientSubsystemTrace : public ClientSubsystemServices {
public:
    // SetClientSubsystemServices installs the new pointer and returns the one it replaces, so a
    // single call both saves and swaps.
    ClientSubsystemTrace() : previous_(SetClientSubsystemServices(this)) {}
    // The body runs before the members are destroyed, so the previous services are back in place
    // while the mutex and the trace still exist.
    ~ClientSubsystemTrace() override { SetClientSubsystemServices(previous_); }
    // A copy would hold the same previous_ and restore it a second time, possibly over services
    // installed later.
    ClientSubsystemTrace(const ClientSubsystemTrace&) = delete;
    ClientSubsystemTrace& operator=(const ClientSubsystemTrace&) = delete;

    // Clears the trace and starts recording.
    void Start() {
        // Clearing and switching on happen under one lock, so a call from another thread falls
        // either wholly before the new trace or into it.
        std::lock_guard<std::mutex> lock(mutex_);
        trace_.clear();
        tracing_ = true;
    }
    // Whether the entry point was called since Start (recording goes on).
    bool Has(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Names are compared exactly and with case, so a misspelt name reads as "not called".
        for (const std::string& n : trace_)
            if (n == name) return true;
        return false;
    }
    // The trace so far; recording stops.
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        tracing_ = false;
        // The result is moved out while the lock is still held, as the return value is built
        // before the guard is released. Call Start again before the next recording; it clears what
        // is left.
        return std::move(trace_);
    }

    // The pattern of the overrides: note the name first, so that the trace shows the order of
    // entry, then call the base. The base call is qualified by its class name; without that it
    // would be a virtual call back to this function and recurse without end.
    void CreateMultiPlacement() override {
        Note("CreateMultiPlacement");
        ClientSubsystemServices::CreateMultiPlacement();
    }
    void LoadWordListsDone() override {
        Note("LoadWordListsDone");
        ClientSubsystemServices::LoadWordListsDone();
    }
    void CursorSetDrawEnabled(int on) override {
        Note("CursorSetDrawEnabled");
        ClientSubsystemServices::CursorSetDrawEnabled(on);
    }
    // A repeated call is recorded again each time, whereas the base logs its "not built yet" line
    // only for the first.
    void SoundInit() override {
        Note("SoundInit");
        ClientSubsystemServices::SoundInit();
    }
    void CreateWorldViewGumps() override {
        Note("CreateWorldViewGumps");
        ClientSubsystemServices::CreateWorldViewGumps();
    }
    void CreateSpeechLine() override {
        Note("CreateSpeechLine");
        ClientSubsystemServices::CreateSpeechLine();
    }
    void CreateConnection() override {
        Note("CreateConnection");
        ClientSubsystemServices::CreateConnection();
    }
    // Arguments are passed on but not recorded, here and in the other overrides. A test that cares
    // about the text or hue has to check it some other way.
    void ShowSystemMessage(const std::string& text, int hue, int font) override {
        Note("ShowSystemMessage");
        ClientSubsystemServices::ShowSystemMessage(text, hue, font);
    }
    void MusicPlayTrack(int piece, bool repeat, bool forced) override {
        Note("MusicPlayTrack");
        ClientSubsystemServices::MusicPlayTrack(piece, repeat, forced);
    }
    void ReadMacros(const std::string& installDir) override {
        Note("ReadMacros");
        ClientSubsystemServices::ReadMacros(installDir);
    }
    void PollConnection() override {
        Note("PollConnection");
        ClientSubsystemServices::PollConnection();
    }
    void SoundUpdate() override {
        Note("SoundUpdate");
        ClientSubsystemServices::SoundUpdate();
    }
    bool ConnectionCompressionOn() override {
        Note("ConnectionCompressionOn");
        return ClientSubsystemServices::ConnectionCompressionOn();
    }
    void PathWalkerStep() override {
        Note("PathWalkerStep");
        ClientSubsystemServices::PathWalkerStep();
    }
    void MusicUpdate() override {
        Note("MusicUpdate");
        ClientSubsystemServices::MusicUpdate();
    }
    void CursorUpdate() override {
        Note("CursorUpdate");
        ClientSubsystemServices::CursorUpdate();
    }
    void WalkQueueStepTick() override {
        Note("WalkQueueStepTick");
        ClientSubsystemServices::WalkQueueStepTick();
    }
    void MobilesTick() override {
        Note("MobilesTick");
        ClientSubsystemServices::MobilesTick();
    }
    void WeatherTick() override {
        Note("WeatherTick");
        ClientSubsystemServices::WeatherTick();
    }
    void GumpDesktopUpdate() override {
        Note("GumpDesktopUpdate");
        ClientSubsystemServices::GumpDesktopUpdate();
    }
    void DrawWorldViewFrame() override {
        Note("DrawWorldViewFrame");
        ClientSubsystemServices::DrawWorldViewFrame();
    }
    void SendKeepAlive(int argument) override {
        Note("SendKeepAlive");
        ClientSubsystemServices::SendKeepAlive(argument);
    }
    void SaveDesktop() override {
        Note("SaveDesktop");
        ClientSubsystemServices::SaveDesktop();
    }
    // For entry points that return something, the answer is the base's own, so recording does not
    // alter the caller's path.
    int PendingWarModeRequest() override {
        Note("PendingWarModeRequest");
        return ClientSubsystemServices::PendingWarModeRequest();
    }
    bool PlayerInWarMode() override {
        Note("PlayerInWarMode");
        return ClientSubsystemServices::PlayerInWarMode();
    }
    void SetWarMode(int mode) override {
        Note("SetWarMode");
        ClientSubsystemServices::SetWarMode(mode);
    }
    bool OptionsGumpCaptureKey(u32 virtualKey, u32 keyData) override {
        Note("OptionsGumpCaptureKey");
        return ClientSubsystemServices::OptionsGumpCaptureKey(virtualKey, keyData);
    }
    bool RunMacroForKey(u32 virtualKey, bool ctrl, bool alt, bool shift) override {
        Note("RunMacroForKey");
        // Lets a test pretend that a key has a macro. The modifiers are not compared, and on a
        // match the base is skipped, so nothing is logged for that call.
        if (virtualKey == macroKey) return true;
        return ClientSubsystemServices::RunMacroForKey(virtualKey, ctrl, alt, shift);
    }
    // A key that runs a macro (0: none does).
    u32 macroKey = 0;
    void RunMacroNumber(u32 number) override {
        Note("RunMacroNumber");
        ClientSubsystemServices::RunMacroNumber(number);
    }
    bool SpeechLineOnKeyDown(u32 virtualKey, u32 keyData) override {
        Note("SpeechLineOnKeyDown");
        return ClientSubsystemServices::SpeechLineOnKeyDown(virtualKey, keyData);
    }
    void GiveSpeechLineFocus() override {
        Note("GiveSpeechLineFocus");
        ClientSubsystemServices::GiveSpeechLineFocus();
    }
    bool CursorTimerStep(int x, int y) override {
        Note("CursorTimerStep");
        return ClientSubsystemServices::CursorTimerStep(x, y);
    }
    void SendTextCommand(int type, const std::string& text) override {
        Note("SendTextCommand");
        ClientSubsystemServices::SendTextCommand(type, text);
    }
    void SendHelpRequest() override {
        Note("SendHelpRequest");
        ClientSubsystemServices::SendHelpRequest();
    }
    bool IsMusicEnabled() override {
        Note("IsMusicEnabled");
        return ClientSubsystemServices::IsMusicEnabled();
    }
    void SetMusicEnabled(bool on) override {
        Note("SetMusicEnabled");
        ClientSubsystemServices::SetMusicEnabled(on);
    }
    bool IsSoundEnabled() override {
        Note("IsSoundEnabled");
        return ClientSubsystemServices::IsSoundEnabled();
    }
    void SetSoundEnabled(bool on) override {
        Note("SetSoundEnabled");
        ClientSubsystemServices::SetSoundEnabled(on);
    }
    void LanguageCleanup() override {
        Note("LanguageCleanup");
        ClientSubsystemServices::LanguageCleanup();
    }
    void DeleteSpeechLine() override {
        Note("DeleteSpeechLine");
        ClientSubsystemServices::DeleteSpeechLine();
    }
    void DeleteConnection() override {
        Note("DeleteConnection");
        ClientSubsystemServices::DeleteConnection();
    }
    void CloseJournalLog() override {
        Note("CloseJournalLog");
        ClientSubsystemServices::CloseJournalLog();
    }

private:
    // The lock is released before the caller goes on to the base class. That matters because
    // std::mutex is not recursive: a base call that led to another entry point would otherwise
    // deadlock.
    void Note(const char* name) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (tracing_) trace_.emplace_back(name);
    }

    // Borrowed, never deleted here. It must outlive this object, because the destructor installs
    // it again.
    ClientSubsystemServices* previous_;
    std::mutex mutex_;
    // False until Start, so calls made while a test sets up its client are dropped. Read and
    // written only under mutex_.
    bool tracing_ = false;
    std::vector<std::string> trace_;
};
