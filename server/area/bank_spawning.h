#pragma once
// Spawning from the resource banks. Each bank holds a spawn table: the templates that may
// appear in it, weighted by their `frequency`, with the spawn areas of the bank where each
// may appear and a population limit per area (the template's `regionlimit` for the region
// word, 0 for none). The spawn areas are the parts of the bank's rectangle covered by regions
// whose names begin with a word that templates list under `region` (letter case counts).
//
// The world tick runs CResourceBankManager::RunSpawnPass: from the spawn cursor on it visits
// up to 32 banks, each trying up to 10 times to create one object of a picked template in one
// of its areas, within 100 ms a pass and 75 ms a bank (fast spawning raises the counts and
// lifts the time limits). Scripts and NPC births create one object near a place through the
// bank there (SpawnNpcAt).
#include <vector>

#include "core/location.h"
#include "platform/types.h"
#include "server/area/resource_bank.h"

// The entry a draw r (0..total weight) picks: the first whose running weight sum reaches r,
// so r = 0 takes the first entry even when its weight is 0; -1 when none does.
int PickSpawnEntry(const std::vector<SpawnEntry>& entries, s32 r);

// Rebuilds the region-name table, the per-template water classes and friends, every bank's
// spawn areas and entries, and each bank's kind from its name.
void BuildSpawnTables();

// The serial of one object of the template made near (x, y, z) through the bank there, or 0.
u32 SpawnNpcAt(int templateNumber, int x, int y, int z, int radius);

// Looks for a place where a mobile of the template stands, in square rings of radius 0, 1, ...
// below `maxDistance` around `at`: 1 and `at` moved there, or 0.
int FindSpawnSpotAround(Location& at, int maxDistance, int templateNumber);

// 1 when no "nospawn" region covers the place and no multi stands there.
int IsSpawnAllowedAt(const Location& at);

// How many objects of the template's list stand inside the box (all ends included).
int CountTemplateObjectsInBox(int templateNumber, int x1, int y1, int z1, int x2, int y2, int z2);

// 0: no water among the template's shelter needs; 1: water only; 2: water and others.
int GetTemplateWaterClass(int templateNumber);
// The friends record of a template: up to 8 template numbers 1-4095 of its `friends` list;
// count 0 when none qualifies.
struct TemplateFriends {
    u8 count = 0;
    u16 templates[8] = {};
};
const TemplateFriends* GetTemplateFriends(int templateNumber);

// The region-name table's rows (words templates list under `region`).
int SpawnRegionNameCount();
