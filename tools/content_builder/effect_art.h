#pragma once
// The art of the world view's effects: the two explosions a missile leaves (played through
// their animation records), the fireball (its frames counted by the tile's layer byte), the
// arrow in flight, the sparks of a trail and the lightning bolt's gump pictures. Missile art
// points left and trail art up: the renderer turns them toward where they fly.
#include <vector>

#include "tools/content_builder/client_files.h"
#include "tools/content_builder/gump_art_writer.h"
#include "tools/content_builder/map_files.h"

namespace demo_effects {

// The explosion where a missile to a place lands: 13 frames, one a tick.
constexpr u16 kExplosion = 14001;
constexpr int kExplosionFrames = 13;
// The burst where a missile that follows a mobile reaches it: 9 frames, one a tick.
constexpr u16 kBurst = 14027;
constexpr int kBurstFrames = 9;
// The fireball: 4 flickering frames, stepped by the tile's frame count.
constexpr u16 kFireball = 14036;
constexpr int kFireballFrames = 4;
// A trail's spark: 8 frames the trail steps through.
constexpr u16 kTrail = 682;
constexpr int kTrailFrames = 8;
// The lightning bolt's pictures, one chosen at random each tick.
constexpr u32 kLightningFirst = 20000;
constexpr u32 kLightningLast = 20009;

}  // namespace demo_effects

// Tile data of the effect graphics: the fireball's frame count.
void AddEffectTiles(TileSet& tiles);
// Whether the static art of `graphic` is painted here rather than as a tile set block.
bool PaintsEffectArt(int graphic);
// The explosions' animation records.
void AddEffectAnimations(std::vector<AnimRecord>& records);
// The static art of the effect graphics and of the arrow in flight, replacing what the tile
// set's generic pictures gave them (index = art record id).
void AddEffectArt(std::vector<IndexedRecord>& records);
// The lightning bolt's gump pictures.
std::vector<u32> EffectGumpIds();
void AddEffectGumpArt(GumpArtWriter& writer);
