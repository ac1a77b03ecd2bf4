/*
 * Runs the options window: pages of controls over one frame, built together in the constructor and
 * told apart by their page number, of which 0 shows on every page. The window edits copies:
 * settings, macros, sample hues and the filter password live in members until Apply hands them to
 * the options services and updates the character lists on the link. Okay also saves the files,
 * sends the lists and closes. The volumes are the exception, since their sliders act at once.
 * Controls report back through OnControlChanged, and macro edits go into the macro at current_.
 */
#include "client/gumps/ingame/options/client_cfg_gump.h"

#include <algorithm>
#include <cstdlib>

#include "client/data/skills/client_skill_table.h"
#include "client/data/text/client_word_lists.h"
#include "client/data/logs/window_trace.h"
#include "client/data/text/fonts.h"
#include "client/data/pictures/gump_art.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/framework/controls/toggle_control_gump.h"
#include "client/gumps/frontend/creation/press_slider_track.h"
#include "client/gumps/ingame/options/edit_list_gump.h"
#include "client/gumps/ingame/options/hue_gump.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/gumps/ingame/options/macro_list_gump.h"
#include "client/gumps/windows/waiting_gump.h"
#include "client/net/link/client_link.h"
#include "client/world/journal/system_message.h"
#include "platform/keys.h"

namespace {

constexpr int kToggleOff = 2151, kToggleOffHover = 2152, kToggleOn = 2153, kToggleOnHover = 2154;
constexpr int kFont = 1;
constexpr int kHue = 902;
constexpr int kThumbArt = 2117, kThumbPressedArt = 2118;
constexpr int kSampleArt = 2472, kSamplePressedArt = 2473, kSampleHoverArt = 2474;
constexpr int kKeyFieldArt = 2443;
constexpr int kKeyFieldFocusedArt = 2444;
constexpr int kPasswordArt = 2440;
constexpr int kPasswordLimit = 16;
constexpr int kSystemLineFont = 3;  // the font of the system's lines
constexpr int kKeyNameLimit = 16;
constexpr int kDragSlop = 4;
constexpr int kMaxVolume = 255;
constexpr u16 kOnlineHue = 368;
constexpr u16 kNoStateHue = 33;
constexpr int kProfanityWrap = 152;
constexpr int kRowLimit = 20;
constexpr int kProfanityLimit = 80;
constexpr int kProfanityTextLimit = 29;
constexpr int kPickerX = 100, kPickerY = 100;
constexpr int kHueRange = 1000;

CClientCfgGump* Options(CGump* g) {
    return g != nullptr ? g->As<CClientCfgGump>() : nullptr;
}

// A button callback that runs a member of the options window.
template <void (CClientCfgGump::*Member)()>
void Run(CGump* g) {
    if (CClientCfgGump* o = Options(g)) (o->*Member)();
}

int PageArt(int page) {
    switch (page) {
        case CClientCfgGump::kGeneralPage:
            return 2400;
        case CClientCfgGump::kMacroPage:
            return 2401;
        case CClientCfgGump::kFilterPage:
            return 2403;
        case CClientCfgGump::kListsPage:
            return 2402;
        case CClientCfgGump::kNewPasswordPage:
            return 2405;
        case CClientCfgGump::kUnlockPage:
            return 2404;
        default:
            return 0;
    }
}

// The volume a thumb's place gives: 0..255.
int VolumeAt(int position, int range) {
    // Scales by 256 and caps, so that the top end reaches 255: 50 of 100 gives 128, and 100 of 100
    // gives 256, cut to 255. A track without length counts as silent.
    if (range <= 0) return 0;
    const int v = position * 256 / range;
    return v >= 256 ? kMaxVolume : v;
}

// The lists belong to the link, so they are fetched anew each time and are null when there is no
// link; callers test for that.
OptionLists* ServerLists() {
    ClientLink* link = TheClientLink();
    return link != nullptr ? &link->state.options : nullptr;
}

// Bit 30 is cleared first, so codes that differ only in that bit give the same name.
std::string KeyName(u32 keyData) {
    return platform::KeyNameFromKeyData(keyData & ~(1u << 30));
}

}  // namespace

CClientCfgGump::CClientCfgGump(int px, int py) {
    kindLabel = "client cfg gump";
    // Makes this the window that the hue pickers' callbacks find through the desktop.
    TheGumpDesktop().optionsGump = this;
    LoadSkillTable();
    // Read before the pages are built, because the builders take the starting state of their
    // controls from it.
    settings_ = TheOptionsServices().Settings();
    PlaceAt(px, py);
    artId = PageArt(kGeneralPage);
    page = kGeneralPage;
    GetGumpArtSize(static_cast<u32>(artId), width, height);
    pitch = width;
    // Frame 0 holds the current page and is repainted by ShowPage; frame 1 holds the minimised
    // picture and stays as drawn here.
    frames.resize(2);
    Bitmap16& frame = MakeFrame(0);
    CopyGumpToBuf(SpanCopyKeyed, static_cast<u32>(artId), 0, 0, frame.Pixels(), width, height);
    GetGumpArtSize(kMinimisedArt, minimisedWidth, minimisedHeight);
    frames[1] = std::make_unique<Bitmap16>(minimisedWidth, minimisedHeight);
    CopyGumpToBuf(SpanCopyKeyed, kMinimisedArt, 0, 0, frames[1]->Pixels(), minimisedWidth,
                  minimisedHeight);
    speechHue = settings_.speechHue;
    emoteHue = settings_.emoteHue;
    filterPassword = settings_.filterPassword;
    BuildGeneralPage();
    BuildMacroPage();
    BuildFilterPage();
    BuildListsPage();
    BuildPageZero();
    // The macros come after the pages, since ShowCurrentMacro writes into controls that
    // BuildMacroPage made. With no macros current_ is -1, which the macro methods treat as nothing
    // selected.
    macros_ = TheOptionsServices().Macros();
    current_ = macros_.empty() ? -1 : 0;
    ShowCurrentMacro();
    OnSampleHueChanged();
}

// Clears the desktop's pointer only if it still names this window, so a newer options window keeps
// its own. The pickers go too, as their result has no window left to land in.
CClientCfgGump::~CClientCfgGump() {
    CGumpDesktop& desktop = TheGumpDesktop();
    if (desktop.optionsGump == this) desktop.optionsGump = nullptr;
    CloseSamplePickers();
}

void CClientCfgGump::CloseSamplePickers() {
    // Goes through the picker's own right-button handler, as a click on it would.
    for (CHueGump::Role role : {CHueGump::Role::kSpeech, CHueGump::Role::kEmote})
        if (CHueGump* p = FindHuePicker(role)) p->OnRightUp(0, 0);
}

// --- Building -----------------------------------------------------------------------------------

namespace {

// page is what Draw compares with the window's page, so a control left at 0 would show on all of
// them.
CToggleControlGump* AddToggle(CGump* window, int x, int y, bool on, int page) {
    auto* t = window->Add<CToggleControlGump>(x, y, window, kToggleOff, kToggleOn, kFont, kHue, "",
                                              on ? 1 : 0, 0, 0);
    t->hoverArtOff = kToggleOffHover;
    t->hoverArtOn = kToggleOnHover;
    t->page = static_cast<u8>(page);
    t->Redraw();
    return t;
}

CButtonGump* AddButton(CGump* window, int x, int y, int art, int pressed, int hover, int mode,
                       ButtonCallback callback, int page) {
    auto* b = window->Add<CButtonGump>(x, y, window, mode, 0, std::move(callback), art, pressed, 0);
    b->hoverArt = hover;
    b->page = static_cast<u8>(page);
    return b;
}

// A button given by the edges of a rectangle instead of by pictures, used for the volume arrows
// and the place of the profanity list.
CButtonGump* AddArea(CGump* window, int left, int top, int right, int bottom, int mode,
                     ButtonCallback callback, int page) {
    auto* b = window->Add<CButtonGump>(left, top, right, bottom, window, mode, 0,
                                       std::move(callback), 0);
    b->page = static_cast<u8>(page);
    return b;
}

CInputControlGump* AddPasswordField(CGump* window, int x, int y, int page) {
    auto* f = window->Add<CInputControlGump>(x, y, window, kPasswordArt, kPasswordArt,
                                             CInputControlGump::kText, kPasswordLimit, kFont,
                                             kHue, true, false, 0);
    // The password flag and the margins are set after construction, so the field has to be drawn
    // again.
    f->password = true;
    f->leftMargin = 8;
    f->topMargin = 5;
    f->page = static_cast<u8>(page);
    f->Redraw();
    return f;
}

}  // namespace

void CClientCfgGump::BuildGeneralPage() {
    speechSample = AddButton(this, 204, 154, kSampleArt, kSamplePressedArt, kSampleHoverArt,
                             CButtonGump::kPush, Run<&CClientCfgGump::PickSpeechHue>, kGeneralPage);
    emoteSample = AddButton(this, 224, 175, kSampleArt, kSamplePressedArt, kSampleHoverArt,
                            CButtonGump::kPush, Run<&CClientCfgGump::PickEmoteHue>, kGeneralPage);
    soundToggle = AddToggle(this, 89, 120, settings_.sound, kGeneralPage);
    musicToggle = AddToggle(this, 70, 94, settings_.music, kGeneralPage);
    fullScreenToggle = AddToggle(this, 70, 198, settings_.fullScreen, kGeneralPage);
    footstepsToggle = AddToggle(this, 70, 153, settings_.footsteps, kGeneralPage);
    circleToggle = AddToggle(this, 89, 175, settings_.useCircleTrans, kGeneralPage);
    notorietyToggle = AddToggle(this, 204, 194, settings_.notorietyQuery, kGeneralPage);
    soundThumb = Add<CThumbGump>(235, 125, false, 328, this, kThumbArt);
    soundThumb->hoverArt = kThumbPressedArt;
    soundThumb->page = kGeneralPage;
    musicThumb = Add<CThumbGump>(215, 101, false, 308, this, kThumbArt);
    musicThumb->hoverArt = kThumbPressedArt;
    musicThumb->page = kGeneralPage;
    // A volume thumb is shown only while its sound is on; OnControlChanged keeps this up when the
    // toggle is clicked.
    soundThumb->visible = soundToggle->state != 0;
    musicThumb->visible = musicToggle->state != 0;
    // The volumes come from the services and not from settings_, because the sliders write there
    // directly.
    soundThumb->SetPosition(TheOptionsServices().SoundVolume(), kMaxVolume);
    musicThumb->SetPosition(TheOptionsServices().MusicVolume(), kMaxVolume);
    // The arrows at either end of a track are repeating buttons, each call moving the thumb by one
    // pixel.
    AddArea(this, 221, 125, 234, 141, CButtonGump::kRepeat,
            Run<&CClientCfgGump::SoundVolumeDown>, kGeneralPage);
    AddArea(this, 328, 125, 341, 141, CButtonGump::kRepeat, Run<&CClientCfgGump::SoundVolumeUp>,
            kGeneralPage);
    AddArea(this, 202, 102, 215, 118, CButtonGump::kRepeat,
            Run<&CClientCfgGump::MusicVolumeDown>, kGeneralPage);
    AddArea(this, 308, 102, 321, 118, CButtonGump::kRepeat, Run<&CClientCfgGump::MusicVolumeUp>,
            kGeneralPage);
}

void CClientCfgGump::BuildMacroPage() {
    AddButton(this, 80, 89, 2460, 2461, 2462, CButtonGump::kRepeat,
              Run<&CClientCfgGump::AddMacro>, kMacroPage);
    AddButton(this, 133, 89, 2463, 2464, 2465, CButtonGump::kRepeat,
              Run<&CClientCfgGump::DeleteMacro>, kMacroPage);
    AddButton(this, 201, 89, 2466, 2467, 2468, CButtonGump::kRepeat,
              Run<&CClientCfgGump::PreviousMacro>, kMacroPage);
    AddButton(this, 285, 89, 2469, 2470, 2471, CButtonGump::kRepeat,
              Run<&CClientCfgGump::NextMacro>, kMacroPage);
    // The modifier toggles start off here; ShowCurrentMacro sets them once the macros are loaded.
    shiftToggle = AddToggle(this, 176, 120, false, kMacroPage);
    altToggle = AddToggle(this, 241, 120, false, kMacroPage);
    ctrlToggle = AddToggle(this, 294, 120, false, kMacroPage);
    keyField = Add<CInputControlGump>(61, 122, this, kKeyFieldArt, kKeyFieldArt,
                                      CInputControlGump::kText, kKeyNameLimit, kFont, kHue, true,
                                      false, 0);
    keyField->leftMargin = 7;
    keyField->topMargin = 5;
    keyField->page = kMacroPage;
    stepList = Add<CMacroListGump>(48, 154, 314, 70, 0);
    stepList->page = kMacroPage;
}

void CClientCfgGump::MakeProfanityPicture() {
    const char* text = "Click to edit Profanity List";
    CFontTable& fonts = GetFontTable();
    int widest = 0, h = 0, baseline = 0;
    fonts.MeasureWrappedText(kFont, text, kProfanityWrap, widest, h, baseline, 0);
    // Rounds the width up to an even number and never below 2: 151 becomes 152 and 0 becomes 2.
    // With the height held at 1 or more, the frame is never empty.
    const int w = std::max((widest + 1) / 2 * 2, 2);
    h = std::max(h, 1);
    profanityPicture = Add<CGump>(50, 130, this, 0, 1, w, h);
    profanityPicture->pitch = w;
    profanityPicture->kindLabel = "dumb gump";
    Bitmap16& frame = profanityPicture->MakeFrame(0);
    fonts.DrawWrappedText(0, baseline, kFont, kHue, text, kProfanityWrap, {frame.Pixels(), w, h},
                          {0, 0, w, h}, 0, 0);
    profanityPicture->page = kFilterPage;
}

void CClientCfgGump::BuildFilterPage() {
    obscenityToggle = AddToggle(this, 46, 80, settings_.obscenityFilter, kFilterPage);
    lockToggle = AddToggle(this, 46, 212, settings_.filterPWOn, kFilterPage);
    ignoreList = Add<CEditListGump>(209, 111, 2433, kRowLimit);
    ignoreList->leftMargin = 4;
    ignoreList->upButton->x -= 6;
    ignoreList->downButton->x -= 6;
    ignoreList->page = kFilterPage;
    for (const OptionIgnoreEntry& e : settings_.ignoreList)
        ignoreList->AddEntry(e.name, e.serial);
    // The spare row for a new name goes last, after the stored ones.
    ignoreList->AddEntry(CEditListGump::kNewRow, 0);
    MakeProfanityPicture();
    profanityArea = AddArea(this, 40, 111, 210, 211, CButtonGump::kPush,
                            Run<&CClientCfgGump::ShowProfanityList>, kFilterPage);
    profanityList = Add<CEditListGump>(40, 111, 2431, kProfanityLimit, kProfanityTextLimit);
    // Kept off the page until ShowProfanityList swaps it in for the click area and picture that
    // stand in the same place.
    profanityList->page = kHiddenPage;
    for (const std::string& w : settings_.obsceneWords)
        profanityList->AddEntry(w, 0);
    profanityList->AddEntry("", 0);
    AddButton(this, 218, 212, kSampleArt, kSamplePressedArt, kSampleHoverArt, CButtonGump::kPush,
              Run<&CClientCfgGump::BeginSetFilterPassword>, kFilterPage);
    newPasswordField = AddPasswordField(this, 131, 115, kNewPasswordPage);
    verifyPasswordField = AddPasswordField(this, 130, 163, kNewPasswordPage);
    AddButton(this, 152, 197, 2455, 2454, 2453, CButtonGump::kPush,
              Run<&CClientCfgGump::CancelSetFilterPassword>, kNewPasswordPage);
    AddButton(this, 223, 196, 2450, 2451, 2452, CButtonGump::kPush,
              Run<&CClientCfgGump::ConfirmFilterPassword>, kNewPasswordPage);
    // With the lock on, the filter tab leads to the unlock page first. unlockField is made only in
    // this case, which is why UnlockFilterPage tests it for null.
    if (settings_.filterPWOn) {
        filterTabPage = kUnlockPage;
        filterTabArt = static_cast<u16>(PageArt(kUnlockPage));
        unlockField = AddPasswordField(this, 128, 141, kUnlockPage);
        AddButton(this, 190, 173, 2450, 2451, 2452, CButtonGump::kPush,
                  Run<&CClientCfgGump::UnlockFilterPage>, kUnlockPage);
    }
}

void CClientCfgGump::BuildListsPage() {
    const OptionLists* lists = ServerLists();
    leftList = Add<CEditListGump>(40, 111, 2431, kRowLimit);
    leftList->leftMargin = 12;
    leftList->page = kListsPage;
    rightList = Add<CEditListGump>(209, 111, 2433, kRowLimit);
    rightList->leftMargin = 4;
    rightList->upButton->x -= 6;
    rightList->downButton->x -= 6;
    rightList->page = kListsPage;
    if (lists != nullptr) {
        // List 0 of the server's data is the right column and list 1 the left, here and in the
        // methods that read them back.
        for (const OptionLists::Entry& e : lists->lists[0])
            rightList->AddEntry(e.name, e.id);
        for (size_t i = 0; i < lists->lists[1].size(); ++i) {
            leftList->AddEntry(lists->lists[1][i].name, lists->lists[1][i].id);
            // Online rows get 368 and others 902, but a row whose second flag is off gets 33
            // whatever the first says.
            u16 hue = lists->online[i] ? kOnlineHue : static_cast<u16>(kHue);
            if (!lists->second[i]) hue = kNoStateHue;
            leftList->ColourRow(static_cast<int>(i), hue);
        }
    }
    // Added after the stored entries, so that row i of the window remains entry i of the list for
    // colouring.
    rightList->AddEntry(CEditListGump::kNewRow, 0);
    leftList->AddEntry(CEditListGump::kNewRow, 0);
    listsToggle = AddToggle(this, 286, 208, lists != nullptr && lists->requested, kListsPage);
}

void CClientCfgGump::BuildPageZero() {
    // Page 0 makes these buttons show whatever page is open.
    AddButton(this, 58, 14, 2406, 2407, 2408, CButtonGump::kPush,
              Run<&CClientCfgGump::ShowGeneralPage>, 0);
    AddButton(this, 133, 32, 2409, 2410, 2411, CButtonGump::kPush,
              Run<&CClientCfgGump::ShowMacroPage>, 0);
    AddButton(this, 220, 32, 2412, 2413, 2414, CButtonGump::kPush,
              Run<&CClientCfgGump::ShowFilterPage>, 0);
    AddButton(this, 294, 14, 2418, 2419, 2420, CButtonGump::kPush, Run<&CClientCfgGump::Close>,
              0);
    AddButton(this, 58, 244, 2418, 2419, 2420, CButtonGump::kPush, Run<&CClientCfgGump::Close>,
              0);
    AddButton(this, 133, 237, 2421, 2422, 2423, CButtonGump::kPush, Run<&CClientCfgGump::Apply>,
              0);
    AddButton(this, 220, 237, 2424, 2425, 2426, CButtonGump::kPush,
              Run<&CClientCfgGump::RestoreDefaults>, 0);
    AddButton(this, 295, 245, 2427, 2428, 2429, CButtonGump::kPush, Run<&CClientCfgGump::Okay>,
              0);
}

// --- Pages --------------------------------------------------------------------------------------

void CClientCfgGump::ClearKeyFieldFocus() {
    // CaptureKey takes keys as long as the key field has the focus, so the focus is dropped before
    // the page or the macro changes. Focus on another field is left alone.
    CGumpDesktop& desktop = TheGumpDesktop();
    if (desktop.keyboardFocus == keyField) desktop.ClearKeyboardFocus();
}

void CClientCfgGump::ShowPage(int newPage, int art) {
    // Runs even when the page stays the same, so clicking the current tab also ends key capture.
    ClearKeyFieldFocus();
    if (newPage == page) return;
    page = static_cast<u8>(newPage);
    Bitmap16& frame = MakeFrame(0);
    // Wiped first, because the keyed copy would leave the old page showing wherever the new art
    // has no pixel.
    std::fill(frame.Pixels(), frame.Pixels() + static_cast<size_t>(width) * height, u16(0));
    CopyGumpToBuf(SpanCopyKeyed, static_cast<u32>(art), 0, 0, frame.Pixels(), width, height);
}

void CClientCfgGump::ShowGeneralPage() {
    ShowPage(kGeneralPage, PageArt(kGeneralPage));
}

void CClientCfgGump::ShowMacroPage() {
    ShowPage(kMacroPage, PageArt(kMacroPage));
}

void CClientCfgGump::ShowFilterPage() {
    // The tab leads to whichever filter page is due: the filter page proper, the unlock page or
    // the new-password page.
    ShowPage(filterTabPage, filterTabArt);
}

void CClientCfgGump::ShowCharacterListsPage() {
    ShowPage(kListsPage, PageArt(kListsPage));
}

void CClientCfgGump::Close() {
    // Drops unapplied edits with the window, but volume changes stay, since they were passed on as
    // the sliders moved.
    OnRightUp(0, 0);
}

// --- Volumes ------------------------------------------------------------------------------------

void CClientCfgGump::OnSliderMoved(int position, int range, CGump* slider) {
    const int volume = VolumeAt(position, range);
    // Takes effect while the thumb is still moving, without waiting for Apply.
    if (slider == soundThumb) TheOptionsServices().SetSoundVolume(volume);
    if (slider == musicThumb) TheOptionsServices().SetMusicVolume(volume);
}

void CClientCfgGump::OnSliderReleased(int position, int range, CGump* slider) {
    // Only the sound slider gives a sample on release, played after the final volume is set.
    if (slider != soundThumb) return;
    TheOptionsServices().SetSoundVolume(VolumeAt(position, range));
    TheOptionsServices().PlaySound(kReleaseSound);
}

void CClientCfgGump::MoveThumb(CThumbGump* thumb, int step) {
    if (!thumb->visible) return;
    if (step < 0 && thumb->x > thumb->minX) --thumb->x;
    if (step > 0 && thumb->x < thumb->maxX) ++thumb->x;
    thumb->normalX = thumb->x;
    // Reuses the slider's path, so an arrow step sets the volume as a drag would: 10 along a track
    // of 80 gives 10 * 256 / 80 = 32.
    OnSliderMoved(thumb->x - thumb->minX, thumb->maxX - thumb->minX, thumb);
}

void CClientCfgGump::SoundVolumeDown() {
    MoveThumb(soundThumb, -1);
}

void CClientCfgGump::SoundVolumeUp() {
    MoveThumb(soundThumb, 1);
}

void CClientCfgGump::MusicVolumeDown() {
    MoveThumb(musicThumb, -1);
}

void CClientCfgGump::MusicVolumeUp() {
    MoveThumb(musicThumb, 1);
}

// --- Sample colours -----------------------------------------------------------------------------

void CClientCfgGump::PickHue(int which) {
    const auto role = static_cast<CHueGump::Role>(which);
    // One picker per role: an open one is raised rather than doubled.
    if (CHueGump* open = FindHuePicker(role)) {
        open->BringToFront(false);
        return;
    }
    const bool speech = role == CHueGump::Role::kSpeech;
    CHueGump* picker = TheGumpDesktop().Open<CHueGump>(
        kPickerX, kPickerY, role, speech ? "Speech Sample" : "Emote Sample",
        speech ? speechHue : emoteHue);
    // The callback looks the window up through the desktop when it runs, and captures the role
    // flag instead of this, so it holds no pointer to a closed window.
    picker->onAccept = [speech](u16 hue) {
        CClientCfgGump* o = Options(TheGumpDesktop().optionsGump);
        if (o == nullptr) return;
        (speech ? o->speechHue : o->emoteHue) = hue;
        o->OnSampleHueChanged();
    };
}

void CClientCfgGump::PickSpeechHue() {
    PickHue(static_cast<int>(CHueGump::Role::kSpeech));
}

void CClientCfgGump::PickEmoteHue() {
    PickHue(static_cast<int>(CHueGump::Role::kEmote));
}

// --- Apply, Okay, Defaults ----------------------------------------------------------------------

void CClientCfgGump::ApplyFilter(OptionSettings& s) {
    s.filterPWOn = lockToggle->state != 0;
    s.ignoreList.clear();
    for (const CEditListGump::Row& r : ignoreList->StoredRows())
        s.ignoreList.push_back({r.text, r.value});
    s.obscenityFilter = obscenityToggle->state != 0;
    s.obsceneWords.clear();
    for (const CEditListGump::Row& r : profanityList->StoredRows())
        s.obsceneWords.push_back(r.text);
    // Holds the password loaded at the start or the one last confirmed, never text still being
    // typed.
    s.filterPassword = filterPassword;
}

void CClientCfgGump::ApplyCharacterLists() {
    OptionLists* lists = ServerLists();
    if (lists == nullptr) return;
    // Stored first, since it decides below whether the right column is kept or emptied.
    lists->requested = listsToggle->state != 0;
    auto copy = [](const CEditListGump* list) {
        std::vector<OptionLists::Entry> entries;
        for (const CEditListGump::Row& r : list->StoredRows()) {
            // Rows past kEntries are dropped and names are cut to kNameLength characters, so the
            // copy keeps within the list's limits.
            if (entries.size() >= static_cast<size_t>(OptionLists::kEntries)) break;
            entries.push_back({r.text.substr(0, OptionLists::kNameLength), r.value});
        }
        return entries;
    };
    if (lists->requested)
        lists->lists[0].clear();
    else
        lists->lists[0] = copy(rightList);
    lists->lists[1] = copy(leftList);
    // The online flags go by row index, and the rows may have moved, so none carries over.
    lists->online.fill(false);
}

void CClientCfgGump::Apply() {
    // Starts from the last known settings, so that values without a control here survive the round
    // trip.
    OptionSettings s = settings_;
    s.speechHue = speechHue;
    s.emoteHue = emoteHue;
    s.sound = soundToggle->state != 0;
    s.music = musicToggle->state != 0;
    s.fullScreen = fullScreenToggle->state != 0;
    s.notorietyQuery = notorietyToggle->state != 0;
    s.footsteps = footstepsToggle->state != 0;
    s.useCircleTrans = circleToggle->state != 0;
    ApplyFilter(s);
    TheOptionsServices().Apply(s);
    TheOptionsServices().SetMacros(macros_);
    settings_ = s;
    ApplyCharacterLists();
}

void CClientCfgGump::Okay() {
    // Comes first: the saving and the sending below work on what it stores.
    Apply();
    // The files that could not be saved are named on the system's line, which the journal
    // keeps: a list of them does not fit the small message box.
    std::string error;
    // A failed save only adds the message; the lists are still sent and the window still closes.
    if (!TheOptionsServices().SaveFiles(&error)) ShowSystemMessage(0, kSystemLineFont, error);
    if (const OptionLists* lists = ServerLists()) {
        auto entries = [](const std::vector<OptionLists::Entry>& list) {
            std::vector<OptionListEntry> out;
            for (const OptionLists::Entry& e : list)
                out.push_back({e.name, e.id});
            return out;
        };
        // One of two right-column messages goes out: an empty one with 0 when the list is
        // requested, or the entries with 1. The left column follows with 2 in both cases.
        if (lists->requested)
            SendCharacterList(0, {});
        else
            SendCharacterList(1, entries(lists->lists[0]));
        SendCharacterList(2, entries(lists->lists[1]));
    }
    TheGumpDesktop().Close(this);
}

void CClientCfgGump::RestoreDefaults() {
    // Resets controls of the open page alone; pages without a case keep their state. The new
    // values stay in the window until Apply passes them on.
    switch (page) {
        case kGeneralPage: {
            GumpHostServices& host = GetGumpHostServices();
            // The 1 is added so that a draw of 0 does not give hue 0.
            speechHue = static_cast<u16>(1 + host.RandomBelow(kHueRange));
            emoteHue = static_cast<u16>(1 + host.RandomBelow(kHueRange));
            soundToggle->state = 1;
            musicToggle->state = 1;
            fullScreenToggle->state = 0;
            for (CToggleControlGump* t : {soundToggle, musicToggle, fullScreenToggle})
                t->Redraw();
            OnSampleHueChanged();
            return;
        }
        case kFilterPage: {
            obscenityToggle->state = 0;
            obscenityToggle->Redraw();
            profanityList->Clear();
            const std::vector<std::string>& words = BuiltInObsceneWords();
            // Stops at whichever ends first, the default count or the built-in list.
            for (size_t i = 0; i < kDefaultProfanityWords && i < words.size(); ++i)
                profanityList->AddEntry(words[i], 0);
            profanityList->AddEntry("", 0);
            return;
        }
        case kListsPage:
            listsToggle->state = 0;
            listsToggle->Redraw();
            return;
        default:
            return;
    }
}

// --- Macros -------------------------------------------------------------------------------------

void CClientCfgGump::ShowCurrentMacro() {
    // A null m stands for no macro and blanks the key, modifiers and steps.
    const Macro* m = current_ >= 0 ? &macros_[static_cast<size_t>(current_)] : nullptr;
    keyField->SetText(m != nullptr ? KeyName(m->keyCode).substr(0, 20) : "");
    ctrlToggle->state = m != nullptr && m->ctrl ? 1 : 0;
    altToggle->state = m != nullptr && m->alt ? 1 : 0;
    shiftToggle->state = m != nullptr && m->shift ? 1 : 0;
    for (CToggleControlGump* t : {ctrlToggle, altToggle, shiftToggle})
        t->Redraw();
    stepList->Clear();
    if (m != nullptr)
        for (const MacroAction& a : m->actions)
            stepList->AddStep(static_cast<int>(a.type), a.parameter, a.text);
    // An empty step for adding the next action is offered until the macro is full at kMaxActions.
    if (m == nullptr || m->actions.size() < Macro::kMaxActions) stepList->AddStep(0, 0, "");
}

void CClientCfgGump::AddMacro() {
    ClearKeyFieldFocus();
    // Goes into the window's own copy; the services get the list on Apply.
    macros_.push_back(Macro{});
    current_ = static_cast<int>(macros_.size()) - 1;
    ShowCurrentMacro();
}

// Deleting index 2 of three leaves current_ at 1, and deleting the only macro leaves -1.
void CClientCfgGump::DeleteMacro() {
    ClearKeyFieldFocus();
    if (current_ < 0) return;
    macros_.erase(macros_.begin() + current_);
    // Its successor takes its place; else its predecessor; else there is none.
    if (current_ >= static_cast<int>(macros_.size())) current_ = static_cast<int>(macros_.size()) - 1;
    ShowCurrentMacro();
}

void CClientCfgGump::PreviousMacro() {
    ClearKeyFieldFocus();
    if (current_ <= 0) return;
    --current_;
    ShowCurrentMacro();
}

void CClientCfgGump::NextMacro() {
    ClearKeyFieldFocus();
    // The list does not wrap: the last macro stays current, and with none selected nothing
    // happens.
    if (current_ < 0 || current_ + 1 >= static_cast<int>(macros_.size())) return;
    ++current_;
    ShowCurrentMacro();
}

bool CClientCfgGump::CaptureKey(u32 virtualKey, u32 keyData) {
    // Returns false unless the key field has the focus, which tells the caller that the key was
    // not taken.
    if (TheGumpDesktop().keyboardFocus != keyField) return false;
    capturedKey_ = virtualKey;
    capturedKeyData_ = keyData;
    // Set before the call below, which stores the key only when this flag is on.
    keyCaptured_ = true;
    OnControlChanged(keyField);
    return true;
}

void CClientCfgGump::StoreSteps() {
    if (current_ < 0) return;
    macros_[static_cast<size_t>(current_)].actions = stepList->Steps();
}

// --- Filter page --------------------------------------------------------------------------------

void CClientCfgGump::ShowProfanityList() {
    // Swaps the picture and its click area for the real list in the same place, by page number
    // alone.
    profanityArea->page = kHiddenPage;
    profanityPicture->page = kHiddenPage;
    profanityList->page = kFilterPage;
}

void CClientCfgGump::BeginSetFilterPassword() {
    // The tab is redirected as well, so leaving for another tab and coming back returns to the
    // password page.
    filterTabPage = kNewPasswordPage;
    filterTabArt = static_cast<u16>(PageArt(kNewPasswordPage));
    ShowPage(kNewPasswordPage, filterTabArt);
    newPasswordField->SetText("");
    verifyPasswordField->SetText("");
}

void CClientCfgGump::CancelSetFilterPassword() {
    // Also the way out after a confirmed password and a correct unlock; it leaves filterPassword
    // as it is.
    filterTabPage = kFilterPage;
    filterTabArt = static_cast<u16>(PageArt(kFilterPage));
    ShowPage(kFilterPage, filterTabArt);
}

void CClientCfgGump::ConfirmFilterPassword() {
    // On a mismatch the page and the text stay, so the player can correct them.
    if (newPasswordField->Text() != verifyPasswordField->Text()) {
        ShowWaitingGump("Passwords did not match!", nullptr, 0, false);
        return;
    }
    // Held in the window only; it reaches the settings with the next Apply.
    filterPassword = newPasswordField->Text();
    CancelSetFilterPassword();
}

void CClientCfgGump::UnlockFilterPage() {
    // Compares with the window's current password. Success points the tab at the filter page, so
    // coming back to it does not ask again.
    if (unlockField == nullptr || unlockField->Text() != filterPassword) {
        ShowWaitingGump("Password incorrect!", nullptr, 0, false);
        return;
    }
    CancelSetFilterPassword();
}

// --- Character lists ----------------------------------------------------------------------------

void CClientCfgGump::FillCharacterList(int list, const std::vector<std::string>& names) {
    CEditListGump* l = list == 0 ? rightList : leftList;
    l->Clear();
    const OptionLists* lists = ServerLists();
    for (size_t i = 0; i < names.size(); ++i) {
        // A name takes the id at the same place in the server's list, or 0 when that list is
        // shorter or there is no link.
        u32 value = 0;
        if (lists != nullptr && i < lists->lists[list == 0 ? 0 : 1].size())
            value = lists->lists[list == 0 ? 0 : 1][i].id;
        l->AddEntry(names[i], value);
    }
}

void CClientCfgGump::ColourCharacterRow(int list, int index, u16 hue) {
    CEditListGump* l = list == 0 ? rightList : leftList;
    // The last row is the spare row, which shows no one.
    if (index < l->Count() - 1) l->ColourRow(index, hue);
}

void CClientCfgGump::ColourCharacterRowsNamed(int list, const std::string& name, u16 hue) {
    CEditListGump* l = list == 0 ? rightList : leftList;
    // Names match without regard to case. The unsigned cast is needed because tolower is undefined
    // for most negative values.
    auto lower = [](std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string wanted = lower(name);
    // Goes on after a match, so each row with the name is coloured.
    for (int i = 0; i < l->Count(); ++i)
        if (lower(l->RowField(i)->Text()) == wanted) l->ColourRow(i, hue);
}

// --- Controls reporting -------------------------------------------------------------------------

void CClientCfgGump::OnControlChanged(CGump* control) {
    if (control == soundToggle) {
        soundThumb->visible = soundToggle->state != 0;
    } else if (control == musicToggle) {
        musicThumb->visible = musicToggle->state != 0;
    } else if (control == keyField) {
        // Without a captured key or a macro nothing is stored, and the redisplay below puts the
        // old name back.
        if (current_ >= 0 && keyCaptured_) {
            Macro& m = macros_[static_cast<size_t>(current_)];
            m.virtualKey = capturedKey_;
            // The scan code and the extended-key bit: what names the key.
            m.keyCode = capturedKeyData_ & 0x01FF0000u;
        }
        // The field shows the macro's key and not the typed text, so it is refilled from the
        // macro.
        ShowCurrentMacro();
    } else if (control == ctrlToggle || control == altToggle || control == shiftToggle) {
        if (current_ < 0) return;
        Macro& m = macros_[static_cast<size_t>(current_)];
        m.ctrl = ctrlToggle->state != 0;
        m.alt = altToggle->state != 0;
        m.shift = shiftToggle->state != 0;
    } else if (control == stepList) {
        StoreSteps();
    }
}

void CClientCfgGump::OnFieldClicked(CGump* field) {
    if (field != keyField) return;
    keyField->artId = kKeyFieldFocusedArt;
    keyField->Redraw();
}

// --- Drawing and mouse --------------------------------------------------------------------------

void CClientCfgGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    DrawFrame(clip, SpanCopyKeyed, minimised ? 1 : 0);
    // Goes from the last child to the first, so the first child is painted on top.
    for (CGump* c = lastChild; c != nullptr; c = c->prevSibling) {
        if (minimised) {
            if (c->IsKind(GumpKind::kButton) && c->MinimisedStateTag() != 0) c->Draw(clip);
            continue;
        }
        if (c->page == 0 || c->page == page) c->Draw(clip);
    }
}

bool CClientCfgGump::ContainsPoint(int px, int py) {
    const int w = minimised ? minimisedWidth : width;
    const int h = minimised ? minimisedHeight : height;
    // The rectangle test comes first, so the pixel test sees only points inside the shown frame.
    if (px < 0 || py < 0 || px >= w || py >= h) return false;
    return FramePixelSet(px, py, minimised ? 1 : 0);
}

void CClientCfgGump::OnLeftDown(int px, int py) {
    int sx = px, sy = py;
    // PressSliderTrack is given screen coordinates, while px and py are relative to the window.
    LocalToScreen(sx, sy);
    // A hidden thumb (its sound switched off) leaves its track alone, as its arrows do.
    if (!minimised && page == kGeneralPage &&
        ((soundThumb->visible && PressSliderTrack(soundThumb, sx, sy)) ||
         (musicThumb->visible && PressSliderTrack(musicThumb, sx, sy))))
        return;
    // A press on a track returns above, so it does not start a drag of the window.
    pressed_ = true;
    grabX = px;
    grabY = py;
    BringToFront(false);
    click_.Press();
}

void CClientCfgGump::OnDrag(int px, int py) {
    GetGumpHostServices().SetCursorMode(0);
    if (pressed_ && click_.state != ClickState::kNone &&
        (std::abs(px - grabX) > kDragSlop || std::abs(py - grabY) > kDragSlop)) {
        // Set only past 4 pixels, and it decides whether the release counts as a click; the window
        // itself follows the pointer from the first pixel.
        dragging_ = true;
        click_.state = ClickState::kNone;
    }
    if (pressed_) MoveBy(px - grabX, py - grabY, true);
}

void CClientCfgGump::OnHover() {
    // A long press counts as a drag even without movement.
    if (click_.TimedOut() && pressed_) dragging_ = true;
}

void CClientCfgGump::OnLeftUp(int, int) {
    if (pressed_ && dragging_)
        window_trace::Placed(kindLabel, x, y, minimised ? minimisedWidth : width,
                             minimised ? minimisedHeight : height);
    pressed_ = false;
    // Needs dragging_ as it was during the press, so the flag is cleared afterwards. A click that
    // counts brings a minimised window back.
    if (click_.LeftUp(dragging_) && minimised) Restore();
    dragging_ = false;
    ReleaseCapture();
}

void CClientCfgGump::OnRightUp(int, int) {
    ReleaseCapture();
    TheGumpDesktop().Close(this);
}

void CClientCfgGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}
