/*
 * Keeps the installed ShopReports in one file-local slot, which both functions below share.
 */
#include "server/rules/shop_reports.h"

#include "core/service_slot.h"

namespace {
ServiceSlot<ShopReports> g_shopReports;
}  // namespace

ShopReports& GetShopReports() {
    return g_shopReports.Get();
}

ShopReports* SetShopReports(ShopReports* reports) {
    return g_shopReports.Set(reports);
}
