#pragma once
// The bill beside a shop window: the shopping list with amount, name and unit price, a plus
// and a minus button per shown entry, scrolling, Clear, and Accept, which signs the bill with
// the player's name a few pixels per tick and, once signed, has the shop send the order. The
// shop makes its bill and closes it when it goes; closing the bill closes the shop.
#include <string>
#include <vector>

#include "client/gumps/framework/desktop/click_state.h"
#include "client/gumps/framework/desktop/gump.h"

class CButtonGump;
class CShopGump;
class CThumbGump;

class CBillGump : public CGump {
public:
    static constexpr GumpKind kKind = GumpKind::kBill;
    GumpKind Kind() const override { return kKind; }

    static constexpr int kBuyArt = 2161;
    static constexpr int kSellArt = 2163;
    static constexpr int kPlusArt = 55, kMinusArt = 56;
    // The list area (window coordinates, right and bottom outside).
    static constexpr int kListLeft = 32, kListTop = 66, kListRight = 228, kListBottom = 156;
    static constexpr int kRowStep = 28;
    // The signature: its place, how much shows per tick and its widest.
    static constexpr int kSignX = 72, kSignY = 194;
    static constexpr int kSignStep = 6, kSignMaxWidth = 124;

    CBillGump(int x, int y, CShopGump* shop, int mode);
    ~CBillGump() override;

    void RecomputeTotal();
    void Redraw();
    void ScrollUp();
    void ScrollDown();
    void Accept();
    void Clear();
    // The plus and minus buttons of the entry of a serial: its quantity up or down by the step
    // the bill's repeat count gives (a fresh press starts the count again); nothing while the
    // bill is being signed or when no entry has the serial.
    void IncreaseEntry(u32 serial, bool freshPress);
    void DecreaseEntry(u32 serial, bool freshPress);

    // The shop removed list entry `index`: the top entry follows (the entry after it, else
    // the one before it).
    void EntryRemoved(int index);
    // The list had no entries and now has one: it is the top entry.
    void FirstEntryAdded() { top_ = 0; }
    void ForgetShop() { shop_ = nullptr; }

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

    bool Signing() const { return signing_; }
    int Revealed() const { return revealed_; }
    long long Total() const { return total_; }
    int TopEntry() const { return top_; }
    CShopGump* Shop() const { return shop_; }
    // The plus and minus buttons of the entry of a serial (null when it shows none).
    CButtonGump* PlusButton(u32 serial) const;
    CButtonGump* MinusButton(u32 serial) const;
    int RepeatCount() const { return repeat_; }

    // The width the signature of a name takes ("NoName" for an empty name).
    static int SignatureWidth(const std::string& name);

private:
    struct EntryButtons {
        u32 serial = 0;
        CButtonGump* plus = nullptr;
        CButtonGump* minus = nullptr;
    };
    void LayOutEntryButtons();
    void StepEntry(u32 serial, int sign, bool freshPress);
    void DeleteButtons(EntryButtons& b);
    void SetThumb();
    // Draws the first `revealed_` columns of the signature into the frame.
    void DrawSignature();

    CShopGump* shop_ = nullptr;
    int mode_ = 0;
    bool pressFlag_ = false;
    bool signing_ = false;
    int top_ = -1;
    long long total_ = 0;
    int revealed_ = 0;
    CThumbGump* thumb_ = nullptr;
    std::vector<EntryButtons> buttons_;
    std::vector<CButtonGump*> retired_;
    bool dragging_ = false;
    bool leftDown_ = false;
    ClickState click_;
    int repeat_ = 0;
};
