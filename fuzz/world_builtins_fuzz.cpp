// Fuzz target: every bound world builtin called with arbitrary arguments must leave the server
// standing.
//
// Input: a sequence of calls. Each call takes two bytes choosing the builtin (among the bound
// world builtins), then for each argument of its signature a value built from the bytes:
// integers and objects from a pool of the serials of live, deleted and detached objects of
// each kind, extreme values and raw numbers; strings up to a few thousand characters; places
// in and far outside the grid; lists of mixed values. The world is a 64 x 64 square at
// (0, 0) with an item, a bag holding another, an NPC wearing a sword with a bank box, a
// player, a book, a static and a detached item, made again for every input.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/custr.h"
#include "fuzz/server_world_fuzz_support.h"
#include "script/language/script_value.h"
#include "script/runtime/builtin_binding.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "script/runtime/script_manager.h"
#include "server/frame/server_services.h"
#include "server/rules/effect_sequence.h"
#include "server/script_api/world/script_arrays.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/script/owning_call_host.h"
#include "tests/server/world/delete_all_objects.h"

namespace {

// The bytes of one input, read front to back; past the end everything reads 0.
struct Bytes {
    const uint8_t* p;
    const uint8_t* end;
    u8 Byte() { return p < end ? *p++ : 0; }
    s32 Int32() {
        u32 v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | Byte();
        return static_cast<s32>(v);
    }
    bool Empty() const { return p >= end; }
};

// The serials a call may name: the world's objects of each kind, a deleted one, and 0.
std::vector<u32> g_serials;

void MakeObjects() {
    g_serials.clear();
    CItem* item = g_objectManager.CreateItem(100);
    item->PlaceInWorld(Location(10, 10, 0));
    CItem* bag = g_objectManager.CreateItem(110);
    bag->PlaceInWorld(Location(11, 10, 0));
    CItem* inBag = g_objectManager.CreateItem(100);
    inBag->AddToContainer(bag, Location(1, 1, 0));
    auto* npc = new CNPC;
    npc->SetBodyType(400);
    npc->PlaceInWorld(Location(12, 12, 0));
    CItem* sword = g_objectManager.CreateItem(111);
    sword->EquipOn(npc, 1);
    auto* player = new CPlayer;
    player->SetBodyType(401);
    player->PlaceInWorld(Location(14, 14, 0));
    // A bank box holding a pile, a book and a static beside the item: what the searches, the
    // bank and the spot queries reach.
    npc->EnsureBankBox();
    g_objectManager.CreateItem(100)->AddToContainer(npc->GetLayer(kBankBoxLayer),
                                                    Location(1, 1, 0));
    CItem* book = g_objectManager.CreateItem(4081);
    book->PlaceInWorld(Location(10, 11, 0));
    CStaticObject* wall = CStaticObject::Acquire();
    wall->SetType(102);
    wall->PlaceInWorldQuiet(Location(10, 12, 0));
    CItem* loose = g_objectManager.CreateItem(100);
    CItem* gone = g_objectManager.CreateItem(100);
    const u32 goneSerial = gone->GetSerial();
    gone->DeleteSelf();
    for (CItem* o : {item, bag, inBag, static_cast<CItem*>(npc), sword,
                     static_cast<CItem*>(player), loose, book})
        g_serials.push_back(o->GetSerial());
    g_serials.push_back(goneSerial);
    g_serials.push_back(0);
}

s32 IntFrom(Bytes& in) {
    const u8 how = in.Byte();
    switch (how % 4) {
        case 0:
            return static_cast<s32>(g_serials[in.Byte() % g_serials.size()]);
        case 1: {
            static constexpr s32 kEdges[] = {0, 1, -1, 7, 8, 255, 256, 16384, 16385, 65535,
                                             INT32_MAX, INT32_MIN};
            return kEdges[in.Byte() % std::size(kEdges)];
        }
        case 2:
            return static_cast<s8>(in.Byte());
        default:
            return in.Int32();
    }
}

std::string TextFrom(Bytes& in) {
    const u8 n = in.Byte();
    const size_t length = n < 200 ? n : size_t(n) * 40;  // now and then a long one
    std::string s;
    for (size_t i = 0; i < length; ++i)
        s += static_cast<char>('a' + (in.Byte() % 26));
    return s;
}

Location PlaceFrom(Bytes& in) {
    if (in.Byte() % 2) return Location(in.Byte() % 70, in.Byte() % 70, static_cast<s8>(in.Byte()));
    return Location(static_cast<s16>(in.Int32()), static_cast<s16>(in.Int32()),
                    static_cast<s16>(in.Int32()));
}

// One call's arguments, owned here; a host hands them out by the signature.
class FuzzHost : public OwningCallHost {
public:
    explicit FuzzHost(Bytes& in) : in_(in) {}
    void PopArgument(ArgKind kind, BuiltinValue& slot) override {
        switch (kind) {
            case ArgKind::String:
                slot.s = NewString(TextFrom(in_));
                break;
            case ArgKind::UString:
                slot.q = NewUString(TextFrom(in_));
                break;
            case ArgKind::Location:
                slot.loc = PlaceFrom(in_);
                break;
            case ArgKind::List:
                slot.l = NewList();
                FillList(*slot.l);
                break;
            default:
                slot.i = IntFrom(in_);
        }
    }
    u8 ArgumentType(int) override { return in_.Byte() % 6; }

private:
    void FillList(CScriptList& list) {
        const int n = in_.Byte() % 12;
        for (int i = 0; i < n; ++i) {
            switch (in_.Byte() % 4) {
                case 0:
                    list.Append(kTypeInt, ScriptListValue::Int(IntFrom(in_)));
                    break;
                case 1: {
                    const CStr s(TextFrom(in_).c_str());
                    list.Append(kTypeString, ScriptListValue::Ptr(&s));
                    break;
                }
                case 2: {
                    const Location at = PlaceFrom(in_);
                    list.Append(kTypeLocation, ScriptListValue::Ptr(&at));
                    break;
                }
                default:
                    list.Append(kTypeObject, ScriptListValue::Int(IntFrom(in_)));
            }
        }
    }

    Bytes& in_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MakeSmallServerWorldOnce();
    MakeObjects();
    static const std::vector<BuiltinBinding> bindings = WorldBuiltins();
    Bytes in{data, data + size};
    for (int calls = 0; calls < 64 && !in.Empty(); ++calls) {
        // Two bytes choose: there are more bound builtins than one byte tells apart.
        const size_t pick = size_t{in.Byte()} << 8 | in.Byte();
        const BuiltinBinding& b = bindings[pick % bindings.size()];
        const BuiltinRecord* row = FindBuiltin(b.name, b.signature);
        if (!row) continue;
        FuzzHost host(in);
        CallBuiltin(host, *row, b.handler);
    }
    RunAllCallbacks();
    // What outlives a script's run goes too: every input starts from nothing.
    ScriptArrays().Clear();
    g_effectSequence.Clear();
    DeleteAllObjects();
    // The statics go back to the pool (the scripts may have placed more).
    for (int n = 0; n < g_sectorGrid.GetCellCount(); ++n)
        CStaticObject::ReleaseCell(n);
    GetScriptManager().FreeReleasedInstances();
    FreeReleasedValues();
    return 0;
}

// Seeds: one call of each builtin with small arguments naming the world's objects.
extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    const size_t count = WorldBuiltins().size();
    for (size_t i = 0; i < count; ++i) {
        std::vector<u8> seed = {static_cast<u8>(i >> 8), static_cast<u8>(i)};
        for (u8 k = 0; k < 8; ++k) {
            seed.push_back(0);  // a serial of the pool
            seed.push_back(k);
            seed.push_back(1);  // a place in the grid
            seed.push_back(20);
            seed.push_back(20);
            seed.push_back(0);
        }
        emit(seed.data(), seed.size());
    }
}
