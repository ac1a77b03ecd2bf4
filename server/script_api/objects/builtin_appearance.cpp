// Appearance, sound and animation builtins: scripts re-type and re-colour objects, change a
// mobile's speech hue, animate mobiles and play sounds and music. A changed object is taken
// out quietly and put back where it was, which shows its new look to the players near it.
// Sounds and animations go out at once, or into the open effect sequence.
#include "server/net/senders/sound_senders.h"
#include "server/rules/effects.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/world_bounds.h"
#include "server/world/players/player.h"

namespace {

// The largest type a script may set; 0x4000 itself is stored as the replacement graphic.
constexpr s32 kLargestType = 16384;

CItem* Object(BuiltinCall& c, const char* who, ScriptObjectKind kind = ScriptObjectKind::Any) {
    return ResolveObject(static_cast<u32>(c.Int(0)), who, kind);
}

// Out quietly and back to its place; a handler that deleted it on the way ends the refresh.
void Refresh(CItem* object) {
    const u32 serial = object->GetSerial();
    object->RemoveFromWorldQuiet();
    if (g_objectManager.FindBySerial(serial) == object) object->ReturnToLastPlace();
}

// setType (object, type): a ghost player is brought back to life first; a generic object that
// held a whole unit of its old type and holds none of the new type's needs is given the new
// type's needs for as many units as it held. Such an object is not re-typed while the world
// holds as many resource entries as scripts may add (server/world/objects/world_bounds.h).
void SetType(BuiltinCall& c) {
    CItem* object = Object(c, "setType");
    const s32 type = c.Int(1);
    if (!object || type > kLargestType) return;
    if (object->IsGeneric() && !ScriptMayAdd(WorldBound::kResourceEntries, c.record.name)) return;
    const u32 serial = object->GetSerial();
    if (CPlayer* player = object->AsPlayer(); player && player->IsGhost()) {
        if (!player->Resurrect(0) || g_objectManager.FindBySerial(serial) != object) return;
    }
    const bool generic = object->IsGeneric();
    const int units = generic ? object->CountResourceUnits() : 0;
    const bool heldWhole = generic && object->HasRequiredResources();
    object->RemoveFromWorldQuiet();
    if (g_objectManager.FindBySerial(serial) != object) return;
    object->SetType(type);
    if (heldWhole && !object->HasRequiredResources()) {
        object->ClearResources();
        object->AddTypeResources(object->GetCreationLocation(), units);
    }
    object->ReturnToLastPlace();
}

void SetHue(BuiltinCall& c) {
    if (CItem* object = Object(c, "setHue")) {
        object->SetHue(static_cast<u16>(c.Int(1)));
        Refresh(object);
    }
}

// setPartialHue (object, hue): a mobile keeps the hue with bit 0x8000 set.
void SetPartialHue(BuiltinCall& c) {
    if (CItem* object = Object(c, "setHue")) {
        const u16 hue = static_cast<u16>(c.Int(1));
        object->SetHue(object->IsMobile() ? hue | 0x8000 : hue);
        Refresh(object);
    }
}

void GetHue(BuiltinCall& c) {
    CItem* object = Object(c, "getHue");
    c.SetInt(object ? object->GetHue() : 0);
}

void GetDefaultTextHue(BuiltinCall& c) {
    CItem* m = Object(c, "getDefaultTextHue", ScriptObjectKind::Mobile);
    c.SetInt(m ? m->AsMobile()->GetDefaultTextHue() : 0);
}
void SetDefaultTextHue(BuiltinCall& c) {
    if (CItem* m = Object(c, "setDefaultTextHue", ScriptObjectKind::Mobile))
        m->AsMobile()->SetDefaultTextHue(c.Int(1));
}

// animateMobile (mobile, action, frames, repeats, direction, repeat flag).
void AnimateMobileBuiltin(BuiltinCall& c) {
    if (CItem* m = Object(c, "animateMobile", ScriptObjectKind::Mobile))
        AnimateMobile(*m->AsMobile(), c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5));
}

void Sfx(BuiltinCall& c) {
    PlaySfx(c.Loc(0), c.Int(1), c.Int(2));
}

CPlayer* Player(BuiltinCall& c, const char* who) {
    CItem* p = Object(c, who, ScriptObjectKind::Player);
    return p ? p->AsPlayer() : nullptr;
}
void SfxTo(BuiltinCall& c) {
    if (CPlayer* p = Player(c, "sfxTo")) PlaySfxTo(*p, c.Int(1), c.Int(2));
}
void MusicTo(BuiltinCall& c) {
    if (CPlayer* p = Player(c, "musicTo")) PlayMusicForPlayer(*p, c.Int(1));
}

constexpr BuiltinBinding kBindings[] = {
    {"setType", "voi", SetType},
    {"setHue", "voi", SetHue},
    {"setPartialHue", "voi", SetPartialHue},
    {"getHue", "io", GetHue},
    {"getDefaultTextHue", "io", GetDefaultTextHue},
    {"setDefaultTextHue", "voi", SetDefaultTextHue},
    {"animateMobile", "voiiiii", AnimateMobileBuiltin},
    {"sfx", "vcii", Sfx},
    {"sfxTo", "voii", SfxTo},
    {"musicTo", "voi", MusicTo},
};

}  // namespace

std::span<const BuiltinBinding> AppearanceBuiltins() {
    return kBindings;
}
