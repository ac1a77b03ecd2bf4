/*
 * Translates the server's region text into the client's region file. The server's RegionManager
 * parses the text, ClientName picks the regions the client has a kind of place for, and those are
 * copied field by field and formatted. Regions of any other kind are left out without a message.
 */
#include "tools/content_builder/client_regions_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

#include "client/data/tables/client_regions.h"
#include "platform/save_file.h"
#include "server/area/regions.h"

namespace {

std::string Lowered(std::string text) {
    // tolower is undefined for negative values, so characters pass through as unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The client's name of a server region, or "" when it names no kind of place.
std::string ClientName(const std::string& serverName) {
    // The first match wins, and prefixes are tested before the words inside a name: "inn_hills"
    // becomes "tavern_hills", not a mountain. A matched prefix other than "city" is cut off, so
    // "Forest_North" gives "wild_forest_north", while "red_hills" stays whole behind its new
    // prefix.
    const std::string name = Lowered(serverName);
    if (StartsWith(name, "city")) return name;
    if (StartsWith(name, "inn_")) return "tavern_" + name.substr(4);
    if (StartsWith(name, "forest_")) return "wild_forest_" + name.substr(7);
    if (StartsWith(name, "meadow_")) return "wild_plains_" + name.substr(7);
    if (name.find("hills") != std::string::npos) return "wild_mountain_" + name;
    if (name.find("cave") != std::string::npos) return "dungn_" + name;
    return "";
}

}  // namespace

std::vector<u8> BuildClientRegionsFile(const std::string& regionsText) {
    RegionManager server;
    server.LoadText(regionsText);
    std::vector<std::pair<int, ClientRegion>> regions;
    for (const CRegion* r : server.AllRegions()) {
        // The length is bounded by the array, since a name that fills it may have no terminator.
        const std::string name = ClientName(std::string(r->name, strnlen(r->name, sizeof r->name)));
        if (name.empty() || r->id >= u32(kClientRegionSlots)) continue;
        ClientRegion c;
        c.SetName(name);
        c.x = r->x;
        c.y = r->y;
        c.width = r->width;
        c.height = r->height;
        c.zLow = r->zLow;
        c.zHigh = r->zHigh;
        // Copies the smaller of the two array sizes, so neither array is overrun.
        std::memcpy(c.secondName, r->description,
                    std::min(sizeof c.secondName, sizeof r->description));
        c.value1 = r->first;
        c.value2 = r->second;
        c.value3 = r->third;
        c.value4 = r->place;
        c.value5 = u16(r->fourth);
        // The id travels with the region, so skipped regions do not renumber the rest.
        regions.emplace_back(int(r->id), c);
    }
    return FormatRegionsFile(regions);
}

bool WriteClientRegionsFile(const std::string& contentDir, const std::string& clientDir,
                            std::string* error) {
    std::ifstream in(contentDir + "/regions.txt", std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + contentDir + "/regions.txt";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<u8> bytes = BuildClientRegionsFile(text);
    return platform::WriteFileSafely(clientDir + "/regions.mul", bytes.data(), bytes.size(), error);
}
