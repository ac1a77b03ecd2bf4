// Goods, giving, player account and corpse builtins: generic goods (coins and other stacked
// graphics) taken out of what a mobile carries into a container, onto the ground or into
// nothing; an item handed into a mobile's pack; a player's account, character slot, play age
// and war mode; invulnerability; a corpse's body. Serials answer 0 when nothing was done.
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/container.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/world_bounds.h"
#include "server/world/players/player.h"

namespace {

constexpr int kBackpackLayer = 21;
constexpr int kGold = 3821;
const Location kAnywhereInside(-1, -1, 0);

u32 Serial(BuiltinCall& c, int arg) {
    return static_cast<u32>(c.Int(arg));
}
s32 SerialOf(const CItem* object) {
    return object ? static_cast<s32>(object->GetSerial()) : 0;
}

// The first usable container the mobile wears, other than `except`.
CItem* WornContainer(const CMobile& m, const CItem* except = nullptr) {
    for (int layer = 0; layer <= kLastSearchedLayer; ++layer) {
        CItem* worn = m.GetLayer(layer);
        if (worn && worn != except && worn->IsUsableContainer()) return worn;
    }
    return nullptr;
}

void GetBackpack(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c, 0), "getBackpack");
    CItem* pack = m ? m->GetLayer(kBackpackLayer) : nullptr;
    if (m && !(pack && pack->IsUsableContainer())) pack = WornContainer(*m);
    c.SetInt(SerialOf(pack));
}

// Only stacked graphics count as goods.
bool IsGoods(int graphic) {
    return (GetTileInfo(graphic).flags & kTileGeneric) != 0;
}

// Goods that found no place go back into the mobile's pack, or to its feet: never nowhere.
void GiveBack(CItem* goods, CMobile* m, u32 mobileSerial) {
    if (!goods->IsDetached()) return;
    if (IsObjectAlive(mobileSerial, m) && !m->IsDetached()) {
        goods->PutInPack(m);
    } else {
        goods->DeleteSelf();
    }
}

// (container, mobile, graphic, amount): a shopkeeper short of coins pays gold from its bank.
// The goods taken may be a pile split off another: a new item, which the world's bounds may
// refuse (as in the next row).
void TransferGenericToContainer(BuiltinCall& c) {
    const s32 amount = c.Int(3);
    if (amount < 1) {
        c.SetInt(0);
        return;
    }
    CContainer* into = ResolveContainer(Serial(c, 0), "transferGenericToContainer");
    CMobile* m = ResolveMobile(Serial(c, 1), "transferGenericToContainer");
    const int graphic = c.Int(2);
    if (!into || !m || !IsGoods(graphic) || ContainerDepth(*into) >= kMaxContainerDepth ||
        !ScriptMayAddItem(c.record.name)) {
        c.SetInt(0);
        return;
    }
    const u32 intoSerial = into->GetSerial();
    const u32 mobileSerial = m->GetSerial();
    CItem* goods = m->TakeCarried(graphic, amount);
    if (!goods && m->IsShopKeeper() && graphic == kGold) goods = m->WithdrawFromBank(amount);
    if (!goods) {
        c.SetInt(0);
        return;
    }
    const u32 goodsSerial = goods->GetSerial();
    if (!IsObjectAlive(intoSerial, into) || !goods->AddToContainer(into, kAnywhereInside)) {
        if (IsObjectAlive(goodsSerial, goods)) GiveBack(goods, m, mobileSerial);
        c.SetInt(0);
        return;
    }
    c.SetInt(static_cast<s32>(goodsSerial));
}

// (place, mobile, graphic, amount)
void TransferGenericToWorld(BuiltinCall& c) {
    const Location at = c.Loc(0);
    const s32 amount = c.Int(3);
    CMobile* m = amount >= 1 && g_sectorGrid.Contains(at.x, at.y)
                     ? ResolveMobile(Serial(c, 1), "transferGenericToWorld")
                     : nullptr;
    const int graphic = c.Int(2);
    CItem* goods = m && IsGoods(graphic) && ScriptMayAddItem(c.record.name)
                       ? m->TakeCarried(graphic, amount)
                       : nullptr;
    if (goods) goods->PlaceInWorld(at);
    c.SetInt(SerialOf(goods));
}

// (mobile, graphic, amount): the goods are gone. Any graphic counts here.
void DestroyGeneric(BuiltinCall& c) {
    CMobile* m = ResolveMobile(Serial(c, 0), "destroyGeneric");
    if (CItem* goods = m ? m->TakeCarried(c.Int(1), c.Int(2)) : nullptr) goods->DeleteSelf();
}

// Whether `inner` is `outer` or lies anywhere inside it (a mobile's worn things included).
bool IsWithin(const CItem* inner, const CItem* outer) {
    int depth = 0;
    for (const CItem* up = inner; up && depth <= kMaxContainerDepth; up = up->GetContainer()) {
        if (up == outer) return true;
        ++depth;
    }
    return false;
}

// (mobile, object): into the mobile's first worn container that is not the object; the answer
// is that container. Nothing moves into itself: not a mobile into its own pack, nor an
// object into a container it holds.
void GiveItem(BuiltinCall& c) {
    CMobile* m = ResolveMobile(Serial(c, 0), "giveItem");
    CItem* object = ResolveObject(Serial(c, 1), "giveItem");
    CItem* pack = m && object ? WornContainer(*m, object) : nullptr;
    if (!pack || IsWithin(pack, object) || !FitsDepthBound(*pack, *object)) {
        c.SetInt(0);
        return;
    }
    const u32 objectSerial = object->GetSerial();
    const u32 packSerial = pack->GetSerial();
    object->RemoveFromWorld();
    if (!IsObjectAlive(objectSerial, object)) {
        c.SetInt(0);
        return;
    }
    if (!IsObjectAlive(packSerial, pack) || !object->AddToContainer(pack, kAnywhereInside)) {
        if (IsObjectAlive(objectSerial, object) && object->IsDetached())
            object->ReturnToLastPlace();
        c.SetInt(0);
        return;
    }
    c.SetInt(static_cast<s32>(packSerial));
}

void GetAccountNum(BuiltinCall& c) {
    const CPlayer* p = ResolvePlayer(Serial(c, 0), "getAccountNum");
    c.SetInt(p ? static_cast<s32>(p->GetAccountKey()) : 0);
}
void GetCharacterNum(BuiltinCall& c) {
    const CPlayer* p = ResolvePlayer(Serial(c, 0), "getCharacterNum");
    c.SetInt(p ? static_cast<s32>(p->GetCharacterKey()) : 0);
}
void GetPlayAge(BuiltinCall& c) {
    const CPlayer* p = ResolvePlayer(Serial(c, 0), "getPlayAge");
    c.SetInt(p ? static_cast<s32>(p->GetPlayAge()) : 0);
}
void GetCombatMode(BuiltinCall& c) {
    const CPlayer* p = ResolvePlayer(Serial(c, 0), "getCombatMode");
    c.SetInt(p && p->HasStatusFlag(kMobileFighting) ? 1 : 0);
}
void IsInvulnerable(BuiltinCall& c) {
    const CMobile* m = ResolveMobile(Serial(c, 0), "isInvulnerable");
    c.SetInt(m && m->IsInvulnerable() ? 1 : 0);
}
void MakeInvulnerable(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c, 0), "makeInvulnerable")) m->MakeInvulnerable();
}
void MakeVulnerable(BuiltinCall& c) {
    if (CMobile* m = ResolveMobile(Serial(c, 0), "makeVulnerable")) m->MakeVulnerable();
}
void IsCorpse(BuiltinCall& c) {
    c.SetInt(ResolveObject(Serial(c, 0), "isCorpse", ScriptObjectKind::Corpse) ? 1 : 0);
}
void GetCorpseBodyType(BuiltinCall& c) {
    const CItem* corpse =
        ResolveObject(Serial(c, 0), "getCorpseBodyType", ScriptObjectKind::Corpse);
    c.SetInt(corpse ? static_cast<const CCorpse*>(corpse)->GetCorpseType() : 0);
}

constexpr BuiltinBinding kBindings[] = {
    {"getBackpack", "oo", GetBackpack},
    {"transferGenericToContainer", "oooii", TransferGenericToContainer},
    {"transferGenericToWorld", "ocoii", TransferGenericToWorld},
    {"destroyGeneric", "voii", DestroyGeneric},
    {"giveItem", "ooo", GiveItem},
    {"getAccountNum", "io", GetAccountNum},
    {"getCharacterNum", "io", GetCharacterNum},
    {"getPlayAge", "io", GetPlayAge},
    {"getCombatMode", "io", GetCombatMode},
    {"isInvulnerable", "io", IsInvulnerable},
    {"makeInvulnerable", "vo", MakeInvulnerable},
    {"makeVulnerable", "vo", MakeVulnerable},
    {"isCorpse", "io", IsCorpse},
    {"getCorpseBodyType", "io", GetCorpseBodyType},
};

}  // namespace

std::span<const BuiltinBinding> GoodsBuiltins() {
    return kBindings;
}
