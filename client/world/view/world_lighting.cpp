/*
 * Lights drawn pieces of the world view and marks areas whose light must be redrawn. Each listed
 * source is traced to the object that carries it, and sources with a hidden, unplaced or blocked
 * holder drop out. The rest become image rectangles that are applied together with the base
 * darkness. Invalidation works out its rectangles the same way, so both agree on where a light
 * lies.
 */
#include "client/world/view/world_lighting.h"

#include <vector>

#include "client/data/pictures/light_files.h"
#include "client/data/pictures/pixel_format.h"
#include "client/render/see_through_circle.h"
#include "client/world/objects/cell_grid.h"
#include "client/world/objects/client_world.h"
#include "client/world/walking/walk_queue.h"

// A personal light above the global level gives a negative difference that the clamp raises: 20
// less 5 is 15, but 3 less 10 ends as 0.
int BaseDarkness() {
    const CClientPlayer* player = ThePlayer();
    if (player != nullptr && player->IsGhost()) return 0;
    const CClientWorld& w = TheClientWorld();
    return ClampDarkness(w.globalLight - w.personalLight);
}

const CClientObject& LightHolder(const CClientObject& source) {
    if (!source.IsServerObject()) return source;
    const auto& item = static_cast<const CClientItem&>(source);
    // Only a mobile counts as a wearer; an item with another holder stays its own light holder.
    if (item.holder != nullptr && item.holder->IsMobile()) return *item.holder;
    return source;
}

int LightNumberOf(const CClientObject& source) {
    if (&LightHolder(source) == &source) return source.direction;
    return source.Tile().light;
}

// One tile more in x moves the centre 22 pixels right and 22 down, one more in y 22 left and 22
// down, and each unit of height lifts it 4. The player's walk offsets are added, another mobile's
// step offsets subtracted.
void LightCentre(const CClientObject& holder, int& cx, int& cy) {
    const int column = holder.loc.x - holder.loc.y + kViewColumnConstant;
    const int row = holder.loc.x + holder.loc.y;
    const int z4 = 4 * holder.loc.z;
    if (holder.IsPlayer()) {
        const WalkState& walk = TheWalkState();
        cx = column * 22 + walk.offsetX - ViewScrollX + 1;
        cy = row * 22 + walk.offsetY - z4 - ViewScrollY + 20;
    } else if (holder.IsMobile()) {
        const auto& m = static_cast<const CClientMobile&>(holder);
        cx = column * 22 - m.stepOffsetX - ViewScrollX + 1;
        cy = row * 22 - m.stepOffsetY - z4 - ViewScrollY + 20;
    } else {
        cx = column * 22 - ViewScrollX;
        cy = row * 22 - z4 - ViewScrollY + 43;
    }
}

bool LightSpotOf(const CClientObject& source, LightSpot& out) {
    LightImage image;
    if (!TheLightFiles().Image(LightNumberOf(source), image)) return false;
    int cx = 0, cy = 0;
    LightCentre(LightHolder(source), cx, cy);
    out.left = cx - image.width / 2;
    out.top = cy - image.height / 2 - 22;
    out.width = image.width;
    out.height = image.height;
    out.image = image.pixels;
    return true;
}

bool IsLightBlocked(const CClientObject& holder) {
    for (const CDisplayObject* o = CellHead(holder.loc.x + 1, holder.loc.y + 1); o != nullptr;
         o = o->cellNext) {
        // With the holder at height 10, an object at 14 is passed over and one at 15 can block.
        if (o->loc.z <= holder.loc.z + 4 || o->IsMobile() || o->IsSpriteSlice() || o->IsHidden())
            continue;
        if (o->IsLand() || !(o->GetTileFlags() & 0x4)) return true;
    }
    return false;
}

void LightRect(const WorldPiece& piece) {
    static std::vector<LightSpot> spots;
    spots.clear();
    for (const CClientObject* s = TheClientWorld().lightHead; s != nullptr; s = s->lightNext) {
        const CClientObject& holder = LightHolder(*s);
        if (!holder.inCell || holder.IsHidden() || IsLightBlocked(holder)) continue;
        LightSpot spot;
        if (LightSpotOf(*s, spot)) spots.push_back(spot);
    }
    // Runs even without spots, because the base darkness still has to be applied.
    LightPixels(piece.pixels, piece.r, BaseDarkness(), spots.data(),
                static_cast<int>(spots.size()), Use565());
}

// Uses the source's present place, so a light that moves has to be marked both before and after
// the move.
void InvalidateLight(const CClientObject& source) {
    // The client's teardown frees objects without drawing anything again.
    if (g_clientTearDown) return;
    LightSpot spot;
    if (!LightSpotOf(source, spot)) return;
    TheWorldHooks().InvalidateRect(
        {spot.left, spot.top, spot.left + spot.width, spot.top + spot.height});
}

void InvalidateWornLights(const CClientMobile& mobile) {
    if (!mobile.inCell) return;
    if (mobile.IsPlayer() && TheSeeThroughCircle().enabled)
        TheWorldHooks().InvalidateRect(TheSeeThroughCircle().Box());
    for (int i = 0; i < 26; ++i) {
        const CClientItem* item = mobile.layers[i];
        if (item != nullptr && item->inLightList) InvalidateLight(*item);
    }
}
