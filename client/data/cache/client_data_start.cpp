/*
 * Turns the client's settings into data cache settings and fills the shared tables of tiles,
 * animations, hues, fonts and lights from the install directory. The steps depend on order.
 * Patches are applied over tile and animation data already in memory, so the tables load before
 * the patches do. The cache must also be initialised before its patches are loaded, because Init
 * starts by forgetting all patches.
 */
#include "client/data/cache/client_data_start.h"

#include "client/data/client_settings.h"
#include "client/data/pictures/light_files.h"
#include "client/data/pictures/pixel_spans.h"
#include "client/data/tables/anim_data.h"
#include "client/data/tables/anim_info.h"
#include "client/data/tables/client_regions.h"
#include "client/data/tables/hue_table.h"
#include "client/data/tables/tile_data.h"
#include "client/data/text/fonts.h"

DataCacheSettings DataCacheSettingsFor(const ClientSettings& settings) {
    DataCacheSettings s;
    s.hdDir = settings.MakeHDPath("");
    s.cdDir = settings.MakeCDPath("");
    s.maximumInstall = settings.options.hdUsageMax;
    s.cacheSize = settings.options.cacheSize;
    s.useVerData = settings.options.useVerData;
    return s;
}

void LoadClientDataTables(const ClientSettings& settings) {
    LoadClientDataTablesFrom(settings.MakeHDPath(""), settings.options.highlightColors);
    TheClientRegions().Load(settings.MakeHDPath("regions.mul"));
}

void LoadClientDataTablesFrom(const std::string& dir, const u32* highlightColours) {
    TheClientTileData().LoadTileData(dir + "tiledata.mul");
    TheAnimData().LoadAnimData(dir + "animdata.mul");
    // The bodies' frames per tile, before any mobile steps.
    LoadAnimInfoFile(dir + "animinfo.mul");
    LoadHues(TheHueTable(), dir, highlightColours);
    // The span routines recolour from these hues (hue patches change the entries in place).
    const HueTable& hues = TheHueTable();
    // The hues go over as a pointer to the first colour, an entry count and a stride in u16 units,
    // so `entries` must keep its storage afterwards; an empty table passes null and 0.
    SetBlitHueTable(hues.entries.empty() ? nullptr : hues.entries[0].colours,
                    static_cast<int>(hues.entries.size()),
                    static_cast<int>(sizeof(HueEntry) / sizeof(u16)));
    GetFontTable().Load(dir + "fonts.mul");
    TheLightFiles().Load(dir);
}

void InitDataCache(const ClientSettings& settings) {
    TheDataCache().Init(DataCacheSettingsFor(settings));
}

void LoadDataPatches() {
    TheDataCache().LoadPatches();
}
