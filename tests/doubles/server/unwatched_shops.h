#pragma once
// The shop reports of a test that installs none: no player watches, so no shop window or list
// is sent.
#include "server/rules/shop_reports.h"

class UnwatchedShops : public ShopReports {
public:
    void SendShopContents(CPlayer*, const CContainer&, bool) override {}
    void SendShopList(CPlayer*, const CContainer&, CShopKeeper&, int, bool) override {}
    void SendOpenGump(CPlayer*, u32, int) override {}
    void SendSellList(CPlayer*, u32, const std::vector<ShopSellOffer>&) override {}
    void SendShopClose(CPlayer*, u32) override {}
};
