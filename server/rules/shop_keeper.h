#pragma once
// The shop's rules: prices, selling to and buying from players, restocking and the resale of
// what players sold. CShopKeeper itself is declared in server/world/npc.h; its shop members'
// bodies live in shop_keeper.cpp, with the helpers that move units between items here.
#include "server/world/mobiles/npc.h"

// Equipment layers of the shop's containers and the player's containers the shop uses.
constexpr int kShopStockLayer = 26;
constexpr int kShopResaleLayer = 27;
constexpr int kShopSampleLayer = 28;
constexpr int kShopBackpackLayer = 21;
// At most this many lines in a sell list, and in a buy or sell request.
constexpr int kMaxShopListEntries = 250;

// Moves `factor` units' worth of the from-object's graphic's needs into `to` (objects in the
// world leave it meanwhile, their triggers quiet, and come back).
void TransferTypeResources(CItem* from, CItem* to, int factor);
// A new item of the item's graphic and hue holding n of its units; the item stays where it
// was while it has units left. Null when nothing could be made.
CItem* SplitUnits(CItem* item, int n);
// Folds the item into the first stock item of the container with its graphic, hue and
// scripts (the item is deleted); false when there is none.
bool MergeIntoStock(CItem* item, CItem* stockContainer);
