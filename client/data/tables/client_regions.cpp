/*
 * Holds regions in a sparse array indexed by slot, reads three record layouts into it and writes
 * back only the longest one. Load empties the array, remembers the path and hands the bytes to
 * LoadBytes; SetFromServer changes one slot and calls Save, which writes the used slots to that
 * path, so a save can succeed only after Load. Searches walk the slots upwards, so the lowest
 * matching slot wins.
 */
#include "client/data/tables/client_regions.h"

#include <algorithm>
#include <cstring>

#include "client/data/logs/client_log.h"
#include "core/byte_order.h"
#include "platform/bounded_file_read.h"
#include "platform/random.h"
#include "platform/save_file.h"

namespace {

// The header word and a full set of the longest records, 2 + 8192 * 107 = 876546 bytes; a larger
// file is read only up to here.
constexpr size_t kLargestRegionsFile = 2 + kClientRegionSlots * kRegionRecordLong;

// The caller owns the flag, so each message is silenced separately and for the rest of the run.
void SayOnce(bool& said, const char* text) {
    if (said) return;
    said = true;
    LogClientError("regions", text);
}

// Reads the fields of one record of `recordSize` bytes.
ClientRegion ReadRecord(const u8* p, size_t recordSize, int& slot) {
    ClientRegion r;
    std::memcpy(r.name, p, kRegionNameBytes);
    p += kRegionNameBytes;
    slot = LoadLe16(p);
    r.x = s16(LoadLe16(p + 2));
    r.y = s16(LoadLe16(p + 4));
    r.width = s16(LoadLe16(p + 6));
    r.height = s16(LoadLe16(p + 8));
    r.zLow = s16(LoadLe16(p + 10));
    r.zHigh = s16(LoadLe16(p + 12));
    // 18 bytes are the slot (2), six coordinates (12) and the stamp (4). With the 40-byte name
    // they make up the 58 bytes of the oldest record, which ends here.
    p += 18;  // past the stamp, which is not kept
    if (recordSize == kRegionRecordOld) return r;
    std::memcpy(r.secondName, p, kRegionNameBytes);
    p += kRegionNameBytes;
    r.value1 = LoadLe16(p);
    r.value2 = LoadLe16(p + 2);
    // This layout has no value 3 or value 5, so value 4 directly follows value 2: 58 + 40 + 2 + 2
    // + 1 = 103 bytes. The fields left out keep their zero defaults.
    if (recordSize == kRegionRecordShort) {
        r.value4 = p[4];
        return r;
    }
    r.value3 = LoadLe16(p + 4);
    r.value4 = p[6];
    r.value5 = LoadLe16(p + 7);
    return r;
}

// The field order must mirror the longest branch of ReadRecord, or saved files read back shifted:
// 40 + 2 + 12 + 4 + 40 + 6 + 1 + 2 = 107 bytes.
void AppendRecord(std::vector<u8>& out, int slot, const ClientRegion& r) {
    out.insert(out.end(), r.name, r.name + kRegionNameBytes);
    AppendLe16(out, u16(slot));
    for (s16 v : {r.x, r.y, r.width, r.height, r.zLow, r.zHigh})
        AppendLe16(out, u16(v));
    AppendLe32(out, 0);
    out.insert(out.end(), r.secondName, r.secondName + kRegionNameBytes);
    AppendLe16(out, r.value1);
    AppendLe16(out, r.value2);
    AppendLe16(out, r.value3);
    out.push_back(r.value4);
    AppendLe16(out, r.value5);
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

}  // namespace

// --- ClientRegion -------------------------------------------------------------------------------

std::string ClientRegion::Name() const {
    // A name that fills all 40 bytes has no NUL, so the length is bounded by the field.
    return std::string(name, strnlen(name, kRegionNameBytes));
}

void ClientRegion::SetName(const std::string& text) {
    // Clearing first matters because all 40 bytes are saved, and a shorter name would otherwise
    // keep the tail of the old one. A text of 40 characters or more is cut and leaves no
    // terminator.
    std::memset(name, 0, sizeof name);
    std::memcpy(name, text.data(), std::min(text.size(), sizeof name));
}

bool ClientRegion::Contains(int px, int py, int pz) const {
    // The far edges are exclusive but both heights are inclusive: x 10 with width 5 holds 10 to
    // 14. A zero or negative width or height holds nothing. The sums are done in int, so they
    // can't overflow s16.
    return px >= x && px < x + width && py >= y && py < y + height && pz >= zLow && pz <= zHigh;
}

// --- ClientRegionTable --------------------------------------------------------------------------

ClientRegionTable& TheClientRegions() {
    static ClientRegionTable table;
    return table;
}

void ClientRegionTable::Clear() {
    for (auto& slot : slots_)
        slot.reset();
}

void ClientRegionTable::Load(const std::string& path) {
    Clear();
    // Set before the read, so the path is known to Save even when the file is missing.
    path_ = path;
    std::string bytes;
    const platform::FileReadResult read = platform::ReadBoundedFile(
        path, kLargestRegionsFile, platform::Oversize::kTakePrefix, bytes);
    if (!read.Read()) {
        static bool said = false;
        SayOnce(said, "There is no regions.mul file.");
        return;
    }
    LoadBytes(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
}

void ClientRegionTable::LoadBytes(const u8* data, size_t size) {
    // Guards both the header read and the unsigned subtraction size - at below, which would wrap
    // if size were less than 2.
    if (size < 2) return;
    const u16 first = LoadLe16(data);
    size_t at = 2, recordSize = kRegionRecordLong;
    // Plain ASCII text always falls below the marker: a name starting with "ci" reads as 0x6963.
    if (first < kRegionsHeaderShort) {
        // No header: the word belongs to the first record's name.
        at = 0;
        recordSize = kRegionRecordOld;
    } else if (first == kRegionsHeaderShort) {
        recordSize = kRegionRecordShort;
    }
    // The offset advances only past a record that fitted, so size - at can't wrap. The count
    // limits records read, including skipped ones.
    for (int n = 0; n < kClientRegionSlots && size - at >= recordSize; ++n, at += recordSize) {
        int slot = 0;
        const ClientRegion r = ReadRecord(data + at, recordSize, slot);
        if (slot >= kClientRegionSlots) continue;
        // When two records name the same slot, the later one replaces the earlier.
        slots_[size_t(slot)] = std::make_unique<ClientRegion>(r);
    }
}

bool ClientRegionTable::Save() {
    std::vector<std::pair<int, ClientRegion>> used;
    for (int i = 0; i < kClientRegionSlots; ++i) {
        if (slots_[size_t(i)]) used.emplace_back(i, *slots_[size_t(i)]);
    }
    const std::vector<u8> bytes = FormatRegionsFile(used);
    std::string error;
    if (path_.empty() || !platform::WriteFileSafely(path_, bytes.data(), bytes.size(), &error)) {
        LogClientError("regions", ("Can not open regions.mul file for writing. " + error).c_str());
        return false;
    }
    return true;
}

void ClientRegionTable::SetFromServer(int slot, const ClientRegion& record) {
    if (slot < 0 || slot >= kClientRegionSlots) {
        static bool said = false;
        SayOnce(said, "A region record for a slot outside 0-8191 was ignored.");
        return;
    }
    ClientRegion copy = record;
    ReplaceUnderscores(copy.name, sizeof copy.name);
    slots_[size_t(slot)].reset();
    // The test comes after the underscores were replaced, so only a name whose first byte is NUL
    // frees the slot.
    if (copy.name[0] != '\0') slots_[size_t(slot)] = std::make_unique<ClientRegion>(copy);
    Save();
}

// The table keeps ownership; the pointer dies when the slot is replaced or the table is cleared or
// reloaded.
const ClientRegion* ClientRegionTable::Get(int slot) const {
    if (slot < 0 || slot >= kClientRegionSlots) return nullptr;
    return slots_[size_t(slot)].get();
}

int ClientRegionTable::UsedCount() const {
    return int(
        std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return s != nullptr; }));
}

int ClientRegionTable::FindByName(const std::string& name) const {
    for (int i = 0; i < kClientRegionSlots; ++i) {
        if (slots_[size_t(i)] && slots_[size_t(i)]->Name() == name) return i;
    }
    return -1;
}

int ClientRegionTable::FindFreeSlot() const {
    for (int i = 0; i < kClientRegionSlots; ++i) {
        if (!slots_[size_t(i)]) return i;
    }
    return -1;
}

int ClientRegionTable::KindAt(int x, int y, int z) const {
    for (const auto& slot : slots_) {
        if (!slot || !slot->Contains(x, y, z)) continue;
        const std::string name = slot->Name();
        const int kind = RegionKindNumber(name.c_str());
        // A region that holds the place but has no known kind doesn't end the search; a higher
        // slot may still answer.
        if (kind != -1) return kind;
    }
    return -1;
}

std::vector<u8> FormatRegionsFile(const std::vector<std::pair<int, ClientRegion>>& regions) {
    std::vector<std::pair<int, ClientRegion>> sorted = regions;
    // A stable sort keeps repeated slots in the order given, so on reading the file back the last
    // one given wins.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<u8> out;
    out.reserve(2 + sorted.size() * kRegionRecordLong);
    AppendLe16(out, kRegionsHeaderLong);
    for (const auto& [slot, region] : sorted)
        AppendRecord(out, slot, region);
    return out;
}

// --- Names --------------------------------------------------------------------------------------

int ComparePrefix(const char* a, const char* b, size_t n) {
    if (a == nullptr || b == nullptr) return -2;
    for (size_t i = 0; i < n; ++i) {
        if (a[i] == '\0' || b[i] == '\0') return 0;
        const char la = Lower(a[i]), lb = Lower(b[i]);
        if (la != lb) return la > lb ? 1 : -1;
    }
    return 0;
}

int RegionKindNumber(const char* name) {
    static constexpr struct {
        const char* prefix;
        int kind;
    } kKinds[] = {{"dungn", 7},          {"tavern", 20},     {"city", 9},
                  {"wild_jungle", 10},   {"wild_swamp", 19}, {"wild_forest", 8},
                  {"wild_mountain", 11}, {"wild_plains", 17}};
    constexpr int kTavernKinds = 3;
    for (const auto& k : kKinds) {
        // A name that ends early agrees with the prefix, so the order of the entries decides such
        // cases: "wild" gives 10, from wild_jungle.
        if (ComparePrefix(name, k.prefix, std::strlen(k.prefix)) != 0) continue;
        // Adds 0, 1 or 2 by a random draw, so repeated lookups of one tavern can give different
        // kinds.
        if (k.kind == 20) return k.kind + platform::Rand() % kTavernKinds;
        return k.kind;
    }
    return -1;
}

void ReplaceSpaces(char* text, size_t size) {
    std::replace(text, text + strnlen(text, size), ' ', '_');
}

void ReplaceUnderscores(char* text, size_t size) {
    std::replace(text, text + strnlen(text, size), '_', ' ');
}
