#pragma once
// Trail sprites: a static art picture that moves in a straight line over the world view in a
// given number of steps, turned toward its flight, one step each presented frame (the action
// sequencer's step). Graphic 682 cycles through its eight pictures 682-689. At most 20 run;
// one that finds no free slot is not kept. Nothing in the client starts one yet.
#include "client/render/screen_rect.h"
#include "platform/types.h"

class CDisplayObject;

constexpr int kTrailSlots = 20;
constexpr int kTrailGraphic = 682;

struct TrailSprite {
    float x = 0, y = 0;    // back-buffer coordinates
    float vx = 0, vy = 0;  // per step
    float targetX = 0, targetY = 0;
    float previousX = 0, previousY = 0;  // the position after the last step plus the scroll
    u8 angle = 0;
    u16 graphic = 0;
    u32 value = 0;
    u8 shown = 1;
    int step = 0, steps = 0;
    s8 frameOffset = 0;
};

// Starts a sprite from `from` to `to` in `steps` steps (at least 1); answers its slot, or -1
// when all 20 are taken.
int StartTrailSprite(int graphic, int steps, float fromX, float fromY, float toX, float toY,
                     u32 value);
// Graphic 682 in 10 steps from 10 pixels inside the top-left corner of one object's box to the
// same point of the other's.
int StartTrailSpriteBetween(const CDisplayObject& from, const CDisplayObject& to, u32 value);
// One step of every running sprite: it moves, its area (60 pixels around its picture, cut to
// the screen) is marked dirty and it is drawn turned into the world view's screen.
void UpdateTrailSprites();
// The sprite in a slot, or null.
const TrailSprite* TrailSlot(int slot);
void RemoveTrailSprite(int slot);
void ClearTrailSprites();
