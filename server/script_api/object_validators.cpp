/*
 * Turns a serial into a pointer to a usable object of the wanted kind, or into null with a message
 * left behind. The public resolvers and checkers all end in Resolve, which looks the serial up,
 * refuses detached objects, tests the kind and formats the message. The typed resolvers then cast
 * the result, while the checkers run a callback on it and answer 0 if there is nothing to run it
 * on. The message sits in one shared buffer that a success does not clear, so it says something
 * about a call only right after that call failed.
 */
#include "server/script_api/object_validators.h"

#include <cstdio>

#include "server/world/items/container.h"
#include "server/world/items/item.h"
#include "server/world/items/weapon.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"

namespace {

// The graphics of a book a player can write in.
constexpr u16 kWritableBookGraphics[] = {4081, 4082};

// The graphic is compared at full int width, so 69617 (65536 + 4081) does not match 4081.
bool IsWritableBookGraphic(int graphic) {
    for (u16 g : kWritableBookGraphics) {
        if (graphic == g) return true;
    }
    return false;
}

bool IsOfKind(const CItem& item, ScriptObjectKind kind) {
    switch (kind) {
        case ScriptObjectKind::Any:
            return true;
        case ScriptObjectKind::Player:
            return item.IsPlayer();
        case ScriptObjectKind::Weapon:
            return item.IsWeapon();
        case ScriptObjectKind::Mobile:
            return item.IsMobile();
        case ScriptObjectKind::Npc:
            return item.IsNPC();
        case ScriptObjectKind::Container:
            return item.IsContainer();
        case ScriptObjectKind::Corpse:
            return item.IsCorpse();
        case ScriptObjectKind::Map:
            return item.IsMap();
        case ScriptObjectKind::Book:
            // A book is recognised by its graphic alone, whatever the class of the object.
            return IsWritableBookGraphic(item.GetType());
    }
    // Reached only by a value outside the listed kinds, which then matches no object.
    return false;
}

// What a failed validation says, per kind: when resolving and when checking.
struct KindDiagnostics {
    // Both texts are used as printf formats with a single string argument, so each must hold
    // exactly one %s.
    ScriptObjectKind kind;
    const char* resolve;
    const char* check;
};

// The Any row must stay first, because DiagnosticsOf falls back on it for a kind without a row.
constexpr KindDiagnostics kDiagnostics[] = {
    {ScriptObjectKind::Any, "%s: object id is invalid.\n", "%s: tried to check invalid object.\n"},
    {ScriptObjectKind::Weapon, "%s: weapon id is invalid.\n",
     "%s: tried to check invalid weapon.\n"},
    {ScriptObjectKind::Mobile, "%s: mobile id is invalid.\n",
     "%s: tried to check invalid mobile.\n"},
    {ScriptObjectKind::Npc, "%s: NPC id is invalid.\n", "%s: tried to check invalid NPC.\n"},
    {ScriptObjectKind::Container, "%s: container id is invalid.\n",
     "%s: tried to check invalid container.\n"},
    {ScriptObjectKind::Player, "%s: player id is invalid.\n",
     "%s: tried to check invalid player.\n"},
    {ScriptObjectKind::Corpse, "%s: id is invalid.\n", "%s: tried to check invalid corpse.\n"},
    {ScriptObjectKind::Map, "%s: map id is invalid.\n", "%s: tried to check invalid map.\n"},
    {ScriptObjectKind::Book, "%s: RWBook id is invalid.\n", "%s: tried to check invalid RWBook.\n"},
};

const KindDiagnostics& DiagnosticsOf(ScriptObjectKind kind) {
    for (const KindDiagnostics& d : kDiagnostics) {
        if (d.kind == kind) return d;
    }
    return kDiagnostics[0];
}

char g_diagnostic[256];

CItem* Resolve(u32 serial, ScriptObjectKind kind, const char* format, const char* who) {
    CItem* object = serial ? g_objectManager.FindBySerial(serial) : nullptr;
    // A detached object counts as not found, even though its serial still leads to it.
    if (object && !object->IsDetached() && IsOfKind(*object, kind)) return object;
    // A null name is replaced because passing null to %s is undefined. Text beyond 255 characters
    // is cut off, and the buffer stays terminated.
    std::snprintf(g_diagnostic, sizeof g_diagnostic, format, who ? who : "(null)");
    return nullptr;
}

}  // namespace

CItem* ResolveObject(u32 serial, const char* who, ScriptObjectKind kind) {
    return Resolve(serial, kind, DiagnosticsOf(kind).resolve, who);
}

// Answers 0 for a failed validation, for a null predicate and for a predicate that returns 0; the
// caller cannot tell these apart from the result.
int CheckObject(u32 serial, ObjectPredicate predicate, const char* who, ScriptObjectKind kind) {
    CItem* object = Resolve(serial, kind, DiagnosticsOf(kind).check, who);
    return object && predicate ? predicate(object) : 0;
}

// The kind test has already passed when AsMobile is called, so the cast matches the object's kind.
// The other typed resolvers follow the same pattern.
CMobile* ResolveMobile(u32 serial, const char* who) {
    CItem* m = ResolveObject(serial, who, ScriptObjectKind::Mobile);
    return m ? m->AsMobile() : nullptr;
}

CPlayer* ResolvePlayer(u32 serial, const char* who) {
    CItem* p = ResolveObject(serial, who, ScriptObjectKind::Player);
    return p ? p->AsPlayer() : nullptr;
}

CWeapon* ResolveWeapon(u32 serial, const char* who) {
    CItem* w = ResolveObject(serial, who, ScriptObjectKind::Weapon);
    return w ? w->AsWeapon() : nullptr;
}

CContainer* ResolveContainer(u32 serial, const char* who) {
    CItem* c = ResolveObject(serial, who, ScriptObjectKind::Container);
    return c ? c->AsContainer() : nullptr;
}

int CheckMobile(u32 serial, MobileReader read, const char* who) {
    const ScriptObjectKind kind = ScriptObjectKind::Mobile;
    CItem* m = Resolve(serial, kind, DiagnosticsOf(kind).check, who);
    // The cast is dereferenced without a null test, which relies on AsMobile being non-null
    // wherever IsMobile is true.
    return m && read ? read(*m->AsMobile()) : 0;
}

// Hands out the shared buffer itself, which is an empty string until the first failure. Copy the
// text if it must outlive the next failed validation.
const char* LastValidatorDiagnostic() {
    return g_diagnostic;
}
