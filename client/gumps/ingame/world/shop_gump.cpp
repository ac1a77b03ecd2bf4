/*
 * Runs the shop window for buying and selling: it paints the goods into the window's own picture,
 * turns mouse input into list changes and sends the finished order. Painting, hit testing and
 * scrolling all work from a fresh Lines() snapshot read from TopIndex(), so they must agree on row
 * heights. A double click goes through AddSelectedStep() to the buy or sell quantity method, which
 * alters list_ and then has the bill recompute and repaint. Stock changes reach list_ through
 * UpdateShoppingListItem(), either directly or by way of a check deferred to Tick(). After
 * SendOrder() the window stays locked, and that deferred check waits, until Unlock().
 */
#include "client/gumps/ingame/world/shop_gump.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "client/data/pictures/gump_art.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/desktop/window_places.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/shared/art_frame.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/gumps/ingame/shared/item_picture.h"
#include "client/gumps/ingame/world/bill_gump.h"
#include "client/net/input/target_cursor.h"
#include "client/net/link/client_link.h"
#include "client/net/link/client_packets.h"
#include "client/world/journal/system_message.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_world.h"

namespace {

constexpr int kFont = 9;
constexpr int kHue = 543;
constexpr int kSelectedHue = 33;
// Least height of a row; smaller pictures are centred within it.
constexpr int kMinRow = 44;
constexpr int kSeparator = 18;
constexpr int kSeparatorArt = 57;  // left piece; 58 the repeated middle, 59 the right piece
constexpr int kTextWidth = 100;
constexpr int kTextDx = 50;
constexpr int kFirstRowY = 66;
// A press becomes a drag once the pointer is more than 4 away on either axis, so 4 still counts as
// a click and 5 does not.
constexpr int kMoveSlop = 4;
// Ceiling of the repeat counter. QuantityStep() is at its largest from 50 on, so the cap bounds
// the counter without changing the step.
constexpr int kMaxRepeat = 100;
constexpr int kThumbArt = 2088;
constexpr int kThumbX = 236, kThumbY = 66, kThumbTrack = 188;
// Added to an offer's graphic to get the number StaticArtRecord() is asked for.
constexpr int kStaticBase = 0x4000;

// The drawing rectangle: the list area less 2 on every side.
constexpr ClipRect kRows{CShopGump::kListLeft + 2, CShopGump::kListTop + 2,
                         CShopGump::kListRight - 2, CShopGump::kListBottom - 2};

// The separator bar of arts 57, 58 (repeated) and 59 across the rows at y, clipped.
void DrawSeparatorBar(Bitmap16& frame, int y, const ClipRect& clip) {
    const int leftWidth = GumpArtWidth(kSeparatorArt);
    const int middleWidth = GumpArtWidth(kSeparatorArt + 1);
    const int rightWidth = GumpArtWidth(kSeparatorArt + 2);
    const int right = clip.right - rightWidth;
    // Draws one art at x but lets it show only between x and limit, inside the clip. An empty span
    // is skipped, so a narrow clip leaves pieces out instead of passing on an inverted rectangle.
    auto piece = [&](int art, int x, int limit) {
        const ClipRect c{std::max(x, clip.left), clip.top, std::min(limit, clip.right), clip.bottom};
        if (c.left < c.right)
            CopyGumpToBufClipped(SpanCopyKeyed, static_cast<u32>(art), c, x, y, frame.Pixels(),
                                 frame.Width(), frame.Height());
    };
    piece(kSeparatorArt, clip.left, right);
    // The last middle piece is cut at the right piece's edge. A width of 0 must be kept out of the
    // loop, since x would never advance.
    if (middleWidth > 0)
        for (int x = clip.left + leftWidth; x < right; x += middleWidth)
            piece(kSeparatorArt + 1, x, right);
    piece(kSeparatorArt + 2, right, clip.right);
}

// Null for an unknown serial and for an object that is not a mobile; the kind test has to come
// before the cast.
CClientMobile* FindMobile(u32 serial) {
    CClientObject* o = TheClientWorld().FindBySerial(serial);
    return o != nullptr && o->IsMobile() ? static_cast<CClientMobile*>(o) : nullptr;
}

}  // namespace

// AddSelectedStep() raises the counter before asking, so it passes 1 first: nine steps of 1, ten
// of 2 and thirty of 5 add up to 179 before the steps of 10 begin, unless stock or the maximum
// cuts them.
int QuantityStep(int repeat) {
    if (repeat < 10) return 1;
    if (repeat < 20) return 2;
    if (repeat < 50) return 5;
    return 10;
}

// --- Construction -------------------------------------------------------------------------------

CShopGump::CShopGump(int px, int py, u32 vendor) {
    Setup(px, py, vendor, kBuy);
}

// The offers are stored before Setup() runs because its Redraw() already lists them.
CShopGump::CShopGump(int px, int py, u32 vendor, const std::vector<SellOffer>& offers)
    : offers_(offers) {
    Setup(px, py, vendor, kSell);
}

// Shared by both constructors. The vendor serial has to be in `object` before Redraw(), which
// finds the goods through it, and the shop has to be placed before the bill, whose position is
// derived from the shop's final x and y.
void CShopGump::Setup(int px, int py, u32 vendor, int mode) {
    kindLabel = "shop gump";
    mode_ = mode;
    PlaceAt(px, py);
    object = vendor;
    TakeArtFrame(*this, mode == kBuy ? kBuyArt : kSellArt);
    thumb_ = Add<CThumbGump>(kThumbX, kThumbY, true, kThumbY + kThumbTrack, this, kThumbArt);
    // Builds the callback of one scroll button. The direction is captured by value, so each button
    // keeps its own -1 or +1, and a gump that is not a shop is ignored.
    auto scroll = [](int direction) {
        return [direction](CGump* g) {
            if (CShopGump* shop = g != nullptr ? g->As<CShopGump>() : nullptr) {
                // The scroll buttons start the quantity steps afresh.
                shop->ResetRepeat();
                shop->Scroll(direction);
            }
        };
    };
    Add<CButtonGump>(232, 48, 251, 61, this, CButtonGump::kRepeat, 0, scroll(-1), 0);
    Add<CButtonGump>(234, 192, 252, 206, this, CButtonGump::kRepeat, 0, scroll(+1), 0);
    Redraw();
    // The shop and its bill open beside the player and the windows open; the bill as near its
    // place under the shop as they leave it.
    PlaceWindow(*this, PlacedWindow::kShop);
    // A shop that ends up at (150, 5) asks for its bill at (320, 219).
    const WindowPlace underShop{x + kBillDx, y + kBillDy};
    bill_ = TheGumpDesktop().Make<CBillGump>(underShop.x, underShop.y, this, mode);
    PlaceWindowBeside(*bill_, PlacedWindow::kBill, *this, underShop);
    bill_->AttachTo(nullptr);
}

// Locking first keeps Tick() from checking the list during teardown. While deletingGumps is set
// Redraw() returns at once, so nothing repaints from goods being deleted; the former value is put
// back so that a wider teardown already under way keeps its flag.
CShopGump::~CShopGump() {
    locked_ = true;
    // The goods exist in the client only while the window shows them.
    CGumpDesktop& desktop = TheGumpDesktop();
    const bool wasTearing = desktop.deletingGumps;
    desktop.deletingGumps = true;
    for (u8 layer : {kStockLayer, kSingleLayer})
        if (CClientContainer* box = VendorBox(layer)) box->DeleteContents();
    desktop.deletingGumps = wasTearing;
    // Both links are cut before the bill is closed, so neither window can reach the other through
    // a stale pointer while it goes.
    if (bill_ != nullptr) {
        CBillGump* bill = bill_;
        bill_ = nullptr;
        bill->ForgetShop();
        desktop.Close(bill);
    }
}

CGump* MakeShopWindow(u32 vendor) {
    if (FindMobile(vendor) == nullptr) return nullptr;
    return TheGumpDesktop().Make<CShopGump>(150, 5, vendor);
}

std::vector<CShopGump*> ShopWindowsOf(u32 vendor) {
    std::vector<CShopGump*> found;
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (CShopGump* shop = g->As<CShopGump>(); shop != nullptr && shop->object == vendor)
            found.push_back(shop);
    return found;
}

// --- The vendor's goods -------------------------------------------------------------------------

CClientContainer* CShopGump::VendorBox(u8 layer) const {
    CClientMobile* vendor = FindMobile(object);
    if (vendor == nullptr) return nullptr;
    CClientItem* worn = vendor->layers[layer];
    // The worn item is cast only after UsesCellShift() has told it apart as a container; an empty
    // layer or another kind of item counts as no box.
    return worn != nullptr && worn->UsesCellShift() ? static_cast<CClientContainer*>(worn)
                                                     : nullptr;
}

// Searches the box anew on each call, so the result should be used at once and not kept. Serial 0
// is the selection's initial value and finds nothing.
CClientItem* CShopGump::VendorItem(u8 layer, u32 serial) const {
    const CClientContainer* box = VendorBox(layer);
    if (box == nullptr || serial == 0) return nullptr;
    for (CClientObject* o = box->contents; o != nullptr; o = o->allNext)
        if (o->IsServerObject() && static_cast<CClientItem*>(o)->serial == serial)
            return static_cast<CClientItem*>(o);
    return nullptr;
}

// A snapshot: an index into it holds only until the goods change, which is why the buying
// selection and top line are remembered by serial. Selling lines carry their offer index in
// `record`; buying lines leave it at -1.
std::vector<CShopGump::Line> CShopGump::Lines() const {
    std::vector<Line> lines;
    if (mode_ == kSell) {
        for (size_t i = 0; i < offers_.size(); ++i)
            lines.push_back({offers_[i].serial, 0, static_cast<int>(i)});
        return lines;
    }
    for (u8 layer : {kStockLayer, kSingleLayer}) {
        const CClientContainer* box = VendorBox(layer);
        if (box == nullptr) continue;
        for (CClientObject* o = box->contents; o != nullptr; o = o->allNext)
            if (o->IsServerObject()) lines.push_back({static_cast<CClientItem*>(o)->serial, layer});
    }
    return lines;
}

// With 20 in stock and 5 listed this gives 15. A layer-27 item counts as a stock of 1 whatever its
// amount, so listing it leaves 0. A vanished item or an invalid offer index gives 0.
int CShopGump::Available(const Line& line) const {
    if (mode_ == kSell) {
        if (line.record < 0 || line.record >= static_cast<int>(offers_.size())) return 0;
        return offers_[static_cast<size_t>(line.record)].amount - GetListedAmount(line.serial);
    }
    const CClientItem* item = VendorItem(line.layer, line.serial);
    if (item == nullptr) return 0;
    const int stock = line.layer == kSingleLayer ? 1 : item->amount;
    return stock - GetListedAmount(line.serial);
}

u32 CShopGump::SelectedSerial() const {
    if (mode_ == kBuy) return selectedSerial_;
    // selectedRecord_ starts at 0, so the bound matters even before a click when there are no
    // offers.
    return selectedRecord_ < static_cast<int>(offers_.size())
               ? offers_[static_cast<size_t>(selectedRecord_)].serial
               : 0;
}

// Selling clamps the remembered index to the last offer. Buying looks for the remembered serial
// and falls back to the first line when that item is gone. An empty list also gives 0, so callers
// must still compare the result with the size.
int CShopGump::TopIndex(const std::vector<Line>& lines) const {
    if (mode_ == kSell)
        return std::min(topRecord_, std::max(0, static_cast<int>(lines.size()) - 1));
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].serial == topSerial_) return static_cast<int>(i);
    return 0;
}

// --- The list's picture -------------------------------------------------------------------------

int CShopGump::RowHeight(const Line& line, std::string& text) const {
    // Also fills `text` with the caption, which Redraw() hands on to DrawLine() so that measured
    // and drawn text are the same. A picture 30 high beside text 50 high makes a row of 50; an
    // unreadable picture counts as 44.
    int pictureHeight = kMinRow;
    std::string name;
    int price = 0;
    if (mode_ == kSell) {
        const SellOffer& offer = offers_[static_cast<size_t>(line.record)];
        int w = 0;
        if (!ArtRecordSize(StaticArtRecord(kStaticBase + offer.graphic), w, pictureHeight))
            pictureHeight = kMinRow;
        name = offer.name;
        price = offer.price;
    } else if (const CClientItem* item = VendorItem(line.layer, line.serial)) {
        int w = 0;
        if (!ArtRecordSize(item->GetArt(), w, pictureHeight)) pictureHeight = kMinRow;
        name = item->shopName;
        price = static_cast<int>(item->shopPrice);
    }
    // A caption too long for the buffer is cut at its end, where the price stands, and stays
    // terminated.
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%s at %dgp", name.c_str(), price);
    text = buffer;
    int widest = 0, textHeight = 0, baseline = 0;
    GetFontTable().MeasureWrappedText(kFont, text.c_str(), kTextWidth, widest, textHeight, baseline,
                                      0);
    return std::max({pictureHeight, textHeight, kMinRow});
}

void CShopGump::DrawLine(Bitmap16& frame, const Line& line, int y, int rowHeight,
                         const std::string& text, const ClipRect& rect) {
    // Selling compares offer indexes, and the index starts at 0, so the first offer is highlighted
    // from the start. Buying compares serials and highlights nothing until a line is pressed.
    const bool selected =
        mode_ == kBuy ? line.serial == selectedSerial_ : line.record == selectedRecord_;
    const int hue = selected ? kSelectedHue : kHue;
    CFontTable& fonts = GetFontTable();
    const TextTarget target{frame.Pixels(), frame.Width(), frame.Height()};
    fonts.DrawWrappedText(rect.left + kTextDx, y + 2, kFont, hue, text.c_str(), kTextWidth, target,
                          rect, 0, 0);
    // The count is what remains after the listed amount, so changing the list makes this picture
    // stale until the next Redraw().
    const std::string count = std::to_string(Available(line));
    int w = 0, h = 0, baseline = 0;
    fonts.MeasureText(kFont, count, w, h, baseline);
    fonts.DrawText(rect.right - w, y + rowHeight + baseline - 29, kFont, hue, count.c_str(), target,
                   rect);
    ArtRecord art;
    int itemHue = 0;
    if (mode_ == kSell) {
        const SellOffer& offer = offers_[static_cast<size_t>(line.record)];
        art = StaticArtRecord(kStaticBase + offer.graphic);
        itemHue = offer.hue;
    } else if (const CClientItem* item = VendorItem(line.layer, line.serial)) {
        art = item->GetArt();
        itemHue = item->hue;
    }
    int aw = 0, ah = 0;
    // A line without readable art keeps its caption and count and lacks only the picture.
    if (!ArtRecordSize(art, aw, ah)) return;
    // A picture 20 high is moved down by 12 to sit in the middle of the 44; one of 44 or more
    // starts at the row's top.
    const int dy = ah < kMinRow ? (kMinRow - ah) / 2 : 0;
    DrawItemPicture(frame, ItemHueSpan(itemHue), art, rect, rect.left, y + dy);
}

// Repaints the background first to wipe the old rows, then draws from the top line until the area
// is full. Three rows of 44 fill it exactly: 66 to 110, 128 to 172 and 190 to 234, with separators
// of 18 between them.
void CShopGump::Redraw() {
    Bitmap16* frame = Frame(0);
    if (frame == nullptr || TheGumpDesktop().deletingGumps) return;
    RepaintArtFrame(*frame, artId);
    const std::vector<Line> lines = Lines();
    int y = kFirstRowY;
    bool first = true;
    for (size_t i = static_cast<size_t>(TopIndex(lines)); i < lines.size() && y < kRows.bottom;
         ++i) {
        if (!first) {
            // Between rows the bar is drawn only if its full height ends above the bottom, but y
            // advances either way to keep the spacing LineAt() counts on.
            if (y + kSeparator < kRows.bottom) DrawSeparatorBar(*frame, y, kRows);
            y += kSeparator;
        }
        first = false;
        std::string text;
        const int row = RowHeight(lines[i], text);
        DrawLine(*frame, lines[i], y, row, text, kRows);
        y += row;
    }
    if (y < kRows.bottom) DrawSeparatorBar(*frame, y, kRows);
}

// Walks the rows as Redraw() does, taking each height plus its separator off the offset. With two
// rows of 44, py 130 starts at 66, leaves 4 after the first and goes negative in the second, so
// the second is hit. Anything above the list would yield the top line, so OnLeftDown() filters
// such points; below the last line the result is -1.
int CShopGump::LineAt(int py, const std::vector<Line>& lines) const {
    int offset = py - (kListTop + 6);
    for (size_t i = static_cast<size_t>(TopIndex(lines)); i < lines.size(); ++i) {
        std::string text;
        offset -= RowHeight(lines[i], text) + kSeparator;
        if (offset < 0) return static_cast<int>(i);
    }
    return -1;
}

void CShopGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    DrawFrame(clip, SpanCopyKeyed, 0);
    DrawChildren(clip);
}

// The children are asked too, in their own coordinates, so a button or thumb over an unset pixel
// of the frame still takes the mouse.
bool CShopGump::ContainsPoint(int px, int py) {
    if (FramePixelSet(px, py, 0)) return true;
    for (CGump* c = firstChild; c != nullptr; c = c->nextSibling)
        if (c->ContainsPoint(px - c->x, py - c->y)) return true;
    return false;
}

// --- The shopping list --------------------------------------------------------------------------

int CShopGump::GetListedAmount(u32 serial) const {
    const int i = FindEntry(serial);
    return i < 0 ? 0 : list_[static_cast<size_t>(i)].amount;
}

// Both quantity methods look here before appending, which keeps the list at one entry per serial.
int CShopGump::FindEntry(u32 serial) const {
    for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i].serial == serial) return static_cast<int>(i);
    return -1;
}

// The bill is told after the erase, so the index it receives is the entry's former position and
// later entries have already moved down by one.
void CShopGump::RemoveEntry(int index) {
    list_.erase(list_.begin() + index);
    if (bill_ != nullptr) bill_->EntryRemoved(index);
}

// An amount of 0 or less removes the entry, after which the index no longer names it. Callers cut
// the amount to 999 beforehand, so it fits the u16.
void CShopGump::ChangeEntry(int index, int amount) {
    if (amount > 0)
        list_[static_cast<size_t>(index)].amount = static_cast<u16>(amount);
    else
        RemoveEntry(index);
}

// Refreshes the bill alone. The remaining counts in the shop's own picture need a separate
// Redraw(), as AddSelectedStep() and ClearList() do.
void CShopGump::AfterListChange() {
    if (bill_ == nullptr) return;
    bill_->RecomputeTotal();
    bill_->Redraw();
}

void CShopGump::AddBuyQuantity(u8 layer, u32 serial, int delta) {
    const int index = FindEntry(serial);
    const CClientItem* item = VendorItem(layer, serial);
    const int stock = item != nullptr ? item->amount : 0;
    // Limits an amount to the stock, or to 1 in layer 27, and then to 999. With 12 in stock, 10
    // listed and a delta of 5, the entry becomes 12 and not 15.
    auto cut = [&](int amount) {
        amount = std::min(amount, layer == kSingleLayer ? 1 : stock);
        return std::min(amount, kMaxAmount);
    };
    // Only a positive delta on an item that is present opens an entry; a reduction of something
    // not listed changes nothing. For an existing entry, 3 less 5 gives -2, which ChangeEntry()
    // treats as removal.
    if (index < 0 && delta > 0 && item != nullptr && (layer == kSingleLayer || stock > 0)) {
        list_.push_back({layer, serial, 0, static_cast<u16>(cut(delta))});
        if (list_.size() == 1 && bill_ != nullptr) bill_->FirstEntryAdded();
    } else if (index >= 0) {
        ChangeEntry(index, cut(list_[static_cast<size_t>(index)].amount + delta));
    }
    AfterListChange();
}

void CShopGump::AddSellQuantity(int record, int delta) {
    if (record < 0 || record >= static_cast<int>(offers_.size())) return;
    const SellOffer& offer = offers_[static_cast<size_t>(record)];
    const int index = FindEntry(offer.serial);
    // The ceiling is the offered amount or 999, whichever is lower: an offer of 1500 can be listed
    // up to 999.
    auto cut = [&](int amount) { return std::min({amount, int(offer.amount), kMaxAmount}); };
    if (index < 0 && delta > 0 && offer.amount > 0) {
        // The entry is found by serial but keeps the offer index as well, because UnitPrice() and
        // EntryName() read the offer through it.
        list_.push_back({0, offer.serial, static_cast<u16>(record), static_cast<u16>(cut(delta))});
        if (list_.size() == 1 && bill_ != nullptr) bill_->FirstEntryAdded();
    } else if (index >= 0) {
        ChangeEntry(index, cut(list_[static_cast<size_t>(index)].amount + delta));
    }
    AfterListChange();
}

// The refusals come before the counter is raised, so an attempt that adds nothing does not bring
// the larger steps nearer.
void CShopGump::AddSelectedStep() {
    if (bill_ != nullptr && bill_->Signing()) return;
    if (mode_ == kSell && offers_.empty()) return;
    if (mode_ == kBuy && VendorItem(selectedLayer_, selectedSerial_) == nullptr) return;
    repeat_ = std::min(repeat_ + 1, kMaxRepeat);
    const int step = QuantityStep(repeat_);
    if (mode_ == kSell)
        AddSellQuantity(selectedRecord_, step);
    else
        AddBuyQuantity(selectedLayer_, selectedSerial_, step);
    Redraw();
}

// Stock below the listed amount lowers the entry: 10 listed with 6 left becomes 6. Rising stock
// leaves it alone, and an item that is gone or at 0 takes its entry along. Selling has no vendor
// stock to follow.
void CShopGump::UpdateShoppingListItem(u32 serial) {
    if (mode_ != kBuy) return;
    const int index = FindEntry(serial);
    if (index < 0) return;
    ShoppingListEntry& entry = list_[static_cast<size_t>(index)];
    const CClientItem* item = VendorItem(entry.layer, serial);
    if (item != nullptr && item->amount > 0) {
        // Nothing changed for this entry, so the message and the bill's refresh are skipped too. A
        // layer-27 entry stays as long as its item is there.
        if (entry.layer != kStockLayer || entry.amount <= item->amount) return;
        entry.amount = item->amount;
        char line[96];
        std::snprintf(line, sizeof line, "%s dropped to quantity (%d).",
                      GetTileName(item->graphic, false).c_str(), item->amount);
        ShowSystemMessage(0, 0, line);
    } else {
        // `entry` refers into list_ and must not be used after this call.
        RemoveEntry(index);
        ShowSystemMessage(0, 0, "Item removed from shopping list.");
    }
    AfterListChange();
}

// While the window is locked the flag stays set, so the check is postponed to the first tick after
// Unlock() and not lost. Several departures between two ticks cost one check.
void CShopGump::Tick() {
    if (!checkPending_ || locked_) return;
    checkPending_ = false;
    UpdateShoppingList();
    Redraw();
}

void CShopGump::UpdateShoppingList() {
    // The serials are copied first because checking an entry may erase it, which would invalidate
    // a loop running over list_ itself.
    std::vector<u32> serials;
    for (const ShoppingListEntry& e : list_)
        serials.push_back(e.serial);
    for (u32 serial : serials)
        UpdateShoppingListItem(serial);
}

// Buying reads the price from the item as it is now, so a changed price shows the next time the
// bill asks; selling uses the offer's price.
int CShopGump::UnitPrice(const ShoppingListEntry& entry) const {
    if (mode_ == kSell)
        return entry.record < offers_.size() ? offers_[entry.record].price : 0;
    const CClientItem* item = VendorItem(entry.layer, entry.serial);
    return item != nullptr ? static_cast<int>(item->shopPrice) : 0;
}

std::string CShopGump::EntryName(const ShoppingListEntry& entry) const {
    if (mode_ == kSell) return entry.record < offers_.size() ? offers_[entry.record].name : "";
    const CClientItem* item = VendorItem(entry.layer, entry.serial);
    return item != nullptr ? item->shopName : "";
}

// Sends the entries as they stand and keeps them: list_ survives the order, so Unlock() leaves it
// ready to edit and only ClearList() empties it.
void CShopGump::SendOrder() {
    locked_ = true;
    if (mode_ == kSell) {
        std::vector<SoldEntry> sold;
        for (const ShoppingListEntry& e : list_)
            sold.push_back({e.serial, e.amount});
        SendSellOrder(object, sold);
        return;
    }
    std::vector<BoughtEntry> bought;
    for (const ShoppingListEntry& e : list_)
        bought.push_back({e.layer, e.serial, e.amount});
    SendBuyOrder(object, bought);
}

void CShopGump::Unlock() {
    locked_ = false;
    Redraw();
    if (bill_ != nullptr) bill_->Redraw();
}

// Removing from the end means no remaining entry changes its index while the bill follows each
// removal; the total is recomputed once, afterwards.
void CShopGump::ClearList() {
    while (!list_.empty())
        RemoveEntry(static_cast<int>(list_.size()) - 1);
    AfterListChange();
    Redraw();
}

void CShopGump::SetGold(u16 gold) {
    gold_ = gold;
    if (bill_ != nullptr) bill_->Redraw();
}

// --- Scrolling ----------------------------------------------------------------------------------

void CShopGump::SetThumb(const std::vector<Line>& lines) {
    thumb_->SetPosition(TopIndex(lines), static_cast<int>(lines.size()));
}

// A step past either end is ignored, so with 5 lines the top runs from 0 to 4 and the last line
// can stand alone. Both the index and the serial are stored because TopIndex() reads one when
// selling and the other when buying. A bill being signed blocks scrolling.
void CShopGump::Scroll(int direction) {
    if (bill_ != nullptr && bill_->Signing()) return;
    const std::vector<Line> lines = Lines();
    const int next = TopIndex(lines) + direction;
    if (next < 0 || next >= static_cast<int>(lines.size())) return;
    topRecord_ = next;
    topSerial_ = lines[static_cast<size_t>(next)].serial;
    SetThumb(lines);
    Redraw();
}

// Scales the thumb's position to a line: 94 of 188 with 10 lines gives 5, while 188 of 188 gives
// 10 and is cut to 9. The product is formed in long long so it cannot overflow an int. SetThumb()
// is not called, as the thumb is what moved.
void CShopGump::OnSliderMoved(int position, int range, CGump*) {
    const std::vector<Line> lines = Lines();
    if (lines.empty() || range <= 0) return;
    const int count = static_cast<int>(lines.size());
    const int top = std::min(static_cast<int>(static_cast<long long>(position) * count / range),
                             count - 1);
    topRecord_ = std::max(top, 0);
    topSerial_ = lines[static_cast<size_t>(topRecord_)].serial;
    Redraw();
}

// --- Mouse --------------------------------------------------------------------------------------

void CShopGump::OnLeftDown(int px, int py) {
    // The bill is raised before the shop, so the pressed window ends up as the front one of the
    // two.
    if (bill_ != nullptr) bill_->BringToFront(false);
    BringToFront(false);
    pressHitLine_ = false;
    leftDown_ = true;
    grabX = px;
    grabY = py;
    click_.Press();
    // A press outside the rows leaves pressHitLine_ false, which is what lets OnDrag() move the
    // window.
    if (px < kListLeft || px > kListRight || py < kListTop + 6 || py > kListBottom) return;
    const std::vector<Line> lines = Lines();
    const int hit = LineAt(py, lines);
    if (hit < 0) return;
    pressHitLine_ = true;
    // Serial and layer are stored together because VendorItem() needs both to find the item again.
    selectedSerial_ = lines[static_cast<size_t>(hit)].serial;
    selectedLayer_ = lines[static_cast<size_t>(hit)].layer;
    if (mode_ == kSell) selectedRecord_ = lines[static_cast<size_t>(hit)].record;
    Redraw();
}

void CShopGump::OnDrag(int px, int py) {
    const bool moved = std::abs(px - grabX) > kMoveSlop || std::abs(py - grabY) > kMoveSlop;
    // Leaving the slop cancels the click, so a press that wandered off cannot later count as half
    // of a double click.
    if (moved && click_.state != ClickState::kNone) {
        dragging_ = true;
        click_.state = ClickState::kNone;
    }
    if (!leftDown_ || pressHitLine_) return;
    // The bill is moved by the distance the shop really covered, not the one asked for, so the two
    // stay together even if the shop's move is cut short.
    const int fromX = x, fromY = y;
    MoveBy(px - grabX, py - grabY, true);
    // The bill keeps its place beside the shop (and some of it on the screen).
    if (bill_ != nullptr) bill_->MoveBy(x - fromX, y - fromY, true);
}

// Acts once the click has timed out. A button still held turns the press into a drag; a released
// one was a single click, which hands the pressed item to an active target cursor. Waiting for the
// timeout leaves a double click free to add to the list.
void CShopGump::OnHover() {
    if (!click_.TimedOut()) return;
    if (leftDown_) {
        dragging_ = true;
        return;
    }
    if (!pressHitLine_ || mode_ != kBuy || !TheClientWorld().targeting) return;
    ClientLink* link = TheClientLink();
    const CClientItem* item = VendorItem(selectedLayer_, selectedSerial_);
    if (link != nullptr && item != nullptr) link->Target().TargetPicked(item);
}

void CShopGump::OnLeftUp(int, int) {
    leftDown_ = false;
    // Both parts are needed: a completed double click, and a latest press that landed on a line.
    if (click_.LeftUp(dragging_) && pressHitLine_) AddSelectedStep();
    ReleaseCapture();
}

void CShopGump::OnRightUp(int, int) {
    ReleaseCapture();
    // Closing comes last because it can destroy this window, and the destructor then closes the
    // bill as well; no member may be touched afterwards.
    TheGumpDesktop().Close(this);
}

void CShopGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}
