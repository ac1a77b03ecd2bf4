/*
 * Keeps what the login screens share and builds the parts they have in common: text fields, screen
 * art and notices. The installed actions and the login choices live here for the whole run; the
 * actions pointer is only stored, never deleted, so the object must outlive its installation. Both
 * notice helpers put their gump in the desktop's noticeGump slot, and DeleteCurrentFrontEndNotice
 * closes whatever that slot holds at the time.
 */
#include "client/gumps/frontend/front_end_screens.h"

#include "client/data/pictures/gump_art.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/windows/waiting_gump.h"

namespace {
LoginScreenActions* gActions = nullptr;
}  // namespace

LoginScreenActions* TheLoginScreenActions() {
    return gActions;
}

// Handing back the previous pointer lets a caller put it back later; null uninstalls.
LoginScreenActions* SetLoginScreenActions(LoginScreenActions* actions) {
    LoginScreenActions* previous = gActions;
    gActions = actions;
    return previous;
}

LoginChoices& TheLoginChoices() {
    static LoginChoices choices;
    return choices;
}

void MoveFocusInCycle(const std::vector<CInputControlGump*>& fields) {
    CGumpDesktop& desktop = TheGumpDesktop();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (desktop.keyboardFocus != fields[i]) continue;
        // The remainder wraps the last field to the first: of three fields, index 2 leads to (2 +
        // 1) % 3 = 0.
        CInputControlGump* next = fields[(i + 1) % fields.size()];
        desktop.SetKeyboardFocus(next);
        fields[i]->Redraw();
        // The caret goes behind the last character, so typing goes on at the end of the text.
        next->caret = static_cast<int>(next->Text().size());
        next->Redraw();
        return;
    }
}

CInputControlGump* MakeScreenTextField(CGump* owner, int x, int y, const ScreenFieldArts& art,
                                       int maximum, int font, int leftMargin, int topMargin) {
    auto* field =
        owner->Add<CInputControlGump>(x, y, owner, art.normal, art.selected,
                                      CInputControlGump::kText, maximum, font, 902, true, false, 0);
    field->hoverArt = static_cast<u16>(art.hover);
    field->emptyArt = static_cast<u16>(art.empty);
    field->leftMargin = static_cast<u8>(leftMargin);
    field->topMargin = static_cast<u8>(topMargin);
    field->Redraw();
    return field;
}

void SetUpScreenArt(CGump& screen, const char* label, int art, int x, int y) {
    screen.kindLabel = label;
    screen.artId = art;
    // Fills width and height from the art; the pitch and the copy into the frame read them, so
    // this comes first.
    GetGumpArtSize(static_cast<u32>(art), screen.width, screen.height);
    screen.pitch = screen.width;
    screen.PlaceAt(x, y);
    Bitmap16& frame = screen.MakeFrame(0);
    CopyGumpToBuf(SpanCopyKeyed, static_cast<u32>(art), 0, 0, frame.Pixels(), screen.width,
                  screen.height);
}

CGump* ShowProgressNotice(const std::string& text, CGump* returnGump) {
    CGumpDesktop& desktop = TheGumpDesktop();
    auto* notice = desktop.Open<CWaitingGump>(-1, -1, text, returnGump, true, 1, false);
    // No way to close it: a packet or a callback closes it.
    if (notice->firstChild != nullptr) notice->firstChild->visible = false;
    desktop.noticeGump = notice;
    return notice;
}

CGump* ShowFrontEndNotice(const std::string& text, CGump* returnGump, int style, bool quit) {
    CWaitingGump* notice = ShowWaitingGump(text, returnGump, style, quit);
    TheGumpDesktop().noticeGump = notice;
    return notice;
}

void DeleteCurrentFrontEndNotice() {
    TheGumpDesktop().Close(TheGumpDesktop().noticeGump);  // clears the slot
}

void PostClientQuit() {
    GetGumpHostServices().PostQuit();
}

void QuitClientButton(CGump*) {
    PostClientQuit();
}
