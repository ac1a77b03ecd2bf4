/*
 * Builds the client's install files as byte vectors in a map from name to contents, then writes
 * that map to disk. BuildClientFiles generates the world once and draws terrain, statics, world
 * map picture and intro movie from it, so that they agree with each other. The index/data pairs
 * share one writer, WriteIndexedRecords. The player's own files are considered only in
 * WriteClientFiles, so the map holds the shipped configuration whatever is already installed.
 */
#include "tools/content_builder/client_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/byte_order.h"
#include "tools/content_builder/anim_files.h"
#include "tools/content_builder/art_files.h"
#include "tools/content_builder/intro_movie_builder.h"
#include "tools/content_builder/keyboard_content.h"
#include "tools/content_builder/music_files.h"
#include "tools/content_builder/multi_content.h"
#include "tools/content_builder/skill_names.h"
#include "tools/content_builder/sound_files.h"
#include "tools/content_builder/terrain.h"
#include "tools/content_builder/tile_set.h"
#include "tools/content_builder/world_map_file.h"
#include "tools/content_builder/world_view_files.h"

std::vector<IndexedRecord> BuiltOrExit(bool (*build)(std::vector<IndexedRecord>&, std::string*)) {
    std::vector<IndexedRecord> records;
    std::string error;
    if (!build(records, &error)) {
        std::fprintf(stderr, "content_builder: %s\n", error.c_str());
        std::exit(1);
    }
    return records;
}

void WriteIndexedRecords(const std::vector<IndexedRecord>& records, std::vector<u8>& index,
                         std::vector<u8>& data) {
    index.clear();
    data.clear();
    for (const IndexedRecord& r : records) {
        // An absent record still takes an index entry, because a record's number is its position
        // in the index. Records of 10 bytes, absent, and 6 bytes get the offsets 0, 0xFFFFFFFF and
        // 10.
        if (!r.present) {
            AppendLe32(index, 0xFFFFFFFFu);
            AppendLe32(index, 0);
            AppendLe32(index, r.extra);
            continue;
        }
        AppendLe32(index, static_cast<u32>(data.size()));
        AppendLe32(index, static_cast<u32>(r.bytes.size()));
        AppendLe32(index, r.extra);
        data.insert(data.end(), r.bytes.begin(), r.bytes.end());
    }
}

std::vector<u8> WriteVerdataFile(const std::vector<VerdataPatch>& patches) {
    std::vector<u8> out;
    AppendLe32(out, static_cast<u32>(patches.size()));
    // Offsets count from the start of the file, past the 4-byte count and the 20-byte entries. Two
    // patches of 10 and 6 bytes lie at 44 and 54, in a file of 60 bytes. The data loop below must
    // keep the order of the entries, or the offsets point at the wrong patch.
    u32 offset = static_cast<u32>(4 + 20 * patches.size());
    for (const VerdataPatch& p : patches) {
        AppendLe32(out, p.file);
        AppendLe32(out, p.id);
        AppendLe32(out, offset);
        AppendLe32(out, static_cast<u32>(p.data.size()));
        AppendLe32(out, p.extra);
        offset += static_cast<u32>(p.data.size());
    }
    for (const VerdataPatch& p : patches)
        out.insert(out.end(), p.data.begin(), p.data.end());
    return out;
}

std::string WriteColourList(const std::vector<std::vector<Rgb>>& groups) {
    std::string out;
    // Three ints of up to 11 characters, the punctuation, the newline and the terminator need 39
    // bytes at most, so no line is cut short.
    char line[48];
    for (size_t g = 0; g < groups.size(); ++g) {
        // A separator goes before each group but the first, so the list neither starts nor ends
        // with one. A black colour inside a group would look the same as a separator.
        if (g > 0) out += "(0,0,0)\n";
        for (const Rgb& c : groups[g]) {
            std::snprintf(line, sizeof line, "(%d,%d,%d)\n", c.r, c.g, c.b);
            out += line;
        }
    }
    return out;
}

namespace {

// Groups of `perGroup` shades from dark to light around each base colour.
std::vector<std::vector<Rgb>> Shades(const std::vector<Rgb>& bases, int perGroup) {
    std::vector<std::vector<Rgb>> groups;
    for (const Rgb& base : bases) {
        std::vector<Rgb> group;
        // `perGroup` must be at least 2, since the step divides by perGroup - 1. Eight shades give
        // 60, 70, 80 and so on up to 130 %.
        for (int i = 0; i < perGroup; ++i) {
            // 60 % to 130 % of the base, kept within 8..255 so no shade reads as a separator.
            const int percent = 60 + i * 70 / (perGroup - 1);
            // A channel of 232 becomes 139 at 60 %; at 130 % it would be 301 and is cut to 255.
            auto channel = [&](int v) {
                const int s = v * percent / 100;
                return s < 8 ? 8 : (s > 255 ? 255 : s);
            };
            group.push_back({channel(base.r), channel(base.g), channel(base.b)});
        }
        groups.push_back(group);
    }
    return groups;
}

}  // namespace

std::vector<std::vector<Rgb>> DemoSkinColours() {
    return Shades({{232, 190, 160},
                   {220, 170, 130},
                   {200, 150, 110},
                   {170, 120, 85},
                   {140, 95, 65},
                   {110, 75, 50},
                   {80, 55, 40}},
                  8);
}

std::vector<std::vector<Rgb>> DemoHairColours() {
    return Shades({{40, 30, 25},
                   {110, 70, 40},
                   {170, 120, 60},
                   {220, 190, 120},
                   {150, 50, 30},
                   {160, 160, 160}},
                  8);
}

std::vector<u8> WriteClientMapFile(const TerrainGrid& terrain) {
    std::vector<u8> out;
    // A block takes 196 bytes: a 4-byte header and 64 cells of 3 bytes, a 16-bit tile and an 8-bit
    // height. The whole map is 77,070,336 bytes, hence the reservation up front.
    out.reserve(static_cast<size_t>(kClientMapBlockColumns) * kClientMapBlockRows * 196);
    // Columns run outside and rows inside, so block (column, row) starts at byte (column * 512 +
    // row) * 196. Swapping the loops would transpose the map. Within a block the order is the
    // other way round: x runs fastest.
    for (int column = 0; column < kClientMapBlockColumns; ++column) {
        for (int row = 0; row < kClientMapBlockRows; ++row) {
            AppendLe32(out, 0);
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    // Each cell starts as sea, its tile picked from four in a row by its diagonal,
                    // and is replaced where the terrain covers it. The choice depends on the
                    // position alone, which keeps the output the same on every build.
                    const int wx = column * 8 + x, wy = row * 8 + y;
                    TerrainGrid::Cell cell{static_cast<u16>(demo_tiles::kWater + ((wx + wy) & 3)),
                                           -5};
                    if (terrain.Contains(wx, wy)) cell = terrain.At(wx, wy);
                    AppendLe16(out, cell.tile);
                    // The height is signed and stored as its two's complement byte: -5 becomes
                    // 251.
                    out.push_back(static_cast<u8>(cell.z));
                }
            }
        }
    }
    return out;
}

void WriteClientStaticsFiles(const std::vector<StaticEntry>& statics, std::vector<u8>& index,
                             std::vector<u8>& data) {
    // Only the rectangle of the grid is used: the whole client map.
    TerrainGrid area;
    // 6144 x 4096 tiles, the same area as the terrain map, so that both files count the same
    // blocks.
    area.width = kClientMapBlockColumns * 8;
    area.height = kClientMapBlockRows * 8;
    WriteStaticsFiles(area, statics, index, data);
}

namespace {
constexpr const char* kClientConfigFile = "zq.cfg";
// The main menu waits for the login button and the account's character list for a choice:
// no login and no character played without the player. Walls in front of the player fade in
// the see-through circle. A tap of Tab switches war mode on or off, which a newcomer expects
// (held for combat, a tap would switch it on and off again at once).
constexpr const char* kShippedClientConfig =
    "HdUsage=max\nShowIntroAnim=on\nChestOpening=off\nautoLogIn=off\nUseCircleTrans=on\n"
    "HoldTabForCombat=off\n";
// What earlier builds wrote: a file still holding exactly that was never edited by the
// player and is replaced; any other is the player's own and kept.
constexpr const char* kEarlierShippedClientConfigs[] = {
    "HdUsage=max\nShowIntroAnim=on\n",
    "HdUsage=max\nShowIntroAnim=on\nChestOpening=off\nautoLogIn=off\n",
    "HdUsage=max\nShowIntroAnim=on\nChestOpening=off\nautoLogIn=off\nUseCircleTrans=on\n"};

// The comparison is byte for byte: an added blank line or changed line endings already make the
// file the player's own. When the shipped text changes, the old text has to join the list above,
// or installs that hold it untouched will never get the new one. A file that cannot be read yields
// empty text, matches nothing and is kept.
bool IsEarlierShippedConfig(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* earlier : kEarlierShippedClientConfigs)
        if (text == earlier) return true;
    return false;
}
}  // namespace

bool BuildClientFiles(int x0, int y0, int width, int height, ClientFiles& files,
                      std::string* error) {
    files.clear();
    const DemoWorld world = BuildDemoWorld(x0, y0, width, height);
    files["map0.mul"] = WriteClientMapFile(world.terrain);
    files["mroridop.rle"] = BuildWorldMapPicture(world.terrain);
    // Both references are taken in one call. That works because inserting into a std::map leaves
    // references to its other elements valid.
    WriteClientStaticsFiles(world.statics, files["staidx0.mul"], files["statics0.mul"]);
    const TileSet& tiles = DemoTileSet();
    files["tiledata.mul"] = WriteTileDataFile(tiles);
    files["animdata.mul"] = WriteAnimDataFile(DemoAnimData());
    files["hues.mul"] = WriteHuesFile(DemoHues(), kClientHueFileCount);
    const std::string skin = WriteColourList(DemoSkinColours());
    const std::string hair = WriteColourList(DemoHairColours());
    files["skinhue.txt"] = std::vector<u8>(skin.begin(), skin.end());
    files["hairhue.txt"] = std::vector<u8>(hair.begin(), hair.end());
    const std::vector<IndexedRecord>& art = BuildDemoArt();
    WriteIndexedRecords(art, files["artidx.mul"], files["art.mul"]);
    // merge moves over only names the map does not hold yet, so a file built above wins over one
    // of the same name here. The view files are made from the same art records as art.mul.
    files.merge(BuildWorldViewFiles(art));
    WriteIndexedRecords(BuildDemoAnimations(), files["anim.idx"], files["anim.mul"]);
    WriteIndexedRecords(BuildDemoSounds(), files["soundidx.mul"], files["sound.mul"]);
    WriteIndexedRecords(BuildDemoSkillRecords(), files["skills.idx"], files["skills.mul"]);
    // Gump art comes with the fonts (font_and_gump_files.h). The multis from the server's table.
    BuildDemoMultiFiles(files["multi.idx"], files["multi.mul"]);
    // On failure `files` stays partly filled, with an entry for the intro already in it, so it
    // must not be written out after a false return.
    if (!intro_movie::BuildIntroMovieFile(world.terrain, files["music/intro.wve"], error))
        return false;
    AddMusicFiles(files);
    const std::string cfg = kShippedClientConfig;
    files[kClientConfigFile] = std::vector<u8>(cfg.begin(), cfg.end());
    AddKeyboardAndLanguageFiles(files);
    return true;
}

bool WriteClientFiles(const std::string& dir, const ClientFiles& files, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const auto& [name, bytes] : files) {
        const std::string path = dir + "/" + name;
        if (name == kClientConfigFile && std::filesystem::exists(path, ec) &&
            !IsEarlierShippedConfig(path))
            continue;
        // The player's macros (the options window saves them) are never replaced.
        if (name == kMacrosFile && std::filesystem::exists(path, ec)) continue;
        // Names may contain directories, as "music/intro.wve" does, so the parent is made for each
        // file. Its error code is not looked at: a directory that could not be made shows up as a
        // failed stream below.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Stops at the first failure; files written before it stay on disk. `error` must not be
        // null here.
        if (!out) {
            *error = "cannot write " + path;
            return false;
        }
    }
    return true;
}
