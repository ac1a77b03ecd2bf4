// Containment and bank builtins: what a mobile carries and wears and what a container holds,
// the outermost holder of an item, units gathered out of a container, and gold and objects
// moved between a mobile and its bank box.
//
// The searches look at a mobile's layers 0-25 only (26-28 hold a vendor's stock, 29 is the bank
// box) and go depth first: each child, then everything inside it, before the next child. They
// keep their stack on the heap (FindInside), so bags nested to any depth are searched.
#include "script/language/script_value.h"
#include "script/runtime/builtin_binding.h"
#include "script/runtime/script_list.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/container.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/world_bounds.h"

namespace {

CItem* Object(BuiltinCall& c, int arg, const char* who,
              ScriptObjectKind kind = ScriptObjectKind::Any) {
    return ResolveObject(static_cast<u32>(c.Int(arg)), who, kind);
}
CMobile* Mobile(BuiltinCall& c, int arg, const char* who) {
    return ResolveMobile(static_cast<u32>(c.Int(arg)), who);
}
// The object of the serial, placed or not (the rows that ask only that it exists).
CItem* Existing(BuiltinCall& c, int arg) {
    const u32 serial = static_cast<u32>(c.Int(arg));
    return serial ? g_objectManager.FindBySerial(serial) : nullptr;
}
s32 SerialOf(const CItem* item) {
    return item ? static_cast<s32>(item->GetSerial()) : 0;
}

// The first item of the test inside the container, or (when `self` is set) the item itself.
template <typename Test>
CItem* FindAtOrInside(CItem* item, bool self, Test test) {
    if (self && test(item)) return item;
    const CContainer* container = item->AsContainer();
    return container ? FindInside(*container, test) : nullptr;
}
// What a mobile wears on layers 0-25, each with everything inside it, in layer order.
template <typename Test>
CItem* FindWorn(const CMobile& mobile, Test test) {
    for (int layer = 0; layer <= kLastSearchedLayer; ++layer) {
        CItem* worn = mobile.GetLayer(layer);
        if (CItem* found = worn ? FindAtOrInside(worn, true, test) : nullptr) return found;
    }
    return nullptr;
}
auto SerialIs(u32 serial) {
    return [serial](const CItem* item) { return item->GetSerial() == serial; };
}
auto TypeIs(s32 type) {
    return [type](const CItem* item) { return item->GetType() == type; };
}

// ---------------------------------------------------------------- searches

// hasObj (mobile, object): worn or inside something worn; the object need not exist.
void HasObj(BuiltinCall& c) {
    CMobile* m = Mobile(c, 0, "hasObj");
    c.SetInt(m && FindWorn(*m, SerialIs(static_cast<u32>(c.Int(1)))) ? 1 : 0);
}
void HasObjType(BuiltinCall& c) {
    CMobile* m = Mobile(c, 0, "hasObjType");
    c.SetInt(m && FindWorn(*m, TypeIs(c.Int(1))) ? 1 : 0);
}
// hasObjTypeInBank (mobile, type): anywhere in the bank box.
void HasObjTypeInBank(BuiltinCall& c) {
    CMobile* m = Mobile(c, 0, "hasObjTypeInBank");
    CItem* bank = m ? m->GetLayer(kBankBoxLayer) : nullptr;
    c.SetInt(bank && bank->IsContainer() && FindAtOrInside(bank, false, TypeIs(c.Int(1))) ? 1 : 0);
}
// containsObj (container, object): inside at any depth; the container itself does not count.
void ContainsObj(BuiltinCall& c) {
    CItem* container = Object(c, 0, "containsObj", ScriptObjectKind::Container);
    CItem* object = Object(c, 1, "containsObj");
    c.SetInt(container && object && FindAtOrInside(container, false, SerialIs(object->GetSerial()))
                 ? 1
                 : 0);
}
// containsObjType and takeMoney (container, type): the first of the type inside; nothing moves.
void ContainsObjType(BuiltinCall& c) {
    CItem* container = Object(c, 0, "containsObjType", ScriptObjectKind::Container);
    c.SetInt(container ? SerialOf(FindAtOrInside(container, false, TypeIs(c.Int(1)))) : 0);
}
// mobileContainsObj (mobile, object): worn, inside something worn, or among what the mobile
// itself holds at any depth.
void MobileContainsObj(BuiltinCall& c) {
    CItem* m = Existing(c, 0);
    CItem* object = Existing(c, 1);
    const CMobile* mobile = m ? m->AsMobile() : nullptr;
    if (!mobile || !object) {
        c.SetInt(0);
        return;
    }
    const auto is = SerialIs(object->GetSerial());
    c.SetInt(FindWorn(*mobile, is) || FindAtOrInside(m, false, is) ? 1 : 0);
}
void MobileContainsObjType(BuiltinCall& c) {
    CItem* m = Existing(c, 0);
    const CMobile* mobile = m ? m->AsMobile() : nullptr;
    if (!mobile) {
        c.SetInt(0);
        return;
    }
    const auto is = TypeIs(c.Int(1));
    CItem* found = FindWorn(*mobile, is);
    c.SetInt(SerialOf(found ? found : FindAtOrInside(m, false, is)));
}

// getObjectsOfTypeIn (list, container, type): appends (the list is not emptied) every object
// of the type inside, each before its contents; for a mobile, what it wears follows in layer
// order, each worn thing before what it holds.
void GetObjectsOfTypeIn(BuiltinCall& c) {
    CScriptList& out = c.List(0);
    CItem* container = Object(c, 1, "getObjectsOfTypeIn", ScriptObjectKind::Container);
    if (!container) return;
    const s32 type = c.Int(2);
    // Collects and goes on: the walk never stops early.
    auto collect = [&](const CItem* item) {
        if (item->GetType() == type && !item->IsDetached())
            out.Append(kTypeObject, ScriptListValue::Int(SerialOf(item)));
        return false;
    };
    FindAtOrInside(container, false, collect);
    if (const CMobile* mobile = container->AsMobile()) {
        for (int layer = 0; layer <= kLastSearchedLayer; ++layer)
            if (CItem* worn = mobile->GetLayer(layer)) FindAtOrInside(worn, true, collect);
    }
}

// getContainersOnMobile (list, mobile): the usable containers it wears, in layer order.
void GetContainersOnMobile(BuiltinCall& c) {
    CScriptList& out = c.List(0);
    out.Clear();
    CItem* m = Existing(c, 1);
    const CMobile* mobile = m ? m->AsMobile() : nullptr;
    if (!mobile) return;
    for (int layer = 0; layer <= kLastSearchedLayer; ++layer) {
        const CItem* worn = mobile->GetLayer(layer);
        if (worn && worn->IsUsableContainer())
            out.Append(kTypeObject, ScriptListValue::Int(SerialOf(worn)));
    }
}

void GetTopmostContainer(BuiltinCall& c) {
    CItem* o = Object(c, 0, "getTopmostContainer");
    CItem* top = nullptr;
    for (CItem* up = o ? o->GetContainer() : nullptr; up; up = up->GetContainer())
        top = up;
    c.SetInt(SerialOf(top));
}

// mobileHasObjWithListObjOfObj (mobile, name, object): the first item worn (or inside
// something worn) whose object list of that name holds the object; the mobile itself is not
// asked.
void MobileHasObjWithListObjOfObj(BuiltinCall& c) {
    c.SetInt(0);
    CMobile* m = Mobile(c, 0, "mobileHasObjWithVarObj");
    const u32 serial = static_cast<u32>(c.Int(2));
    CItem* object = serial ? g_objectManager.FindBySerial(serial) : nullptr;
    if (!m || !object) return;
    for (int layer = 0; layer <= kLastSearchedLayer; ++layer) {
        CItem* worn = m->GetLayer(layer);
        if (CItem* holder = worn ? FindListHolderBelow(worn, c.Str(1).CText(), object) : nullptr) {
            c.SetInt(SerialOf(holder));
            return;
        }
    }
}

// ---------------------------------------------------------------- money and bank

// doTakeMoney (container, type, amount): units of the type gathered out of the containers a
// player could open, into one pile; a pile that ends up nowhere lies at the container's place.
void DoTakeMoney(BuiltinCall& c) {
    c.SetInt(0);
    CItem* container = Object(c, 0, "doTakeMoney", ScriptObjectKind::Container);
    const s32 amount = c.Int(2);
    // The pile gathered is a new item unless one pile held all of it (the world's bounds).
    if (!container || amount <= 0 || !ScriptMayAddItem(c.record.name)) return;
    const Location at = container->GetWorldLocation();
    CItem* pile = container->AsContainer()->TakeAmount(c.Int(1), amount, nullptr);
    if (!pile) return;
    if (pile->IsDetached()) pile->PlaceInWorld(at);
    c.SetInt(SerialOf(pile));
}

// The gold taken out of the bank box, or null when there was none to take.
CItem* TakeFromBank(CMobile& mobile, s32 amount) {
    return amount > 0 ? mobile.WithdrawFromBank(amount) : nullptr;
}
// withdrawFromBank (mobile, amount): the gold goes into the pack; gold the pack refuses goes
// back to the bank rather than being lost. The gold may be a pile split off one in the box: a
// new item, which the world's bounds may refuse.
void WithdrawFromBank(BuiltinCall& c) {
    c.SetInt(0);
    CMobile* m = Mobile(c, 0, "withdrawFromBank");
    CItem* gold = m && ScriptMayAddItem(c.record.name) ? TakeFromBank(*m, c.Int(1)) : nullptr;
    if (!gold) return;
    const u32 serial = gold->GetSerial();
    if (gold->PutInPack(m)) {
        c.SetInt(1);
    } else if (IsObjectAlive(serial, gold)) {
        m->PutMoneyInBank(gold, gold->GetQuantity());
    }
}
void WithdrawAndDestroy(BuiltinCall& c) {
    c.SetInt(0);
    CMobile* m = Mobile(c, 0, "withdrawFromBank");
    CItem* gold = m ? TakeFromBank(*m, c.Int(1)) : nullptr;
    if (!gold) return;
    gold->DeleteSelf();
    c.SetInt(1);
}
// depositIntoBank (mobile, object, n): the bank's answer (-1 all went, -2 part went, 1
// nothing went); 2 when either is unusable. A mobile or the bank box itself never goes into
// a bank box: nothing goes (a box holding what holds it would be lost to the world). Part of
// a pile goes as a new pile split off it, which the world's bounds may refuse: nothing goes.
void DepositIntoBank(BuiltinCall& c) {
    CMobile* m = Mobile(c, 0, "depositIntoBank");
    CItem* object = Object(c, 1, "depositIntoBank");
    if (!m || !object) {
        c.SetInt(2);
        return;
    }
    const bool holdsBank = object->IsMobile() || object->GetEquipLayer() == kBankBoxLayer;
    const bool split = c.Int(2) != object->GetQuantity();
    c.SetInt(holdsBank || (split && !ScriptMayAddItem(c.record.name))
                 ? 1
                 : m->PutMoneyInBank(object, c.Int(2)));
}
void AmtGoldInBank(BuiltinCall& c) {
    CMobile* m = Mobile(c, 0, "amtGoldInBank");
    c.SetInt(m ? m->GetBankGold() : -1);
}
void FixBank(BuiltinCall& c) {
    if (CMobile* m = Mobile(c, 0, "fixBank")) m->EnsureBankBox();
}
// putObjBank (mobile, object): into the bank box (made when missing) as putObjContainer puts
// things into containers; its answer.
void PutObjBank(BuiltinCall& c) {
    FixBank(c);
    CItem* m = Existing(c, 0);
    const CMobile* mobile = m ? m->AsMobile() : nullptr;
    const s32 object = c.Int(1);
    c.args[0].i = object;
    c.args[1].i = SerialOf(mobile ? mobile->GetLayer(kBankBoxLayer) : nullptr);
    static const BuiltinRecord* const putInto = FindBuiltin("putObjContainer", "ioo");
    const BuiltinHandler put = putInto ? BoundHandler(*putInto) : nullptr;
    c.SetInt(0);
    if (put) put(c);
}
// destroyContents (container): a child with a home goes home, the rest is deleted.
void DestroyContents(BuiltinCall& c) {
    if (CItem* container = Object(c, 0, nullptr, ScriptObjectKind::Container))
        container->DeleteContentsOrSendHome();
}

constexpr BuiltinBinding kBindings[] = {
    {"hasObj", "ioo", HasObj},
    {"hasObjType", "ioi", HasObjType},
    {"hasObjTypeInBank", "ioi", HasObjTypeInBank},
    {"containsObj", "ioo", ContainsObj},
    {"containsObjType", "ooi", ContainsObjType},
    {"takeMoney", "ooi", ContainsObjType},
    {"mobileContainsObj", "ioo", MobileContainsObj},
    {"mobileContainsObjType", "ooi", MobileContainsObjType},
    {"getObjectsOfTypeIn", "vloi", GetObjectsOfTypeIn},
    {"getContainersOnMobile", "vlo", GetContainersOnMobile},
    {"getTopmostContainer", "oo", GetTopmostContainer},
    {"mobileHasObjWithListObjOfObj", "ooso", MobileHasObjWithListObjOfObj},
    {"doTakeMoney", "ooii", DoTakeMoney},
    {"withdrawFromBank", "ioi", WithdrawFromBank},
    {"withdrawAndDestroy", "ioi", WithdrawAndDestroy},
    {"depositIntoBank", "iooi", DepositIntoBank},
    {"amtGoldInBank", "io", AmtGoldInBank},
    {"fixBank", "vo", FixBank},
    {"putObjBank", "ioo", PutObjBank},
    {"destroyContents", "vo", DestroyContents},
};

}  // namespace

std::span<const BuiltinBinding> ContainmentBuiltins() {
    return kBindings;
}
