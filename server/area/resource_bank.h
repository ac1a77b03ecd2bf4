#pragma once
// Resource banks: named rectangles of the map that hold, per resource type, an amount the
// sector resource holders draw on when they regrow and a capacity (the full level), and a
// spawn table of templates that the bank creates inside the spawn areas of its rectangle.
//
// One process-wide `g_resourceBankManager` keeps the banks in a list (insertion order), an
// index of up to 256 of them, and a default bank "No Region" that answers for every place no
// bank covers. Banks come from the bank regions of `resregions.txt`: a new bank that overlaps
// an earlier one is carved so that the banks never share a tile's inside (the smaller one
// makes a hole in the larger; strips of 7 tiles or less are dropped).
//
// Every per-type operation checks the type (0-101) first; another type is logged and refused.
// Amounts and counters stop at the ends of the 32-bit range instead of wrapping.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/location.h"
#include "platform/types.h"

constexpr int kResourceTypeCount = 102;
constexpr int kMaxIndexedBanks = 256;
constexpr u16 kNoConsumer = 0xFFFF;
constexpr u8 kConsumerAgeStart = 58;

// 1 when the type (taken unsigned) is below 102; otherwise logs "%s: %d (type %u)" on
// channel "residcheck" with the source and line of the check, and answers 0.
int CheckResourceType(int type, const char* source, int line);

// One spawn area of a bank: the part of a spawn region inside the bank's rectangle.
struct SpawnArea {
    u16 row = 0;  // the row of the region-name table
    u16 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    s16 z1 = 0, z2 = 0;
    char name[40] = {};  // the region's name
};

// One template of a bank's spawn table, with the areas it may appear in and their limits
// (0: no limit).
struct SpawnEntry {
    u16 templateNumber = 0;
    u16 weight = 0;
    std::vector<u16> areas;
    std::vector<u16> limits;
};

class CResourceBank {
public:
    CResourceBank(const char* name, int x1, int y1, int x2, int y2);

    // The amount of the type; 0 for a type outside 0-101 (logged).
    s32 GetAmount(int type) const;
    // Each answers the new value, or 0 (nothing changed) for a type outside 0-101.
    s32 SetAmount(int type, s64 value);
    s32 AddAmount(int type, s64 value);
    s32 SubtractAmount(int type, s64 value);
    s32 AddCounterA(int type, s64 value);
    s32 SubtractCounterA(int type, s64 value);
    s32 AddCounterB(int type, s64 value);
    s32 SubtractCounterB(int type, s64 value);
    s32 GetCounterA(int type) const;
    s32 GetCounterB(int type) const;
    // The full level of the type; 0 outside 0-101.
    s32 GetCapacity(int type) const;
    void SetCapacity(int type, s32 value);

    // Both corners belong to the bank.
    bool Contains(int x, int y) const { return x1 <= x && x <= x2 && y1 <= y && y <= y2; }
    const char* GetName() const { return name_; }
    void SetName(const char* name);

    // Largest consumer records per type.
    u16 ConsumerId(int type) const { return consumerId_[static_cast<size_t>(type)]; }
    u16 ConsumerAmount(int type) const { return consumerAmount_[static_cast<size_t>(type)]; }
    u8 ConsumerAge(int type) const { return consumerAge_[static_cast<size_t>(type)]; }
    void SetConsumer(int type, u16 id, u16 amount, u8 age);
    // Ages every live record by one; a record whose age reaches 0 is cleared.
    void AgeConsumers();

    // Spawn data (bank_spawning.cpp).
    const std::vector<SpawnArea>& SpawnAreas() const { return areas_; }
    const std::vector<SpawnEntry>& SpawnEntries() const { return entries_; }
    s32 TotalSpawnWeight() const { return totalWeight_; }
    int AddSpawnArea(const SpawnArea& area);
    // Adds the area (with the template's region limit for the row's name) to the template's
    // entry, making the entry when needed; nothing when the template's frequency lies
    // outside the bank's range.
    void AddSpawn(int templateNumber, int area, const char* rowName);
    void ClearSpawnData();
    // Up to 10 attempts (50 with fast spawning), within 75 ms without fast spawning.
    int TrySpawn(int restricted);
    int SpawnOnce(int restricted);
    // The serial of the object made near the place, or 0.
    u32 SpawnTemplateNear(int templateNumber, int x, int y, int z, int radius);
    // 1 when the bank may give what the template is made of (every type is exempt: so 1 for
    // every existing template).
    int CanSpawnTemplate(int templateNumber) const;
    // One attempt in one area for every entry of the template (-1: every shopkeeper entry);
    // the number of attempts.
    int SpawnTemplateEverywhere(int templateNumber);

    s32 x1, y1, x2, y2;
    int index = 0;
    s32 lowestFrequency = 0;
    s32 highestFrequency = 9999;
    u8 scaling = 0;
    u8 kind = 0;  // 1 city, 2 dungeon, else 0

private:
    u32 SpawnInArea(const SpawnEntry& entry, bool centre);
    u32 SpawnInAreaAtRandom(int templateNumber, const SpawnArea& area);

    std::array<s32, kResourceTypeCount> amount_{};
    std::array<s32, kResourceTypeCount> counterA_{};
    std::array<s32, kResourceTypeCount> counterB_{};
    std::array<s32, kResourceTypeCount> capacity_{};
    std::array<u16, kResourceTypeCount> consumerId_{};
    std::array<u16, kResourceTypeCount> consumerAmount_{};
    std::array<u8, kResourceTypeCount> consumerAge_{};
    char name_[128] = {};
    std::vector<SpawnArea> areas_;
    std::vector<SpawnEntry> entries_;
    s32 totalWeight_ = 0;
};

// The spawn statistics counters, in the order they are logged.
enum class SpawnCounter { kAttempts, kPick, kCap, kLimit, kRes, kSpot, kGenerate, kCount };

// The resource type numbers the server asks for by name (0 when the demo has no such type).
enum class NamedResource {
    kMeat, kWater, kSelf, kHumans, kFeathers, kHide, kWool, kGold, kMagic, kDarkness, kMetal,
    kCloth, kLeather, kWood, kGood, kEvil, kJewels, kDanger, kCarnivoreMeat, kBone, kWeapon,
    kCount
};

class CResourceBankManager {
public:
    CResourceBankManager();
    virtual ~CResourceBankManager();
    CResourceBankManager(const CResourceBankManager&) = delete;
    CResourceBankManager& operator=(const CResourceBankManager&) = delete;

    // Takes the bank, carves overlaps (the bank itself may be cut up and deleted: the caller
    // must not use the pointer afterwards) and rebuilds the index.
    void AddBank(CResourceBank* bank);
    // Unlinks the bank (deleting it when asked) and rebuilds the index.
    void RemoveBank(CResourceBank* bank, bool destroy);
    void RemoveAllBanks();
    void RebuildIndex();
    // The first bank of the list holding the place, else the default bank.
    CResourceBank* FindBankAt(const Location& at) const;
    // The first bank of the index holding (x, y), or null (also when both are negative).
    CResourceBank* FindBankInIndexAt(int x, int y) const;
    CResourceBank* GetDefaultBank() const { return default_.get(); }
    const std::vector<CResourceBank*>& Banks() const { return banks_; }
    int IndexCount() const;
    CResourceBank* IndexAt(int i) const;
    int BankCount() const { return static_cast<int>(banks_.size()); }

    // The bank state: `current` is the world's own resbank.mul, `legacy` the older file of
    // the run directory (either may be null: missing). See resbank_file.h.
    void LoadState(const std::vector<u8>* current, const std::vector<u8>* legacy);
    std::vector<u8> SaveState() const;

        // The world tick's entries below are virtual so a test can watch the tick call them.
    // Spawn statistics.
    void CountSpawn(SpawnCounter which) { ++stats_[static_cast<size_t>(which)]; }
    s32 SpawnStatistic(SpawnCounter which) const { return stats_[static_cast<size_t>(which)]; }
    // "a creations tried, ... generate) on <world>".
    std::string SpawnStatisticsText(const char* worldName) const;
    virtual void LogSpawnStatistics(const char* worldName) const;
    void ClearSpawnStatistics() { stats_.fill(0); }

    // Flags of the administration protocol, on when not 0; each keeps the value it was set to,
    // which the protocol reads back as it was sent.
    u32 spawningEnabled = 1;
    u32 fastSpawning = 0;
    virtual bool IsFastSpawning() const { return fastSpawning != 0; }
    int banksPerPass = 32;

    // One spawn pass over up to banksPerPass banks from the spawn cursor on.
    virtual void RunSpawnPass(int passKind, int restricted);
    CResourceBank* SpawnCursor() const { return spawnCursor_; }
    // The process-wide flag that lets spawning judge amounts against the capacity, set only
    // while one attempt of the pass runs.
    bool scalingCheck = false;

    // Regrowth (sector_resources.cpp).
    virtual void RestartRegrowth();
    virtual void RegrowStep();
    int RegrowthCursor() const { return regrowthCursor_; }
    void SetRegrowthCursor(int cell) { regrowthCursor_ = cell; }
    int regrowthCellsPerTick = 100;

    // Consumers.
    void RecordResourceConsumer(const Location& at, int type, int amount, int consumer);
    int FindLargestResourceConsumer(const Location& at, int type) const;
    void AgeConsumers();

    // Looks up the named types in the resource type table (exact names).
    void ResolveResourceTypeIds();
    int NamedType(NamedResource which) const { return named_[static_cast<size_t>(which)]; }

    // Spawn tables (bank_spawning.cpp): frees the spawn data of every bank and rebuilds it.
    void ResetResourceBanks();
    // CResourceBank::SpawnTemplateEverywhere over every bank; the attempts made.
    int SpawnTemplateEverywhere(int templateNumber);

private:
    void AddBankUnindexed(CResourceBank* bank);
    void Unlink(CResourceBank* bank);

    std::vector<CResourceBank*> banks_;  // owned, list order
    std::vector<CResourceBank*> index_;  // at most 256
    std::unique_ptr<CResourceBank> default_;
    CResourceBank* spawnCursor_ = nullptr;
    std::array<s32, static_cast<size_t>(SpawnCounter::kCount)> stats_{};
    std::array<int, static_cast<size_t>(NamedResource::kCount)> named_{};
    int regrowthCursor_ = -1;
};

extern CResourceBankManager g_resourceBankManager;
