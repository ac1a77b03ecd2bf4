#pragma once
// What the gump framework asks of the rest of the client: options, the cursor mode, the
// player, quitting, presentation, the screen effects' step, the speech line, the requests to the
// server and the windows with classes of their own. The running client installs the shell's
// answers (client_services.cpp); tests install a double (tests/doubles/client).
#include <string>

#include "platform/types.h"

class CGump;

class GumpHostServices {
public:
    virtual ~GumpHostServices() = default;

    // --- Options and shell
    // -------------------------------------------------------------------------
    virtual bool AutoArrangeMinimized() = 0;
    virtual void SetCursorMode(int mode) = 0;
    virtual void PostQuit() = 0;
    // The player is in the game (the world view shows); the client is going away.
    virtual bool InGame() = 0;
    virtual bool Quitting() = 0;
    virtual void ShowMessageBox(const std::string& text, const std::string& caption) = 0;
    virtual int RandomBelow(int n) = 0;
    virtual u32 DoubleClickTimeMs() = 0;
    virtual std::string MakeHDPath(const std::string& name) = 0;
    // A file of the CD data directory (backslashes in the name become '/').
    virtual std::string MakeCDPath(const std::string& name) = 0;
    // Shows the screen buffer in the window.
    virtual void Present(const u16* screen, u32 ringOffset) = 0;

    // --- Player
    // ------------------------------------------------------------------------------------
    // The player's serial and body, 0 when there is no player.
    virtual u32 PlayerSerial() = 0;
    virtual int PlayerBody() = 0;
    virtual bool EnteredWorldThisRun() = 0;
    // The character slot chosen on the character list, -1 when none.
    virtual int ChosenSlot() = 0;
    // The serial of the player's backpack, 0 when the player wears none.
    virtual u32 BackpackSerial() = 0;

    // The object kinds the desktop's search asks about.
    virtual bool ObjectIsContainer(u32 serial) = 0;
    virtual bool ObjectIsMobile(u32 serial) = 0;

    // --- Screen effects, speech line, requests
    // -----------------------------------------------------
    // The screen effects' step, once per presented frame: the running actions of the mobiles
    // and the trail sprites in flight.
    virtual void RunActionSequencer() = 0;
    virtual void RefreshSpeechLineBark() = 0;
    virtual void SpeechLineCharacter(u32 character) = 0;
    // Escape cancels a pending text prompt of the server or a target cursor; true when it did.
    virtual bool CancelPromptOrTarget() = 0;
    // Client packet 0x06 for an object (the server answers with its paperdoll).
    virtual void RequestUseObject(u32 serial) = 0;
    // Client packet 0x34 with a request type (4 status, 5 skills).
    virtual void RequestStatus(int type, u32 serial) = 0;
    // A pick-player field was double-clicked: "Select a player." and a target cursor whose
    // mobile fills the field.
    virtual void BeginPickPlayer(CGump* field) = 0;
    // The skill window opens when the full skill list arrives.
    virtual void SetOpenSkillsOnList() = 0;

    // --- The window factory: windows with classes of their own
    // -------------------------------------- The window of an art id that has a class of its
    // own (5000 options, 5010/5011 radar, 49 stack amount, 48 shop, 7 journal, 8 status, 10
    // paperdoll, a container with `container`), at the place its class chooses; null when the
    // art id has no class of its own.
    virtual CGump* MakeWindow(int artId, u32 object, int width, int height, bool container) = 0;
    // The player's status window (small or full form), the fighting bar, a spell icon.
    virtual CGump* MakeStatusWindow(u32 serial, bool small) = 0;
    virtual CGump* MakeFightingBar(int x, int y) = 0;
    virtual CGump* MakeSpellIcon(int x, int y, int spellIndex) = 0;
};

// The implementation installed (the program stops when there is none).
GumpHostServices& GetGumpHostServices();
// Installs an implementation (kept alive by the caller; null leaves none); answers the
// previous one.
GumpHostServices* SetGumpHostServices(GumpHostServices* services);
