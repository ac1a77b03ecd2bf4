/*
 * Asks the player a server question with a list of texts, one radio button beside each, and sends
 * back the entry picked or a cancel. The constructor measures the wrapped texts first, as the
 * window's height depends on them, then paints them into the frame and adds the controls. The
 * window takes the desktop's modal place and takes it again whenever it finds it empty. Buttons
 * and the right click answer through one method; the destructor sends a cancel if that method
 * never ran.
 */
#include "client/gumps/ingame/server/string_picker_gump.h"

#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/toggle_control_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/desktop/window_places.h"
#include "client/gumps/framework/drawing/gump_drawing.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/gumps/windows/waiting_gump.h"

namespace {

constexpr int kFont = 1;
constexpr int kHue = 902;
constexpr int kTitleWidth = 360;
constexpr int kEntryWidth = 330;
constexpr int kRadioOff = 5002, kRadioOn = 5003;

// Must use the same font and widths as the drawing in the constructor, or the rows would not fit
// their texts.
int WrappedHeight(const std::string& text, int width) {
    int widest = 0, h = 0, baseline = 0;
    GetFontTable().MeasureWrappedText(kFont, text.c_str(), width, widest, h, baseline, 0);
    return h;
}

}  // namespace

CStringPickerGump::CStringPickerGump(const ServerMenu& menu)
    : serial_(menu.object), menuId_(menu.menuId) {
    kindLabel = "string picker gump";
    const int titleHeight = WrappedHeight(menu.title, kTitleWidth);
    std::vector<int> heights;
    // Title, rows and 106 pixels for margins and buttons. A title 18 high with entries 18 and 36
    // high gives 18 + 106 + 24 + 42 = 190. The rows then start at 54 and 78 and end at 120, and
    // the buttons stand at 146.
    int h = titleHeight + 106;
    for (const ServerMenu::Entry& e : menu.entries) {
        heights.push_back(WrappedHeight(e.text, kEntryWidth));
        h += heights.back() + 6;
    }
    width = pitch = kWidth;
    height = h;
    // Across the middle of the screen, where the player stands: above or under the player
    // when it fits there, so that the one asked sees himself and what is around him.
    PlaceQuestion(*this);
    frames.resize(1);
    Bitmap16& frame = MakeFrame(0);
    DrawGumpArtPanel(kPanelArt, frame, false);
    CFontTable& fonts = GetFontTable();
    const TextTarget target{frame.Pixels(), width, height};
    const ClipRect all{0, 0, width, height};
    fonts.DrawWrappedText(20, 16, kFont, kHue, menu.title.c_str(), kTitleWidth, target, all, 0, 0);
    int y = titleHeight + 36;
    for (size_t i = 0; i < menu.entries.size(); ++i) {
        // values_ and radios_ grow together, so one index serves both when Continue looks up the
        // answer.
        values_.push_back(menu.entries[i].graphic);
        radios_.push_back(Add<CToggleControlGump>(20, y, this, kRadioOff, kRadioOn, kFont, kHue,
                                                  "", 0, kRadioOff, kRadioOn));
        fonts.DrawWrappedText(50, y + 2, kFont, kHue, menu.entries[i].text.c_str(), kEntryWidth,
                              target, all, 0, 0);
        y += heights[i] + 6;
    }
    Add<CButtonGump>(40, height - 44, this, CButtonGump::kPush, 0,
                     [](CGump* g) {
                         if (auto* p = g != nullptr ? g->As<CStringPickerGump>() : nullptr)
                             p->Cancel();
                     },
                     5200, 5201, 0);
    Add<CButtonGump>(160, height - 44, this, CButtonGump::kPush, 0,
                     [](CGump* g) {
                         if (auto* p = g != nullptr ? g->As<CStringPickerGump>() : nullptr)
                             p->Continue();
                     },
                     5042, 5043, 0);
    TheGumpDesktop().modalGump = this;
}

CStringPickerGump::~CStringPickerGump() {
    // Closed without an answer (Escape, the desktop emptied): the server hears a cancel.
    if (!answered_) SendMenuChoice(serial_, menuId_, 0, 0, 0);
    CGumpDesktop& desktop = TheGumpDesktop();
    // Gives up the modal place only if this window still holds it; another window's hold is left
    // alone.
    if (desktop.modalGump == this) desktop.modalGump = nullptr;
}

void CStringPickerGump::Answer(u16 entry, u16 value) {
    // Set before the close, so that the destructor does not send a cancel after the real answer.
    answered_ = true;
    SendMenuChoice(serial_, menuId_, entry, value, 0);
    TheGumpDesktop().Close(this);
}

void CStringPickerGump::Continue() {
    // Entries are answered from 1, as 0 is the cancel: the second radio button sends 2 with
    // values_[1]. With none ticked the window stays open and a notice is shown.
    for (size_t i = 0; i < radios_.size(); ++i)
        if (radios_[i]->state != 0) return Answer(static_cast<u16>(i + 1), values_[i]);
    ShowWaitingGump("Must choose one to continue.", nullptr, 0, false);
}

void CStringPickerGump::Cancel() {
    Answer(0, 0);
}

void CStringPickerGump::OnControlChanged(CGump* control) {
    auto* radio = control != nullptr ? control->As<CToggleControlGump>() : nullptr;
    if (radio == nullptr) return;
    // The control has already changed its state. A 0 means the player clicked the ticked button,
    // so it is ticked again: once a choice is made, it can be changed but not removed.
    if (radio->state == 0) {
        radio->state = 1;
        radio->Redraw();
        return;
    }
    // A newly ticked button clears the others, which keeps at most one ticked for Continue to
    // find.
    for (CToggleControlGump* other : radios_)
        if (other != radio && other->state != 0) {
            other->state = 0;
            other->Redraw();
        }
}

bool CStringPickerGump::ContainsPoint(int px, int py) {
    return FramePixelSet(px, py, 0);
}

void CStringPickerGump::OnLeftDown(int, int) {
    BringToFront(false);
}

void CStringPickerGump::OnLeftUp(int, int) {
    ReleaseCapture();
}

// A right click counts as a cancel and answers at once with entry 0.
void CStringPickerGump::OnRightUp(int, int) {
    ReleaseCapture();
    Cancel();
}

void CStringPickerGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}

void CStringPickerGump::Tick() {
    CGumpDesktop& desktop = TheGumpDesktop();
    // Takes the place only when it is empty, so another modal window keeps it until it lets go.
    if (desktop.modalGump == nullptr) desktop.modalGump = this;
}
