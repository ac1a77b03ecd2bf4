#pragma once
// Graphic effects the server shows: a graphic flying between two ends (turned toward its
// flight unless its direction is fixed, homing on a mobile that walks), a graphic playing at a
// place, one playing on a mobile, and a lightning bolt. Each running effect ticks once per
// client tick; a flying one, one at a place and a bolt own a sprite in the cell grid, drawn in
// cell order with the world; one on a mobile is drawn by that mobile's drawing, centred on it.
//
// The client world owns every running effect (TheGraphicEffects); a mobile is referred to by
// its serial and looked up each tick, so a mobile that goes away never leaves an effect
// pointing at it: its shown effects end with it, a missile homing on it ends where it is.
#include <memory>
#include <vector>

#include "client/world/client_location.h"
#include "client/world/objects/display_object.h"

class CClientMobile;
class CClientEffectSequence;
class GraphicEffect;

// The display part of a flying effect, an effect at a place or a bolt: position and velocity
// in world tiles and height units; its location is the truncated position.
class CEffectSprite : public CDisplayObject {
public:
    CEffectSprite(GraphicEffect* owner, const ClientLocation& at);
    // Leaves its cell and tells its effect, which then ends on its next tick.
    ~CEffectSprite() override;

    void Draw(const BlitTarget& target, const ScreenRect& clip) override;
    void UpdateScreenBox() override;
    bool IsServerObject() const override { return true; }
    bool IsEffect() const override { return true; }
    u32 GetTileFlags() const override { return 4; }
    // Out of the cell, location = the truncated position, into the cell again.
    void MoveToPosition();

    GraphicEffect* owner;
    double px = 0, py = 0, pz = 0;
    double vx = 0, vy = 0, vz = 0;
};

enum class MissileEnd { kLocation, kMobile };

class GraphicEffect {
public:
    // A graphic flying from a location or a mobile to a location or a mobile. With a target
    // mobile it homes on it; `fixedDirection` keeps it unturned, `explode` ends it with an
    // explosion.
    static std::unique_ptr<GraphicEffect> Missile(int graphic, const ClientLocation& from,
                                                  const CClientMobile* sourceMobile,
                                                  const ClientLocation& to,
                                                  const CClientMobile* targetMobile, int speed,
                                                  int fixedDirection, int explode);
    static std::unique_ptr<GraphicEffect> AtLocation(const ClientLocation& at, int graphic,
                                                     int speed, int duration, int reverse,
                                                     int pingPong);
    static std::unique_ptr<GraphicEffect> OnMobile(const CClientMobile& mobile, int graphic,
                                                   int speed, int duration, int reverse,
                                                   int pingPong);
    static std::unique_ptr<GraphicEffect> Lightning(const CClientMobile& mobile);

    // The sprite goes, a mobile showing the effect is redrawn, and the owning sequence takes
    // its next step.
    ~GraphicEffect();
    GraphicEffect(const GraphicEffect&) = delete;
    GraphicEffect& operator=(const GraphicEffect&) = delete;

    // One client tick; false when the effect has ended (the owner deletes it).
    bool Tick();
    // The view scrolled: screen point, position and target point move by (dx, dy).
    void Shift(int dx, int dy);
    // The effect's picture: width and height of its current graphic (gump art for a bolt,
    // else static art); false when it has none.
    bool CurrentSize(int& width, int& height) const;
    // Whether it is shown on a mobile (drawn by that mobile's drawing).
    bool IsOnMobile() const { return stationary && targetMobile != 0 && sprite == nullptr; }
    // The mobile showing the effect leaves its cell and is placed again (box and picture).
    void RedrawMobile() const;

    ClientLocation targetLoc;
    u32 targetMobile = 0;  // serial
    CEffectSprite* sprite = nullptr;
    int screenX = 0, screenY = 0;  // back-buffer coordinates (view less scroll)
    int targetX = 0, targetY = 0;
    double vx = 0, vy = 0, px = 0, py = 0;
    u8 angle = 0, countdown = 0, frameDelay = 0, frameTick = 0, homingSpeed = 0;
    u16 firstGraphic = 0, lastGraphic = 0, currentGraphic = 0;
    bool explode = false, orient = false, stationary = false, reverse = false, pingPong = false;
    bool animated = false, gumpArt = false;
    CClientEffectSequence* sequence = nullptr;

private:
    GraphicEffect() = default;
    // An effect that plays in place (at a location or on a mobile) for `duration` ticks.
    static std::unique_ptr<GraphicEffect> Playing(int graphic, int speed, int duration,
                                                  int reverse, int pingPong);
    void SetUpGraphic(int graphic, bool fixedDirection);
    void Aim(const CClientMobile& target, double fromX, double fromY, double spriteX,
             double spriteY, double spriteZ);
    void FrameStep();
    bool Arrive(int graphic, int zUp, int duration);
};

// Screen point (back-buffer coordinates) of a location and of a mobile's box centre.
void LocationScreenPoint(const ClientLocation& at, int& x, int& y);
void MobileScreenPoint(const CClientMobile& mobile, int& x, int& y);
// angle (radians) * 128 / 3.14152, truncated toward zero.
int AngleToIndex(float radians);

// Draws the static art of a graphic unrotated with its top-left corner at the box's top-left
// less the scroll offsets, clipped (the effects shown on a mobile); nothing for missing art.
void DrawEffectArt(const BlitTarget& target, int graphic, const ScreenRect& box,
                   const ScreenRect& clip);

// The running effects, in the order they started.
class GraphicEffects {
public:
    // Takes an effect; answers it (null for null).
    GraphicEffect* Add(std::unique_ptr<GraphicEffect> effect);
    // One tick of every effect that ran before this tick began; ended ones are deleted.
    void Tick();
    // The view scrolled by (dx, dy).
    void Shift(int dx, int dy);
    // Every effect goes (the map recentred); sequences that owned one go on.
    void DeleteAll();
    // Every effect goes and the sequences that owned them with it (the world left).
    void Clear();
    // The effects shown on a mobile that went away end.
    void MobileGone(u32 serial);
    // The effects shown on a mobile, in the order they started.
    template <class Visit>
    void ForEachOn(u32 serial, Visit visit) const {
        for (const auto& e : effects_)
            if (e && e->IsOnMobile() && e->targetMobile == serial) visit(*e);
    }
    int Count() const;

private:
    std::vector<std::unique_ptr<GraphicEffect>> effects_;
    int ticking_ = 0;
};

GraphicEffects& TheGraphicEffects();

// The mobile of a serial while it is in the client world's mobile list, else null.
CClientMobile* MobileInWorld(u32 serial);
