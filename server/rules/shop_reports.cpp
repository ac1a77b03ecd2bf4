#include "server/rules/shop_reports.h"

#include "core/service_slot.h"

namespace {
ServiceSlot<ShopReports> g_shopReports;
}  // namespace

void ShopReports::SendShopContents(CPlayer*, const CContainer&, bool) {}
void ShopReports::SendShopList(CPlayer*, const CContainer&, CShopKeeper&, int, bool) {}
void ShopReports::SendOpenGump(CPlayer*, u32, int) {}
void ShopReports::SendSellList(CPlayer*, u32, const std::vector<ShopSellOffer>&) {}
void ShopReports::SendShopClose(CPlayer*, u32) {}

ShopReports& GetShopReports() {
    return g_shopReports.Get();
}

ShopReports* SetShopReports(ShopReports* reports) {
    return g_shopReports.Set(reports);
}
