/*
 * Builds the window for a server's text query and sends one reply back. The constructor paints the
 * prompt and description into the window's own frame, adds the field and buttons as children and
 * takes the desktop's modal slot. The buttons and the field's Enter and Escape lead to Answer,
 * which reads the field, sends the reply and closes the window. Tick takes the modal slot again
 * when it finds it empty, and the destructor gives it up.
 */
#include "client/gumps/ingame/server/string_query_gump.h"

#include <algorithm>
#include <limits>

#include "client/data/pictures/gump_art.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/shared/art_frame.h"
#include "client/gumps/ingame/shared/ingame_requests.h"

namespace {

constexpr int kTextFont = 2;
constexpr int kFieldFont = 1;
constexpr int kHue = 902;
constexpr int kButtonY = 292;  // screen row of the buttons

}  // namespace

CStringQueryGump::CStringQueryGump(const TextQuery& query)
    : serial_(query.serial), id_(query.id), style_(query.second), cancelFlag_(query.first) {
    kindLabel = "string query gump";
    PlaceAt(kX, kY);
    Bitmap16& frame = TakeArtFrame(*this, kArt);
    CFontTable& fonts = GetFontTable();
    const TextTarget target{frame.Pixels(), width, height};
    const ClipRect all{0, 0, width, height};
    // Wrapping at width - 120 leaves the same 60-pixel margin on the right as on the left.
    fonts.DrawWrappedText(60, 50, kTextFont, kHue, query.prompt.c_str(), width - 120, target, all,
                          0, 0);
    int w = 0, h = 0, baseline = 0;
    fonts.MeasureText(kTextFont, query.description, w, h, baseline);
    fonts.DrawText(60, 125 + baseline, kTextFont, kHue, query.description.c_str(), target, all);
    if (style_ == kTextStyle || style_ == kNumberStyle) {
        const bool number = style_ == kNumberStyle;
        const int kind = number ? CInputControlGump::kNumber : CInputControlGump::kText;
        // A text field's maximum is its length (80 at most); a number field's the largest
        // number it takes.
        const u32 cap = number ? u32(std::numeric_limits<s32>::max()) : kMaxLength;
        // The smaller value is picked while still unsigned: a query value of 0xFFFFFFFF becomes
        // 2147483647 for a number field and 80 for a text field, where casting first would make it
        // -1.
        const int maximum = static_cast<int>(std::min(query.value, cap));
        field_ = Add<CInputControlGump>(60, 130, this, kFieldArt, 0, kind, maximum, kFieldFont, kHue,
                                        true, false, 0);
    }
    auto button = [this](int screenX, int normal, int pressed, int hover, void (CStringQueryGump::*op)()) {
        // Children sit in window coordinates, so the window's place is taken off: the button at
        // screen column 238 lands at 238 - 121 = 117 across and 292 - 102 = 190 down.
        CButtonGump* b = Add<CButtonGump>(screenX - kX, kButtonY - kY, this, CButtonGump::kPush, 0,
                                          [op](CGump* g) {
                                              if (auto* q = g != nullptr ? g->As<CStringQueryGump>()
                                                                         : nullptr)
                                                  (q->*op)();
                                          },
                                          normal, pressed, 0);
        b->hoverArt = hover;
    };
    // Bit 0 of cancelFlag_ decides: with it OK and Cancel stand at 238 and 325, without it OK
    // stands alone about halfway between, at 282.
    if (HasCancel()) {
        button(238, 1147, 1148, 1149, &CStringQueryGump::Accept);
        button(325, 1144, 1145, 1146, &CStringQueryGump::Cancel);
    } else {
        button(282, 1147, 1148, 1149, &CStringQueryGump::Accept);
    }
    TheGumpDesktop().modalGump = this;
}

CStringQueryGump::~CStringQueryGump() {
    CGumpDesktop& desktop = TheGumpDesktop();
    // Another window may hold the slot by now, so only this window's own claim is cleared.
    if (desktop.modalGump == this) desktop.modalGump = nullptr;
}

// A query without a field answers with empty text. The reply is sent before Close, because it is
// built from this window's members.
void CStringQueryGump::Answer(u8 button) {
    std::string text;
    if (field_ != nullptr)
        text = field_->kind == CInputControlGump::kNumber ? std::to_string(field_->number)
                                                          : field_->Text();
    SendQueryReply(serial_, id_, button, text);
    TheGumpDesktop().Close(this);
}

void CStringQueryGump::Accept() {
    Answer(1);
}

void CStringQueryGump::Cancel() {
    Answer(0);
}

void CStringQueryGump::OnFieldEnter() {
    Accept();
}

void CStringQueryGump::OnFieldEscape() {
    // Without a Cancel button Escape does nothing, and the query stays open until OK.
    if (HasCancel()) Cancel();
}

bool CStringQueryGump::ContainsPoint(int px, int py) {
    // The whole rectangle counts as a hit, see-through pixels of the art included.
    return px >= 0 && py >= 0 && px < width && py < height;
}

void CStringQueryGump::OnLeftDown(int, int) {
    BringToFront(false);
}

void CStringQueryGump::OnLeftUp(int, int) {
    ReleaseCapture();
}

void CStringQueryGump::OnRightUp(int, int) {
    // A right click only lets go of the mouse; it neither answers nor closes the query.
    ReleaseCapture();
}

void CStringQueryGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}

void CStringQueryGump::Tick() {
    CGumpDesktop& desktop = TheGumpDesktop();
    if (desktop.modalGump == nullptr) desktop.modalGump = this;
}
