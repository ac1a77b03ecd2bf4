#pragma once
// The options window (art 5000, at most one): the player's client settings on pages, each
// with its own background art that carries the labels.
//   page 1 (2400) general: sound and music switches with their volume sliders, full screen,
//          footsteps, the see-through circle, the criminal question, the speech and emote
//          sample colours (each opens a hue picker);
//   page 2 (2401) macros: a key with Ctrl, Alt and Shift bound to up to ten steps;
//   page 3 (2403) filter: the profanity filter and its words, the ignore list, the lock;
//   page 50 (2405) a new filter password typed twice; page 60 (2404) the password asked
//          before page 3 while the lock is on;
//   page 4 (2402) the two character lists the server keeps (no control leads there);
//   page 99 holds what is never shown.
// Page 0's tabs and buttons show on every page.
//
// The window edits copies: only the volumes take effect while a slider moves (and stay when
// the window is cancelled). Apply hands everything else to the client; Okay applies, writes
// chardata.mul, macros.txt, obscene.lst and ignore.lst, sends both character lists (0x69) and
// closes. Cancel, the close box and a right click close it with nothing applied, and close the
// sample pickers it opened without a colour written back. The lock takes effect when the
// window is next built.
#include <string>
#include <vector>

#include "client/data/skills/macro_file.h"
#include "client/gumps/framework/desktop/click_state.h"
#include "client/gumps/framework/desktop/gump.h"
#include "client/gumps/ingame/options/options_services.h"

class CButtonGump;
class CEditListGump;
class CInputControlGump;
class CMacroListGump;
class CThumbGump;
class CToggleControlGump;

class CClientCfgGump : public CGump {
public:
    static constexpr GumpKind kKind = GumpKind::kClientCfg;
    GumpKind Kind() const override { return kKind; }

    static constexpr int kArt = 5000;
    static constexpr int kMinimisedArt = 5001;
    static constexpr int kX = 150;
    static constexpr int kY = 150;
    enum Page : u8 {
        kGeneralPage = 1,
        kMacroPage = 2,
        kFilterPage = 3,
        kListsPage = 4,
        kNewPasswordPage = 50,
        kUnlockPage = 60,
        kHiddenPage = 99,
    };
    static constexpr int kReleaseSound = 81;

    CClientCfgGump(int x, int y);
    ~CClientCfgGump() override;

    // --- page 0 and page 1
    void ShowPage(int page, int art);
    void ShowGeneralPage();
    void ShowMacroPage();
    void ShowFilterPage();
    void ShowCharacterListsPage();
    void Close();
    void Apply();
    void Okay();
    void RestoreDefaults();
    void SoundVolumeDown();
    void SoundVolumeUp();
    void MusicVolumeDown();
    void MusicVolumeUp();
    void PickSpeechHue();
    void PickEmoteHue();
    // A sample colour changed (picker, construction, Defaults); the client takes the colour
    // only at Apply or Okay, so nothing follows it here.
    void OnSampleHueChanged() {}

    // --- page 2
    void ShowCurrentMacro();
    void AddMacro();
    void DeleteMacro();
    void PreviousMacro();
    void NextMacro();
    // A key pressed while the key field holds the keyboard focus: it becomes the current
    // macro's key. False (the key goes on as usual) when the field does not hold the focus.
    bool CaptureKey(u32 virtualKey, u32 keyData);
    const std::vector<Macro>& WorkingMacros() const { return macros_; }
    int CurrentMacro() const { return current_; }

    // --- page 3, 50 and 60
    void ShowProfanityList();
    void BeginSetFilterPassword();
    void CancelSetFilterPassword();
    void ConfirmFilterPassword();
    void UnlockFilterPage();

    // --- the character lists (0x69, 0x6A)
    // List 0 is the right list, list 1 the left list; the names end with the spare row. The
    // window's switch stays as the player left it: Okay sends what it says.
    void FillCharacterList(int list, const std::vector<std::string>& names);
    void ColourCharacterRow(int list, int index, u16 hue);
    void ColourCharacterRowsNamed(int list, const std::string& name, u16 hue);

    void Draw(const ClipRect& clip) override;
    bool ContainsPoint(int x, int y) override;
    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    void OnDrag(int x, int y) override;
    void OnHover() override;
    void OnSliderMoved(int position, int range, CGump* slider) override;
    void OnSliderReleased(int position, int range, CGump* slider) override;
    void OnControlChanged(CGump* control) override;
    void OnFieldClicked(CGump* field) override;

    u16 speechHue = 0;
    u16 emoteHue = 0;
    u16 filterTabArt = 2403;
    u8 filterTabPage = kFilterPage;
    std::string filterPassword;

    CButtonGump* speechSample = nullptr;
    CButtonGump* emoteSample = nullptr;
    CToggleControlGump* soundToggle = nullptr;
    CToggleControlGump* musicToggle = nullptr;
    CToggleControlGump* fullScreenToggle = nullptr;
    CToggleControlGump* footstepsToggle = nullptr;
    CToggleControlGump* circleToggle = nullptr;
    CToggleControlGump* notorietyToggle = nullptr;
    CToggleControlGump* ctrlToggle = nullptr;
    CToggleControlGump* altToggle = nullptr;
    CToggleControlGump* shiftToggle = nullptr;
    CInputControlGump* keyField = nullptr;
    CThumbGump* soundThumb = nullptr;
    CThumbGump* musicThumb = nullptr;
    CMacroListGump* stepList = nullptr;

    CToggleControlGump* obscenityToggle = nullptr;
    CToggleControlGump* lockToggle = nullptr;
    CInputControlGump* unlockField = nullptr;
    CInputControlGump* newPasswordField = nullptr;
    CInputControlGump* verifyPasswordField = nullptr;
    CEditListGump* ignoreList = nullptr;
    CEditListGump* profanityList = nullptr;
    CGump* profanityPicture = nullptr;
    CButtonGump* profanityArea = nullptr;

    CEditListGump* leftList = nullptr;
    CEditListGump* rightList = nullptr;
    CToggleControlGump* listsToggle = nullptr;

private:
    void BuildGeneralPage();
    void BuildMacroPage();
    void BuildFilterPage();
    void BuildListsPage();
    void BuildPageZero();
    void MoveThumb(CThumbGump* thumb, int step);
    void ApplyFilter(OptionSettings& settings);
    void ApplyCharacterLists();
    void StoreSteps();
    void ClearKeyFieldFocus();
    void CloseSamplePickers();
    void PickHue(int role);
    void MakeProfanityPicture();

    OptionSettings settings_;
    std::vector<Macro> macros_;
    int current_ = -1;
    u32 capturedKey_ = 0;
    u32 capturedKeyData_ = 0;
    bool keyCaptured_ = false;
    bool pressed_ = false;
    bool dragging_ = false;
    ClickState click_;
};
