#pragma once
// The client's own region table, regions.mul (client/data/tables/client_regions.h, newest layout),
// made from the server's region list (content/regions.txt): every server region that is a
// kind of place the client names gets the client's prefix for it, in the slot of its id; the
// others (justice, spawn and guard areas) are the server's business and stay out.
//
//   city...     -> city_...           inn_...    -> tavern_...
//   forest_...  -> wild_forest_...    meadow_... -> wild_plains_...
//   ...hills... -> wild_mountain_...  ...cave... -> dungn_...
#include <string>
#include <vector>

#include "platform/types.h"

// The file's bytes for a regions.txt text (empty table for a text without such regions).
std::vector<u8> BuildClientRegionsFile(const std::string& regionsText);
// Reads contentDir/regions.txt and writes clientDir/regions.mul; false with the reason.
bool WriteClientRegionsFile(const std::string& contentDir, const std::string& clientDir,
                            std::string* error);
