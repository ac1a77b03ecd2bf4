#pragma once
// Start-up of the client's data layer: the tables that are in memory before anything else
// (tile data, animation data, the bodies' frames per tile, hues, fonts), then the data-file
// cache and its patches, which overwrite what those loaders read.
#include <string>

#include "client/data/cache/data_file_cache.h"

struct ClientSettings;

DataCacheSettings DataCacheSettingsFor(const ClientSettings& settings);
// Tile data, animation data, animinfo.mul, hues and fonts.mul from the install directory; the
// hues become the sprites' hue table. Then the client's region table (regions.mul).
void LoadClientDataTables(const ClientSettings& settings);
// The same from a directory ("" or ending in '/') with the given highlight colours.
void LoadClientDataTablesFrom(const std::string& dir, const u32* highlightColours = nullptr);
// CDHDCache::Init and CDHDCache::LoadPatches with the client's options.
void InitDataCache(const ClientSettings& settings);
void LoadDataPatches();
