// Kind tests and small queries: what kind of object a serial names, whether a player is on
// line, how loaded a mobile is, and the script's random numbers. An object that does not
// resolve answers 0 (getEncumbrance -1).
#include <string>

#include "core/log_sink.h"
#include "core/random_numbers.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/container.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"

namespace {

// The one-line tests: the check validator under the builtin's own name.
template <bool (CItem::*Test)() const>
int Ask(CItem* object) {
    return (object->*Test)() ? 1 : 0;
}
int AskIsPlayer(CItem* object) {
    return object->IsPlayer() ? 1 : 0;
}

#define ZQ_KIND_TEST(Name, diagnostic, predicate)                                 \
    void Name(BuiltinCall& c) {                                                   \
        c.SetInt(CheckObject(static_cast<u32>(c.Int(0)), predicate, diagnostic)); \
    }
ZQ_KIND_TEST(IsMobile, "isMobile", Ask<&CItem::IsMobile>)
ZQ_KIND_TEST(IsPlayer, "isPlayer", AskIsPlayer)
ZQ_KIND_TEST(IsSpellbook, "isSpellbook", Ask<&CItem::IsSpellbook>)
ZQ_KIND_TEST(IsContainer, "isContainer", Ask<&CItem::IsContainer>)
ZQ_KIND_TEST(IsRealContainer, "isRealContainer", Ask<&CItem::IsUsableContainer>)
ZQ_KIND_TEST(IsMap, "isMap", Ask<&CItem::IsMap>)
ZQ_KIND_TEST(IsNPC, "isNPC", Ask<&CItem::IsNPC>)
ZQ_KIND_TEST(IsShopkeeper, "isShopKeeper", Ask<&CItem::IsShopKeeper>)
ZQ_KIND_TEST(IsGuard, "isGuard", Ask<&CItem::IsGuard>)
ZQ_KIND_TEST(IsDead, "isDead", Ask<&CItem::IsGhost>)
ZQ_KIND_TEST(IsInContainer, "isInContainer", Ask<&CItem::IsContained>)
ZQ_KIND_TEST(IsEquipped, "isEquipped", Ask<&CItem::IsEquipped>)
#undef ZQ_KIND_TEST

// The tests of an object against a mobile (whether it may move, use or see it).
template <bool (CItem::*Test)(CMobile*) const>
void AskWithMobile(BuiltinCall& c, const char* who) {
    CItem* object = ResolveObject(static_cast<u32>(c.Int(0)), who);
    CItem* mobile = ResolveObject(static_cast<u32>(c.Int(1)), who, ScriptObjectKind::Mobile);
    c.SetInt(object && mobile && (object->*Test)(mobile->AsMobile()) ? 1 : 0);
}
void IsMoveable(BuiltinCall& c) {
    AskWithMobile<&CItem::IsMovableBy>(c, "isMoveable");
}
void IsFreelyUsable(BuiltinCall& c) {
    AskWithMobile<&CItem::IsFreelyUsable>(c, "isFreelyUsable");
}
void IsFreelyViewable(BuiltinCall& c) {
    AskWithMobile<&CItem::IsFreelyViewable>(c, "isFreelyViewable");
}

CMobile* Mobile(BuiltinCall& c, int arg, const char* who) {
    CItem* m = ResolveObject(static_cast<u32>(c.Int(arg)), who, ScriptObjectKind::Mobile);
    return m ? m->AsMobile() : nullptr;
}

void IsHuman(BuiltinCall& c) {
    CMobile* m = Mobile(c, 0, nullptr);
    c.SetInt(m && m->IsHuman() ? 1 : 0);
}
void IsHumanBodyType(BuiltinCall& c) {
    CMobile* m = Mobile(c, 0, nullptr);
    c.SetInt(m && m->IsHumanBody() ? 1 : 0);
}

// A player, placed or not.
CPlayer* AnyPlayer(BuiltinCall& c) {
    const u32 serial = static_cast<u32>(c.Int(0));
    CItem* object = serial ? g_objectManager.FindBySerial(serial) : nullptr;
    return object ? object->AsPlayer() : nullptr;
}

void IsOnline(BuiltinCall& c) {
    CPlayer* p = AnyPlayer(c);
    c.SetInt(p && p->HasFlag(kPlayerLoggedIn) ? 1 : 0);
}

// A character whose owner has gone but which still stands in the world (its delayed log-out
// running) leaves now, as if the delay had run out.
void RemovePlayerFromGame(BuiltinCall& c) {
    CPlayer* p = AnyPlayer(c);
    if (!p || p->HasFlag(kPlayerLoggedIn) || p->HasFlag(kPlayerLoggedOut)) {
        c.SetInt(0);
        return;
    }
    p->GoLoggedOut();
    c.SetInt(1);
}

// The weight a mobile carries as a percentage of what it can carry; -1 when unusable.
void GetEncumbrance(BuiltinCall& c) {
    CMobile* m = Mobile(c, 0, "getEncumbrance");
    if (!m) {
        c.SetInt(-1);
        return;
    }
    const int most = m->GetMaxWeight();
    c.SetInt(static_cast<s32>(s64(m->GetWeight()) * 100 / (most == 0 ? 1 : most)));
}

void ContainedBy(BuiltinCall& c) {
    CItem* object = ResolveObject(static_cast<u32>(c.Int(0)), "containedBy");
    CItem* holder = object && object->IsContained() ? object->GetContainer() : nullptr;
    c.SetInt(holder ? static_cast<s32>(holder->GetSerial()) : 0);
}

void IsNoDrawTypeBuiltin(BuiltinCall& c) {
    const s32 type = c.Int(0);
    c.SetInt(type >= 0 && type <= 16383 && IsNoDrawType(type) ? 1 : 0);
}

void Random(BuiltinCall& c) {
    c.SetInt(RandomRange(c.Int(0), c.Int(1)));
}

// More dice than this are refused, as template dice refuse them.
constexpr s32 kMostDice = 1000;

void DiceBuiltin(BuiltinCall& c) {
    if (c.Int(0) > kMostDice) {
        GetLogSink().LogRepeating(
            "dice", 0, 0, 0, "", "script", "error",
            ("dice: " + std::to_string(c.Int(0)) + " dice are too many").c_str());
        c.SetInt(0);
        return;
    }
    c.SetInt(RollDiceSum(c.Int(0), c.Int(1)));
}

constexpr BuiltinBinding kBindings[] = {
    {"isMobile", "io", IsMobile},
    {"isPlayer", "io", IsPlayer},
    {"isSpellbook", "io", IsSpellbook},
    {"isContainer", "io", IsContainer},
    {"isRealContainer", "io", IsRealContainer},
    {"isMap", "io", IsMap},
    {"isNPC", "io", IsNPC},
    {"isShopkeeper", "io", IsShopkeeper},
    {"isGuard", "io", IsGuard},
    {"isDead", "io", IsDead},
    {"isInContainer", "io", IsInContainer},
    {"isEquipped", "io", IsEquipped},
    {"isMoveable", "ioo", IsMoveable},
    {"isFreelyUsable", "ioo", IsFreelyUsable},
    {"isFreelyViewable", "ioo", IsFreelyViewable},
    {"isHuman", "io", IsHuman},
    {"isHumanBodyType", "io", IsHumanBodyType},
    {"isOnline", "io", IsOnline},
    {"removePlayerFromGame", "io", RemovePlayerFromGame},
    {"getEncumbrance", "io", GetEncumbrance},
    {"containedBy", "oo", ContainedBy},
    {"isNoDrawType", "ii", IsNoDrawTypeBuiltin},
    {"random", "iii", Random},
    {"dice", "iii", DiceBuiltin},
};

}  // namespace

std::span<const BuiltinBinding> KindTestBuiltins() {
    return kBindings;
}
