#pragma once
// Sector resources: what the land of each 8 x 8 sector cell yields, held by the cell's one
// CSectorResources item. Its kind-3 entries give per resource type the capacity (first
// amount), the regrowth per step (second) and what it holds now (third). Scripts take from
// the holders; the regrowth sweep refills them by moving amounts out of the bank covering
// the holder, so what is taken in one place is paid for by that place's bank.
//
// The holders are built from the terrain (each terrain class's resource prototype, graphics
// 6500-6508 and 6519-6521, times the tiles of that class in the cell) and from the statics
// (the prototype of each static's graphic). A rebuild merges the new capacities into the
// holders there are, giving what it takes away back to the bank.
//
// The sweep (CResourceBankManager::RestartRegrowth / RegrowStep) starts every 4096 pulses and
// visits 100 cells a pulse. A bank gives out a type only while its amount of the type is above
// 0; the amount may then go below 0.
#include "platform/types.h"

class CSectorResources;

// The terrain class of a terrain tile (0-11), or -1 for none.
int TerrainClassOf(int tile);
// The graphic whose resource prototype gives a terrain class's resources (-1 for none).
int TerrainClassPrototype(int terrainClass);

// Builds the holders of every cell from terrain and statics and merges them with the holders
// there are (the land's yields are counted first; a holder is made only for a cell without
// one). At world load only when no cell has a holder.
void RebuildSectorResources();
void RebuildSectorResourcesIfNone();
// Takes every holder out of its cell, charges each one's missing part to the bank at its
// place and deletes it.
void SettleAndDeleteSectorResources();
// How many cells have a holder.
int CountSectorResourceHolders();
