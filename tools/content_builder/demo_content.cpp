/*
 * Generates the demo world's server files in memory and adds them to an archive. AddWorldData
 * reads the world rectangle from the server.txt text, checks it, has BuildServerDataMembers make
 * every member for it, and passes the resulting map to the builder. The content comes from the
 * generators of the neighbouring tools; the code here decides which path each result is stored
 * under. Missing book data ends the whole process, while a bad size or a refused member comes back
 * as false with a message.
 */
#include "tools/content_builder/demo_content.h"

#include <cstdio>
#include <cstdlib>

#include "core/archive_builder.h"
#include "core/file_layer.h"
#include "server/world/items/books.h"
#include "server/world/resources/resource_tables.h"
#include "server/world/persistence/world_data_files.h"
#include "tools/content_builder/economy_content.h"
#include "tools/content_builder/map_files.h"
#include "tools/content_builder/mobile_content.h"
#include "tools/content_builder/book_content.h"
#include "tools/content_builder/multi_content.h"
#include "tools/content_builder/terrain.h"
#include "tools/content_builder/weather_content.h"
#include "tools/content_builder/tile_set.h"

namespace {
std::vector<u8> Text(const std::string& text) {
    return std::vector<u8>(text.begin(), text.end());
}
}  // namespace

DataMembers BuildServerDataMembers(const std::string& world, int x0, int y0, int width,
                                   int height) {
    DataMembers members;
    // Built once and used for the map, the statics and the resource regions below, so that all
    // three describe the same land.
    const DemoWorld demo = BuildDemoWorld(x0, y0, width, height);
    members[WorldDataPath(world, "map0.mul")] = WriteMapFile(demo.terrain);
    std::vector<u8> index, data;
    WriteStaticsFiles(demo.terrain, demo.statics, index, data);
    members[WorldDataPath(world, "staidx0.mul")] = std::move(index);
    members[WorldDataPath(world, "statics0.mul")] = std::move(data);
    const TileSet& tiles = DemoTileSet();
    members[kTileDataPath] = WriteTileDataFile(tiles);
    members[kHuesPath] = WriteHuesFile(DemoHues());
    members[kAnimDataPath] = WriteAnimDataFile(DemoAnimData());
    members[kArtDimPath] = WriteArtDimensionsFile(DemoArtSizes());
    members[kResourceTypesPath] = DemoResourceTypesFile();
    members[kItemResourcesPath] = DemoItemResourcesFile();
    members[kTimePath] = WriteTimeFile(9);  // the demo starts in the morning
    members[DataFilePath(kMultiTextFileId)->path] = Text(FormatMultiText(DemoMultiDefinitions()));
    members[DataFilePath(kWeatherFileId)->path] = Text(FormatWeatherText(DemoWeatherRegions()));
    std::vector<u8> bookIndex, bookData;
    std::string bookError;
    const auto books = DemoReadOnlyBooks(&bookError);
    // Failure shows in the message, not in the returned list, so the text has to be checked before
    // the books are used.
    if (!bookError.empty()) {
        // The books are poured in the game's font; without it there is no sound book to write.
        std::fprintf(stderr, "content_builder: books: %s\n", bookError.c_str());
        std::exit(1);
    }
    std::vector<std::pair<int, BookRecord>> records;
    for (const DemoBook& book : books)
        records.push_back({book.slot, {book.title, book.author, book.pages}});
    WriteBookFiles(records, bookIndex, bookData);
    members[kBooksIndexPath] = std::move(bookIndex);
    members[kBooksDataPath] = std::move(bookData);
    // The graphics whose objects get a type script (the class named by the number).
    members[kTypeScriptListPath] =
        Text(std::to_string(demo_tiles::kBlood) + "\n" + std::to_string(demo_tiles::kDeathRobe) + "\n");
    std::string regions;
    for (const DemoRegion& r : demo.resourceRegions) {
        char buffer[160];
        // Two lines for each region, for example "Region Name: Mine" and "Region Rect: 10 20 30
        // 40", the numbers being left, top, right and bottom.
        std::snprintf(buffer, sizeof buffer, "Region Name: %s\nRegion Rect: %d %d %d %d\n",
                      r.name.c_str(), r.left, r.top, r.right, r.bottom);
        regions += buffer;
    }
    members[WorldDataPath(world, "resregions.txt")] = Text(regions);
    AddMobileDataMembers(members);
    return members;
}

WorldRect WorldRectFromServerTxt(const std::string& text) {
    WorldRect rect;
    size_t pos = 0;
    // Takes one <key value> entry per turn and ignores the text between entries. <WIDTH 2048> is
    // lowered to "width 2048" and sets width to 2048. If a key occurs twice, the later entry wins.
    while ((pos = text.find('<', pos)) != std::string::npos) {
        const size_t end = text.find('>', pos);
        if (end == std::string::npos) break;
        std::string entry = text.substr(pos + 1, end - pos - 1);
        // Moved on before the checks below, since an entry that is skipped with continue would
        // otherwise be found again forever.
        pos = end + 1;
        for (char& c : entry) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        const size_t space = entry.find(' ');
        if (space == std::string::npos) continue;
        const std::string key = entry.substr(0, space);
        // A value that is not a number reads as 0. For width or height AddWorldData then refuses
        // the size; for x or y, 0 is simply the default.
        const int value = std::atoi(entry.c_str() + space + 1);
        if (key == "x") rect.x = value;
        if (key == "y") rect.y = value;
        if (key == "width") rect.width = value;
        if (key == "height") rect.height = value;
    }
    return rect;
}

bool AddWorldData(ArchiveBuilder& builder, const std::string& serverTxt, const std::string& world,
                  std::string* error) {
    const WorldRect rect = WorldRectFromServerTxt(serverTxt);
    // Checked before anything is generated. 260 fails because 4 tiles are left over after 32
    // cells, while 264 passes. The origin x, y is not checked here. The message is written without
    // a test for null, so error must point to a string.
    if (rect.width < 256 || rect.height < 256 || rect.width % 8 || rect.height % 8 ||
        rect.width > 8192 || rect.height > 8192) {
        *error = "the world size in server.txt must be whole cells of 8 tiles, 256 to 8192";
        return false;
    }
    // The map is sorted by path, so members reach the builder in the same order whatever the order
    // they were made in.
    for (const auto& [path, bytes] :
         BuildServerDataMembers(world, rect.x, rect.y, rect.width, rect.height)) {
        // Members added before a failure stay in the builder, so the caller should give up the
        // archive when this returns false.
        if (!builder.Add(path, bytes)) {
            *error = "cannot add " + path + ": " + builder.Error();
            return false;
        }
    }
    return true;
}
