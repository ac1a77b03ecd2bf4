#include "client/app/main/client_services.h"

#include <memory>
#include <string>

#include "client/app/hooks/shell_object_windows.h"
#include "client/app/hooks/shell_options.h"
#include "client/app/hooks/shell_status_windows.h"
#include "client/app/hooks/shell_word_lists.h"
#include "client/app/hooks/shell_world_hooks.h"
#include "client/app/main/client_link_services.h"
#include "client/app/main/language_start.h"
#include "client/app/main/live_map_gump_walker.h"
#include "client/app/shell/client_app.h"
#include "client/app/shell/client_subsystem_services.h"
#include "client/app/shell/full_screen_display.h"
#include "client/app/shell/keyboard_commands.h"
#include "client/app/shell/main_window.h"
#include "client/app/sound/shell_sound.h"
#include "client/app/sound/shell_world_effects.h"
#include "client/chat/chat_messages.h"
#include "client/data/cache/cached_gump_art.h"
#include "client/data/cache/client_data_start.h"
#include "client/data/cache/data_file_cache.h"
#include "client/data/client_settings.h"
#include "client/data/client_utils.h"
#include "client/data/logs/client_log.h"
#include "client/data/message_box.h"
#include "client/data/pictures/back_buffer.h"
#include "client/data/pictures/pixel_format.h"
#include "client/data/skills/skill_group_table.h"
#include "client/data/skills/spell_tables.h"
#include "client/data/text/client_word_lists.h"
#include "client/data/text/fonts.h"
#include "client/data/text/language_manager.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/desktop/gump_shell_services.h"
#include "client/gumps/framework/desktop/window_places.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/frontend/flow/gump_login_front_end.h"
#include "client/gumps/frontend/flow/link_login_actions.h"
#include "client/gumps/frontend/flow/screen_flow.h"
#include "client/gumps/frontend/front_end_screens.h"
#include "client/gumps/ingame/options/client_cfg_gump.h"
#include "client/gumps/ingame/options/player_pick.h"
#include "client/gumps/ingame/player/fighting_gump.h"
#include "client/gumps/ingame/player/input_gump.h"
#include "client/gumps/ingame/player/player_windows.h"
#include "client/gumps/ingame/player/radar_gump.h"
#include "client/gumps/ingame/player/spell_icon_gump.h"
#include "client/gumps/ingame/server/death_menu_gump.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/gumps/ingame/world/bark_gump.h"
#include "client/gumps/ingame/world/client_weather.h"
#include "client/gumps/ingame/world/container_gump.h"
#include "client/gumps/ingame/world/gump_bark_views.h"
#include "client/gumps/ingame/world/map_gump.h"
#include "client/gumps/ingame/world/map_gump_walker.h"
#include "client/gumps/ingame/world/shop_gump.h"
#include "client/gumps/ingame/world/status_gump.h"
#include "client/gumps/ingame/world/war_mode.h"
#include "client/net/input/speech_line.h"
#include "client/net/input/target_cursor.h"
#include "client/net/link/client_link.h"
#include "client/net/link/client_packets.h"
#include "client/render/dirty_rects.h"
#include "client/world/effects/graphic_effect.h"
#include "client/world/journal/journal.h"
#include "client/world/journal/system_message.h"
#include "client/world/multis/multi_placement.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_world.h"
#include "client/world/view/world_view_frame.h"
#include "client/world/walking/path_search.h"
#include "client/world/walking/walk_queue.h"
#include "core/packet_writer.h"
#include "platform/keys.h"
#include "platform/window_backend.h"

namespace {

// What the gumps ask of the running client: the client settings' options and paths, the shell's
// cursor modes, quit message, message boxes, presentation, target cursor and game state, the
// player object of the client world, the slot chosen on the character list, and the action
// sequencer's step.
class ClientGumpHost : public GumpHostServices {
public:
    bool AutoArrangeMinimized() override {
        return TheClientSettings().options.autoArrangeMinimized;
    }
    void ShowMessageBox(const std::string& text, const std::string& caption) override {
        ::ShowMessageBox(text, caption, false);
    }
    int RandomBelow(int n) override { return ClientRandomBelow(n); }
    u32 DoubleClickTimeMs() override { return platform::Backend().DoubleClickTimeMs(); }
    std::string MakeHDPath(const std::string& name) override {
        return TheClientSettings().MakeHDPath(name);
    }
    std::string MakeCDPath(const std::string& name) override {
        return TheClientSettings().MakeCDPath(name);
    }
    void SetCursorMode(int mode) override {
        if (CClientApp* app = CClientApp::Instance()) app->SetCursorMode(mode);
    }
    void PostQuit() override { TheMainWindow().PostQuit(0); }
    void Present(const u16* screen, u32 ringOffset) override {
        PresentFrame(const_cast<u16*>(screen), ringOffset);
    }
    bool InGame() override {
        const CClientApp* app = CClientApp::Instance();
        return app != nullptr && app->inGame;
    }
    bool Quitting() override {
        const CClientApp* app = CClientApp::Instance();
        return app != nullptr && app->quitting.load();
    }
    // The speech line's text refreshed (a window took or gave back the keyboard focus).
    void RefreshSpeechLineBark() override {
        if (CSpeechLine* line = TheSpeechLine()) line->UpdateBark();
    }
    void SpeechLineCharacter(u32 character) override {
        if (CSpeechLine* line = TheSpeechLine()) line->OnChar(character);
    }
    // A pending prompt is cancelled first; a target cursor is answered with the cancel, so
    // the server stops waiting for it.
    bool CancelPromptOrTarget() override {
        if (CSpeechLine* line = TheSpeechLine(); line && line->CancelPrompt()) return true;
        if (!TheClientWorld().targeting) return false;
        if (ClientLink* link = TheClientLink())
            link->Target().CancelTarget();
        else if (CClientApp* app = CClientApp::Instance())
            app->EndTargeting();
        return true;
    }
    // The skill window opens when the next full skill list arrives; the fighting bar comes
    // only from a saved desktop.
    void SetOpenSkillsOnList() override {
        if (ClientLink* link = TheClientLink()) link->state.skills.windowRequested = true;
    }
    CGump* MakeFightingBar(int x, int y) override {
        return TheGumpDesktop().Make<CFightingGump>(x, y);
    }
    // A spell icon of a saved desktop.
    CGump* MakeSpellIcon(int x, int y, int spellIndex) override {
        if (spellIndex < 0 || spellIndex >= kSpellCount) return nullptr;
        return TheGumpDesktop().Make<CSpellIconGump>(x, y, spellIndex);
    }
    // The player's own windows: paperdoll, status windows, the journal, the amount chooser;
    // container windows; a vendor's shop; the radar.
    CGump* MakeWindow(int artId, u32 object, int width, int height, bool container) override {
        if (!container)
            if (CGump* made = MakePlayerWindow(artId, object)) return made;
        if (container) return MakeContainerWindow(artId, object, width, height);
        if (artId == 48) return MakeShopWindow(object);
        if (artId == 5010 || artId == 5011) {
            CRadarGump* radar = TheGumpDesktop().Make<CRadarGump>(0, 0, artId);
            PlaceWindow(*radar, PlacedWindow::kRadar);
            return radar;
        }
        if (artId == CClientCfgGump::kArt)
            return TheGumpDesktop().Make<CClientCfgGump>(CClientCfgGump::kX, CClientCfgGump::kY);
        return nullptr;
    }
    CGump* MakeStatusWindow(u32 serial, bool small) override {
        return TheGumpDesktop().Make<CStatusGump>(serial, small);
    }
    void RequestUseObject(u32 serial) override { SendUseRequest(serial); }
    void BeginPickPlayer(CGump* field) override { BeginPlayerPick(field); }
    void RequestStatus(int type, u32 serial) override { SendStatusRequest(u8(type), serial); }
    u32 PlayerSerial() override { return ThePlayer() != nullptr ? ThePlayer()->serial : 0; }
    u32 BackpackSerial() override {
        const CClientPlayer* p = ThePlayer();
        const CClientItem* pack = p != nullptr ? p->layers[kBackpackLayer] : nullptr;
        return pack != nullptr ? pack->serial : 0;
    }
    // The desktop finds an object's open window (container, paperdoll, status) by asking what
    // the object is.
    bool ObjectIsContainer(u32 serial) override {
        const CClientObject* o = TheClientWorld().FindBySerial(serial);
        return o != nullptr && o->UsesCellShift();
    }
    bool ObjectIsMobile(u32 serial) override {
        const CClientObject* o = TheClientWorld().FindBySerial(serial);
        return o != nullptr && o->IsMobile();
    }
    int PlayerBody() override { return ThePlayer() != nullptr ? ThePlayer()->graphic : 0; }
    bool EnteredWorldThisRun() override {
        const CClientApp* app = CClientApp::Instance();
        entered_ = entered_ || (app != nullptr && app->inWorld);
        return entered_;
    }
    int ChosenSlot() override {
        const ClientLink* link = TheClientLink();
        return link != nullptr ? link->state.chosenSlot : -1;
    }
    // Each presented frame advances the mobiles' running actions and the trail sprites.
    void RunActionSequencer() override { ::RunActionSequencer(); }

private:
    bool entered_ = false;
};

// What the speech line asks of the shell: the typing line it shows its text on, the player in
// the world, the gump desktop's modal window and keyboard focus, the Ctrl key and the window's
// menu commands.
class ShellSpeechLineHost : public SpeechLineHost {
public:
    void UpdateBark(const std::string& prefix, const std::string& text, bool caret, u16 hue,
                    u16 font) override {
        TheTypingLine().SetText(prefix + text + (caret ? "_" : ""), hue, font);
    }
    void UpdateUnicodeBark(const std::string& prefix, const std::u16string& text, bool caret,
                           u16 hue, u16) override {
        std::u16string line(prefix.begin(), prefix.end());
        line += text;
        if (caret) line += u'_';
        TheTypingLine().SetUnicodeText(line, hue);
    }
    bool CharacterPlaying() override {
        const CClientApp* app = CClientApp::Instance();
        return app != nullptr && app->inWorld && ThePlayer() != nullptr;
    }
    bool ModalGumpOpen() override { return TheGumpDesktop().modalGump != nullptr; }
    bool KeyboardFocusTaken() override { return TheGumpDesktop().keyboardFocus != nullptr; }
    bool CtrlHeld() override { return platform::Backend().IsKeyDown(platform::kVkControl); }
    void MenuCommand(u32 command) override { TheMainWindow().SendCommand(command); }
};

// The frame step's needs outside the renderer in the running client.
class ShellWorldViewFrame : public WorldViewFrameHooks {
public:
    bool HasConnection() override { return TheClientLink() != nullptr; }
    bool Use565() override { return ::Use565(); }
    void ShowDeadText() override { ShowCentredSystemBubble("You are dead.", 0, 3); }
    bool AssumePlayAsGhost() override {
        const CClientApp* app = CClientApp::Instance();
        return app != nullptr && app->options.assumePlayAsGhost;
    }
    void OpenDeathMenu() override { OpenDeathMenuGump(&SendDeathChoice); }
    void SendPlayAsGhost() override { SendDeathChoice(CDeathMenuGump::kPlayAsGhostChoice); }
    void DrawGumps() override {
        GumpShellDrawFrame();
        // The frame rate on the typing line is refreshed once per frame.
        if (TheClientSettings().options.frameCounter)
            if (CSpeechLine* line = TheSpeechLine()) line->UpdateBark();
    }

private:
    static void SendDeathChoice(u8 choice) {
        u8 buffer[8];
        PacketWriter w(buffer, sizeof buffer);
        BuildDeathMenuChoicePacket(w, choice);
        if (ClientLink* link = TheClientLink()) link->Send(w);
    }
};

// The running client's subsystem entry points: the connection with the login screens on it,
// the frame's steps of the walk queue, the path walkers, the mobiles, the gump desktop and the
// world view, sound, music and weather, the speech line, macros and war mode.
class RunningClientSubsystems : public ClientSubsystemServices {
public:
    // The link goes while the front end and the actions it uses still exist.
    ~RunningClientSubsystems() override {
        DeleteSpeechLine();
        DeleteConnection();
    }

    // The link's login handlers drive the login screens, and the screens send through the link.
    void CreateConnection() override {
        connection_.CreateConnection();
        actions_ = std::make_unique<LinkLoginActions>(*connection_.Link());
        SetLoginScreenActions(actions_.get());
        connection_.Link()->SetFrontEnd(&frontEnd_);
    }
    void DeleteConnection() override {
        if (TheLoginScreenActions() == actions_.get()) SetLoginScreenActions(nullptr);
        connection_.DeleteConnection();
        actions_.reset();
    }
    void PollConnection() override { connection_.PollConnection(); }
    bool ConnectionCompressionOn() override { return connection_.ConnectionCompressionOn(); }
    void SendKeepAlive(int argument) override { connection_.SendKeepAlive(argument); }

    // The front end starts with the main menu, made by the desktop's start-up step after the
    // world-view gump, which lies behind every other gump and shows once the player is in the
    // game.
    void CreateWorldViewGumps() override {
        GumpShellCreateDesktop();
        if (TheMapGump() == nullptr) TheGumpDesktop().Open<CMapGump>();
        if (CClientApp* app = CClientApp::Instance()) {
            TheLoginChoices().rememberPassword = app->options.rememberAcctPW;
            TheLoginChoices().chestOpening = app->options.chestOpening;
            TheLoginChoices().playAfterList = app->options.autoLogIn;
            // The player's skill groups, kept in the install directory between runs.
            LoadSkillGroups(app->MakeHDPath(kSkillGroupFile));
            StartLanguageSections(app->installDir);
        }
        ShowMainMenu();
    }
    // The world-view gump's path (a double right click) and the client path's walker (the
    // server's path requests, following a mobile): each acts only while it has a path.
    void PathWalkerStep() override {
        if (CMapGump* map = TheMapGump()) map->FollowPathStep();
        TheClientPath().WalkerStep();
    }
    void CursorUpdate() override { GumpShellCursorUpdate(); }
    void WalkQueueStepTick() override { TheWalkQueue().StepTick(); }
    void MobilesTick() override { ::MobilesTick(); }
    // The gumps tick, then the graphic effects (the world's own list, ticked where the gumps
    // are).
    void GumpDesktopUpdate() override {
        TheGumpDesktop().Update();
        TheGraphicEffects().Tick();
    }
    // The world view's half of the frame before the gumps.
    void DrawWorldViewFrame() override { ::DrawWorldViewFrame(frame_); }
    void SaveDesktop() override { TheGumpDesktop().SaveDesktop(); }
    // The speech line: made at start-up, it takes the keys and characters no window takes.
    void CreateSpeechLine() override {
        speechLine_ = std::make_unique<CSpeechLine>();
        SetTheSpeechLine(speechLine_.get());
    }
    void DeleteSpeechLine() override {
        if (TheSpeechLine() == speechLine_.get()) SetTheSpeechLine(nullptr);
        speechLine_.reset();
    }
    bool SpeechLineOnKeyDown(u32 virtualKey, u32 keyData) override {
        CSpeechLine* line = TheSpeechLine();
        return line != nullptr && line->OnKeyDown(virtualKey, keyData);
    }
    // Typed characters go to the speech line while no window holds the keyboard focus.
    void GiveSpeechLineFocus() override { TheGumpDesktop().ClearKeyboardFocus(); }
    void ShowSystemMessage(const std::string& text, int hue, int font) override {
        ::ShowSystemMessage(hue, font, text);
    }
    void SendTextCommand(int type, const std::string& text) override {
        ::SendTextCommand(type, text);
    }
    // Keyboard commands: the macros of the install directory, war mode.
    void ReadMacros(const std::string& installDir) override {
        TheKeyboardCommands().ReadMacros(installDir);
    }
    bool RunMacroForKey(u32 virtualKey, bool ctrl, bool alt, bool shift) override {
        return TheKeyboardCommands().RunMacroForKey(virtualKey, ctrl, alt, shift);
    }
    void RunMacroNumber(u32 number) override {
        TheKeyboardCommands().RunMacro(static_cast<int>(number));
    }
    // A key goes to the options window's key field only while that window is open; with none
    // open there is nothing to capture.
    bool OptionsGumpCaptureKey(u32 virtualKey, u32 keyData) override {
        CGump* g = TheGumpDesktop().optionsGump;
        CClientCfgGump* options = g != nullptr ? g->As<CClientCfgGump>() : nullptr;
        return options != nullptr && options->CaptureKey(virtualKey, keyData);
    }
    // The placement state the multi-target packets (0x99, 0xB4) load; it lives as long as
    // the client.
    void CreateMultiPlacement() override {
        if (!placement_) placement_ = std::make_unique<MultiPlacement>();
    }
    int PendingWarModeRequest() override { return ::PendingWarModeRequest(); }
    bool PlayerInWarMode() override { return ThePlayer() != nullptr && ThePlayer()->warMode != 0; }
    // The window's Tab before the game would put a war request on a connection still logging
    // in, which the server closes: only a player in the game asks.
    void SetWarMode(int mode) override {
        if (GetGumpHostServices().InGame()) ::SetWarMode(mode);
    }
    void LanguageCleanup() override { TheLanguageManager().cleanup(); }
    void SendHelpRequest() override { ::SendHelpRequest(); }
    void EndJournal() override { TheJournal().Reset(); }
    // The pointer's drawing switch and timer (cursor_manager.h).
    void CursorSetDrawEnabled(int on) override { TheCursorManager().SetDrawEnabled(on != 0); }
    bool CursorTimerStep(int x, int y) override { return CursorShellTimerStep(x, y); }
    // Sound, music and weather (shell_sound.h, client_weather.h).
    void SoundInit() override { sound_.Init(); }
    void SoundUpdate() override { sound_.Update(); }
    void MusicPlayTrack(int piece, bool repeat, bool forced) override {
        sound_.Music().PlayTrack(piece, repeat, forced);
    }
    void MusicUpdate() override { sound_.Music().Update(); }
    void WeatherTick() override { TheClientWeather().Tick(); }
    bool IsMusicEnabled() override { return sound_.Music().IsEnabled(); }
    void SetMusicEnabled(bool on) override { sound_.Music().SetMusicOn(on); }
    bool IsSoundEnabled() override { return sound_.SoundOn(); }
    void SetSoundEnabled(bool on) override { sound_.SetSoundOn(on); }

private:
    ShellSound sound_;
    std::unique_ptr<MultiPlacement> placement_;
    ClientLinkServices connection_;
    GumpLoginFrontEnd frontEnd_;
    std::unique_ptr<LinkLoginActions> actions_;
    ShellWorldViewFrame frame_;
    std::unique_ptr<CSpeechLine> speechLine_;
};

}  // namespace

void InstallClientServices() {
    static RunningClientSubsystems services;
    SetClientSubsystemServices(&services);
    static LiveMapGumpWalker mapWalker;
    SetMapGumpWalker(&mapWalker);
    // A step asked without a pace (a macro's Walk, a path walked, the turn toward a foe) runs
    // while the pointer is far from the view's centre, as the held right button does.
    SetRunByPointer([] { return !TheCursorManager().IsNearCentre(); });
    static ClientGumpHost gumpHost;
    SetGumpHostServices(&gumpHost);
    static ShellObjectWindows objectWindows;
    SetObjectWindowHooks(&objectWindows);
    static ShellSpeechLineHost speechLineHost;
    SetSpeechLineHost(&speechLineHost);
    static ShellWordLists wordLists;
    SetClientWordLists(&wordLists);
    static ShellOptionsServices optionsServices;
    SetOptionsServices(&optionsServices);
    static ShellStatusWindows textWindows;
    SetTextWindowHooks(&textWindows);
    static ChatWindows chatWindows;
    SetChatWindowHooks(&chatWindows);
    static ShellWorldHooks worldHooks;
    SetWorldHooks(&worldHooks);
    static ShellWorldEffects worldEffects;
    SetWorldEffects(&worldEffects);
    // The world's texts float over their speakers as gumps.
    static GumpBarkViews barkViews;
    SetBarkViews(&barkViews);
    // Gump art comes from the data cache; the back buffer's start-up background is gump art.
    static CachedGumpArt gumpArt;
    SetGumpArtServices(&gumpArt);
    SetBackgroundPainter(&PaintGumpArtBackground);
    // verdata.mul's font patches replace whole fonts of the font table.
    CDHDCache::SetFontPatchHandler([](u32 font, const u8* data, size_t length) {
        if (font >= static_cast<u32>(CFontTable::kSlots) ||
            !GetFontTable().ReplaceFont(static_cast<int>(font), data, length)) {
            LogClientError("fonts", ("font patch " + std::to_string(font) + " refused").c_str());
        }
    });
    // Tile-data block updates reach the client world.
    TheClientTileData().SetListener(&TheWorldTileListener());
}
