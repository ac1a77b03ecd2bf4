// Item property, decay and book builtins: what the tile data says of a graphic (name,
// article, quantity, misc word, quality, heights), an item's decay count and the decay
// settings of the world, the item status byte and a weight set by script, and the read-only
// and writable books.
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/books.h"
#include "server/world/items/decay.h"
#include "server/world/items/item.h"
#include "server/world/map/tile_data.h"
#include "server/world/objects/object_manager.h"

namespace {

// Out-of-range graphics name themselves so, for a script author to see.
constexpr const char* kBadGraphicName = "BUG!";
// The decay count and limit of an unusable object.
constexpr s32 kNoDecay = -10;

CItem* Object(BuiltinCall& c, const char* who, ScriptObjectKind kind = ScriptObjectKind::Any) {
    return ResolveObject(static_cast<u32>(c.Int(0)), who, kind);
}
bool IsGraphic(s32 type) {
    return type >= 0 && type < kTileCount;
}
const StaticTileRecord& TileOf(const CItem& o) {
    return GetTileData().Static(o.GetType());
}

void GetQuantity(BuiltinCall& c) {
    CItem* o = Object(c, "getQuantity");
    c.SetInt(o ? o->GetQuantity() : 0);
}
void GetMiscData(BuiltinCall& c) {
    CItem* o = Object(c, "getMiscData");
    c.SetInt(o ? static_cast<s32>(TileOf(*o).value & 0xFFFF) : 0);
}
void GetQuality(BuiltinCall& c) {
    CItem* o = Object(c, "getQuality");
    c.SetInt(o ? TileOf(*o).layer : 0);
}
void GetHeight(BuiltinCall& c) {
    CItem* o = Object(c, "getHeight");
    c.SetInt(o ? o->GetHeight() : 0);
}
void GetSurfaceHeight(BuiltinCall& c) {
    CItem* o = Object(c, "getHeight");
    c.SetInt(o ? o->GetSurfaceHeight() : 0);
}
void GetNameByType(BuiltinCall& c) {
    const s32 type = c.Int(0);
    c.ResultString() = IsGraphic(type) ? GetTileData().Static(type).name : kBadGraphicName;
}
// getArticle (type): "the" for both article flags, "a" for the first alone, else nothing.
void GetArticle(BuiltinCall& c) {
    const s32 type = c.Int(0);
    if (!IsGraphic(type)) {
        c.ResultString() = kBadGraphicName;
        return;
    }
    const u32 flags = GetTileData().StaticFlags(type) & (kTileArticleA | kTileArticleAn);
    c.ResultString() = flags == (kTileArticleA | kTileArticleAn) ? "the"
                       : flags == kTileArticleA                  ? "a"
                                                                 : "";
}

// ---------------------------------------------------------------- decay

void GetDecayCount(BuiltinCall& c) {
    CItem* o = Object(c, "getDecayCount");
    c.SetInt(o ? o->GetDecayCount() : kNoDecay);
}
void GetDecayMax(BuiltinCall& c) {
    c.SetInt(Object(c, "getDecayMax") ? g_decay.limit : kNoDecay);
}
// setDecayCount (object, n): a negative n keeps the item for good, else its low 8 bits count.
void SetDecayCount(BuiltinCall& c) {
    CItem* o = Object(c, "setDecayCount");
    if (!o) {
        c.SetInt(0);
        return;
    }
    const s32 n = c.Int(1);
    o->SetDecayCount(n < 0 ? kNeverDecays : static_cast<u8>(n));
    c.SetInt(1);
}
void GetHomeDecayRate(BuiltinCall& c) {
    c.SetInt(g_decay.homeRate);
}
void GetNonHomeDecayRate(BuiltinCall& c) {
    c.SetInt(g_decay.step);
}
void GetDefaultDieDecay(BuiltinCall& c) {
    c.SetInt(g_decay.limit);
}
// getDecayInterval: the pulses one sweep over every serial bucket takes; 0 without a sweep.
void GetDecayInterval(BuiltinCall& c) {
    const int buckets = g_decay.bucketsPerSweep;
    c.SetInt(buckets > 0 ? g_decay.interval * kSerialBuckets / buckets : 0);
}
void SetDecayTest(BuiltinCall& c) {
    SetDecayMode(c.Int(0));
}

// ---------------------------------------------------------------- status and weight

// setStatus (object, bits, on): the status bits set or cleared; nothing is sent.
void SetStatus(BuiltinCall& c) {
    CItem* o = Object(c, "setStatus");
    if (!o) return;
    const u8 bits = static_cast<u8>(c.Int(1));
    o->SetStatus(c.Int(2) != 0 ? o->GetStatus() | bits : o->GetStatus() & ~bits);
}
void GetStatus(BuiltinCall& c) {
    CItem* o = Object(c, "getStatus");
    c.SetInt(o && (o->GetStatus() & c.Int(1)) ? 1 : 0);
}
// overloadWeight (object, weight): the item weighs what the script says; it leaves its place
// and comes back so that everything it lies in weighs it anew and those near see it.
void OverloadWeight(BuiltinCall& c) {
    CItem* o = Object(c, "overloadWeight");
    if (!o) return;
    const u32 serial = o->GetSerial();
    o->RemoveFromWorld();
    if (!IsObjectAlive(serial, o)) return;
    o->SetOverloadedWeight(c.Int(1));
    o->ReturnToLastPlace();
}
void RecalcWeight(BuiltinCall& c) {
    if (CItem* o = Object(c, "recalcWeight")) o->RecalcWeight();
}

// ---------------------------------------------------------------- books

void GetBookPages(BuiltinCall& c) {
    CItem* o = Object(c, "getBookPages");
    c.SetInt(o ? GetBookPageCount(*o) & 0xFFFF : 0);
}
void SetRoBookNum(BuiltinCall& c) {
    if (CItem* o = Object(c, "setROBookNum")) SetBookNumber(*o, c.Int(1));
}
void GetRoBookTitle(BuiltinCall& c) {
    c.ResultString() = GetReadOnlyBookTitle(c.Int(0));
}
// copybook (source, destination): the whole writable book into one opened for writing.
void CopyBookTo(BuiltinCall& c) {
    c.SetInt(0);
    if (c.Int(0) == c.Int(1)) return;
    CItem* source = Object(c, "copybook", ScriptObjectKind::Book);
    CItem* destination =
        ResolveObject(static_cast<u32>(c.Int(1)), "copybook", ScriptObjectKind::Book);
    s32 status = 0;
    if (!source || !destination || !destination->GetObjVarIntChecked("bookStatus", status) ||
        (status & 0xFF) == 0)
        return;
    if (CopyBook(*destination, *source)) c.SetInt(1);
}

constexpr BuiltinBinding kBindings[] = {
    {"getQuantity", "io", GetQuantity},
    {"getMiscData", "io", GetMiscData},
    {"getQuality", "io", GetQuality},
    {"getHeight", "io", GetHeight},
    {"getSurfaceHeight", "io", GetSurfaceHeight},
    {"getNameByType", "si", GetNameByType},
    {"getArticle", "si", GetArticle},
    {"getDecayCount", "io", GetDecayCount},
    {"getDecayMax", "io", GetDecayMax},
    {"setDecayCount", "ioi", SetDecayCount},
    {"getHomeDecayRate", "i", GetHomeDecayRate},
    {"getNonHomeDecayRate", "i", GetNonHomeDecayRate},
    {"getDefaultDieDecay", "i", GetDefaultDieDecay},
    {"getDecayInterval", "i", GetDecayInterval},
    {"setDecayTest", "vi", SetDecayTest},
    {"setStatus", "voii", SetStatus},
    {"getStatus", "ioi", GetStatus},
    {"overloadWeight", "voi", OverloadWeight},
    {"recalcWeight", "vo", RecalcWeight},
    {"getBookPages", "io", GetBookPages},
    {"setROBookNum", "voi", SetRoBookNum},
    {"getROBookTitle", "si", GetRoBookTitle},
    {"copybook", "ioo", CopyBookTo},
};

}  // namespace

std::span<const BuiltinBinding> ItemPropertyBuiltins() {
    return kBindings;
}
