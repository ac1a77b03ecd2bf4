#pragma once
// The area side of a test that installs none: no regions (every region question answers no),
// no weather regions, no banks, no spawn tables; each world load step of the area side finds
// nothing to do. A test that wants a region or two derives from it.
#include "server/world/area_services.h"

class RegionlessArea : public AreaServices {
public:
    bool IsInJusticeRegion(const Location&) override { return false; }
    bool IsSafeLogoutSpot(const Location&) override { return false; }
    void CollectRegionNames(const Location&, const char*, std::vector<std::string>&) override {}
    void LoadRegions() override {}
    void LoadWeatherRegions() override {}
    void RunStartupEffectText() override {}
    void LoadResourceBanks(const std::vector<ResourceRegion>&, const std::vector<u8>*,
                           const std::vector<u8>*) override {}
    void RebuildSectorResourcesIfNone() override {}
    const char* GetWorldAreaName() override { return nullptr; }
    void ApplyRegionAmbience() override {}
    void BuildSpawnTables() override {}
    void LoadBankDefinitionsIfNeeded(const std::string*) override {}
};
