#pragma once
// The vendor's window. Buying, it lists the goods in the two containers the vendor wears in
// layers 26 and 27 with name, price and what is still to be had; selling, the player's items
// the vendor offered to buy. A double click on a line puts one step of it on the shopping
// list, which the bill beside the window shows, edits and, once signed, sends. The list lives
// here; the bill only reads and edits it through this window. The two open beside the player
// and the windows open (window_places.h), the bill as near its place under the shop as they
// leave it, and move together.
//
// Vendor, lines and list entries are held by serial (or record index), never by pointer: an
// item that leaves the world simply is no longer found, and a vendor without a layer-26 or
// layer-27 container shows an empty list.
#include <string>
#include <vector>

#include "client/gumps/framework/desktop/click_state.h"
#include "client/gumps/framework/desktop/gump.h"
#include "client/net/object_window_hooks.h"

class CBillGump;
class CClientContainer;
class CClientItem;
class CThumbGump;

// One line of the shopping list: buying, the vendor layer and item serial; selling, the item
// serial and its offer's index. Amounts run 1..999.
struct ShoppingListEntry {
    u8 layer = 0;
    u32 serial = 0;
    u16 record = 0;
    u16 amount = 0;
};

class CShopGump : public CGump {
public:
    static constexpr GumpKind kKind = GumpKind::kShop;
    GumpKind Kind() const override { return kKind; }

    enum Mode { kBuy = 0, kSell = 1 };
    static constexpr int kBuyArt = 2160;
    static constexpr int kSellArt = 2162;
    static constexpr u8 kStockLayer = 26;
    static constexpr u8 kSingleLayer = 27;  // goods sold one at a time
    static constexpr int kMaxAmount = 999;
    // The bill's place under the window; the bill opens as near to it as the player, the
    // window and the other windows open let it.
    static constexpr int kBillDx = 170, kBillDy = 214;
    // The list area (window coordinates, right and bottom outside).
    static constexpr int kListLeft = 30, kListTop = 58, kListRight = 228, kListBottom = 236;

    // Buying from the vendor's worn containers.
    CShopGump(int x, int y, u32 vendor);
    // Selling the offered items.
    CShopGump(int x, int y, u32 vendor, const std::vector<SellOffer>& offers);
    ~CShopGump() override;

    // Recomposes the list.
    void Redraw();
    // One step of the selected line onto the list (a double click on it).
    void AddSelectedStep();
    // The list entry of an item changed by delta (buying: the vendor layer; selling: the
    // offer's index); a new entry is appended, one that reaches 0 removed. The bill follows.
    void AddBuyQuantity(u8 layer, u32 serial, int delta);
    void AddSellQuantity(int record, int delta);
    // The amount of a serial on the list (0 when none).
    int GetListedAmount(u32 serial) const;
    // An item of the vendor's containers came, changed or went: its entry follows the stock
    // or leaves the list, with a line for the player.
    void UpdateShoppingListItem(u32 serial);
    // Every entry checked against the vendor's containers as they are now.
    void UpdateShoppingList();
    // An item left one of the vendor's containers: the list is checked on the next tick, so an
    // item the server sends again in its place (which replaces the old object) keeps its entry.
    void NoteGoodsLeft() { checkPending_ = true; }
    // Sends the list (the signed bill) and locks the window until the server answers.
    void SendOrder();
    // The server took or refused the order: editable again.
    void Unlock();
    // Empties the list (the server asked for it).
    void ClearList();
    // Moves the list's top line one up (-1) or down (+1).
    void Scroll(int direction);
    void SetGold(u16 gold);
    // The unit price of an entry (0 when its item is gone).
    int UnitPrice(const ShoppingListEntry& entry) const;
    // The name an entry shows on the bill.
    std::string EntryName(const ShoppingListEntry& entry) const;

    void Draw(const ClipRect& clip) override;
    bool ContainsPoint(int x, int y) override;
    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    void OnDrag(int x, int y) override;
    void OnHover() override;
    void OnSliderMoved(int position, int range, CGump* thumb) override;
    void Tick() override;
    bool AcceptsDrop() override { return true; }

    int mode() const { return mode_; }
    bool Locked() const { return locked_; }
    u16 Gold() const { return gold_; }
    const std::vector<ShoppingListEntry>& List() const { return list_; }
    const std::vector<SellOffer>& Offers() const { return offers_; }
    CBillGump* Bill() const { return bill_; }
    // The bill forgets its shop and the shop its bill when either goes.
    void ForgetBill() { bill_ = nullptr; }
    u32 SelectedSerial() const;
    int RepeatCount() const { return repeat_; }
    void ResetRepeat() { repeat_ = 0; }

    // One line of the window: an item of the vendor (buying) or an offer (selling).
    struct Line {
        u32 serial = 0;
        u8 layer = 0;
        int record = -1;
    };
    // Every line in order (buying: the layer-26 goods, then the layer-27 ones).
    std::vector<Line> Lines() const;
    // The stock a line still has, the listed amount taken off.
    int Available(const Line& line) const;

private:
    void Setup(int x, int y, u32 vendor, int mode);
    CClientContainer* VendorBox(u8 layer) const;
    CClientItem* VendorItem(u8 layer, u32 serial) const;
    int FindEntry(u32 serial) const;
    void ChangeEntry(int index, int amount);
    void RemoveEntry(int index);
    int TopIndex(const std::vector<Line>& lines) const;
    // The height of a line's row (the picture, the wrapped text, at least 44).
    int RowHeight(const Line& line, std::string& text) const;
    int LineAt(int y, const std::vector<Line>& lines) const;
    void DrawLine(Bitmap16& frame, const Line& line, int y, int rowHeight,
                  const std::string& text, const ClipRect& rect);
    void SetThumb(const std::vector<Line>& lines);
    void AfterListChange();

    int mode_ = kBuy;
    // Buying: the serial of the top and the selected item; selling: offer indexes.
    u32 topSerial_ = 0;
    u32 selectedSerial_ = 0;
    u8 selectedLayer_ = 0;
    int topRecord_ = 0;
    int selectedRecord_ = 0;
    bool pressHitLine_ = false;
    bool locked_ = false;
    std::vector<SellOffer> offers_;
    std::vector<ShoppingListEntry> list_;
    u16 gold_ = 0;
    CThumbGump* thumb_ = nullptr;
    CBillGump* bill_ = nullptr;
    bool dragging_ = false;
    bool leftDown_ = false;
    ClickState click_;
    int repeat_ = 0;
    bool checkPending_ = false;
};

// The step a repeat counter gives: 1 below 10, 2 below 20, 5 below 50, then 10.
int QuantityStep(int repeat);
// The buy window of a vendor for the desktop's factory (art 48): at (150, 5), not linked.
CGump* MakeShopWindow(u32 vendor);
// Every top-level shop window of a vendor, front first.
std::vector<CShopGump*> ShopWindowsOf(u32 vendor);
