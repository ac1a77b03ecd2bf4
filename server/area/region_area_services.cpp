/*
 * Answers questions about regions and runs the area loading steps by passing each call to the
 * region, weather, bank and sector code that does the work. Region data is reshaped on the way:
 * names are copied out as strings, and ambience becomes plain records for the sector grid.
 * Resource banks are rebuilt here step by step, in an order that matters.
 */
#include "server/area/region_area_services.h"

#include "server/area/bank_definitions.h"
#include "server/area/bank_spawning.h"
#include "server/area/effect_def_parser.h"
#include "server/area/regions.h"
#include "server/area/weather_manager.h"
#include "server/area/resource_bank.h"
#include "server/area/sector_resources.h"
#include "server/world/persistence/world_data_files.h"
#include "server/server_config.h"
#include "server/world/map/sector_grid.h"

bool RegionAreaServices::IsInJusticeRegion(const Location& at) {
    // City regions count as justice regions here, so this answers yes more often than the region
    // manager's call of the same name.
    return g_regionManager.IsInJusticeRegion(at) || g_regionManager.IsInCityRegion(at);
}

bool RegionAreaServices::IsSafeLogoutSpot(const Location& at) {
    return g_regionManager.IsSafeLogoutSpot(at);
}

void RegionAreaServices::CollectRegionNames(const Location& at, const char* prefix,
                                            std::vector<std::string>& out) {
    std::vector<const CRegion*> regions;
    g_regionManager.CollectRegionsWithPrefix(at, prefix, regions);
    // Names are appended; whatever the caller already had in the vector stays.
    for (const CRegion* r : regions)
        out.emplace_back(r->name);
}

void RegionAreaServices::LoadRegions() {
    g_regionManager.Load();
}

void RegionAreaServices::LoadWeatherRegions() {
    g_weatherManager.Load();
}

const char* RegionAreaServices::GetWorldAreaName() {
    const int x = g_serverConfig.x, y = g_serverConfig.y;
    worldAreaName_ = g_regionManager.GetNamedAreaName(x, y, x + g_serverConfig.width,
                                                      y + g_serverConfig.height, 0);
    // The text lives in a member so that the pointer outlasts this call; the next call overwrites
    // it.
    return worldAreaName_.c_str();
}

void RegionAreaServices::ApplyRegionAmbience() {
    std::vector<AmbienceRegion> regions;
    for (const CRegion* r : g_regionManager.AllRegions()) {
        regions.push_back({r->x, r->y, r->width, r->height, r->first, r->second, r->third,
                           static_cast<u16>(r->fourth)});
    }
    g_sectorGrid.ApplyRegionAmbience(regions);
}

void RegionAreaServices::LoadResourceBanks(const std::vector<ResourceRegion>& regions,
                                           const std::vector<u8>* state,
                                           const std::vector<u8>* legacy) {
    CResourceBankManager& banks = g_resourceBankManager;
    // Old banks go first, so that a reload does not add to them, and the saved state comes last,
    // when the banks it applies to exist.
    banks.RemoveAllBanks();
    banks.ResolveResourceTypeIds();
    for (const ResourceRegion& r : regions)
        banks.AddBank(new CResourceBank(r.name.c_str(), r.left, r.top, r.right, r.bottom));
    banks.LoadState(state, legacy);
}

// The leading :: here and in the next two methods picks the free function; without it the name
// would mean the method itself, which would call itself without end.
void RegionAreaServices::RebuildSectorResourcesIfNone() {
    ::RebuildSectorResourcesIfNone();
}

void RegionAreaServices::BuildSpawnTables() {
    ::BuildSpawnTables();
}

void RegionAreaServices::LoadBankDefinitionsIfNeeded(const std::string* text) {
    ::LoadBankDefinitionsIfNeeded(text);
}

void RegionAreaServices::RunStartupEffectText() {
    // The errors are in the log with their files and lines; the definitions read before the
    // first one stay, so the world still loads.
    RunStartupEffectDefinitions(nullptr);
}
