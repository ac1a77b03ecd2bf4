#pragma once
// The shop windows and lists as packets: the protocol's side of ShopReports (0x3C, 0x74,
// 0x24, 0x9E, 0x3B to one player).
#include "server/rules/shop_reports.h"

class ProtocolShopReports : public ShopReports {
public:
    void SendShopContents(CPlayer* player, const CContainer& container, bool units) override;
    void SendShopList(CPlayer* player, const CContainer& container, CShopKeeper& shop,
                      int percent, bool onlyStocked) override;
    void SendOpenGump(CPlayer* player, u32 serial, int gump) override;
    void SendSellList(CPlayer* player, u32 vendor, const std::vector<ShopSellOffer>& offers) override;
    void SendShopClose(CPlayer* player, u32 vendor) override;
};
