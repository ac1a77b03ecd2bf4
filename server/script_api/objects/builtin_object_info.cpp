// Object information builtins: an object's type, value, weight and location, what a container
// or a mobile holds, how a mobile moves, its armour, its guard allegiance and its riding.
// An unusable object answers the default of the result (a location: (-1, -1, 0)).
#include "script/runtime/obj_attachments.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/container.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/time/timed_callbacks.h"

namespace {

constexpr u16 kGoldCoin = 3821;
constexpr u16 kCampfire = 2839;
constexpr int kCampRadius = 8;
// Upper bound on the cells one camp search can list. The buffer in NearCampfire has one more slot,
// for the -1 that ends the list.
constexpr int kCampCells = 256;
constexpr int kShieldLayer = 2;
constexpr int kMasterObjects = 128;

// Reads the object from argument 0, so it only suits builtins whose object comes first. The result
// may be null and callers must test it.
CItem* Object(BuiltinCall& c, const char* who, ScriptObjectKind kind = ScriptObjectKind::Any) {
    return ResolveObject(static_cast<u32>(c.Int(0)), who, kind);
}
CMobile* Mobile(BuiltinCall& c, const char* who) {
    CItem* m = Object(c, who, ScriptObjectKind::Mobile);
    return m ? m->AsMobile() : nullptr;
}

void GetObjType(BuiltinCall& c) {
    CItem* o = Object(c, "getObjType");
    c.SetInt(o ? o->GetType() : 0);
}
void GetValue(BuiltinCall& c) {
    CItem* o = Object(c, "getValue");
    c.SetInt(o ? o->GetValue(0, 1) : 0);
}
// The answer is 1 whenever the object resolved; it says nothing about whether the value changed.
void MakeValueless(BuiltinCall& c) {
    CItem* o = Object(c, "makeValueless");
    if (o) o->MakeValueless();
    c.SetInt(o ? 1 : 0);
}
// A plain function, so that it can be handed to CheckObject by pointer. ArmourOf, ShieldOf and the
// mobile tests below take the same CItem* form.
int WeightOf(CItem* o) {
    return o->GetWeight();
}
void GetWeight(BuiltinCall& c) {
    c.SetInt(CheckObject(static_cast<u32>(c.Int(0)), WeightOf, "getWeight"));
}
void ReturnObject(BuiltinCall& c) {
    CItem* o = Object(c, "returnObject");
    if (!o) return;
    // The object has to be out of the world before it is put back, so the order of these two calls
    // matters.
    o->RemoveFromWorld();
    o->ReturnToLastPlace();
}

void LocationAs(BuiltinCall& c, const char* who) {
    CItem* o = Object(c, who);
    c.SetLocation(o ? o->GetWorldLocation() : Location(-1, -1, 0));
}
void GetLocation(BuiltinCall& c) {
    LocationAs(c, "getLocation");
}
void WhereIs(BuiltinCall& c) {
    LocationAs(c, "whereIs");
}
// getRelayLoc (ignored) -> the first tile of the world area this server holds, at z 0.
void GetRelayLoc(BuiltinCall& c) {
    c.SetLocation(Location(g_sectorGrid.GetX0(), g_sectorGrid.GetY0(), 0));
}
// getMasterObjLoc (n) -> the n-th tile east of the corner for n 0 to 127, else (-1, -1, 0).
void GetMasterObjLoc(BuiltinCall& c) {
    const s32 n = c.Int(0);
    c.SetLocation(n >= 0 && n < kMasterObjects
                      ? Location(g_sectorGrid.GetX0() + n, g_sectorGrid.GetY0(), 0)
                      : Location(-1, -1, 0));
}

void NumInContainer(BuiltinCall& c) {
    CItem* o = Object(c, "numInContainer", ScriptObjectKind::Container);
    // AsContainer() is used without a null test because Object was asked for a container.
    c.SetInt(o ? o->AsContainer()->CountItems(false) : 0);
}

// A campfire in the cells around the player.
int NearCampfire(CItem* player) {
    int cells[kCampCells + 1];
    g_sectorGrid.CellsInRange(player->GetWorldLocation(), kCampRadius, cells, kCampCells + 1);
    // Whole cells are searched and no distance is measured, so a campfire a little beyond 8 tiles
    // still counts when its cell is in the list. The loop has no other stop than the -1 mark.
    for (int i = 0; cells[i] != -1; ++i) {
        for (CItem* o = g_sectorGrid.GetCell(cells[i])->objects; o; o = o->GetNextSibling())
            if (o->GetType() == kCampfire) return 1;
    }
    return 0;
}
void IsInCamp(BuiltinCall& c) {
    c.SetInt(CheckObject(static_cast<u32>(c.Int(0)), NearCampfire, "isInCamp",
                         ScriptObjectKind::Player));
}

void GetMovementType(BuiltinCall& c) {
    CMobile* m = Mobile(c, "getMovementType");
    // Only the low byte reaches the script: a stored 0x103 would read as 3.
    c.SetInt(m ? m->GetMoveType() & 0xFF : 0);
}
void SetMovementType(BuiltinCall& c) {
    CMobile* m = Mobile(c, "setMovementType");
    // Numbers outside 0 to 9 are ignored and the movement type stays as it was.
    if (m && c.Int(1) >= 0 && c.Int(1) <= 9) m->SetMoveType(c.Int(1));
}
void GetMoney(BuiltinCall& c) {
    CMobile* m = Mobile(c, "getMoney");
    // The same count as getGeneric with type 3821.
    c.SetInt(m ? m->CountCarried(kGoldCoin) : 0);
}
void GetGeneric(BuiltinCall& c) {
    CMobile* m = Mobile(c, "getGeneric");
    c.SetInt(m ? m->CountCarried(c.Int(1)) : 0);
}

int ArmourOf(CItem* m) {
    return m->AsMobile()->GetArmorRating();
}
void GetAC(BuiltinCall& c) {
    c.SetInt(CheckObject(static_cast<u32>(c.Int(0)), ArmourOf, "getAC", ScriptObjectKind::Mobile));
}

// The graphic of the shield layer, or 0.
int ShieldOf(CItem* m) {
    CItem* shield = m->AsMobile()->GetLayer(kShieldLayer);
    return shield ? shield->GetType() : 0;
}

// A virtue guard: the side's shield in hand, or the side's variable while the callback that
// ends it is pending. A variable left without its callback is stale: it goes, and the answer
// is 0.
struct Side {
    // Two graphics count for a side. A side with a single one repeats it, as kChaos does with
    // 7107, so IsOfSide needs no special case.
    u16 shields[2];
    const char* variable;
    s32 action;
};
constexpr Side kOrder = {{7108, 7109}, "order", 19};
constexpr Side kChaos = {{7107, 7107}, "chaos", 18};

// With shield 7108 and kOrder the answer is 1 at once and the variable is not looked at. With no
// shield, ShieldOf gives 0, which matches neither side, and the variable and its callback decide.
int IsOfSide(CItem* m, const Side& side) {
    const int shield = ShieldOf(m);
    if (shield == side.shields[0] || shield == side.shields[1]) return 1;
    // Only the presence of an int variable matters, not its value.
    s32 ignored = 0;
    if (!ObjVars::GetInt(m->ScriptAttachments(), side.variable, ignored)) return 0;
    if (HasCallback(m->TimedCallbacks(), side.action, 0)) return 1;
    // This makes the question change the object: asking isOrderGuard, isChaosGuard or
    // isVirtueGuard can remove a variable.
    ObjVars::Remove(m->ScriptAttachments(), side.variable);
    return 0;
}
int IsOrder(CItem* m) {
    return IsOfSide(m, kOrder);
}
int IsChaos(CItem* m) {
    return IsOfSide(m, kChaos);
}
int IsVirtue(CItem* m) {
    // Chaos is asked only when order says no, so a mobile of the order side keeps any leftover
    // chaos variable through this call.
    return IsOrder(m) || IsChaos(m) ? 1 : 0;
}
int HasVirtueShield(CItem* m) {
    const int shield = ShieldOf(m);
    // The range covers the shields of both sides. Unlike IsVirtue, the variables do not count
    // here.
    return shield >= 7107 && shield <= 7109 ? 1 : 0;
}
int Ridable(CItem* m) {
    return m->AsMobile()->IsRidable() ? 1 : 0;
}
int Riding(CItem* m) {
    return m->AsMobile()->IsMounted() ? 1 : 0;
}
// Not a pure test: it dismounts the rider and passes on what Dismount answered.
int Unride(CItem* m) {
    return m->AsMobile()->Dismount();
}

// Makes a builtin out of each test function. The name comes from the called record, so one body
// serves them all. The mobile kind must stay, since the tests use AsMobile() without a null test.
template <int (*Test)(CItem*)>
void MobileTest(BuiltinCall& c) {
    c.SetInt(
        CheckObject(static_cast<u32>(c.Int(0)), Test, c.record.name, ScriptObjectKind::Mobile));
}

// In each signature the first letter is the result and the rest are the arguments: "ioi" for
// getGeneric is an int from an object and an int, and "vo" returns nothing. A handler must read
// its arguments in that order.
constexpr BuiltinBinding kBindings[] = {
    {"getObjType", "io", GetObjType},
    {"getValue", "io", GetValue},
    {"makeValueless", "io", MakeValueless},
    {"getWeight", "io", GetWeight},
    {"returnObject", "vo", ReturnObject},
    {"getLocation", "co", GetLocation},
    {"whereIs", "co", WhereIs},
    {"getRelayLoc", "co", GetRelayLoc},
    {"getMasterObjLoc", "ci", GetMasterObjLoc},
    {"numInContainer", "io", NumInContainer},
    {"isInCamp", "io", IsInCamp},
    {"getMovementType", "io", GetMovementType},
    {"setMovementType", "voi", SetMovementType},
    {"getMoney", "io", GetMoney},
    {"getGeneric", "ioi", GetGeneric},
    {"getAC", "io", GetAC},
    {"isOrderGuard", "io", MobileTest<IsOrder>},
    {"isChaosGuard", "io", MobileTest<IsChaos>},
    {"isUsingVirtueShield", "io", MobileTest<HasVirtueShield>},
    {"isVirtueGuard", "io", MobileTest<IsVirtue>},
    {"isRidable", "io", MobileTest<Ridable>},
    {"isRiding", "io", MobileTest<Riding>},
    {"unRide", "io", MobileTest<Unride>},
};

}  // namespace

// The span only points at the table, which has static storage and so outlives every caller.
std::span<const BuiltinBinding> ObjectInfoBuiltins() {
    return kBindings;
}
