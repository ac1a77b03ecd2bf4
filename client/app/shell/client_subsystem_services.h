#pragma once
// The shell's seam: the entry points of the client subsystems that the shell drives, in one
// interface so that the shell's tests can run it under a trace (tests/doubles/client) and pin
// the order of the start-up, of the frame tick (walking, mobiles, gumps, the world-view frame,
// the keep-alive), of the main loop (the connection's poll) and of the window's keys. The
// subsystems the shell only hands its input to (the data cache, the player object, the
// cursor's pictures and mouse routing, the gump desktop's keys and windows) are called by the
// shell directly. The running client installs its subsystems (client_services.cpp).
#include <string>

#include "platform/types.h"

class ClientSubsystemServices {
public:
    virtual ~ClientSubsystemServices() = default;

    // --- Start-up (ClientMain) -------------------------------------------------------------------
    virtual void CreateMultiPlacement() = 0;        // MultiPlacement
    virtual void CursorSetDrawEnabled(int on) = 0;  // CursorManager::SetDrawEnabled
    virtual void SoundInit() = 0;                   // CSoundManager::Init
    virtual void CreateWorldViewGumps() = 0;        // CClientPalette::CreateWorldViewGumps
    virtual void CreateSpeechLine() = 0;            // new CSpeechLine
    virtual void CreateConnection() = 0;            // new ClientConnection (closed)
    virtual void ShowSystemMessage(const std::string& text, int hue, int font) = 0;
    virtual void MusicPlayTrack(int piece, bool repeat,
                                bool forced) = 0;                // CMusicPlayer::PlayTrack
    virtual void ReadMacros(const std::string& installDir) = 0;  // keynames.txt and macros.txt

    // --- Main loop -------------------------------------------------------------------------------
    virtual void PollConnection() = 0;  // ClientConnection poll: queues in, dispatch, queues out
    virtual void SoundUpdate() = 0;     // CSoundManager::Update
    virtual bool ConnectionCompressionOn() = 0;  // the connection's compression flag

    // --- Frame tick ------------------------------------------------------------------------------
    virtual void PathWalkerStep() = 0;     // the world-view gump's click-to-walk path walker
    virtual void MusicUpdate() = 0;        // CMusicPlayer update
    virtual void CursorUpdate() = 0;       // CursorManager update
    virtual void WalkQueueStepTick() = 0;  // CWalkQueue::StepTick
    virtual void MobilesTick() = 0;        // MobilesTick
    virtual void WeatherTick() = 0;        // ClientWeather::Tick
    virtual void GumpDesktopUpdate() = 0;  // CGumpDesktop::Update
    // The world-view frame: dirty rectangles, gumps, presentation.
    virtual void DrawWorldViewFrame() = 0;
    virtual void SendKeepAlive(int argument) = 0;  // packet 0x73

    // --- Window procedure ------------------------------------------------------------------------
    virtual void SaveDesktop() = 0;  // open gumps of the current character into desktop.zq1 .. zq5
    virtual int PendingWarModeRequest() = 0;  // -1 none, 0 peace requested, 1 war requested
    virtual bool PlayerInWarMode() = 0;
    virtual void SetWarMode(int mode) = 0;  // 1 war, 0 peace, -1 toggle
    // Key capture of the client-options gump; true when the key was taken.
    virtual bool OptionsGumpCaptureKey(u32 virtualKey, u32 keyData) = 0;
    // Runs the first macro bound to this key and modifier state; true when one ran.
    virtual bool RunMacroForKey(u32 virtualKey, bool ctrl, bool alt, bool shift) = 0;
    virtual void RunMacroNumber(u32 number) = 0;
    // The speech line's key handler; true when it consumed the key.
    virtual bool SpeechLineOnKeyDown(u32 virtualKey, u32 keyData) = 0;
    virtual void GiveSpeechLineFocus() = 0;
    // Software-cursor timer step: hot spot, shape update, move and draw on the window. False
    // when the step found nothing to do (the timer may then sleep until the cursor changes).
    virtual bool CursorTimerStep(int x, int y) = 0;
    virtual void SendTextCommand(int type, const std::string& text) = 0;
    virtual void SendHelpRequest() = 0;
    virtual bool IsMusicEnabled() = 0;
    virtual void SetMusicEnabled(bool on) = 0;
    virtual bool IsSoundEnabled() = 0;
    virtual void SetSoundEnabled(bool on) = 0;

    // --- Shutdown --------------------------------------------------------------------------------
    virtual void LanguageCleanup() = 0;  // LanguageManager::cleanup
    virtual void DeleteSpeechLine() = 0;
    virtual void DeleteConnection() = 0;
    virtual void EndJournal() = 0;  // CJournal::Reset: its log closed, its lines gone
};

// The implementation installed (the program stops when there is none).
ClientSubsystemServices& GetClientSubsystemServices();
// Installs an implementation (the caller keeps it alive while installed; null leaves none);
// answers the previous one.
ClientSubsystemServices* SetClientSubsystemServices(ClientSubsystemServices* services);
