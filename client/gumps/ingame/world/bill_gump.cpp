/*
 * Runs the bill window that sits beside a shop and edits that shop's list. The list lives in the
 * shop: the bill reads entries from it, passes quantity changes back by serial, record or layer,
 * and paints amounts, names, prices and the total into its own frame bitmap. The index of the top
 * entry ties the painted rows, the plus and minus buttons and the slider together, and it is -1
 * while the list is empty. Accepting starts a signature that grows on successive ticks, and the
 * tick that completes it has the shop send the order. Buttons dropped during a redraw are hidden
 * at once but closed on a later tick. Destroying the bill also closes its shop.
 */
#include "client/gumps/ingame/world/bill_gump.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "client/data/pictures/gump_art.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/drawing/gump_drawing.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/shared/art_frame.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/gumps/ingame/world/shop_gump.h"
#include "client/net/link/client_link.h"

namespace {

constexpr int kFont = 9;
constexpr int kHue = 543;
constexpr int kTotalHue = 902;
constexpr int kSignFont = 5;
// Caps the repeat count that picks the quantity step, so holding a button for long cannot raise
// the count without end.
constexpr int kMaxRepeat = 100;
constexpr int kThumbArt = 2088;
constexpr int kThumbX = 236, kThumbY = 66, kThumbTrack = 154;
constexpr int kNameCut = 40;  // the name ends this far left of the list's right edge
// A repeat button fires once on its press with its countdown freshly set, then once per tick
// after the countdown ran out: a fire with the full countdown is a new press.
constexpr int kFreshPressCountdown = 5;

// The text area: the list area less 2 on every side.
constexpr ClipRect kText{CBillGump::kListLeft + 2, CBillGump::kListTop + 2,
                         CBillGump::kListRight - 2, CBillGump::kListBottom - 2};

}  // namespace

// The 2 extra pixels leave room beside the measured text, and the cap keeps long names inside the
// sign field: a text 150 wide gives 124, one 60 wide gives 62. DrawSignature and Tick both take
// their width from here, so the reveal ends exactly where the drawn name does.
int CBillGump::SignatureWidth(const std::string& name) {
    int w = 0, h = 0, baseline = 0;
    GetFontTable().MeasureText(kSignFont, name.empty() ? "NoName" : name, w, h, baseline);
    return std::min(w + 2, kSignMaxWidth);
}

// --- Construction -------------------------------------------------------------------------------

CBillGump::CBillGump(int px, int py, CShopGump* shop, int mode) : shop_(shop), mode_(mode) {
    kindLabel = "bill gump";
    PlaceAt(px, py);
    // The bill names no object: the vendor's windows are found through its shop (a bill
    // answering to the vendor's serial would stand in for the vendor's other windows).
    TakeArtFrame(*this, mode == CShopGump::kBuy ? kBuyArt : kSellArt);
    // The top entry must be set before the Redraw below, which paints no rows and makes no entry
    // buttons while it is -1.
    top_ = shop != nullptr && !shop->List().empty() ? 0 : -1;
    thumb_ = Add<CThumbGump>(kThumbX, kThumbY, true, kThumbY + kThumbTrack, this, kThumbArt);
    // Wraps a member function as a button callback. The callback gets a plain gump, so it is
    // checked to be a bill before the call and a null or other gump is ignored.
    auto action = [](void (CBillGump::*operation)()) {
        return [operation](CGump* g) {
            if (CBillGump* bill = g != nullptr ? g->As<CBillGump>() : nullptr) (bill->*operation)();
        };
    };
    Add<CButtonGump>(232, 50, 251, 62, this, CButtonGump::kRepeat, 0, action(&CBillGump::ScrollUp),
                     0);
    Add<CButtonGump>(232, 156, 251, 171, this, CButtonGump::kRepeat, 0,
                     action(&CBillGump::ScrollDown), 0);
    Add<CButtonGump>(34, 196, 54, 218, this, CButtonGump::kPush, 0, action(&CBillGump::Accept), 0);
    Add<CButtonGump>(207, 200, 223, 215, this, CButtonGump::kPush, 0, action(&CBillGump::Clear), 0);
    // The total comes first because Redraw prints the stored value and does not compute it.
    RecomputeTotal();
    Redraw();
}

// The link is cut on both sides before the shop is closed. Otherwise the closing shop could reach
// back to a bill that is already being destroyed.
CBillGump::~CBillGump() {
    if (shop_ == nullptr) return;
    CShopGump* shop = shop_;
    shop_ = nullptr;
    shop->ForgetBill();
    TheGumpDesktop().Close(shop);
}

// --- Total and picture --------------------------------------------------------------------------

void CBillGump::RecomputeTotal() {
    // The amount is widened before the multiplication, so both the product and the sum are 64-bit.
    // A bill without a shop totals 0.
    total_ = 0;
    if (shop_ == nullptr) return;
    for (const ShoppingListEntry& e : shop_->List())
        total_ += static_cast<long long>(e.amount) * shop_->UnitPrice(e);
}

// Text is painted into the frame bitmap itself, so the background art is restored first; without
// that, new numbers would lie over the old ones. Nothing is drawn while the desktop is deleting
// gumps. The entry buttons are laid out last, from the same top entry as the rows.
void CBillGump::Redraw() {
    Bitmap16* frame = Frame(0);
    if (frame == nullptr || TheGumpDesktop().deletingGumps) return;
    RepaintArtFrame(*frame, artId);
    CFontTable& fonts = GetFontTable();
    const TextTarget target{frame->Pixels(), frame->Width(), frame->Height()};
    int w = 0, h = 0, b = 0;
    // The sample text supplies one baseline for all rows, so lines stay level whatever letters
    // they hold.
    fonts.MeasureText(kFont, "Aq", w, h, b);
    if (shop_ != nullptr && top_ >= 0) {
        const std::vector<ShoppingListEntry>& list = shop_->List();
        const ClipRect nameClip{kText.left, kText.top, kText.right - kNameCut, kText.bottom};
        int y = kText.top;
        // Rows start at y 68, 96, 124 and 152 and the text area ends at 154, so a fourth entry is
        // started but clipped to its first 2 pixels.
        for (size_t i = static_cast<size_t>(top_); i < list.size() && y < kText.bottom; ++i) {
            const std::string amount = std::to_string(list[i].amount);
            fonts.DrawText(kText.left, y + b, kFont, kHue, amount.c_str(), target, kText);
            fonts.DrawTextEllipsis(64, y + b, kFont, kHue, shop_->EntryName(list[i]).c_str(),
                                   target, nameClip);
            const std::string price = "at " + std::to_string(shop_->UnitPrice(list[i])) + " g.p.";
            fonts.DrawText(64, y + b + 13, kFont, kHue, price.c_str(), target, kText);
            y += kRowStep;
        }
    }
    const ClipRect all{0, 0, width, height};
    const std::string total = std::to_string(total_);
    // A buying bill shows the total on the left and the player's gold on the right; a selling bill
    // shows just the total, in the right-hand place and one pixel lower.
    if (mode_ == CShopGump::kBuy) {
        fonts.DrawText(70, b + 171, kFont, kTotalHue, total.c_str(), target, all);
        const std::string gold = std::to_string(shop_ != nullptr ? shop_->Gold() : 0);
        fonts.DrawText(188, b + 171, kFont, kTotalHue, gold.c_str(), target, all);
    } else {
        fonts.DrawText(188, b + 172, kFont, kTotalHue, total.c_str(), target, all);
    }
    LayOutEntryButtons();
}

void CBillGump::DeleteButtons(EntryButtons& b) {
    // A button may be the one whose press is running this: it is hidden now and deleted on
    // the next tick (held meanwhile, it finds no entry of its serial and does nothing).
    for (CButtonGump* button : {b.plus, b.minus}) {
        // Null means the button was taken over by the new layout or was never made.
        if (button == nullptr) continue;
        button->visible = false;
        retired_.push_back(button);
    }
    b.plus = b.minus = nullptr;
}

// Matches buttons to the entries now in view by serial. Buttons of entries still shown are moved,
// not remade, so one that is being held keeps its press and countdown while the list redraws under
// it. What is left in the old set afterwards belongs to no visible row and is retired.
void CBillGump::LayOutEntryButtons() {
    std::vector<EntryButtons> kept;
    if (shop_ != nullptr && top_ >= 0) {
        const std::vector<ShoppingListEntry>& list = shop_->List();
        int y = kListTop;
        for (size_t i = static_cast<size_t>(top_); i < list.size(); ++i, y += kRowStep) {
            const u32 serial = list[i].serial;
            auto own = std::find_if(buttons_.begin(), buttons_.end(),
                                    [serial](const EntryButtons& b) { return b.serial == serial; });
            // Buttons sit 10 below the row top, at y 76, 104 and 132; the fourth would be at 160,
            // past the limit of 154, so three rows get buttons.
            if (y + 10 > kListBottom - 2) continue;
            EntryButtons b;
            if (own != buttons_.end()) {
                b = *own;
                // Emptying the old slot marks the pair as taken over, so the clean-up below does
                // not retire it.
                own->plus = own->minus = nullptr;
            } else {
                b.serial = serial;
                b.plus = Add<CButtonGump>(kListRight - 42, y + 10, this, CButtonGump::kRepeat, 0,
                                          nullptr, kPlusArt, kPlusArt, 0);
                b.minus = Add<CButtonGump>(kListRight - 22, y + 10, this, CButtonGump::kRepeat, 0,
                                           nullptr, kMinusArt, kMinusArt, 0);
                for (bool plus : {true, false}) {
                    CButtonGump* button = plus ? b.plus : b.minus;
                    // The callback holds the serial and not a list index, because indexes shift
                    // when entries are removed while the button is still held.
                    button->callback = [button, serial, plus](CGump* g) {
                        CBillGump* bill = g != nullptr ? g->As<CBillGump>() : nullptr;
                        if (bill == nullptr) return;
                        const bool fresh = button->repeatCountdown == kFreshPressCountdown;
                        if (plus)
                            bill->IncreaseEntry(serial, fresh);
                        else
                            bill->DecreaseEntry(serial, fresh);
                    };
                }
            }
            const int rowHeight = std::min(17, kListBottom - 2 - (y + 10));
            for (CButtonGump* button : {b.plus, b.minus}) {
                button->y = y + 10;
                button->height = std::min(button->height, rowHeight);
            }
            kept.push_back(b);
        }
    }
    // Entries scrolled away, below the list or gone lose their buttons.
    for (EntryButtons& b : buttons_)
        DeleteButtons(b);
    buttons_ = std::move(kept);
}

CButtonGump* CBillGump::PlusButton(u32 serial) const {
    for (const EntryButtons& b : buttons_)
        if (b.serial == serial) return b.plus;
    return nullptr;
}

CButtonGump* CBillGump::MinusButton(u32 serial) const {
    for (const EntryButtons& b : buttons_)
        if (b.serial == serial) return b.minus;
    return nullptr;
}

// --- Editing ------------------------------------------------------------------------------------

void CBillGump::StepEntry(u32 serial, int sign, bool freshPress) {
    if (signing_ || shop_ == nullptr) return;
    const std::vector<ShoppingListEntry>& list = shop_->List();
    auto entry = std::find_if(list.begin(), list.end(),
                              [serial](const ShoppingListEntry& e) { return e.serial == serial; });
    if (entry == list.end()) return;
    if (freshPress) repeat_ = 0;
    // A fresh press counts as 1, the next repeat as 2, and so on up to 100; the step size is
    // looked up from this count.
    repeat_ = std::min(repeat_ + 1, kMaxRepeat);
    const int step = sign * QuantityStep(repeat_);
    CShopGump* shop = shop_;
    // The entry is read for the arguments and not touched afterwards, since taking quantity away
    // can remove it from the list. Selling identifies goods by record, buying by layer and serial.
    if (mode_ == CShopGump::kSell)
        shop->AddSellQuantity(entry->record, step);
    else
        shop->AddBuyQuantity(entry->layer, serial, step);
    shop->Redraw();
}

void CBillGump::IncreaseEntry(u32 serial, bool freshPress) {
    StepEntry(serial, +1, freshPress);
}

void CBillGump::DecreaseEntry(u32 serial, bool freshPress) {
    StepEntry(serial, -1, freshPress);
}

// Expects the entry to be gone from the list already, as the count is taken after the removal.
// Removing an entry above the top shifts the top down by one, so the same entry stays first.
// Removing the top entry itself leaves the index, which now names the following entry; with top 2
// of three entries, removing index 2 leaves a count of 2 and the top becomes 1.
void CBillGump::EntryRemoved(int index) {
    const int count = shop_ != nullptr ? static_cast<int>(shop_->List().size()) : 0;
    if (index < top_) {
        --top_;
    } else if (index == top_ && top_ >= count) {
        top_ = count - 1;
    }
    if (count == 0) top_ = -1;
}

void CBillGump::SetThumb() {
    const int count = shop_ != nullptr ? static_cast<int>(shop_->List().size()) : 0;
    // An empty list has top -1, which is passed to the slider as position 0.
    thumb_->SetPosition(std::max(top_, 0), count);
}

void CBillGump::ScrollUp() {
    // Scrolling restarts the repeat count, so the next quantity change begins again with the
    // smallest count.
    repeat_ = 0;
    if (signing_ || top_ <= 0) return;
    --top_;
    Redraw();
    SetThumb();
}

void CBillGump::ScrollDown() {
    repeat_ = 0;
    if (signing_ || top_ < 0 || shop_ == nullptr) return;
    // The last entry may become the top one, leaving the rows below it blank.
    if (top_ + 1 >= static_cast<int>(shop_->List().size())) return;
    ++top_;
    Redraw();
    SetThumb();
}

void CBillGump::OnSliderMoved(int position, int range, CGump*) {
    const int count = shop_ != nullptr ? static_cast<int>(shop_->List().size()) : 0;
    if (count == 0 || range <= 0) return;
    // Scales the slider position to an entry index in 64-bit arithmetic. With 7 entries and a
    // range of 100, position 50 gives 3; position 100 would give 7 and is held to 6, the last
    // index.
    top_ = std::min(static_cast<int>(static_cast<long long>(position) * count / range), count - 1);
    Redraw();
}

void CBillGump::Clear() {
    if (shop_ == nullptr) return;
    CShopGump* shop = shop_;
    while (!shop->List().empty()) {
        // A copy is needed because the quantity call changes the list this entry sits in. Taking
        // away the full amount is meant to remove the entry, so the loop works on whatever is in
        // front next.
        const ShoppingListEntry e = shop->List().front();
        if (mode_ == CShopGump::kSell)
            shop->AddSellQuantity(e.record, -int(e.amount));
        else
            shop->AddBuyQuantity(e.layer, e.serial, -int(e.amount));
        // An entry whose amount the add operation could not take away is dropped all the same.
        if (!shop->List().empty() && shop->List().front().serial == e.serial) shop->ClearList();
    }
    shop->Redraw();
    thumb_->SetPosition(0, 1);
}

void CBillGump::Accept() {
    // A second press during signing must not start the signature over. Nothing is sent here; Tick
    // does that when the name is complete.
    if (signing_) return;
    signing_ = true;
    revealed_ = 0;
}

// --- Signing ------------------------------------------------------------------------------------

void CBillGump::DrawSignature() {
    Bitmap16* frame = Frame(0);
    if (frame == nullptr) return;
    std::string name = ClientPlayerName();
    if (name.empty()) name = "NoName";
    const int w = SignatureWidth(name);
    int tw = 0, th = 0, baseline = 0;
    CFontTable& fonts = GetFontTable();
    fonts.MeasureText(kSignFont, name, tw, th, baseline);
    // A font without height leaves nothing to draw, and the bitmap below needs a real size.
    if (th <= 0) return;
    // The whole name is drawn off screen and then just its revealed left part is copied, so
    // letters appear column by column and can be cut in the middle.
    Bitmap16 scratch(w, th);
    fonts.DrawText(0, baseline, kSignFont, kTotalHue, name.c_str(),
                   {scratch.Pixels(), scratch.Width(), scratch.Height()}, {0, 0, w, th});
    const ClipRect shown{0, 0, std::min(revealed_, w), th};
    CopyBitmapToBufClipped(SpanCopyKeyed, scratch.Pixels(),
                           {kSignX, kSignY, kSignX + shown.right, kSignY + th}, w, th, kSignX,
                           kSignY, frame->Pixels(), frame->Width(), frame->Height());
}

void CBillGump::Tick() {
    // Retired buttons are closed here, outside their own callbacks, and before the signing check
    // so that it happens on ticks without a signature too.
    for (CButtonGump* button : retired_)
        TheGumpDesktop().Close(button);
    retired_.clear();
    if (!signing_) return;
    std::string name = ClientPlayerName();
    const int w = SignatureWidth(name);
    revealed_ += kSignStep;
    // A signature 62 wide shows 60 columns after ten ticks; the eleventh reaches 66, is held to 62
    // and completes it. The widest, 124, takes 21 ticks.
    const bool complete = revealed_ >= w;
    if (complete) revealed_ = w;
    DrawSignature();
    if (!complete) return;
    // The state is reset before the order goes out, and sending is the last step, so no member of
    // the bill is used after it.
    signing_ = false;
    if (shop_ != nullptr) shop_->SendOrder();
}

// --- Drawing and mouse --------------------------------------------------------------------------

void CBillGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    DrawFrame(clip, SpanCopyKeyed, 0);
    int sx = 0, sy = 0;
    LocalToScreen(sx, sy);
    // The clip is in screen coordinates, so the list area is moved there too. Children other than
    // the thumb are cut to it, which keeps entry buttons from spilling over the frame; the thumb
    // lies right of the list and needs the full clip.
    const ClipRect list{sx + kListLeft, sy + kListTop, sx + kListRight, sy + kListBottom};
    ClipRect inner{};
    const bool open = CGumpDesktop::RectsOverlap(list, clip);
    if (open) IntersectRects(list, clip, inner);
    for (CGump* c = lastChild; c != nullptr; c = c->prevSibling) {
        if (c == thumb_)
            c->Draw(clip);
        else if (open)
            c->Draw(inner);
    }
}

// Child areas count as part of the window even where the frame picture has no pixel, so buttons
// there can still be hit.
bool CBillGump::ContainsPoint(int px, int py) {
    if (FramePixelSet(px, py, 0)) return true;
    for (CGump* c = firstChild; c != nullptr; c = c->nextSibling)
        if (c->ContainsPoint(px - c->x, py - c->y)) return true;
    return false;
}

void CBillGump::OnLeftDown(int px, int py) {
    if (shop_ != nullptr) {
        BringToFront(false);
        shop_->BringToFront(false);
    }
    pressFlag_ = false;
    leftDown_ = true;
    // The grabbed point is kept in window coordinates; OnDrag moves the window until that point is
    // under the mouse again.
    grabX = px;
    grabY = py;
    click_.Press();
}

void CBillGump::OnDrag(int px, int py) {
    if (!leftDown_) return;
    dragging_ = true;
    // The shop is moved by the distance the bill really travelled, not by the mouse offset: if the
    // bill is stopped after 4 of 10 pixels, the shop is asked to move 4.
    const int fromX = x, fromY = y;
    MoveBy(px - grabX, py - grabY, true);
    // The shop keeps its place beside the bill (and some of it on the screen).
    if (shop_ != nullptr) shop_->MoveBy(x - fromX, y - fromY, true);
}

void CBillGump::OnHover() {
    // Holding the button past the click time counts as dragging even if the mouse has not moved.
    if (click_.TimedOut() && leftDown_) dragging_ = true;
}

void CBillGump::OnLeftUp(int, int) {
    leftDown_ = false;
    dragging_ = false;
    // The bill has no double click, so a second press is dropped and does not linger in the click
    // state.
    if (click_.state == ClickState::kSecondPress) click_.state = ClickState::kNone;
    ReleaseCapture();
}

void CBillGump::OnRightUp(int, int) {
    ReleaseCapture();
    // Closing comes last because it may end this object; its destructor then closes the shop as
    // well.
    TheGumpDesktop().Close(this);
}

void CBillGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}
