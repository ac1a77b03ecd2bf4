// The region builtins, answered by the region manager (server/area/regions.h). Those that
// judge a spot on the map answer 0 off the world's grid.
#include <string>
#include <vector>

#include "server/area/regions.h"
#include "server/script_api/world_builtins.h"
#include "server/world/map/sector_grid.h"

namespace {

// isInArea (name, spot, which) -> int.
void BuiltinIsInArea(BuiltinCall& c) {
    c.SetInt(g_regionManager.IsInArea(c.Str(0).CText(), c.Loc(1), c.Int(2)) ? 1 : 0);
}

// findClosestArea (&description, &centre, name, spot, which) -> int.
void BuiltinFindClosestArea(BuiltinCall& c) {
    std::string description;
    Location centre;
    if (!g_regionManager.FindClosestArea(description, centre, c.Str(2).CText(), c.Loc(3),
                                         c.Int(4))) {
        c.SetInt(0);
        return;
    }
    c.Str(0) = description.c_str();
    c.Loc(1) = centre;
    c.SetInt(1);
}

bool OnTheGrid(const Location& at) {
    return g_sectorGrid.Contains(at.x, at.y);
}

// isInRegionWithPrefix (prefix, spot) -> int.
void IsInRegionWithPrefix(BuiltinCall& c) {
    c.SetInt(g_regionManager.HasRegionWithPrefix(c.Loc(1), c.Str(0).CText()) ? 1 : 0);
}

// getSmallestArea (&name, spot) -> 1 with the name of the smallest region holding the spot.
void GetSmallestArea(BuiltinCall& c) {
    std::vector<const CRegion*> regions;
    g_regionManager.CollectRegionsBySize(regions, c.Loc(1));
    if (regions.empty()) return;
    c.Str(0) = regions.front()->name;
    c.SetInt(1);
}

// getLocalizedDesc (&text, &point, spot, other) -> 0 (no region), 1 or 2 (other inside too).
void GetLocalizedDesc(BuiltinCall& c) {
    std::string text;
    Location point = c.Loc(1);
    const int answer = g_regionManager.GetLocalizedDescription(text, point, c.Loc(2), c.Loc(3));
    if (answer == 0) return;
    c.Str(0) = text.c_str();
    c.Loc(1) = point;
    c.SetInt(answer);
}

// isHousingOkay (spot, prefer) -> int.
void IsHousingOkay(BuiltinCall& c) {
    c.SetInt(OnTheGrid(c.Loc(0)) && g_regionManager.IsHousingAllowed(c.Loc(0), c.Int(1)) ? 1
                                                                                          : 0);
}

// areSpellsOkay (spot) -> int.
void AreSpellsOkay(BuiltinCall& c) {
    c.SetInt(OnTheGrid(c.Loc(0)) && g_regionManager.AreSpellsAllowed(c.Loc(0)) ? 1 : 0);
}

// inJusticeRegion (spot) -> int; no grid test.
void InJusticeRegion(BuiltinCall& c) {
    c.SetInt(g_regionManager.IsInJusticeRegion(c.Loc(0)) ? 1 : 0);
}

// isInCityRegion (spot) -> int.
void IsInCityRegion(BuiltinCall& c) {
    c.SetInt(OnTheGrid(c.Loc(0)) && g_regionManager.IsInCityRegion(c.Loc(0)) ? 1 : 0);
}

constexpr BuiltinBinding kBindings[] = {
    {"isInArea", "isci", BuiltinIsInArea},
    {"findClosestArea", "iSCsci", BuiltinFindClosestArea},
    {"isInRegionWithPrefix", "iSc", IsInRegionWithPrefix},
    {"getSmallestArea", "iSc", GetSmallestArea},
    {"getLocalizedDesc", "iSCcc", GetLocalizedDesc},
    {"isHousingOkay", "ici", IsHousingOkay},
    {"areSpellsOkay", "ic", AreSpellsOkay},
    {"inJusticeRegion", "ic", InJusticeRegion},
    {"isInCityRegion", "ic", IsInCityRegion},
};

}  // namespace

std::span<const BuiltinBinding> RegionBuiltins() {
    return kBindings;
}
