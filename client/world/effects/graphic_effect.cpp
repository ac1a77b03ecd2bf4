/*
 * Builds, moves, draws and ends the graphic effects of the client world. Missile, AtLocation,
 * OnMobile and Lightning each build an effect, and GraphicEffects::Add then owns it. A flying
 * effect moves in two spaces on each tick: its picture in screen pixels, its sprite in world
 * tiles, which decide its cell. When a tick answers false the effect is destroyed, and its
 * destructor removes the sprite, redraws the mobile that showed it and steps the owning sequence.
 * That step can add effects while the list is being walked, so ended entries become null slots
 * first and are erased later.
 */
#include "client/world/effects/graphic_effect.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "client/data/cache/data_file_cache.h"
#include "client/data/client_utils.h"
#include "client/data/pictures/gump_art.h"
#include "client/data/tables/anim_data.h"
#include "client/render/rotated_sprite.h"
#include "client/world/effects/effect_sequence.h"
#include "client/world/objects/cell_grid.h"
#include "client/world/objects/client_world.h"

namespace {

constexpr int kLightningFirst = 20000;
constexpr int kLightningLast = 20009;
constexpr int kExplosionAtLocation = 14001;
constexpr int kExplosionOnMobile = 14027;
constexpr int kArrivalReach = 24;
constexpr int kGhostHueIndex = 945;

// Static art is looked up 0x4000 entries into the art index. A missing or too short record gives
// an empty ArtRecord. The byte length is halved because the words are 16 bits wide.
ArtRecord StaticArt(int graphic) {
    s32 length = 0;
    const u8* bytes = GetArtRecord(graphic + 0x4000, &length);
    if (bytes == nullptr || length < 8) return {};
    return {reinterpret_cast<const u16*>(bytes), static_cast<size_t>(length) / 2};
}

// Adding 128 makes leftward flight angle 0, which Draw paints unturned, while rightward flight is
// 128 and downward flight 192. The cast wraps 256 back to 0, so both ends of the atan2 range meet.
u8 FlightAngle(double vx, double vy) {
    return static_cast<u8>(
        AngleToIndex(std::atan2(static_cast<float>(vy), static_cast<float>(vx))) + 128);
}

}  // namespace

void LocationScreenPoint(const ClientLocation& at, int& x, int& y) {
    // One tile along x moves the point 22 pixels right and 22 down, one along y moves it 22 left
    // and 22 down, and a height of 10 lifts it by 40.
    x = (at.x - at.y + kViewColumnConstant) * 22 - ViewScrollX;
    y = (at.x + at.y) * 22 - 4 * at.z + 43 - ViewScrollY;
}

void MobileScreenPoint(const CClientMobile& mobile, int& x, int& y) {
    x = ((mobile.box.left + mobile.box.right) >> 1) - ViewScrollX;
    y = ((mobile.box.top + mobile.box.bottom) >> 1) - ViewScrollY;
}

int AngleToIndex(float radians) {
    // The divisor is slightly below pi, so a half turn comes out just above 128 and still
    // truncates to 128 instead of 127.
    return static_cast<int>(radians * 128 / 3.14152f);
}

CClientMobile* MobileInWorld(u32 serial) {
    for (CClientMobile* m = TheClientWorld().mobileHead; m != nullptr; m = m->mobileNext)
        if (m->serial == serial) return m;
    return nullptr;
}

// --- the sprite ----------------------------------------------------------------------------------

CEffectSprite::CEffectSprite(GraphicEffect* effect, const ClientLocation& at) : owner(effect) {
    // loc holds whole tiles, while px, py and pz keep the fractions, so velocities below one tile
    // per tick add up. The constructor does not enter the grid; the factories call PlaceInCell
    // once the effect points back at its sprite.
    loc = at;
    px = at.x;
    py = at.y;
    pz = at.z;
}

CEffectSprite::~CEffectSprite() {
    if (inCell) RemoveFromCell();
    // The owner is null here when the effect itself is deleting the sprite. If the sprite goes
    // first, clearing the effect's pointer keeps it from dangling.
    if (owner != nullptr && owner->sprite == this) owner->sprite = nullptr;
}

void CEffectSprite::MoveToPosition() {
    // The sprite leaves its cell while loc still names that cell, and loc changes only between
    // leaving and entering.
    RemoveFromCell();
    loc.Set(static_cast<s16>(px), static_cast<s16>(py), static_cast<s16>(pz));
    PlaceInCell();
}

void CEffectSprite::UpdateScreenBox() {
    int w = 0, h = 0;
    if (owner == nullptr || !owner->CurrentSize(w, h)) w = h = 0;
    const int gx = owner != nullptr ? owner->screenX : 0, gy = owner != nullptr ? owner->screenY : 0;
    // The effect's screen point is the bottom centre of the picture: 44 by 60 at (300, 200) gives
    // left 278, right 322, top 140, bottom 200. Without an owner or a picture the box is empty.
    box.left = gx - (w >> 1);
    box.right = box.left + w;
    box.top = gy - h;
    box.bottom = gy;
    if (owner != nullptr && owner->angle != 0 && w > 0) ComputeRotatedBox(owner->angle, box);
    // The box was computed and turned in screen coordinates; adding the scroll offsets brings it
    // to the view coordinates that Draw subtracts them from again.
    box.left += ViewScrollX;
    box.right += ViewScrollX;
    box.top += ViewScrollY;
    box.bottom += ViewScrollY;
}

void CEffectSprite::Draw(const BlitTarget& target, const ScreenRect& clip) {
    if (owner == nullptr) return;
    const GraphicEffect& e = *owner;
    const ClipRect rect{clip.left, clip.top, clip.right, clip.bottom};
    const int x = box.left - ViewScrollX, y = box.top - ViewScrollY;
    if (e.gumpArt) {
        // Painted as it is: the lighting pass converts the whole view to 565 afterwards.
        CopyGumpToBufClipped(SpanCopyKeyed, e.currentGraphic, rect, x, y, target.pixels,
                             target.rowWidth, target.height, false);
        return;
    }
    const ArtRecord art = StaticArt(e.currentGraphic);
    int w = 0, h = 0;
    if (!ArtRecordSize(art, w, h)) return;
    if (e.angle != 0) {
        // (ox, oy) is the top-left corner the art would have unturned, in view coordinates. inArt
        // is the turned box relative to it, so its left is -5 when turning pushes the box 5 pixels
        // past the art's left edge.
        const int ox = e.screenX + ViewScrollX - w / 2, oy = e.screenY + ViewScrollY - h;
        const ScreenRect inArt{box.left - ox, box.top - oy, box.right - ox, box.bottom - oy};
        DrawRotatedArt(target, art, inArt, x, y, e.angle, rect);
        return;
    }
    // Only unturned static art takes the ghost hue, since bolts and turned missiles have already
    // returned.
    const CClientPlayer* player = ThePlayer();
    const bool ghost = player != nullptr && player->IsGhost();
    DrawArtClipped(target, ghost ? BlitSpan(SpanHue, kGhostHueIndex) : BlitSpan(SpanCopy), art,
                   rect, x, y);
}

void DrawEffectArt(const BlitTarget& target, int graphic, const ScreenRect& box,
                   const ScreenRect& clip) {
    const ArtRecord art = StaticArt(graphic);
    if (art.words == nullptr) return;
    DrawArtClipped(target, BlitSpan(SpanCopy), art, {clip.left, clip.top, clip.right, clip.bottom},
                   box.left - ViewScrollX, box.top - ViewScrollY);
}

// --- the effect ----------------------------------------------------------------------------------

void GraphicEffect::SetUpGraphic(int graphic, bool fixedDirection) {
    const AnimDataRecord& a = TheAnimData().Entry(graphic);
    firstGraphic = static_cast<u16>(graphic);
    // An animation record takes precedence over the tile's own frame range. lastGraphic then
    // counts positions in a.frames instead of naming a graphic, and the record's start delay
    // replaces the frameDelay the factory set before this call.
    if (a.frameCount != 0) {
        animated = true;
        frameDelay = a.startOffset;
        lastGraphic = 0;  // the frame index
        currentGraphic = static_cast<u16>(graphic + a.frames[0]);
        return;
    }
    animated = false;
    currentGraphic = firstGraphic;
    // The tile's layer value serves as its picture count: graphic 14000 with 10 pictures runs to
    // 14009. A fixed direction narrows the range to the one graphic.
    const int frames = StaticTileOf(graphic).layer;
    lastGraphic = static_cast<u16>(fixedDirection ? graphic : graphic + frames - 1);
}

std::unique_ptr<GraphicEffect> GraphicEffect::Missile(int graphic, const ClientLocation& from,
                                                      const CClientMobile* sourceMobile,
                                                      const ClientLocation& to,
                                                      const CClientMobile* targetMobile,
                                                      int speed, int fixedDirection,
                                                      int explode) {
    std::unique_ptr<GraphicEffect> e(new GraphicEffect);
    // A source mobile overrides `from`, both for the tile and for the screen point.
    const ClientLocation source = sourceMobile != nullptr ? sourceMobile->loc : from;
    int sx = 0, sy = 0;
    if (sourceMobile != nullptr)
        MobileScreenPoint(*sourceMobile, sx, sy);
    else
        LocationScreenPoint(source, sx, sy);
    e->screenX = sx;
    e->screenY = sy;
    e->px = sx;
    e->py = sy;
    e->explode = explode != 0;
    e->orient = fixedDirection == 0;
    e->frameDelay = 1;
    e->homingSpeed = static_cast<u8>(2 * speed + 6);
    e->SetUpGraphic(graphic, fixedDirection != 0);
    e->sprite = new CEffectSprite(e.get(), source);
    if (targetMobile == nullptr) {
        e->targetLoc = to;
        LocationScreenPoint(to, e->targetX, e->targetY);
        const double dx = e->targetX - sx, dy = e->targetY - sy;
        const int distance = static_cast<int>(std::sqrt(dx * dx + dy * dy));
        // With speed 5 a step covers about 20 pixels, so a distance of 200 takes 10 steps. The
        // same count divides the tile distance, so picture and sprite reach the target together.
        const int steps = distance / (2 * speed + 10);
        // Closer than one step: it stands still and ends on its first tick.
        if (steps > 0) {
            e->vx = dx / steps;
            e->vy = dy / steps;
            e->sprite->vx = double(to.x - source.x) / steps;
            e->sprite->vy = double(to.y - source.y) / steps;
            e->sprite->vz = double(to.z - source.z) / steps;
        }
        // The extra count lets the picture stand at the target for one tick: after 10 steps the
        // countdown is 1, and the eleventh tick ends the flight.
        e->countdown = static_cast<u8>(steps + 1);
    } else {
        // Aim reads homingSpeed and writes the sprite's velocity, so both must be set up before
        // this call. Arrival is then judged by distance and the countdown is not used.
        e->Aim(*targetMobile, sx, sy, source.x, source.y, source.z);
        e->countdown = 0;
    }
    // The angle needs the final velocity, and it is set before the sprite enters the grid because
    // the screen box depends on it.
    e->angle = fixedDirection != 0 ? 0 : FlightAngle(e->vx, e->vy);
    e->sprite->PlaceInCell();
    return e;
}

// Homing: toward the target's screen point at the homing speed; the sprite's world velocity
// reaches the target's tile when the screen point reaches the target's column.
void GraphicEffect::Aim(const CClientMobile& target, double fromX, double fromY, double spriteX,
                        double spriteY, double spriteZ) {
    targetMobile = target.serial;
    // Tick compares this remembered tile with the mobile's current one and aims again only when
    // they differ.
    targetLoc = target.loc;
    MobileScreenPoint(target, targetX, targetY);
    double dx = targetX - fromX, dy = targetY - fromY;
    // The full horizontal distance is kept because normalizing overwrites dx.
    const double across = dx;
    double dz = 0;  // the flight is measured on the screen
    NormalizeVector3d(dx, dy, dz);
    vx = dx * homingSpeed;
    vy = dy * homingSpeed;
    if (sprite == nullptr) return;
    if (across == 0) {
        // No horizontal distance left: the sprite stays where it is this tick.
        sprite->vx = sprite->vy = sprite->vz = 0;
        return;
    }
    // The share of the remaining way covered per tick: with dx 120, dy 160 and homing speed 20, vx
    // is 12 and the ratio 0.1, so the sprite crosses a tenth of its remaining tiles.
    const double ratio = vx / across;
    sprite->vx = (targetLoc.x - spriteX) * ratio;
    sprite->vy = (targetLoc.y - spriteY) * ratio;
    sprite->vz = (targetLoc.z - spriteZ) * ratio;
}

std::unique_ptr<GraphicEffect> GraphicEffect::Playing(int graphic, int speed, int duration,
                                                      int reverse, int pingPong) {
    std::unique_ptr<GraphicEffect> e(new GraphicEffect);
    // The countdown is lowered before it is tested, so a duration of 5 ends on the fifth tick, and
    // 0 wraps to 255 and lasts 256 ticks.
    e->countdown = static_cast<u8>(duration);
    // Higher speeds mean shorter delays: speed 10 changes the picture every tick, speed 7 every
    // fourth. SetUpGraphic may replace this value, so it must come afterwards.
    e->frameDelay = static_cast<u8>(11 - speed);
    e->SetUpGraphic(graphic, false);
    e->reverse = reverse != 0;
    e->pingPong = pingPong != 0;
    e->stationary = true;
    return e;
}

std::unique_ptr<GraphicEffect> GraphicEffect::AtLocation(const ClientLocation& at, int graphic,
                                                         int speed, int duration, int reverse,
                                                         int pingPong) {
    std::unique_ptr<GraphicEffect> e = Playing(graphic, speed, duration, reverse, pingPong);
    LocationScreenPoint(at, e->screenX, e->screenY);
    e->sprite = new CEffectSprite(e.get(), at);
    e->sprite->PlaceInCell();
    return e;
}

std::unique_ptr<GraphicEffect> GraphicEffect::OnMobile(const CClientMobile& mobile, int graphic,
                                                       int speed, int duration, int reverse,
                                                       int pingPong) {
    std::unique_ptr<GraphicEffect> e = Playing(graphic, speed, duration, reverse, pingPong);
    // A serial on a stationary effect without a sprite is what IsOnMobile tests. Nothing shows
    // until Add places the mobile again.
    e->targetMobile = mobile.serial;
    return e;
}

std::unique_ptr<GraphicEffect> GraphicEffect::Lightning(const CClientMobile& mobile) {
    std::unique_ptr<GraphicEffect> e(new GraphicEffect);
    e->countdown = 6;
    e->frameDelay = 1;
    e->firstGraphic = kLightningFirst;
    e->lastGraphic = kLightningLast;
    e->currentGraphic = static_cast<u16>(kLightningFirst + ClientRandomBelow(10));
    e->gumpArt = true;
    e->stationary = true;
    // targetMobile stays 0, so the bolt remains where the mobile stood and does not end when the
    // mobile leaves the world.
    e->targetLoc = mobile.loc;
    const ClientLocation& at = mobile.loc;
    e->screenX = (at.x - at.y + kViewColumnConstant) * 22 - ViewScrollX;
    // This leaves out the 43 pixels LocationScreenPoint adds, so the bolt's foot is 43 pixels
    // higher than an effect placed at the same location.
    e->screenY = (at.x + at.y) * 22 - 4 * at.z - ViewScrollY;
    e->sprite = new CEffectSprite(e.get(), at);
    e->sprite->PlaceInCell();
    return e;
}

GraphicEffect::~GraphicEffect() {
    if (sprite != nullptr) {
        // Both links are cut before Destroy, so the sprite's destructor does not reach back into
        // an effect that is being destroyed.
        CEffectSprite* s = sprite;
        sprite = nullptr;
        s->owner = nullptr;
        s->Destroy();
    }
    if (stationary && targetMobile != 0) RedrawMobile();
    // The step comes last and with the link already cleared, because it may start the next effect
    // or delete the sequence.
    if (CClientEffectSequence* s = sequence) {
        sequence = nullptr;
        s->Step();
    }
}

void GraphicEffect::RedrawMobile() const {
    CClientMobile* m = MobileInWorld(targetMobile);
    // A mobile outside the grid must not be put into it by a redraw.
    if (m == nullptr || !m->inCell) return;
    m->RemoveFromCell();
    m->PlaceInCell();
}

bool GraphicEffect::CurrentSize(int& width, int& height) const {
    width = height = 0;
    if (gumpArt) return GetGumpArtSize(currentGraphic, width, height) && width > 0;
    return ArtRecordSize(StaticArt(currentGraphic), width, height);
}

void GraphicEffect::Shift(int dx, int dy) {
    // Only screen values move. The sprite's position is in world tiles, which scrolling does not
    // change.
    screenX += dx;
    screenY += dy;
    px += dx;
    py += dy;
    targetX += dx;
    targetY += dy;
}

// The answer is false in every case, so Tick can return it directly to end the missile, with or
// without an explosion.
bool GraphicEffect::Arrive(int graphic, int zUp, int duration) {
    if (explode) {
        ClientLocation at = targetLoc;
        at.z = static_cast<s16>(at.z + zUp);
        // The explosion belongs to no sequence: the sequence goes on when this effect ends.
        TheGraphicEffects().Add(GraphicEffect::AtLocation(at, graphic, 10, duration, 0, 0));
    }
    return false;
}

void GraphicEffect::FrameStep() {
    // A delay of 4 holds each picture for four ticks; 0 and 1 both change it every tick.
    if (++frameTick < frameDelay) return;
    frameTick = 0;
    if (animated) {
        const AnimDataRecord& a = TheAnimData().Entry(firstGraphic);
        frameDelay = a.interval;
        lastGraphic = static_cast<u16>(lastGraphic + 1);
        // The index returns to 0 at the record's frame count, and at 64 at the latest, which
        // bounds the access to a.frames.
        if (lastGraphic >= a.frameCount || lastGraphic >= 64) lastGraphic = 0;
        currentGraphic = static_cast<u16>(firstGraphic + a.frames[lastGraphic]);
    } else if (gumpArt) {
        // The + 1 includes the last graphic: 20000 to 20009 gives ten choices, and the same one
        // may come up twice in a row.
        currentGraphic =
            static_cast<u16>(firstGraphic + ClientRandomBelow(lastGraphic - firstGraphic + 1));
    } else if (reverse) {
        // Pictures start at firstGraphic even in reverse, so a range of 100 to 103 shows 100, 103,
        // 102, 101, 100.
        currentGraphic = static_cast<u16>(currentGraphic - 1);
        if (currentGraphic < firstGraphic) {
            if (pingPong) {
                reverse = false;
                currentGraphic = static_cast<u16>(firstGraphic + 1);
            } else {
                currentGraphic = lastGraphic;
            }
        }
    } else {
        // Ping-pong turns one picture inside the end, so no end picture is held twice: 100 to 103
        // shows 100, 101, 102, 103, 102, 101, 100, 101.
        currentGraphic = static_cast<u16>(currentGraphic + 1);
        if (currentGraphic > lastGraphic) {
            if (pingPong) {
                reverse = true;
                currentGraphic = static_cast<u16>(lastGraphic - 1);
            } else {
                currentGraphic = firstGraphic;
            }
        }
    }
}

bool GraphicEffect::Tick() {
    const u16 before = currentGraphic;
    const bool onMobile = stationary && targetMobile != 0;
    if (sprite == nullptr && !onMobile) return false;
    if (onMobile && MobileInWorld(targetMobile) == nullptr) return false;
    if (!stationary) {
        if (targetMobile != 0) {
            const CClientMobile* target = MobileInWorld(targetMobile);
            if (target == nullptr) return false;  // it went away: nothing to fly to
            if (!(target->loc == targetLoc)) {
                // Aiming starts from the exact positions, not the truncated screen point, so no
                // fraction is lost at each change of course.
                Aim(*target, px, py, sprite->px, sprite->py, sprite->pz);
                if (orient) angle = FlightAngle(vx, vy);
            }
            // Arrival is a square tested per axis before moving: 20 across and 24 down has
            // arrived, 25 on either axis has not.
            if (std::abs(targetX - screenX) <= kArrivalReach &&
                std::abs(targetY - screenY) <= kArrivalReach)
                return Arrive(kExplosionOnMobile, 1, 9);
            px += vx;
            py += vy;
            screenX = static_cast<int>(px);
            screenY = static_cast<int>(py);
        } else {
            px += vx;
            py += vy;
            screenX = static_cast<int>(px);
            screenY = static_cast<int>(py);
            if (--countdown == 0) return Arrive(kExplosionAtLocation, 0, 13);
        }
    }
    FrameStep();
    if (!stationary) {
        sprite->px += sprite->vx;
        sprite->py += sprite->vy;
        sprite->pz += sprite->vz;
        sprite->MoveToPosition();
        return true;
    }
    if (--countdown == 0) return false;
    // The sprite or mobile is placed again only when the picture changed, since a new picture can
    // have another size and need another box.
    if (currentGraphic != before) {
        if (sprite != nullptr)
            sprite->MoveToPosition();
        else
            RedrawMobile();
    }
    return true;
}

// --- the running effects -------------------------------------------------------------------------

GraphicEffect* GraphicEffects::Add(std::unique_ptr<GraphicEffect> effect) {
    if (!effect) return nullptr;
    // Growing the vector moves the pointers, not the effects, so an effect can add another one
    // during its own tick.
    effects_.push_back(std::move(effect));
    GraphicEffect* e = effects_.back().get();
    // A mobile showing it is placed again: its box grows to hold the effect.
    if (e->IsOnMobile()) e->RedrawMobile();
    return e;
}

void GraphicEffects::Tick() {
    ++ticking_;
    const size_t count = effects_.size();
    // The count is fixed before the loop so that appended effects wait for the next tick. The size
    // is checked as well, in case the list is emptied during a tick.
    for (size_t i = 0; i < count && i < effects_.size(); ++i) {
        GraphicEffect* e = effects_[i].get();
        if (e == nullptr || e->Tick()) continue;
        // Its end may start the next effect of its sequence (appended, not ticked this time).
        std::unique_ptr<GraphicEffect> ended = std::move(effects_[i]);
        // The slot is already null when the destructor runs, so ForEachOn no longer finds this
        // effect while its mobile is redrawn.
        ended.reset();
    }
    // Erasing shifts the entries, so it waits until no walk by index is under way.
    if (--ticking_ == 0)
        effects_.erase(std::remove(effects_.begin(), effects_.end(), nullptr), effects_.end());
}

void GraphicEffects::Shift(int dx, int dy) {
    for (auto& e : effects_)
        if (e) e->Shift(dx, dy);
}

void GraphicEffects::DeleteAll() {
    std::vector<std::unique_ptr<GraphicEffect>> gone;
    // The list is emptied before the effects die, so whatever their sequences start next goes into
    // the fresh list and survives.
    gone.swap(effects_);
    gone.clear();
}

void GraphicEffects::Clear() {
    std::vector<std::unique_ptr<GraphicEffect>> gone;
    gone.swap(effects_);
    // A set, so that a sequence found on several effects is deleted once.
    std::set<CClientEffectSequence*> owners;
    for (auto& e : gone) {
        if (e && e->sequence) {
            owners.insert(e->sequence);
            // With the link cleared, the effect's destructor does not step a sequence that is
            // about to be deleted.
            e->sequence = nullptr;
        }
    }
    gone.clear();
    for (CClientEffectSequence* s : owners) delete s;
}

void GraphicEffects::MobileGone(u32 serial) {
    // Index by index: an ended effect may start the next one of its sequence.
    for (size_t i = 0; i < effects_.size(); ++i) {
        GraphicEffect* e = effects_[i].get();
        // Missiles homing on the mobile are passed over here; their own tick ends them when the
        // serial is no longer found. The size is read on each pass, so an effect started on the
        // same mobile meanwhile ends too.
        if (e == nullptr || !e->IsOnMobile() || e->targetMobile != serial) continue;
        std::unique_ptr<GraphicEffect> ended = std::move(effects_[i]);
        ended.reset();
    }
    if (ticking_ == 0)
        effects_.erase(std::remove(effects_.begin(), effects_.end(), nullptr), effects_.end());
}

int GraphicEffects::Count() const {
    // Slots emptied during a tick stay in the list until it is compacted, so they are not counted.
    return static_cast<int>(
        std::count_if(effects_.begin(), effects_.end(), [](const auto& e) { return e != nullptr; }));
}

GraphicEffects& TheGraphicEffects() {
    // The list is created on first use and never deleted, so no effect is destroyed during program
    // exit.
    static GraphicEffects* effects = new GraphicEffects;
    return *effects;
}
