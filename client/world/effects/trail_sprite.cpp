/*
 * Flies trail sprites over the world view, held in a fixed set of slots. Starting one derives its
 * velocity and angle from its two end points and puts it in the first free slot. Each
 * UpdateTrailSprites call then advances every occupied slot, marks the area around the sprite
 * dirty and draws it straight into the view's ring buffer, until its last step frees the slot.
 */
#include "client/world/effects/trail_sprite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "client/data/cache/data_file_cache.h"
#include "client/render/dirty_rects.h"
#include "client/render/rotated_sprite.h"
#include "client/world/effects/graphic_effect.h"
#include "client/world/objects/cell_grid.h"

namespace {

std::array<std::unique_ptr<TrailSprite>, kTrailSlots> g_trails;

ArtRecord ArtOf(int graphic) {
    s32 length = 0;
    const u8* bytes = GetArtRecord(graphic + 0x4000, &length);
    if (bytes == nullptr || length < 8) return {};
    return {reinterpret_cast<const u16*>(bytes), static_cast<size_t>(length) / 2};
}

void UpdateTrailSprite(int slot) {
    TrailSprite& t = *g_trails[static_cast<size_t>(slot)];
    // Only this graphic is animated, cycling through offsets 0 to 7; others keep their offset.
    if (t.graphic == kTrailGraphic) t.frameOffset = static_cast<s8>((t.frameOffset + 1) % 8);
    const ArtRecord art = ArtOf(t.graphic + t.frameOffset);
    // The last step removes the sprite without moving or drawing it. `t` refers to freed memory
    // after that, hence the immediate return.
    if (++t.step >= t.steps) {
        RemoveTrailSprite(slot);
        return;
    }
    t.x += t.vx;
    t.y += t.vy;
    int w = 0, h = 0;
    ArtRecordSize(art, w, h);
    const int x = static_cast<int>(t.x), y = static_cast<int>(t.y);
    // The 60-pixel margin leaves room for the turned art. Clamping keeps the area in the view, so
    // x 30 gives left 0 instead of -30, and a sprite far outside gives an empty area that is not
    // drawn.
    const ScreenRect area{std::clamp(x - 60, 0, kWorldViewWidth),
                          std::clamp(y - 60, 0, kWorldViewHeight),
                          std::clamp(x + w + 60, 0, kWorldViewWidth),
                          std::clamp(y + h + 60, 0, kWorldViewHeight)};
    AddDirtyRect(area);
    if (u16* screen = WorldViewScreen(); screen != nullptr && art.words != nullptr &&
                                         area.left < area.right && area.top < area.bottom) {
        // Drawn piece by piece where the ring's seam cuts the area.
        ScreenRect parts[4];
        const int n = SplitAtSeam(area, parts);
        for (int i = 0; i < n; ++i) {
            const ScreenRect& r = parts[i];
            if (r.left >= r.right || r.top >= r.bottom) continue;
            const WorldPiece piece = RingPiece(screen, r);
            DrawRotatedSprite({piece.pixels, kWorldViewWidth, kWorldViewHeight}, art,
                              {r.left, r.top, r.right, r.bottom}, x, y, t.angle);
        }
    }
    t.previousX = t.x + static_cast<float>(ViewScrollX);
    t.previousY = t.y + static_cast<float>(ViewScrollY);
}

}  // namespace

int StartTrailSprite(int graphic, int steps, float fromX, float fromY, float toX, float toY,
                     u32 value) {
    auto t = std::make_unique<TrailSprite>();
    t->x = fromX;
    t->y = fromY;
    t->targetX = toX;
    t->targetY = toY;
    // At least one step, so the divisions below never divide by zero.
    t->steps = std::max(steps, 1);
    t->vx = (toX - fromX) / static_cast<float>(t->steps);
    t->vy = (toY - fromY) / static_cast<float>(t->steps);
    // Adding a quarter turn (64 of 256) makes upward flight angle 0 and rightward flight 64,
    // unlike the half turn used for missiles.
    t->angle = static_cast<u8>(AngleToIndex(std::atan2(toY - fromY, toX - fromX)) + 64);
    t->graphic = static_cast<u16>(graphic);
    t->value = value;
    for (int i = 0; i < kTrailSlots; ++i) {
        if (g_trails[static_cast<size_t>(i)] == nullptr) {
            g_trails[static_cast<size_t>(i)] = std::move(t);
            return i;
        }
    }
    // With every slot taken the new sprite is discarded and -1 returned, which TrailSlot and
    // RemoveTrailSprite both accept.
    return -1;
}

int StartTrailSpriteBetween(const CDisplayObject& from, const CDisplayObject& to, u32 value) {
    // The flight takes ten steps between points 10 pixels inside the top-left corners of the two
    // boxes.
    return StartTrailSprite(kTrailGraphic, 10, static_cast<float>(from.box.left + 10),
                            static_cast<float>(from.box.top + 10),
                            static_cast<float>(to.box.left + 10),
                            static_cast<float>(to.box.top + 10), value);
}

void UpdateTrailSprites() {
    for (int i = 0; i < kTrailSlots; ++i)
        if (g_trails[static_cast<size_t>(i)] != nullptr) UpdateTrailSprite(i);
}

const TrailSprite* TrailSlot(int slot) {
    return slot >= 0 && slot < kTrailSlots ? g_trails[static_cast<size_t>(slot)].get() : nullptr;
}

void RemoveTrailSprite(int slot) {
    if (slot >= 0 && slot < kTrailSlots) g_trails[static_cast<size_t>(slot)].reset();
}

void ClearTrailSprites() {
    for (auto& t : g_trails) t.reset();
}
