#pragma once
// Whether the player can reach an object with the hand: the object, or the outermost holder
// of an item, lies within 3 tiles of the map centre in x and in y, and the line of sight from
// the player's eyes (12 above the feet) to it is clear. Picking up, dropping onto an object and
// keeping a container window open all ask this.
class CClientObject;

bool IsInReach(const CClientObject& object);
