#pragma once
// What the world and the players ask of the regions, and the world load's steps of the area
// side. (The tick runs the banks, the weather, the hints' ageing and the moons of server/area
// directly.)
//
// This is an interface the world owns and the area side implements: the regions answer
// through RegionAreaServices (server/area/region_area_services.h), which the server's
// start-up installs.
#include <string>
#include <vector>

#include "core/location.h"
#include "platform/types.h"

struct ResourceRegion;

class AreaServices {
public:
    virtual ~AreaServices() = default;

    // Regions: whether a place lies in a justice or city region (crimes there make the
    // doer punishable), and in a region where a player may log out at once.
    virtual bool IsInJusticeRegion(const Location& at) = 0;
    virtual bool IsSafeLogoutSpot(const Location& at) = 0;
    // Appends the names of the regions holding the place whose names begin with `prefix`
    // (letter case counts).
    virtual void CollectRegionNames(const Location& at, const char* prefix,
                                    std::vector<std::string>& out) = 0;

    // The world load sequence's step that reads the regions of the configured world.
    virtual void LoadRegions() = 0;
    // Reads the weather regions (weather.txt).
    virtual void LoadWeatherRegions() = 0;
    // The start-up command text "reset ; runfile start.cls ;" of the item-effect language.
    virtual void RunStartupEffectText() = 0;
    // The resource banks from the bank regions of `resregions.txt`, then their state from
    // `resbank.mul` (the world's own file, else the run directory's older one; null when
    // missing), and the resource type numbers the rules ask for by name.
    virtual void LoadResourceBanks(const std::vector<ResourceRegion>& regions,
                                   const std::vector<u8>* state,
                                   const std::vector<u8>* legacy) = 0;
    virtual void RebuildSectorResourcesIfNone() = 0;
    // The name of the named area that covers the world area; null when there is none.
    virtual const char* GetWorldAreaName() = 0;
    virtual void ApplyRegionAmbience() = 0;
    virtual void BuildSpawnTables() = 0;
    // `bankdefs.txt` (null when missing).
    virtual void LoadBankDefinitionsIfNeeded(const std::string* text) = 0;
};

// The implementation installed (the program stops when there is none).
AreaServices& GetAreaServices();
// Installs an implementation (the caller keeps it alive while installed; null leaves none);
// answers the previous one.
AreaServices* SetAreaServices(AreaServices* services);
