#pragma once
// The world view's lights: the base darkness (the server's light level less the player's
// personal light), the light sources of the client world, where each one's image lies on the
// screen, whether a wall in front of it stops it, and the lighting of a drawn piece.
#include "client/render/dirty_rects.h"
#include "client/render/light_shade.h"

class CClientObject;
class CClientMobile;

// Global light less personal light, 0 while the player is a ghost, clamped to 0..31.
int BaseDarkness();
// The object whose place a light source's light comes from: the wearer of a worn item, else
// the object itself.
const CClientObject& LightHolder(const CClientObject& source);
// The light number: a source lying in the world gives its own light byte (its direction
// field), a worn one its graphic's tile-data light number; 100 or more is no light.
int LightNumberOf(const CClientObject& source);
// The light's image centre in view coordinates (the player's walk offsets, another mobile's
// step offsets, a lying object's foot).
void LightCentre(const CClientObject& holder, int& cx, int& cy);
// The source's light as it lies on the screen; false when it gives no light.
bool LightSpotOf(const CClientObject& source, LightSpot& out);
// A shown object in the cell diagonally in front of the holder, more than 4 units above it,
// that is land or lacks tile flag 0x4, stops the light.
bool IsLightBlocked(const CClientObject& holder);
// Lights one drawn piece with every unblocked source of the light-source list.
void LightRect(const WorldPiece& piece);
// Marks the rectangle of a source's light image dirty (nothing for no light).
void InvalidateLight(const CClientObject& source);
// The lights worn by a mobile in a cell, each marked dirty.
void InvalidateWornLights(const CClientMobile& mobile);
