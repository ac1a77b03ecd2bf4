// Directions and distances for scripts, in numbers and in the words a townsperson would use,
// and which way mobiles face.
// Distances wrap around the main surface and count the area beyond it (x 5120 and more) as
// far away; directions take the short way around the surface.
#include <cstdlib>

#include "core/location.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/item.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"

namespace {

// The tile distance: max(|dx|, |dy|) the short way around the surface; kFarApart (9999)
// between the surface and the area beyond it.
int TileDistance(const Location& a, const Location& b) {
    const bool aBeyond = a.x >= kSurfaceWidth, bBeyond = b.x >= kSurfaceWidth;
    if (aBeyond != bBeyond) return kFarApart;
    int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    if (!aBeyond) {
        if (kSurfaceWidth - dx < dx) dx = kSurfaceWidth - dx;
        if (kSurfaceHeight - dy < dy) dy = kSurfaceHeight - dy;
    }
    return dx > dy ? dx : dy;
}

// The shorter way around a wrapping axis of that size, with its sign: -10 rather than 5110.
int ShortWay(int d, int size) {
    if (d > size - d) return d - size;
    if (-d > size + d) return d + size;
    return d;
}

// The direction (0 north .. 7 north-west) from one place to another; a step of two along one
// axis per one along the other still counts as straight. Equal places give north. On the
// surface the short way around counts, in its own direction (x 5 to x 5115 is west);
// toward the area beyond the surface nothing wraps.
int DirectionBetween(const Location& from, const Location& to) {
    int dx = to.x - from.x, dy = to.y - from.y;
    if (from.x < kSurfaceWidth && to.x < kSurfaceWidth) {
        dx = ShortWay(dx, kSurfaceWidth);
        dy = ShortWay(dy, kSurfaceHeight);
    }
    const int ax = std::abs(dx), ay = std::abs(dy);
    if (ay >= 2 * ax) return dy > 0 ? 4 : 0;
    if (ax < 2 * ay) {
        if (dy > 0) return dx < 0 ? 5 : 3;
        return dx < 0 ? 7 : 1;
    }
    return dx < 0 ? 6 : 2;
}

void GetDirectionInternal(BuiltinCall& c) {
    c.SetInt(DirectionBetween(c.Loc(0), c.Loc(1)));
}

void GetDirection(BuiltinCall& c) {
    static constexpr const char* kWords[8] = {
        "to the north", "to the northeast", "to the east", "to the southeast",
        "to the south", "to the southwest", "to the west", "to the northwest",
    };
    c.ResultString() = TileDistance(c.Loc(0), c.Loc(1)) <= 9
                           ? "right here"
                           : kWords[DirectionBetween(c.Loc(0), c.Loc(1))];
}

void GetDistanceInTiles(BuiltinCall& c) {
    c.SetInt(TileDistance(c.Loc(0), c.Loc(1)));
}

// The distance in words, by tens of tiles.
void GetDistance(BuiltinCall& c) {
    const int tens = TileDistance(c.Loc(0), c.Loc(1)) / 10;
    const char* words = tens <= 1    ? "right here"
                        : tens <= 3  ? "just a short way"
                        : tens <= 6  ? "a ways"
                        : tens <= 12 ? "a fair distance"
                        : tens <= 20 ? "a long way"
                        : tens <= 30 ? "quite a long distance"
                                     : "a long journey";
    c.ResultString() = words;
}

// interpose (a, b): half way in x and y (an odd difference rounds toward b), a's z.
void Interpose(BuiltinCall& c) {
    const Location& a = c.Loc(0);
    const Location& b = c.Loc(1);
    c.SetLocation(Location((a.x - b.x) / 2 + b.x, (a.y - b.y) / 2 + b.y, a.z));
}

CMobile* Mobile(BuiltinCall& c, int arg, const char* who) {
    CItem* m = ResolveObject(static_cast<u32>(c.Int(arg)), who, ScriptObjectKind::Mobile);
    return m ? m->AsMobile() : nullptr;
}

bool Faces(const CMobile& m, const Location& at) {
    return DirectionBetween(m.GetWorldLocation(), at) == m.GetDirection();
}

void GetFacing(BuiltinCall& c) {
    CMobile* m = Mobile(c, 0, "getFacing");
    c.SetInt(m ? m->GetDirection() : 0);
}

// faceHere (mobile, direction): turned, and shown turned.
void FaceHere(BuiltinCall& c) {
    CMobile* m = Mobile(c, 0, "faceHere");
    const s32 direction = c.Int(1);
    if (!m || direction < 0 || direction > 7) return;
    m->SetDirection(direction);
    const u32 serial = m->GetSerial();
    m->RemoveFromWorldQuiet();
    if (g_objectManager.FindBySerial(serial) == m) m->ReturnToLastPlace();
}

void IsFacingPlace(BuiltinCall& c) {
    CMobile* m = Mobile(c, 0, "isFacingPlace");
    c.SetInt(m && Faces(*m, c.Loc(1)) ? 1 : 0);
}

void IsFacingPerson(BuiltinCall& c) {
    CMobile* m = Mobile(c, 0, "isFacingPerson (mobile)");
    CItem* other = ResolveObject(static_cast<u32>(c.Int(1)), "isFacingPerson (victim)");
    c.SetInt(m && other && Faces(*m, other->GetWorldLocation()) ? 1 : 0);
}

void FacingEachOther(BuiltinCall& c) {
    CMobile* a = Mobile(c, 0, "facingEachother (mobile)");
    CMobile* b = Mobile(c, 1, "facingEachother (victim)");
    c.SetInt(a && b && Faces(*a, b->GetWorldLocation()) && Faces(*b, a->GetWorldLocation()) ? 1
                                                                                            : 0);
}

constexpr BuiltinBinding kBindings[] = {
    {"getFacing", "io", GetFacing},
    {"faceHere", "voi", FaceHere},
    {"isFacingPlace", "ioc", IsFacingPlace},
    {"isFacingPerson", "ioo", IsFacingPerson},
    {"facingEachOther", "ioo", FacingEachOther},
    {"getDirectionInternal", "icc", GetDirectionInternal},
    {"getDirection", "scc", GetDirection},
    {"getDistanceInTiles", "icc", GetDistanceInTiles},
    {"getDistance", "scc", GetDistance},
    {"interpose", "ccc", Interpose},
};

}  // namespace

std::span<const BuiltinBinding> DirectionBuiltins() {
    return kBindings;
}
