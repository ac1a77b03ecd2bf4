#pragma once
// The secure-trade window between the player and one other mobile: the two offers as
// container windows side by side, the two names and the two accept boxes. The window keeps no
// trade state: the server opens it, fills both containers, sets both boxes and closes it. A
// click on the own box only asks (the box shows the answer when the server sends it), the
// partner's box cannot be clicked, and a right click anywhere asks to cancel.
//
// Partner and containers are held by serial; the window of a partner that leaves the world
// cancels the trade and closes.
#include <string>

#include "client/gumps/framework/desktop/gump.h"

class CContainerGump;
class CToggleControlGump;

class CTradeGump : public CGump {
public:
    static constexpr GumpKind kKind = GumpKind::kTrade;
    GumpKind Kind() const override { return kKind; }

    static constexpr int kArt = 2150;
    static constexpr int kBoxArt = 82;
    static constexpr int kOwnBoxX = 46, kOwnBoxY = 88;
    static constexpr int kPartnerBoxX = 192, kPartnerBoxY = 71;
    // A partner's name keeps at most this many characters.
    static constexpr size_t kNameLength = 29;

    CTradeGump(u32 partner, u32 ownContainer, u32 partnerContainer, const std::string& name);
    ~CTradeGump() override;

    // The server's accept states: own box and partner's box.
    void SetChecks(bool own, bool partner);
    // The partner left the client's world: the trade is cancelled and the window closes.
    void PartnerLeft();

    void Draw(const ClipRect& clip) override;
    bool ContainsPoint(int x, int y) override;
    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    void OnDrag(int x, int y) override;
    void OnControlChanged(CGump* control) override;
    bool AcceptsDrop() override { return false; }
    bool ClosesOnEscape() override { return false; }

    u32 OwnContainer() const { return ownSerial_; }
    u32 PartnerContainer() const { return partnerSerial_; }
    const std::string& PartnerName() const { return name_; }
    CContainerGump* OwnBox() const { return own_; }
    CContainerGump* PartnerBox() const { return partner_; }
    CToggleControlGump* OwnCheck() const { return ownCheck_; }
    CToggleControlGump* PartnerCheck() const { return partnerCheck_; }
    // The container window of the trade showing a container (null when neither does).
    CContainerGump* BoxOf(u32 container) const;

private:
    CContainerGump* MakeBox(u32 serial, int x, int y);
    // The own container's serial while its window and object exist (0 otherwise).
    u32 LiveOwnContainer() const;

    u32 ownSerial_ = 0;
    u32 partnerSerial_ = 0;
    std::string name_;
    bool moving_ = false;
    CContainerGump* own_ = nullptr;
    CContainerGump* partner_ = nullptr;
    CToggleControlGump* ownCheck_ = nullptr;
    CToggleControlGump* partnerCheck_ = nullptr;
};

// The trade window one of whose containers is `container`, or null.
CTradeGump* FindTradeGump(u32 container);
// The open trade window of a partner mobile, or null.
CTradeGump* FindTradeGumpOf(u32 partner);
// Opens the trade window for a partner (a window already open for that partner closes
// first).
CTradeGump* OpenTradeGump(u32 partner, u32 ownContainer, u32 partnerContainer,
                          const std::string& name);
