/*
 * Reads the region list, keeps it in memory and answers which named boxes hold a place. Load
 * fetches the text, LoadText cuts it into lines, ParseRegionLine turns a line into a region and
 * AddRegion checks and stores it; the grid is filled once at the end. all_ owns the regions while
 * world_ and grid_ borrow the same pointers, so a removal must be followed by RebuildGrid. The
 * prefix questions go through the grid; the size-ordered, area-name and nearest-area questions
 * walk the lists instead.
 */
#include "server/area/regions.h"

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/archive.h"
#include "core/log_sink.h"
#include "server/server_config.h"
#include "server/world/map/sector_grid.h"

RegionManager g_regionManager;

namespace {

// A cell is 1 << 6 = 64 tiles wide, so 97 columns reach x 6207 and 65 rows reach y 4159; a place
// beyond that has no cell.
constexpr int kGridShift = 6;
constexpr int kGridColumns = 97;
constexpr int kGridRows = 65;
constexpr int kMaxLine = 511;
constexpr u32 kMaxReplacedId = 8191;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The next white-space-delimited field of the line, or false at its end.
bool NextField(const char*& p, std::string& out) {
    while (*p && IsBlank(*p))
        ++p;
    if (!*p) return false;
    const char* start = p;
    while (*p && !IsBlank(*p))
        ++p;
    out.assign(start, p);
    return true;
}

// strtoll stops at the first character that does not fit, so "12ab" gives 12, while "ab" leaves
// end at the start of the field and fails. The field is consumed either way.
bool NextNumber(const char*& p, long long& out) {
    std::string field;
    if (!NextField(p, field)) return false;
    char* end = nullptr;
    out = std::strtoll(field.c_str(), &end, 10);
    return end != field.c_str();
}

void Log(const std::string& text) {
    GetLogSink().Log(0, 0, 0, "", "regions", "error", text.c_str());
}

// Copies a name or description into its 40-byte field; a longer text is cut and logged.
void CopyField(char (&field)[kRegionTextCapacity], const std::string& text, u32 id,
               const char* what) {
    // The closing zero takes one of the 40 bytes: a 39-character text fits whole, a 40-character
    // one is logged and loses its last character.
    if (text.size() >= kRegionTextCapacity) {
        Log("Region " + std::to_string(id) + ": " + what + " \"" + text + "\" is longer than " +
            std::to_string(kRegionTextCapacity - 1) + " characters; cut");
    }
    std::snprintf(field, sizeof field, "%s", text.c_str());
}

bool StartsWith(const char* name, const char* prefix) {
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

bool StartsWithNoCase(const char* name, const char* prefix) {
    return strncasecmp(name, prefix, std::strlen(prefix)) == 0;
}

// Two s16 sides give at most 32767 * 32767 = 1073676289, which still fits an int.
int Area(const CRegion& r) {
    return r.width * r.height;
}

}  // namespace

Location RegionFixedPlace(int index) {
    static const Location kPlaces[8] = {
        {5188, 638, 0},  {1176, 2636, 0}, {2499, 917, 0}, {513, 1560, 0},
        {2042, 216, 14}, {1297, 1081, 0}, {5905, 17, 64}, {5905, 17, 64},
    };
    // The index counts from 1; 0, the default of CRegion::place, gives a default Location, as does
    // anything above 8.
    if (index < 1 || index > 8) return Location();
    return kPlaces[index - 1];
}

// With both ends included, x 10 and width 5 hold 10 to 15, six tiles, and a width of 0 still holds
// one column.
bool CRegion::HoldsXY(int px, int py) const {
    return px >= x && px <= x + width && py >= y && py <= y + height;
}

bool CRegion::Holds(const Location& at) const {
    return HoldsXY(at.x, at.y) && at.z >= zLow && at.z <= zHigh;
}

// The number of cells is fixed here; Clear and RebuildGrid only empty the cells, so an index from
// CellOf always fits.
RegionManager::RegionManager() : grid_(kGridColumns * kGridRows) {}

RegionManager::~RegionManager() {
    Clear();
}

// Deletes through all_, the owning list, and empties world_ and the cells in the same call because
// they share those pointers.
void RegionManager::Clear() {
    for (CRegion* r : all_)
        delete r;
    all_.clear();
    world_.clear();
    for (auto& cell : grid_)
        cell.clear();
    version_ = kRegionFileVersion;
}

void RegionManager::Load() {
    const std::string& path = g_serverConfig.worldFilePaths[ServerConfig::kWorldFileCount - 1];
    ArchiveHandle file = ArchiveOpen(path.c_str(), "rb");
    // Without the file the regions already held stay, and only the grid is brought up to date.
    if (!file) {
        RebuildGrid();
        return;
    }
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = ArchiveRead(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    ArchiveClose(file);
    LoadText(text);
}

// Adds to what is already held. A line whose id is present is refused by AddRegion, so the earlier
// region stays; call Clear first to start afresh.
void RegionManager::LoadText(std::string_view text) {
    size_t pos = 0;
    bool firstLine = true;
    version_ = kRegionOldFileVersion;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        // Only the first 511 characters of a line are kept. pos moves past the real line end, so
        // the cut rest is not read as another line.
        std::string line(text.substr(pos, std::min<size_t>(end - pos, kMaxLine)));
        pos = end + 1;
        if (firstLine) {
            firstLine = false;
            unsigned version = 0;
            char tail = 0;
            // One or two converted items both count, so a '\r' after the number does no harm. A
            // first line that does not match falls through and is read as a region in the older
            // form.
            if (std::sscanf(line.c_str(), "version %u%c", &version, &tail) >= 1 &&
                version <= 0xFFFF) {
                version_ = static_cast<u16>(version);
                continue;
            }
        }
        ParseRegionLine(version_, line.c_str());
    }
    RebuildGrid();
}

// Reads the fields in file order and gives up at the first missing or non-numeric one, before a
// region is created, so a bad line leaves the manager unchanged.
bool RegionManager::ParseRegionLine(u16 version, const char* line) {
    const char* p = line;
    long long id, x, y, w, h, zl, zh, unused, first, second, third = 0, place, fourth = 0;
    std::string name;
    if (!NextNumber(p, id) || !NextNumber(p, x) || !NextNumber(p, y) || !NextNumber(p, w) ||
        !NextNumber(p, h) || !NextNumber(p, zl) || !NextNumber(p, zh) || !NextNumber(p, unused) ||
        !NextField(p, name) || !NextNumber(p, first) || !NextNumber(p, second)) {
        return false;
    }
    // The two forms part after `second`. The tail "1 2 3" means third 1, place 2, fourth 3 in the
    // newer form, but place 1 and the description "2 3" in the older one.
    if (version >= kRegionFileVersion) {
        if (!NextNumber(p, third) || !NextNumber(p, place) || !NextNumber(p, fourth)) return false;
    } else if (!NextNumber(p, place)) {
        return false;
    }
    // The rest of the line is the description, inner blanks included, and may be empty. Trimming
    // its end also removes a '\r'.
    while (*p && IsBlank(*p))
        ++p;
    std::string description(p);
    while (!description.empty() && IsBlank(description.back()))
        description.pop_back();

    auto region = std::make_unique<CRegion>();
    region->id = static_cast<u32>(id);
    region->x = static_cast<s16>(x);
    region->y = static_cast<s16>(y);
    region->width = static_cast<s16>(w);
    region->height = static_cast<s16>(h);
    region->zLow = static_cast<s16>(zl);
    region->zHigh = static_cast<s16>(zh);
    CopyField(region->name, name, region->id, "name");
    CopyField(region->description, description, region->id, "description");
    region->first = static_cast<u16>(first);
    region->second = static_cast<u16>(second);
    region->third = static_cast<u16>(third);
    region->place = static_cast<u8>(place);
    region->fourth = static_cast<u32>(fourth);
    return AddRegion(std::move(region));
}

bool RegionManager::AddRegion(std::unique_ptr<CRegion> region) {
    if (!region) return false;
    if (region->width < 0 || region->height < 0 || region->zHigh < region->zLow) return false;
    if (region->name[0] == '\0' || std::strcmp(region->name, "0") == 0)
        std::snprintf(region->name, sizeof region->name, "NONE");
    // Undoes the "NONE" that FormatRegionLine writes for an empty description; an empty one is
    // what SmallestDescribed passes over.
    if (std::strcmp(region->description, "NONE") == 0) region->description[0] = '\0';
    if (FindById(region->id)) return false;
    // Ownership moves to all_ only after every check, so each refusal above still deletes the
    // region through the unique_ptr.
    CRegion* r = region.release();
    all_.push_back(r);
    // Only the low corner and the far corner are tested. The result decides whether queries with
    // `which` 0 see the region.
    if (g_sectorGrid.Contains(r->x, r->y) ||
        g_sectorGrid.Contains(r->x + r->width, r->y + r->height)) {
        world_.push_back(r);
    }
    return true;
}

// Takes the region out of both lists but not out of the grid, whose cells keep the old pointer.
// The caller must run RebuildGrid before the next grid query.
void RegionManager::RemoveById(u32 id) {
    auto drop = [id](std::vector<CRegion*>& list) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [id](const CRegion* r) { return r->id == id; }),
                   list.end());
    };
    CRegion* found = nullptr;
    for (CRegion* r : all_) {
        if (r->id == id) found = r;
    }
    drop(world_);
    drop(all_);
    // Deleted last, because `drop` still reads the id through the listed pointers.
    delete found;
}

// With an id above 8191 the new region is deleted and any old one stays. A replacement goes to the
// end of the lists, which matters where the first match wins, as in GetNamedAreaName.
void RegionManager::ReplaceRegion(std::unique_ptr<CRegion> region) {
    if (!region || region->id > kMaxReplacedId) return;
    RemoveById(region->id);
    if (region->name[0] == '\0') std::snprintf(region->name, sizeof region->name, "NONE");
    CRegion* r = region.release();
    all_.push_back(r);
    if (g_sectorGrid.Contains(r->x, r->y) ||
        g_sectorGrid.Contains(r->x + r->width, r->y + r->height)) {
        world_.push_back(r);
    }
    RebuildGrid();
}

const CRegion* RegionManager::FindById(u32 id) const {
    for (const CRegion* r : all_) {
        if (r->id == id) return r;
    }
    return nullptr;
}

// Turns a place into its index in grid_, row by row, or -1 outside. For 1297, 1081 the column is
// 1297 >> 6 = 20 and the row 1081 >> 6 = 16, giving 16 * 97 + 20 = 1572.
int RegionManager::CellOf(int x, int y) const {
    if (x < 0 || y < 0) return -1;
    const int column = x >> kGridShift;
    const int row = y >> kGridShift;
    if (column >= kGridColumns || row >= kGridRows) return -1;
    return row * kGridColumns + column;
}

void RegionManager::RebuildGrid() {
    for (auto& cell : grid_)
        cell.clear();
    for (CRegion* r : all_) {
        // A region is entered in each cell its box touches, so a query has to look at one cell
        // only. x 60 with width 10 runs from 60 >> 6 = 0 to 70 >> 6 = 1 and lands in two columns.
        // A box that starts beyond the grid gets x0 above x1 and enters no cell.
        const int x0 = std::max(0, static_cast<int>(r->x)) >> kGridShift;
        const int y0 = std::max(0, static_cast<int>(r->y)) >> kGridShift;
        const int x1 = std::min(kGridColumns - 1, (r->x + r->width) >> kGridShift);
        const int y1 = std::min(kGridRows - 1, (r->y + r->height) >> kGridShift);
        if (r->x + r->width < 0 || r->y + r->height < 0) continue;
        for (int row = y0; row <= y1; ++row) {
            for (int column = x0; column <= x1; ++column)
                grid_[row * kGridColumns + column].push_back(r);
        }
    }
}

// Writes what ParseRegionLine reads back: the constant 0 fills the column it skips, and "NONE"
// stands for an empty description. The name must hold no blanks, or its second word would be read
// as `first`.
std::string RegionManager::FormatRegionLine(u16 version, const CRegion& r) {
    char line[kMaxLine + 128];
    const char* description = r.description[0] ? r.description : "NONE";
    if (version >= kRegionFileVersion) {
        std::snprintf(line, sizeof line,
                      "%5u %5hd %5hd %5hd %5hd %5hd %5hd %12d %s %hu %hu %hu %hu %u %s\n", r.id,
                      r.x, r.y, r.width, r.height, r.zLow, r.zHigh, 0, r.name, r.first, r.second,
                      r.third, static_cast<u16>(r.place), r.fourth, description);
    } else {
        std::snprintf(line, sizeof line,
                      "%5u %5hd %5hd %5hd %5hd %5hd %5hd %12d %s %hu %hu %hu %s\n", r.id, r.x, r.y,
                      r.width, r.height, r.zLow, r.zHigh, 0, r.name, r.first, r.second,
                      static_cast<u16>(r.place), description);
    }
    return line;
}

// ---------------------------------------------------------------- queries

void RegionManager::CollectRegionsAt(std::vector<const CRegion*>& out, const Location& at) const {
    const int cell = CellOf(at.x, at.y);
    // Outside the grid nothing is collected, so the prefix questions find no region there even
    // when a box reaches that far.
    if (cell < 0) return;
    for (const CRegion* r : grid_[cell]) {
        if (r->Holds(at)) out.push_back(r);
    }
}

bool RegionManager::HasRegionWithPrefix(const Location& at, const char* prefix) const {
    std::vector<const CRegion*> found;
    CollectRegionsWithPrefix(at, prefix, found);
    return !found.empty();
}

void RegionManager::CollectRegionsWithPrefix(const Location& at, const char* prefix,
                                             std::vector<const CRegion*>& out) const {
    std::vector<const CRegion*> here;
    CollectRegionsAt(here, at);
    for (const CRegion* r : here) {
        // Case counts here, unlike in IsInArea: "City_x" does not begin with "city".
        if (StartsWith(r->name, prefix)) out.push_back(r);
    }
}

// A city counts as a justice region too, so this is true wherever IsInCityRegion is.
bool RegionManager::IsInJusticeRegion(const Location& at) const {
    return HasRegionWithPrefix(at, "justice") || HasRegionWithPrefix(at, "city");
}

bool RegionManager::IsInCityRegion(const Location& at) const {
    return HasRegionWithPrefix(at, "city");
}

bool RegionManager::IsInNoGuardRegion(const Location& at) const {
    return HasRegionWithPrefix(at, "no_guard");
}

bool RegionManager::AreSpellsAllowed(const Location& at) const {
    return !HasRegionWithPrefix(at, "nospell");
}

bool RegionManager::IsSafeLogoutSpot(const Location& at) const {
    return HasRegionWithPrefix(at, "inn") || HasRegionWithPrefix(at, "safelo") ||
           HasRegionWithPrefix(at, "tavern");
}

// The default decides which side wins when both apply. In a place covered by "city_x" and
// "housing_yes", a non-zero default allows housing and a zero default refuses it. Where neither
// applies, the default itself is the answer.
bool RegionManager::IsHousingAllowed(const Location& at, int defaultAllowed) const {
    static const char* const kRestricting[] = {"dungeon", "dungn",      "city",
                                               "town",    "housing_no", "justice"};
    bool restricted = false;
    for (const char* prefix : kRestricting)
        restricted = restricted || HasRegionWithPrefix(at, prefix);
    const bool allowed = HasRegionWithPrefix(at, "housing_yes");
    if (defaultAllowed != 0) return allowed || !restricted;
    if (restricted) return false;
    return allowed;
}

void RegionManager::CollectRegionsBySize(std::vector<const CRegion*>& out,
                                         const Location& at) const {
    // Walks all_ instead of the grid, so it also works for places outside the grid and before a
    // rebuild.
    for (const CRegion* r : all_) {
        if (!r->Holds(at)) continue;
        auto it = out.begin();
        // Stepping past equal areas keeps regions of the same size in the order of all_. The
        // insertion relies on `out` being empty or already sorted by area.
        while (it != out.end() && Area(**it) <= Area(*r))
            ++it;
        out.insert(it, r);
    }
}

// Smaller regions without a description are passed over: an undescribed inn inside a described
// town yields the town.
const CRegion* RegionManager::SmallestDescribed(const Location& at) const {
    std::vector<const CRegion*> bySize;
    CollectRegionsBySize(bySize, at);
    for (const CRegion* r : bySize) {
        if (r->description[0] != '\0') return r;
    }
    return nullptr;
}

bool RegionManager::GetSmallestDescription(std::string& out, const Location& at) const {
    const CRegion* r = SmallestDescribed(at);
    if (!r) return false;
    out = r->description;
    return true;
}

int RegionManager::GetLocalizedDescription(std::string& out, Location& place, const Location& at,
                                           const Location& other) const {
    const CRegion* r = SmallestDescribed(at);
    if (!r) return 0;
    out = r->description;
    // The centre of x 100 with width 50 is 125. When no region qualifies, the return above leaves
    // `out` and `place` untouched.
    place = r->place >= 1 && r->place <= 8
                ? RegionFixedPlace(r->place)
                : Location(r->x + r->width / 2, r->y + r->height / 2, (r->zLow + r->zHigh) / 2);
    return r->Holds(other) ? 2 : 1;
}

std::string RegionManager::GetNamedAreaName(int x1, int y1, int x2, int y2, int which) const {
    const std::vector<CRegion*>& table = which == 0 ? world_ : all_;
    for (const CRegion* r : table) {
        // A cheap first-letter test that spares most other regions the overlap check; the full
        // prefixes are compared below.
        const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(r->name[0])));
        if (kind != 'c' && kind != 'd') continue;
        // Strict comparisons make touching edges miss: a box from 100 to 150 does not meet a
        // rectangle that starts at 150.
        const bool overlaps =
            r->x < x2 && x1 < r->x + r->width && r->y < y2 && y1 < r->y + r->height;
        if (!overlaps) continue;
        // 5 and 6 are the lengths of "city_" and "dungn_"; change them together with the prefixes.
        if (StartsWith(r->name, "city_")) return r->name + 5;
        if (StartsWith(r->name, "dungn_")) return r->name + 6;
    }
    return "Unknown?";
}

bool RegionManager::IsInArea(const char* name, const Location& at, int which) const {
    const std::vector<CRegion*>& table = which == 0 ? world_ : all_;
    for (const CRegion* r : table) {
        // The null check is needed because the comparison takes the length of the prefix.
        if (r->Holds(at) && StartsWithNoCase(r->name, name ? name : "")) return true;
    }
    return false;
}

bool RegionManager::FindClosestArea(std::string& description, Location& centre, const char* name,
                                    const Location& at, int which) const {
    const std::vector<CRegion*>& table = which == 0 ? world_ : all_;
    bool found = false;
    s64 best = 0;
    for (const CRegion* r : table) {
        if (!StartsWithNoCase(r->name, name ? name : "")) continue;
        const int cx = r->x + (r->width >> 1);
        const int cy = r->y + (r->height >> 1);
        // Halving the height rounds differently from GetLocalizedDescription: for z -5 to 0 this
        // gives -5 + 2 = -3, the other -5 / 2 = -2.
        const int cz = r->zLow + ((r->zHigh - r->zLow) >> 1);
        const s64 dx = cx - at.x, dy = cy - at.y, dz = cz - at.z;
        if (dx <= -8192 || dx >= 8192 || dy <= -8192 || dy >= 8192 || dz <= -8192 || dz >= 8192)
            continue;
        const s64 d = dx * dx + dy * dy + dz * dz;
        // The strict comparison keeps the earlier region when two centres are equally far. With no
        // match, `description` and `centre` stay untouched.
        if (!found || d < best) {
            found = true;
            best = d;
            centre = Location(cx, cy, cz);
            description = r->description;
        }
    }
    return found;
}
