/*
 * Decides what each resource bank may spawn and makes those objects in timed passes.
 * BuildSpawnTables groups templates by the region names they list, matches the names to regions,
 * clips each region to the banks and stores areas and weighted entries there. RunSpawnPass then
 * walks the banks in turn; each bank picks an entry by weight and an area at random, checks the
 * limit and looks for a spot. Creation can run scripts that delete objects or change the tables,
 * so results travel as serials and the loops work on copies.
 */
#include "server/area/bank_spawning.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/cstr.h"
#include "core/random_numbers.h"
#include "platform/clock.h"
#include "server/area/regions.h"
#include "server/area/resource_bank.h"
#include "server/world/items/item.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/npc_load_limits.h"
#include "server/world/multis/multi_instance.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/object_templates.h"
#include "server/world/objects/template_creation.h"
#include "server/world/objects/world_utilities.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"

namespace {

constexpr int kTemplateSlots = 4096;
constexpr int kMaxRegionRows = 2048;
constexpr int kPassSuccesses = 40;
constexpr int kFastPassSuccesses = 200;
constexpr u32 kPassBudgetMs = 100;
constexpr int kBankAttempts = 10;
constexpr int kFastBankAttempts = 50;
constexpr u32 kBankBudgetMs = 75;
constexpr int kSpotDensity = 10;
constexpr int kMobileHeight = 16;
constexpr int kCentreRadius = 6;
// An area named with this word is limited by its size: one object per 2560 tiles.
constexpr const char* kScalingWord = "SCALING";
constexpr int kTilesPerScaledObject = 2560;

// One region name as written in the templates, with the numbers of the templates that list it.
struct RegionRow {
    std::string name;
    std::vector<int> templates;
};

// Rows are numbered in order of first use, while waterClass and friends are indexed directly by
// template number.
struct SpawnTables {
    std::vector<RegionRow> rows;
    std::vector<u8> waterClass = std::vector<u8>(kTemplateSlots, 0);
    std::vector<TemplateFriends> friends = std::vector<TemplateFriends>(kTemplateSlots);
};

// Built on first use, so no other static object can reach the tables before they exist.
SpawnTables& Tables() {
    static SpawnTables tables;
    return tables;
}

// Gives 0 without water, 1 when water is the only resource of kind 1, and 2 when there are others
// beside it. Entries of another kind don't count. If no type is called "water", the result is 0.
u8 WaterClassOf(const ObjectTemplate& t) {
    const int water = GetResourceTypes().FindNumber("water");
    bool hasWater = false, hasOther = false;
    for (const ResourceEntry* e = t.resources; e; e = e->next) {
        if (e->kind != 1) continue;
        if (water != 0 && e->type == water) {
            hasWater = true;
        } else {
            hasOther = true;
        }
    }
    return hasWater ? (hasOther ? 2 : 1) : 0;
}

TemplateFriends FriendsOf(const ObjectTemplate& t) {
    TemplateFriends out;
    for (auto pos = t.friends.GetHeadPosition(); pos.IsValid(); pos = t.friends.GetNext(pos)) {
        const auto* entry = t.friends.GetAt(pos);
        // Keeps at most eight friends. Numbers outside 1 to 4095 are dropped without using up a
        // place.
        if (!entry || out.count >= 8) continue;
        const int n = TemplateDecimal(entry->value.GetText());
        if (n >= 1 && n < kTemplateSlots) out.templates[out.count++] = static_cast<u16>(n);
    }
    return out;
}

int InternRow(SpawnTables& tables, const char* name) {
    // Names must match exactly here. The prefix comparison comes later, when rows are matched to
    // regions.
    for (size_t i = 0; i < tables.rows.size(); ++i) {
        if (tables.rows[i].name == name) return static_cast<int>(i);
    }
    if (static_cast<int>(tables.rows.size()) < kMaxRegionRows) {
        tables.rows.push_back({name, {}});
    }
    return static_cast<int>(tables.rows.size()) - 1;
}

bool StartsWith(const char* text, const std::string& prefix) {
    return std::strncmp(text, prefix.c_str(), prefix.size()) == 0;
}

// Tests only how the name begins. Kind 1 matters in SpawnOnce, where it sends shopkeepers to the
// middle of their area.
u8 BankKindOf(const char* name) {
    if (std::strncmp(name, "city", 4) == 0) return 1;
    if (std::strncmp(name, "dungeon", 7) == 0 || std::strncmp(name, "dungn", 5) == 0) return 2;
    return 0;
}

// The object of the serial while it is still the one made (scripts may have deleted it).
CItem* StillThere(u32 serial) {
    return serial ? g_objectManager.FindBySerial(serial) : nullptr;
}

// Makes the object at the spot (a shopkeeper without asking the bank); its serial, or 0.
u32 CreateSpawn(int number, const Location& spot) {
    const int bankCheck = g_templateTable.IsShopKeeperTemplate(number) ? 0 : 1;
    CItem* made = CreateTemplateObject(number, spot, bankCheck, 0, nullptr);
    if (!made) {
        g_resourceBankManager.CountSpawn(SpawnCounter::kGenerate);
        return 0;
    }
    return made->GetSerial();
}

u32 Elapsed(u32 since) {
    // Unsigned subtraction stays right when the 32-bit clock wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32 ms.
    return platform::NowMs() - since;
}

}  // namespace

// Walks the running sum of the weights until it reaches r. With weights 3 and 5, an r up to 3
// gives entry 0, 4 to 8 gives entry 1, and 9 gives -1.
int PickSpawnEntry(const std::vector<SpawnEntry>& entries, s32 r) {
    s64 sum = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        sum += entries[i].weight;
        if (sum >= r) return static_cast<int>(i);
    }
    return -1;
}

int SpawnRegionNameCount() {
    return static_cast<int>(Tables().rows.size());
}

int GetTemplateWaterClass(int templateNumber) {
    if (templateNumber < 0 || templateNumber >= kTemplateSlots) return 0;
    return Tables().waterClass[static_cast<size_t>(templateNumber)];
}

const TemplateFriends* GetTemplateFriends(int templateNumber) {
    if (templateNumber < 0 || templateNumber >= kTemplateSlots) return nullptr;
    const TemplateFriends& f = Tables().friends[static_cast<size_t>(templateNumber)];
    // A template without friends gives null, the same answer as a number out of range, so callers
    // need just one test.
    return f.count ? &f : nullptr;
}

// Refuses places in a region whose name begins with "nospawn" and places covered by a multi. The
// random search asks this for candidate spots, SpawnTemplateNear only for its starting place.
int IsSpawnAllowedAt(const Location& at) {
    return !g_regionManager.HasRegionWithPrefix(at, "nospawn") && IsAnyMultiAt(at) == 0 ? 1 : 0;
}

// Follows the list of objects made from the template, so the cost grows with their number and not
// with the size of the box. Both ends of each range are included, and the first corner must hold
// the lower values or nothing is counted.
int CountTemplateObjectsInBox(int templateNumber, int x1, int y1, int z1, int x2, int y2, int z2) {
    if (templateNumber < 0 || templateNumber >= kTemplateLists) return 0;
    int count = 0;
    for (CItem* o = g_objectManager.GetTemplateHead(templateNumber); o; o = o->templateNext) {
        const Location& at = o->GetLocation();
        if (at.x >= x1 && at.x <= x2 && at.y >= y1 && at.y <= y2 && at.z >= z1 && at.z <= z2)
            ++count;
    }
    return count;
}

// Appends to the banks without emptying them, so a rebuild has to go through ResetResourceBanks;
// otherwise areas and entry lists would pile up. Templates are read first, because the region loop
// needs the finished rows.
void BuildSpawnTables() {
    SpawnTables& tables = Tables();
    tables.rows.clear();
    if (g_resourceBankManager.Banks().empty()) return;
    for (int n = 0; n < kTemplateSlots; ++n) {
        tables.waterClass[static_cast<size_t>(n)] = 0;
        tables.friends[static_cast<size_t>(n)] = TemplateFriends{};
        const ObjectTemplate* t = g_templateTable.Find(n);
        if (!t) continue;
        tables.waterClass[static_cast<size_t>(n)] = WaterClassOf(*t);
        tables.friends[static_cast<size_t>(n)] = FriendsOf(*t);
        for (auto pos = t->regions.GetHeadPosition(); pos.IsValid();
             pos = t->regions.GetNext(pos)) {
            const auto* entry = t->regions.GetAt(pos);
            if (!entry) continue;
            const int row = InternRow(tables, entry->value.GetText());
            if (row >= 0) tables.rows[static_cast<size_t>(row)].templates.push_back(n);
        }
    }
    for (const CRegion* region : g_regionManager.AllRegions()) {
        int row = -1;
        for (size_t i = 0; i < tables.rows.size(); ++i) {
            // The first row whose name begins the region's name wins. If "forest" was entered
            // before "forest north", a region called "forest north" belongs to "forest".
            if (StartsWith(region->name, tables.rows[i].name)) {
                row = static_cast<int>(i);
                break;
            }
        }
        if (row < 0) continue;
        for (CResourceBank* bank : g_resourceBankManager.Banks()) {
            SpawnArea area;
            area.row = static_cast<u16>(row);
            // Clamping both edges cuts the region to the bank. For a bank from 0 to 100, a region
            // from 90 to 120 becomes 90 to 100, while one from 150 to 170 collapses to 100 and 100
            // and is dropped by the test below. A region across several banks gives an area to
            // each.
            area.x1 = static_cast<u16>(std::clamp<int>(region->x, bank->x1, bank->x2));
            area.x2 = static_cast<u16>(std::clamp<int>(region->x + region->width, bank->x1, bank->x2));
            area.y1 = static_cast<u16>(std::clamp<int>(region->y, bank->y1, bank->y2));
            area.y2 =
                static_cast<u16>(std::clamp<int>(region->y + region->height, bank->y1, bank->y2));
            if (area.x1 == area.x2 || area.y1 == area.y2) continue;
            area.z1 = region->zLow;
            area.z2 = region->zHigh;
            // The area keeps the region's own name rather than the row's, because SpawnInArea
            // looks in it for the scaling word.
            std::snprintf(area.name, sizeof area.name, "%s", region->name);
            const int index = bank->AddSpawnArea(area);
            for (int templateNumber : tables.rows[static_cast<size_t>(row)].templates)
                bank->AddSpawn(templateNumber, index, tables.rows[static_cast<size_t>(row)].name.c_str());
        }
    }
    for (CResourceBank* bank : g_resourceBankManager.Banks())
        bank->kind = BankKindOf(bank->GetName());
}

void CResourceBankManager::ResetResourceBanks() {
    // Old areas and entries must go before the build, which only adds.
    Tables().rows.clear();
    for (CResourceBank* bank : banks_)
        bank->ClearSpawnData();
    BuildSpawnTables();
}

// ---------------------------------------------------------------- the bank's spawn table

int CResourceBank::AddSpawnArea(const SpawnArea& area) {
    areas_.push_back(area);
    // The index stays valid until ClearSpawnData, as areas are only added at the end. Entries
    // refer to areas by this number.
    return static_cast<int>(areas_.size()) - 1;
}

void CResourceBank::ClearSpawnData() {
    // The three go together: entries hold indices into areas_, and totalWeight_ is the sum of
    // their weights.
    areas_.clear();
    entries_.clear();
    totalWeight_ = 0;
}

// Called once for each pair of template and area. The first call makes the entry, later ones
// extend its area list. Templates whose frequency lies outside the bank's own range are left out.
void CResourceBank::AddSpawn(int templateNumber, int area, const char* rowName) {
    const ObjectTemplate* t = g_templateTable.Find(templateNumber);
    if (!t) return;
    const int w = t->frequency;
    if (w < lowestFrequency || w > highestFrequency) return;
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const SpawnEntry& e) {
        return e.templateNumber == templateNumber;
    });
    if (it == entries_.end()) {
        SpawnEntry entry;
        entry.templateNumber = static_cast<u16>(templateNumber);
        entry.weight = static_cast<u16>(std::clamp(w, 0, 0xFFFF));
        // Added only for a new entry, so a template with many areas is no likelier to be picked
        // than one with a single area.
        totalWeight_ += entry.weight;
        entries_.push_back(entry);
        it = entries_.end() - 1;
    }
    // Stays 0 when the template names no limit for this row, and SpawnInArea takes 0 as unlimited.
    int limit = 0;
    for (auto pos = t->regionLimits.GetHeadPosition(); pos.IsValid();
         pos = t->regionLimits.GetNext(pos)) {
        const auto* entry = t->regionLimits.GetAt(pos);
        if (entry && StrCompareNoCase(entry->value.GetText(), rowName) == 0) {
            limit = entry->weight;
            break;
        }
    }
    // The two lists run in parallel: limits[i] belongs to areas[i], so they must grow together.
    it->areas.push_back(static_cast<u16>(area));
    it->limits.push_back(static_cast<u16>(std::clamp(limit, 0, 0xFFFF)));
}

int CResourceBank::CanSpawnTemplate(int templateNumber) const {
    // Every resource type is exempt from the bank's check, so a template the table holds may
    // always be made.
    return g_templateTable.Contains(templateNumber);
}

// The cursor outlives the pass, so the next one goes on where this one stopped and every bank gets
// its turn. A pass ends after banksPerPass visits, after 40 successes (200 when fast) or, unless
// fast, once 100 ms are over.
void CResourceBankManager::RunSpawnPass(int, int restricted) {
    if (spawningEnabled == 0) return;
    const u32 start = platform::NowMs();
    const int needed = fastSpawning != 0 ? kFastPassSuccesses : kPassSuccesses;
    int successes = 0;
    for (int visits = banksPerPass; visits > 0 && spawnCursor_; --visits) {
        CResourceBank* bank = spawnCursor_;
        if (bank->TrySpawn(restricted)) ++successes;
        // The attempt may have run scripts; the cursor moves on from the bank it visited
        // only while that bank is still listed.
        auto it = std::find(banks_.begin(), banks_.end(), bank);
        // The old pointer is only compared, not followed, because the bank may be gone. A bank
        // that is no longer listed and the last bank in the list both send the cursor back to the
        // front.
        if (it == banks_.end() || ++it == banks_.end()) {
            spawnCursor_ = banks_.empty() ? nullptr : banks_.front();
        } else {
            spawnCursor_ = *it;
        }
        if (successes >= needed) break;
        // Tested after the visit, so even a slow pass handles at least one bank.
        if (fastSpawning == 0 && Elapsed(start) > kPassBudgetMs) break;
    }
}

// Tries up to 10 times, or 50 when fast, and stops at the first success. The 75 ms budget for one
// bank is dropped in fast mode, like that of the pass.
int CResourceBank::TrySpawn(int restricted) {
    const bool fast = g_resourceBankManager.fastSpawning != 0;
    const u32 start = platform::NowMs();
    for (int i = fast ? kFastBankAttempts : kBankAttempts; i > 0; --i) {
        if (SpawnOnce(restricted)) return 1;
        if (!fast && Elapsed(start) > kBankBudgetMs) break;
    }
    return 0;
}

int CResourceBank::SpawnOnce(int restricted) {
    // A bank with nothing to spawn reports success, which keeps TrySpawn from repeating the
    // attempt. The pass counts it as a success too.
    if (entries_.empty() || totalWeight_ == 0) return 1;
    CResourceBankManager& manager = g_resourceBankManager;
    manager.CountSpawn(SpawnCounter::kAttempts);
    const int at = PickSpawnEntry(entries_, RandomRange(0, totalWeight_));
    const SpawnEntry* picked = at >= 0 ? &entries_[static_cast<size_t>(at)] : nullptr;
    if (!picked) {
        manager.CountSpawn(SpawnCounter::kPick);
        return 0;
    }
    const int number = picked->templateNumber;
    // While the load limit is reached, only templates that create creatures are held back; others
    // still spawn.
    if (GetNpcLoadLimits().IsSpawnBlocked() && g_templateTable.CreatesCreatures(number)) {
        manager.CountSpawn(SpawnCounter::kCap);
        return 0;
    }
    const bool shopkeeper = g_templateTable.IsShopKeeperTemplate(number) != 0;
    // A restricted pass lets shopkeepers through, and guards on one roll in four. A refusal here
    // is not counted by any spawn counter.
    if (restricted) {
        const ObjectTemplate* t = g_templateTable.Find(number);
        const bool guard = t && t->kind == TemplateKind::Guard;
        if (!shopkeeper && !(guard && RandomRange(1, 4) == 2)) return 0;
    }
    const bool centre = shopkeeper && kind == 1;
    // The entry's vectors may move when scripts run during creation: work on a copy.
    const SpawnEntry entry = *picked;
    // Raised just for the creation and lowered on success and failure alike, since the result is
    // examined only afterwards.
    manager.scalingCheck = true;
    const u32 made = SpawnInArea(entry, centre);
    manager.scalingCheck = false;
    return made != 0 ? 1 : 0;
}

u32 CResourceBank::SpawnInArea(const SpawnEntry& entry, bool centre) {
    if (entry.areas.empty()) return 0;
    // Areas are drawn with equal chance whatever their size, and the same index fetches the limit
    // that belongs to the area.
    const size_t pick = static_cast<size_t>(RandomRange(0, static_cast<int>(entry.areas.size()) - 1));
    if (entry.areas[pick] >= areas_.size()) return 0;
    // A copy, because scripts run by the creation could change areas_ while the area is still
    // needed for the check at the end.
    const SpawnArea area = areas_[entry.areas[pick]];
    int limit = entry.limits[pick];
    if (std::strstr(area.name, kScalingWord)) {
        // Replaces the template's own limit by one from the area's size: 128 by 100 tiles are
        // 12800, and divided by 2560 that allows 5 objects.
        limit = (area.x2 - area.x1) * (area.y2 - area.y1) / kTilesPerScaledObject;
    }
    const int number = entry.templateNumber;
    if (limit != 0) {
        auto count = [&](int n) {
            return CountTemplateObjectsInBox(n, area.x1, area.y1, area.z1, area.x2, area.y2,
                                             area.z2);
        };
        int held = count(number);
        // Templates 1000 apart share one limit: for template 5 the objects of 1005 count as well,
        // and the other way round.
        if (number < 199) held += count(number + 1000);
        if (number >= 1000 && number < 1200) held += count(number - 1000);
        // Asks whether one more would still fit: with a limit of 5, four held objects allow a
        // fifth, and five refuse it.
        if (held + 1 > limit) {
            g_resourceBankManager.CountSpawn(SpawnCounter::kLimit);
            return 0;
        }
    }
    if (!centre) return SpawnInAreaAtRandom(number, area);
    const int z = std::min(area.z1, area.z2);
    // Halving the difference and adding it to the lower edge gives the middle: 100 to 201 gives
    // 150. The search may move up to 6 tiles away from there.
    const u32 serial = SpawnTemplateNear(number, area.x1 + (area.x2 - area.x1) / 2,
                                         area.y1 + (area.y2 - area.y1) / 2, z, kCentreRadius);
    CItem* made = StillThere(serial);
    if (!made) return 0;
    const Location& at = made->GetLocation();
    // In a small area the search can end outside it, and such an object is deleted again. The
    // upper edges don't belong to the area here, unlike in CountTemplateObjectsInBox.
    if (at.x >= area.x1 && at.x < area.x2 && at.y >= area.y1 && at.y < area.y2 && at.z >= area.z1 &&
        at.z < area.z2) {
        return serial;
    }
    made->DeleteSelf();
    return 0;
}

u32 CResourceBank::SpawnInAreaAtRandom(int number, const SpawnArea& area) {
    CResourceBankManager& manager = g_resourceBankManager;
    if (!CanSpawnTemplate(number)) {
        manager.CountSpawn(SpawnCounter::kRes);
        return 0;
    }
    Location spot;
    const Location a(area.x1, area.y1, area.z1), b(area.x2, area.y2, area.z2);
    // The condition is passed into the search, so a forbidden place is turned down while looking
    // and not after the choice. A search without result gives 0 and raises no counter here.
    if (!g_worldMap.FindRandomSpotInRect(spot, a, b, kSpotDensity, kMobileHeight,
                                         GetTemplateMoveType(number), nullptr,
                                         [](const Location& at) { return IsSpawnAllowedAt(at) != 0; })) {
        return 0;
    }
    return CreateSpawn(number, spot);
}

// Uses neither the entries nor the limits of the bank, so it also serves requests for templates
// the bank doesn't list.
u32 CResourceBank::SpawnTemplateNear(int number, int x, int y, int z, int radius) {
    CResourceBankManager& manager = g_resourceBankManager;
    if (!CanSpawnTemplate(number)) {
        manager.CountSpawn(SpawnCounter::kRes);
        return 0;
    }
    Location spot(static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(z));
    // The starting place is tested before the search, which then moves spot to the place found.
    // Both failures raise the same counter.
    if (!IsSpawnAllowedAt(spot) ||
        !g_worldMap.FindGoodSpotNear(spot, 0, radius, kMobileHeight, GetTemplateMoveType(number),
                                     nullptr)) {
        manager.CountSpawn(SpawnCounter::kSpot);
        return 0;
    }
    return CreateSpawn(number, spot);
}

// Makes one attempt per matching entry, in one random area of it, and -1 stands for all shopkeeper
// templates. The result counts attempts, including those that made nothing. Limits still apply,
// but weights and the load limit play no part, as SpawnOnce is bypassed.
int CResourceBank::SpawnTemplateEverywhere(int number) {
    int attempts = 0;
    // Copies: creation may run scripts that change the table.
    const std::vector<SpawnEntry> entries = entries_;
    for (const SpawnEntry& e : entries) {
        const bool wanted = number == -1 ? g_templateTable.IsShopKeeperTemplate(e.templateNumber) != 0
                                         : e.templateNumber == number;
        if (!wanted) continue;
        SpawnInArea(e, g_templateTable.IsShopKeeperTemplate(e.templateNumber) && kind == 1);
        ++attempts;
    }
    return attempts;
}

int CResourceBankManager::SpawnTemplateEverywhere(int templateNumber) {
    int attempts = 0;
    // A copy: creation runs scripts.
    const std::vector<CResourceBank*> banks = banks_;
    for (CResourceBank* bank : banks)
        attempts += bank->SpawnTemplateEverywhere(templateNumber);
    // The sum of the attempts of all banks, not the number of objects made.
    return attempts;
}

u32 SpawnNpcAt(int templateNumber, int x, int y, int z, int radius) {
    const Location at(static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(z));
    // The place only selects the bank; SpawnTemplateNear then searches within the radius around
    // the same coordinates.
    return g_resourceBankManager.FindBankAt(at)->SpawnTemplateNear(templateNumber, x, y, z, radius);
}

// Searches square rings around the start, nearest first, and writes to at only on success,
// returning 1. The distance is exclusive: 3 covers the tile itself and rings 1 and 2. A distance
// of 0 or less finds nothing.
int FindSpawnSpotAround(Location& at, int maxDistance, int templateNumber) {
    const int moveType = GetTemplateMoveType(templateNumber);
    const int x0 = at.x, y0 = at.y;
    // The search looks at no more places than the map's own place search, and at no ring past
    // the grid's farthest tile.
    maxDistance = std::min(maxDistance, g_sectorGrid.FarthestTileDistance(x0, y0) + 1);
    int placesLeft = CWorldMap::kMaxSpotSearchPlaces;
    auto tryAt = [&](int x, int y) {
        // Once the budget is used up, further calls fail at once, so the loops of the current ring
        // run out quickly and the outer loop ends.
        if (placesLeft == 0) return false;
        --placesLeft;
        const Location probe(static_cast<s16>(x), static_cast<s16>(y), at.z);
        // Looks through the full height range, so the spot found may lie on another level than the
        // start.
        const int z = g_worldMap.FindGoodZ(probe, -128, 127, kMobileHeight, moveType, nullptr, 0);
        if (z == kNoZ) return false;
        at = Location(static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(z));
        return true;
    };
    for (int r = 0; r < maxDistance && placesLeft > 0; ++r) {
        // Ring 0 is a single tile; the four loops below would try it four times and spend budget
        // on each.
        if (r == 0) {
            if (tryAt(x0, y0)) return 1;
            continue;
        }
        // The four sides run over their full length, so corners are tried twice: ring 1 costs up
        // to 12 places of the budget for its 8 tiles.
        for (int x = x0 - r; x <= x0 + r; ++x)
            if (tryAt(x, y0 - r)) return 1;
        for (int x = x0 - r; x <= x0 + r; ++x)
            if (tryAt(x, y0 + r)) return 1;
        for (int y = y0 - r; y <= y0 + r; ++y)
            if (tryAt(x0 - r, y)) return 1;
        for (int y = y0 - r; y <= y0 + r; ++y)
            if (tryAt(x0 + r, y)) return 1;
    }
    return 0;
}
