/*
 * Turns mobiles and corpses into animation frames, and uses that choice of frames to draw them, to
 * compute their screen boxes and to test whether a point hits them. The body, facing and state
 * select an animation id and frame; an anchor at the feet places the body, and the frames of worn
 * items go on the same anchor so that they line up with it. Anchors and boxes are in pixels before
 * scrolling, and the scroll offsets come off when clipping and drawing. Seated mobiles are handed
 * to the seated composer instead. A change to what is drawn, or where, must be matched in the box
 * code.
 */
#include "client/world/view/mobile_draw.h"

#include <algorithm>
#include <optional>

#include "client/data/tables/hue_table.h"
#include "client/data/tables/tile_data.h"
#include "client/render/land_vector.h"
#include "client/world/effects/graphic_effect.h"
#include "client/world/objects/cell_grid.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_object.h"
#include "client/world/objects/client_world.h"
#include "client/world/view/seated_composer.h"

// One row per facing, painted from left to right, so a later layer covers an earlier one: in row 3
// layer 20 comes early and ends up beneath the clothes, while in row 0 it comes last and lies on
// top. Entry 0 is 25 in each row; the mobile's Draw starts at entry 1 and paints the mount itself,
// before the body. Layer 21 is listed but skipped by the loops that use the table.
const u8 LayerDrawOrder[8][25] = {
    {25, 5, 4, 3, 24, 13, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 20},
    {25, 5, 4, 3, 24, 13, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 21, 20, 2},
    {25, 5, 4, 3, 24, 13, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 21, 20, 2},
    {25, 20, 5, 4, 3, 24, 13, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21},
    {25, 5, 4, 3, 24, 13, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 21, 20, 2},
    {25, 5, 4, 3, 24, 13, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 21, 20, 2},
    {25, 5, 4, 3, 24, 13, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 20},
    {25, 5, 4, 3, 24, 13, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 20},
};

namespace {

// Five stored directions serve eight facings. Facings 0, 1 and 2 reuse the pictures of 6, 5 and 4
// (stored 3, 2 and 1) flipped left to right, which is why IsMirroredFacing answers true for
// exactly those three; 3 and 7 have pictures of their own.
constexpr int kStoredDirection[8] = {3, 2, 1, 0, 1, 2, 3, 4};
constexpr int kBaldHeadGraphic = 8270;

bool InList(int body, std::initializer_list<int> list) {
    return std::find(list.begin(), list.end(), body) != list.end();
}
bool InListA(int body) {
    return InList(body, {576, 577, 578, 579, 580, 581, 582, 992, 993});
}
bool InListB(int body) {
    return InList(body, {611, 612, 613, 614, 615, 616, 617, 621, 624, 626, 628, 634, 636, 639, 641,
                         646, 648, 649, 651});
}
bool IsWornAnimationBody(int body) {
    return body >= 400 && body <= 999;
}

// The item a corpse holds in a layer (found in its contents by the serial of the layer).
const CClientItem* CorpseLayerItem(const CClientCorpse& corpse, int layer) {
    if (layer < 0 || layer >= int(std::size(corpse.layerSerials))) return nullptr;
    const u32 serial = corpse.layerSerials[layer];
    // A zero serial marks an empty layer; without this test the search could match an item that
    // has no serial yet.
    if (serial == 0) return nullptr;
    for (const CClientObject* o = corpse.contents; o != nullptr; o = o->allNext) {
        if (!o->IsServerObject()) continue;
        const auto* item = static_cast<const CClientItem*>(o);
        if (item->serial == serial) return item;
    }
    return nullptr;
}

// A worn item; an empty layer of a dying mobile (its serial marked) is filled from the
// corpse it is about to become.
// The player falling dead wears only what its corpse holds (not the robe of the ghost it is
// already).
const CClientItem* WornItem(const CClientMobile& m, int layer, bool fromCorpse) {
    if (layer < 0 || layer >= kLayerSlots) return nullptr;
    const bool ownFall = m.IsPlayer() && PlayerFallingDead();
    // While the player falls dead even a filled layer is passed over, so the answer is the
    // corpse's item or null and the ghost's clothing never shows through.
    if (m.layers[layer] != nullptr && !ownFall) return m.layers[layer];
    // For anyone else the corpse is consulted only if the caller allows it and the serial has its
    // top bit set: 0x80001234 goes on to the corpse, 0x00001234 ends here with null.
    if (!ownFall && (!fromCorpse || !(m.serial & 0x80000000u))) return nullptr;
    const CClientObject* corpse = TheDyingMobiles().FindCorpseOf(m.serial);
    if (corpse == nullptr || !corpse->IsCorpse()) return nullptr;
    return CorpseLayerItem(static_cast<const CClientCorpse&>(*corpse), layer);
}

// What selects a mobile's frames.
struct FigureState {
    int facing = 0;
    bool mirrored = false;
    int counter = 0;
    int explicitFrame = -1;
    int explicitAction = 0;
    bool running = false;
};

FigureState StateOf(const CClientMobile& m) {
    FigureState s;
    // The mirror table has 8 entries: the running bit and the rest are masked off.
    s.facing = m.direction & 7;
    s.mirrored = IsMirroredFacing(s.facing);
    s.counter = m.animCounter;
    s.explicitFrame = m.GetActionFrame();
    s.explicitAction = m.action.id;
    s.running = m.running != 0;
    return s;
}

bool LoadFigureFrame(int body, const FigureState& s, const CClientMobile& m, AnimFrame& frame) {
    // The mobile's own facing, counter and action go in even when the body is that of a worn item,
    // which keeps clothes and mount in step with the wearer.
    int id = 0, index = 0;
    GetAnimationId(body, s.facing, s.counter, s.explicitFrame, s.explicitAction, s.running, &m, id,
                   index);
    return LoadAnimFrame(id, index, frame);
}

// The anchor point of a figure: the feet on screen, before scrolling.
void MobileAnchor(const CClientMobile& m, int& sx, int& sy) {
    // One step of the row key is 22 pixels down and one unit of height 4 pixels up: row key 100 at
    // height 10 gives 2200 - 40 + 20 = 2180.
    const int anchor = m.rowKey * 22 - m.drawnZ * 4 + 20;
    if (m.IsPlayer()) {
        // The walk offsets of the player's step; the walk state is at rest until walking
        // lands.
        sx = m.columnKey * 22 + 1;
        sy = anchor;
    } else {
        sx = m.columnKey * 22 - m.stepOffsetX + 1;
        sy = anchor - m.stepOffsetY;
    }
}

void CorpseAnchor(const CClientCorpse& c, int& sx, int& sy) {
    sx = c.columnKey * 22 + 1;
    sy = c.rowKey * 22 - c.loc.z * 4 + 20;
}

ScreenRect FrameBox(const AnimFrame& f, bool mirrored, int sx, int sy) {
    // Mirroring measures the centre from the other edge. A frame 40 wide with centre 15 uses 25
    // when mirrored, so an anchor at x 200 gives a box from 175 to 215. With centre y 10, height
    // 60 and the anchor at y 300 the picture spans 230 to 290, and the last step stretches the box
    // down to 300 so that it still reaches the feet.
    const int cx = mirrored ? f.width - f.centreX : f.centreX;
    ScreenRect r;
    r.bottom = sy - f.centreY;
    r.left = sx - cx;
    r.top = r.bottom - f.height;
    r.right = r.left + f.width;
    if (f.centreY >= 0) r.bottom = sy;
    return r;
}

void Unite(ScreenRect& a, const ScreenRect& b) {
    a.left = std::min(a.left, b.left);
    a.top = std::min(a.top, b.top);
    a.right = std::max(a.right, b.right);
    a.bottom = std::max(a.bottom, b.bottom);
}

// An empty box at the feet, used when there is no frame to measure or the figure may not be seen;
// the object keeps a position on screen but covers no area.
ScreenRect PointBox(int sx, int sy) {
    return ScreenRect{sx, sy, sx, sy};
}

bool IsHiddenObject(const CClientObject& o) {
    return (o.statusFlags & 0x80) != 0;
}

ScreenRect CorpseBox(const CClientCorpse& c) {
    int sx, sy;
    CorpseAnchor(c, sx, sy);
    // A corpse carries the body it shows in its amount.
    const int body = c.amount;
    if (body >= 1000 || (IsHiddenObject(c) && !PlayerSeesHidden())) return PointBox(sx, sy);
    const bool mirrored = IsMirroredFacing(c.direction & 7);
    int id = 0, index = 0;
    GetCorpseAnimationId(body, c.direction, id, index);
    AnimFrame frame;
    if (!LoadAnimFrame(id, index, frame)) return PointBox(sx, sy);
    ScreenRect box = FrameBox(frame, mirrored, sx, sy);
    if (body < 400) return box;
    for (int layer = 0; layer <= 24; ++layer) {
        if (layer == 21) continue;
        const CClientItem* item = CorpseLayerItem(c, layer);
        // An item whose animation lies outside 400 to 999 has no worn picture, so it must not
        // widen the box; the drawing applies the same test.
        if (item == nullptr || !IsWornAnimationBody(AnimationBodyOf(*item))) continue;
        GetCorpseAnimationId(AnimationBodyOf(*item), c.direction, id, index);
        if (LoadAnimFrame(id, index, frame)) Unite(box, FrameBox(frame, mirrored, sx, sy));
    }
    return box;
}

ScreenRect MobileBox(const CClientMobile& m) {
    int sx, sy;
    MobileAnchor(m, sx, sy);
    if (m.graphic >= 1000) return PointBox(sx, sy);
    if (!m.IsPlayer() && IsHiddenObject(m) && !PlayerSeesHidden()) return PointBox(sx, sy);
    // A ghost's graphic is two above the body whose frames it uses: a ghost with graphic 402 is
    // measured and drawn with the frames of body 400.
    const int body = m.IsGhost() ? m.graphic - 2 : m.graphic;
    const FigureState s = StateOf(m);
    AnimFrame frame;
    if (!LoadFigureFrame(body, s, m, frame)) return PointBox(sx, sy);
    ScreenRect box = FrameBox(frame, s.mirrored, sx, sy);
    // Makes room for the shadow on the right: a frame 60 high with centre y 10 adds 35 pixels. It
    // must be done before the layer loop, which loads its items into the same frame variable.
    if (BodyCastsShadow(body))
        box.right += (frame.height + (frame.centreY >= 0 ? frame.centreY : 0)) / 2;
    if (body < 400) return box;
    for (int layer = 1; layer <= 25; ++layer) {
        if (layer == 21) continue;
        const CClientItem* item = WornItem(m, layer, !m.IsPlayer());
        if (item == nullptr) continue;
        const int animBody = AnimationBodyOf(*item);
        if (!IsWornAnimationBody(animBody) || !LoadFigureFrame(animBody, s, m, frame)) continue;
        ScreenRect part = FrameBox(frame, s.mirrored, sx, sy);
        if (layer == kMountLayer) part.right += frame.width / 2;
        Unite(box, part);
    }
    return box;
}

// The effects shown on a mobile widen its box symmetrically by half of what they exceed it.
void WidenForShownEffects(const CClientMobile& m, ScreenRect& box) {
    TheGraphicEffects().ForEachOn(m.serial, [&box](const GraphicEffect& e) {
        int w = 0, h = 0;
        if (!e.CurrentSize(w, h)) return;
        // An effect 50 wide on a box 44 wide adds 3 pixels to each side. A smaller effect gives a
        // zero or negative half and changes nothing. Growing both sides equally keeps the centre
        // of the box, which is the point DrawShownEffects places the effects on.
        const int dw = (w - (box.right - box.left)) >> 1, dh = (h - (box.bottom - box.top)) >> 1;
        if (dw > 0) {
            box.left -= dw;
            box.right += dw;
        }
        if (dh > 0) {
            box.top -= dh;
            box.bottom += dh;
        }
    });
}

// The effects shown on a mobile, each centred on the centre of its box.
void DrawShownEffects(const CClientMobile& m, const BlitTarget& target, const ScreenRect& clip) {
    TheGraphicEffects().ForEachOn(m.serial, [&](const GraphicEffect& e) {
        int w = 0, h = 0;
        if (!e.CurrentSize(w, h)) return;
        const int left = ((m.box.left + m.box.right) >> 1) - (w >> 1);
        const int top = ((m.box.top + m.box.bottom) >> 1) - (h >> 1);
        DrawEffectArt(target, e.currentGraphic, {left, top, left + w, top + h}, clip);
    });
}

// The clip of a figure: below its anchor line it is drawn by its bands (sprite slices).
ClipRect FigureClip(const ScreenRect& clip, int anchorLine, bool cut) {
    ClipRect r{clip.left, clip.top, clip.right, clip.bottom};
    if (cut && !DrawingSlice) r.bottom = std::min(r.bottom, anchorLine - ViewScrollY);
    return r;
}

bool IsHighlighted(const CClientMobile& m) {
    const CClientWorld& world = TheClientWorld();
    const CClientPlayer* player = ThePlayer();
    const bool war = player != nullptr && player->warMode;
    // The marked mobile counts only while targeting or in war mode, the attack target at any time.
    // Serial 0 is ruled out in both tests because the attack target is 0 when there is none, and a
    // mobile without a serial would match it.
    if ((world.targeting || war) && m.serial != 0 &&
        m.serial == TheWorldHooks().MarkedMobileSerial())
        return true;
    return m.serial != 0 && m.serial == world.attackTarget;
}

}  // namespace

u16 GetHighlightHue(const CClientMobile& mobile) {
    const int n = mobile.GetNotorietyLevel();
    // A level outside 0 to 7 takes the first hue instead of reading past the table.
    return TheHueTable().highlightHues[n >= 0 && n < 8 ? n : 0];
}

bool IsHairOrBeard(const CClientObject& item) {
    const int layer = item.Tile().layer;
    return layer == 11 || layer == 16;
}

// Looks at the worn layers alone. An item in layer 24 covers 3 and 4, one in layer 22 covers 13
// and 19, and layer 11 gives way only when layer 22 holds the bald head graphic, so other items
// there leave it visible. The array must reach at least to index 24.
bool IsEquipmentLayerHidden(int layer, CClientItem* const* layers) {
    switch (layer) {
        case 3:
        case 4:
            return layers[24] != nullptr;
        case 13:
        case 19:
            return layers[22] != nullptr;
        case 11:
            return layers[22] != nullptr && layers[22]->graphic == kBaldHeadGraphic;
        default:
            return false;
    }
}

int AnimationBodyOf(const CClientObject& item) {
    return item.Tile().animation;
}

int StoredDirection(int facing) {
    return kStoredDirection[facing & 7];
}

bool IsMirroredFacing(int facing) {
    return (facing & 7) <= 2;
}

void GetAnimationId(int body, int facing, int counter, int explicitFrame, int explicitAction,
                    bool running, const CClientMobile* m, int& id, int& frame) {
    // Each body owns a run of ids, five directions to an action group: 175 ids (35 groups) from
    // body 400 on, 110 below 200 and 65 between. Body 401 walking on foot, not in war mode, with
    // nothing in layer 2 and facing 4 gets group 0 and stored direction 1, so 35000 + 175 + 0 + 1
    // = 35176.
    int base = 35000, per = 175, index = body - 400;
    if (body < 200) {
        base = 0;
        per = 110;
        index = body;
    } else if (body < 400) {
        base = 22000;
        per = 65;
        index = body - 200;
    }
    const bool standing = m != nullptr && m->idle != 0;
    const bool war = m != nullptr && m->warMode != 0 && !m->IsGhost();
    const bool mounted = m != nullptr && m->IsMounted();
    const CClientItem* held1 = m != nullptr ? m->layers[1] : nullptr;
    const CClientItem* held2 = m != nullptr ? m->layers[2] : nullptr;
    const int anim1 = held1 != nullptr ? AnimationBodyOf(*held1) : -1;
    const int anim2 = held2 != nullptr ? AnimationBodyOf(*held2) : -1;
    // An empty layer 2 counts as being in the list, so an unarmed figure takes the same walking
    // and running groups as one holding a listed item.
    const bool inListA = held2 == nullptr || InListA(anim2);
    const bool inListB =
        (held1 != nullptr && InListB(anim1)) || (held2 != nullptr && InListB(anim2));
    // True only when the body looked up is the light source held in layer 2, not its wearer. That
    // piece takes a group with several frames while the figure stands still, so the light keeps
    // moving in a motionless hand.
    const bool lightPart =
        held2 != nullptr && anim2 == body && (held2->GetTileFlags() & kClientTileLightSource);
    // Here a is the action group and n sets the length of the cycle; an n of 1 means a still
    // picture.
    int a = 0, n = 1;
    if (body < 150) {
        if (!standing) {
            n = 10;
            a = running && InList(body, {4, 5, 6, 9, 10, 12, 30, 39, 59, 60, 61}) ? 19 : 0;
        } else if (body == 13 || body == 15 || body == 16) {
            a = 8;
            n = 6;
        } else {
            a = 1;
        }
    } else if (body < 400) {
        // Bodies 150 to 199 choose their groups here with those below 400, though their ids still
        // follow the 110 layout set above; this is why the cycle length is tested against 200 once
        // more.
        if (!standing) {
            a = running ? 1 : 0;
            n = body < 200 ? 10 : 5;
        } else {
            a = 2;
        }
    } else if (!standing) {
        if (mounted) {
            a = running ? 24 : 23;
            n = 5;
        } else if (!running) {
            a = war ? 15 : (inListA ? 0 : 1);
            n = 10;
        } else {
            a = inListA ? 2 : 3;
            n = 10;
        }
    } else if (body == 574) {
        // This body cycles through its frames even when standing, whether mounted or in war mode,
        // because it is tested before both.
        a = 0;
        n = 10;
    } else if (mounted) {
        a = lightPart ? 28 : 25;
        n = lightPart ? 7 : 1;
    } else if (!war) {
        a = lightPart ? 0 : 4;
        n = lightPart ? 10 : 1;
    } else {
        a = lightPart ? 2 : (inListB ? 8 : 7);
        n = lightPart ? 10 : 1;
    }
    const int d = StoredDirection(facing);
    if (explicitFrame == -1) {
        id = base + per * index + 5 * a + d;
        // The cycle runs over n - 1 frames: with n at 10, counter 12 shows frame 3. The test for 1
        // also prevents a division by zero.
        frame = n == 1 ? 0 : counter % (n - 1);
        return;
    }
    // The top bit is dropped, so 0x85 plays action 5. Actions above 34 would run into the ids of
    // the next body in the 175 layout, so they fall back to the first frame of action 0.
    int action = explicitAction & 0x7F;
    frame = explicitFrame;
    if (action > 34) {
        action = 0;
        frame = 0;
    }
    id = base + per * index + 5 * action + d;
}

void GetCorpseAnimationId(int body, int direction, int& id, int& frame) {
    // Bit 0x80 of the direction chooses between two death groups and is not part of the facing, so
    // callers must pass the direction unmasked. Body 400 with direction 0x84 has stored direction
    // 1 and the second group: 35000 + 0 + 1 + 110 = 35111. The frame is fixed, so a corpse does
    // not animate.
    const int d = StoredDirection(direction & 7);
    const bool second = (direction & 0x80) != 0;
    frame = body < 150 ? 3 : 5;
    if (body < 150)
        id = body * 110 + d + 5 * (second ? 3 : 2);
    else if (body < 200)
        id = body * 110 + d + 40;
    else if (body < 400)
        id = 22000 + (body - 200) * 65 + d + 5 * (second ? 12 : 8);
    else
        id = 35000 + (body - 400) * 175 + d + 5 * (second ? 22 : 21);
}

bool FigureScreenBox(const CClientContainer& figure, ScreenRect& box) {
    // Anything other than a mobile or corpse answers false and leaves the box as it was. Effects
    // widen the box of mobiles only, seated or not.
    if (figure.IsMobile()) {
        const auto& m = static_cast<const CClientMobile&>(figure);
        int seat = 0;
        box = IsSeated(m, seat) ? ComputeSeatedBox(m, seat) : MobileBox(m);
        WidenForShownEffects(m, box);
    } else if (figure.IsCorpse())
        box = CorpseBox(static_cast<const CClientCorpse&>(figure));
    else
        return false;
    return true;
}

bool FigureCoversPoint(const CClientMobile& m, int sx, int sy) {
    if (m.graphic >= 1000) return false;
    int seat = 0;
    if (IsSeated(m, seat)) return SeatedPixelAt(m, seat, sx, sy) != 0;
    // The point must be in the same pixels before scrolling as the anchor. The body is tried
    // first, then the worn items that are not covered; shadows and shown effects do not count as
    // part of the figure.
    int x0, y0;
    MobileAnchor(m, x0, y0);
    const int body = m.IsGhost() ? m.graphic - 2 : m.graphic;
    const FigureState s = StateOf(m);
    AnimFrame frame;
    if (LoadFigureFrame(body, s, m, frame) && FrameContainsPoint(sx, sy, s.mirrored, x0, y0, frame))
        return true;
    if (body < 400) return false;
    for (u8 layer : LayerDrawOrder[s.facing]) {
        if (layer == 21 || IsEquipmentLayerHidden(layer, m.layers)) continue;
        const CClientItem* item = m.layers[layer];
        if (item == nullptr) continue;
        const int animBody = AnimationBodyOf(*item);
        if (!IsWornAnimationBody(animBody) || !LoadFigureFrame(animBody, s, m, frame)) continue;
        if (FrameContainsPoint(sx, sy, s.mirrored, x0, y0, frame)) return true;
    }
    return false;
}

bool CorpseCoversPoint(const CClientCorpse& c, int sx, int sy) {
    if (c.amount > 999) return false;
    int x0, y0;
    CorpseAnchor(c, x0, y0);
    int id = 0, index = 0;
    // Only the body's own frame is tested, so a point on clothing that sticks out beyond it does
    // not hit the corpse.
    GetCorpseAnimationId(c.amount, c.direction, id, index);
    AnimFrame frame;
    return LoadAnimFrame(id, index, frame) &&
           FrameContainsPoint(sx, sy, IsMirroredFacing(c.direction & 7), x0, y0, frame);
}

// --- the figures' drawing ------------------------------------------------------------------------

void CClientCorpse::Draw(const BlitTarget& target, const ScreenRect& clip) {
    const int body = amount;
    // Nothing is drawn while the corpse is still pending among the dying mobiles; until then
    // WornItem can dress the falling figure from its contents.
    if (body >= 1000 || TheDyingMobiles().IsPending(serial, serial)) return;
    const bool hidden = IsHiddenObject(*this);
    if (hidden && !PlayerSeesHidden()) return;
    const bool grey = hidden || PlayerSeesAsGhost();
    int sx, sy;
    CorpseAnchor(*this, sx, sy);
    const ClipRect rect = FigureClip(clip, bandStart, true);
    const int facing = direction & 7;
    const bool mirrored = IsMirroredFacing(facing);
    int id = 0, index = 0;
    GetCorpseAnimationId(body, direction, id, index);
    AnimFrame frame;
    if (!LoadAnimFrame(id, index, frame)) return;
    DrawAnimationFrame(target, mirrored, grey ? kGhostHue : hue, sx - ViewScrollX, sy - ViewScrollY,
                       rect, frame);
    if (body < 400) return;
    for (u8 layer : LayerDrawOrder[facing]) {
        if (layer == 21 || layer == kMountLayer) continue;
        const CClientItem* item = CorpseLayerItem(*this, layer);
        if (item == nullptr) continue;
        const int animBody = AnimationBodyOf(*item);
        if (!IsWornAnimationBody(animBody)) continue;
        GetCorpseAnimationId(animBody, direction, id, index);
        if (!LoadAnimFrame(id, index, frame)) continue;
        // Items marked for partial hue carry 0x8000 in their hue, so 0x0021 becomes 0x8021. Grey
        // replaces the hue without that bit, whatever the item's flag says.
        u16 itemHue = item->hue;
        if (grey)
            itemHue = kGhostHue;
        else if (item->GetTileFlags() & kClientTilePartialHue)
            itemHue |= 0x8000;
        DrawAnimationFrame(target, mirrored, itemHue, sx - ViewScrollX, sy - ViewScrollY, rect,
                           frame);
    }
}

void CClientMobile::Draw(const BlitTarget& target, const ScreenRect& clip) {
    if (graphic >= 1000) return;
    int seat = 0;
    if (IsSeated(*this, seat)) {
        DrawSeated(*this, seat, target, clip);
        return DrawShownEffects(*this, target, clip);
    }
    const bool player = IsPlayer();
    const bool hidden = IsHiddenObject(*this);
    // A hue that replaces the figure's own ones: the hidden grey, or the highlight.
    std::optional<u16> forced;
    if (player) {
        if (hidden) forced = kGhostHue;
    } else if (hidden) {
        if (!PlayerSeesHidden()) return;
        forced = kGhostHue;
    } else if (IsHighlighted(*this)) {
        forced = GetHighlightHue(*this);
    }
    // While the player is a ghost, everyone else is seen in grey.
    const bool ghostView = !player && PlayerSeesAsGhost();
    const bool shadows = !(player && (hidden || IsGhost()));
    const int body = IsGhost() ? graphic - 2 : graphic;
    int sx, sy;
    MobileAnchor(*this, sx, sy);
    // Corpses are always cut at the band line, mobiles only when their body is below 400; larger
    // bodies are drawn whole in one go.
    const ClipRect rect = FigureClip(clip, bandStart, body < 400);
    const FigureState s = StateOf(*this);
    AnimFrame frame;
    if (!LoadFigureFrame(body, s, *this, frame)) return;
    // The running action plays over the frames the drawn group really has.
    action.frameCount = u16(frame.frameCount);
    const bool castsShadow = BodyCastsShadow(body);
    if (castsShadow && shadows)
        DrawFrameShadow(target, s.mirrored, sx - ViewScrollX, sy - ViewScrollY, rect, frame);
    if (IsMounted()) {
        // Used without a null test, so IsMounted may answer true only when the mount layer is
        // filled.
        const CClientItem* mount = layers[kMountLayer];
        AnimFrame mountFrame;
        if (LoadFigureFrame(AnimationBodyOf(*mount), s, *this, mountFrame)) {
            if (shadows)
                DrawFrameShadow(target, s.mirrored, sx - ViewScrollX, sy - ViewScrollY, rect,
                                mountFrame);
            // The mount turns grey with a hidden rider or in a ghost's view, but keeps its own hue
            // when the rider is merely highlighted.
            const u16 mountHue = ghostView || (hidden && forced) ? kGhostHue : u16(mount->hue);
            DrawAnimationFrame(target, s.mirrored, mountHue, sx - ViewScrollX, sy - ViewScrollY,
                               rect, mountFrame);
        }
        // The mount's record may have replaced the body's in the cache.
        if (!LoadFigureFrame(body, s, *this, frame)) return;
    }
    // The ghost's grey view wins over the highlight, and the highlight over the figure's own hue:
    // an attacked mobile seen by a ghost is grey.
    const u16 bodyHue = ghostView ? kGhostHue : forced ? *forced : hue;
    DrawAnimationFrame(target, s.mirrored, bodyHue, sx - ViewScrollX, sy - ViewScrollY, rect,
                       frame);
    // Bodies below 400 wear nothing that is drawn, but effects on them still have to appear, hence
    // the call before leaving.
    if (body < 400) return DrawShownEffects(*this, target, clip);
    // Falling dead, the player is drawn as its corpse is dressed, not in the ghost's robe.
    const CClientItem* headCover = WornItem(*this, 22, false);
    const bool bald = headCover != nullptr && headCover->graphic == kBaldHeadGraphic;
    for (int e = 1; e <= 24; ++e) {
        const int layer = LayerDrawOrder[s.facing][e];
        if (layer == 21) continue;
        // Other mobiles may be dressed from their corpse while dying. The player needs no such
        // permission, since WornItem recognises its fall by itself.
        const CClientItem* item = WornItem(*this, layer, !player);
        if (item == nullptr || IsEquipmentLayerHidden(layer, layers)) continue;
        if (bald && IsHairOrBeard(*item)) continue;
        const int animBody = AnimationBodyOf(*item);
        // An item whose frame cannot be loaded is left out and the rest are still drawn, whereas a
        // missing body frame ends the whole drawing.
        if (!IsWornAnimationBody(animBody) || !LoadFigureFrame(animBody, s, *this, frame)) continue;
        u16 itemHue = item->hue;
        if (ghostView)
            itemHue = kGhostHue;
        else if (forced)
            itemHue = *forced;
        else if (item->GetTileFlags() & kClientTilePartialHue)
            itemHue |= 0x8000;
        DrawAnimationFrame(target, s.mirrored, itemHue, sx - ViewScrollX, sy - ViewScrollY, rect,
                           frame);
    }
    // Effects come last so that they lie over the body and everything it wears.
    DrawShownEffects(*this, target, clip);
}
