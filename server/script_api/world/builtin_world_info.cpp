// The world-information builtins: what scripts ask of the world as a whole. The moons'
// phases follow the game clock (server/area/moons.h); the moon gate's destination is the
// index the two phases point to. Hints are the process's hint table (server/area/hint_table.h):
// scripts publish one per subject and read one back from a window of positions. Boards are
// found among those lying in the world; a map's six properties are the rectangle of the world
// it shows and its picture's size, its pins the points of its course; a post's times are the game
// clock's and the loop's. The clock builtins read the world's pulse, the process clock and the wall
// clock.
#include <vector>

#include "core/local_time.h"
#include "core/loop_state.h"
#include "platform/clock.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "server/area/hint_table.h"
#include "server/area/moons.h"
#include "server/net/requests/board_requests.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/bulletin_board.h"
#include "server/world/items/item_kinds.h"

namespace {

// getCorvanePhase () -> int: 0..7.
void GetCorvanePhase(BuiltinCall& c) {
    c.SetInt(g_moons.GetCorvanePhase());
}

// getIlvessaPhase () -> int: 0..7.
void GetIlvessaPhase(BuiltinCall& c) {
    c.SetInt(g_moons.GetIlvessaPhase());
}

// getMoonGateDest (n) -> int: (n + Corvane - Ilvessa + 8) modulo 8 with the sign of the sum,
// so a negative n can answer a negative index. The sum is taken in 64 bits: any n is an
// answer, never an overflow.
void GetMoonGateDest(BuiltinCall& c) {
    const s64 sum =
        static_cast<s64>(c.Int(0)) + g_moons.GetCorvanePhase() - g_moons.GetIlvessaPhase() + 8;
    c.SetInt(static_cast<s32>(sum % 8));
}

// getMoonPhaseStr (phase) -> string: the font's moon glyph (character 128 + phase) for a
// phase 0..7, else " invalid phase ".
void GetMoonPhaseStr(BuiltinCall& c) {
    const s32 phase = c.Int(0);
    if (phase < 0 || phase > 7) {
        c.ResultString() = " invalid phase ";
        return;
    }
    const char glyph[2] = {static_cast<char>(128 + phase), 0};
    c.ResultString() = glyph;
}

// updateHint (id, subject, kind, title, text, place, related, note, age): files the hint
// under its subject; the texts are cut to their fields.
void UpdateHint(BuiltinCall& c) {
    auto* hint = new HintRecord;
    hint->id = c.Int(0);
    hint->subject = static_cast<u32>(c.Int(1));
    hint->kind = c.Int(2);
    hint->SetTitle(c.Str(3).CText());
    hint->SetText(c.Str(4).CText());
    hint->location = c.Loc(5);
    hint->related = static_cast<u32>(c.Int(6));
    hint->SetNote(c.Str(7).CText());
    hint->age = static_cast<u32>(c.Int(8));
    g_hintTable.UpdateHint(hint);
}

// getHint (start, window, &id, &subject, &kind, &title, &text, &place, &related, &note, &age)
// -> 1 with one hint's fields copied out, or 0 (nothing changed) when there is none.
void GetHint(BuiltinCall& c) {
    HintRecord hint;
    if (!g_hintTable.GetHint(static_cast<u32>(c.Int(0)), c.Int(1), hint)) return;
    c.IntRef(2) = hint.id;
    c.IntRef(3) = static_cast<s32>(hint.subject);
    c.IntRef(4) = hint.kind;
    c.Str(5) = hint.title;
    c.Str(6) = hint.text;
    c.Loc(7) = hint.location;
    c.IntRef(8) = static_cast<s32>(hint.related);
    c.Str(9) = hint.note;
    c.IntRef(10) = static_cast<s32>(hint.age);
    c.SetInt(1);
}

// findClosestBBoard (spot) -> the nearest board lying in the world, or 0.
void FindClosestBBoard(BuiltinCall& c) {
    const CBulletinBoard* board = CBulletinBoard::FindClosest(c.Loc(0));
    c.SetInt(board ? static_cast<s32>(board->GetSerial()) : 0);
}

// setPostTime (message): stamps the message as a board post made now: "postTime" in game
// minutes into the week, "msgTime" in loop time.
void SetPostTime(BuiltinCall& c) {
    CItem* message = ResolveObject(static_cast<u32>(c.Int(0)), "setPostTime");
    if (!message) return;
    CObjAttachments*& vars = message->ScriptAttachments();
    ObjVars::Set(vars, "postTime", kTypeInt,
                 ScriptListValue::Int(BoardClockNow().MinutesIntoWeek()));
    ObjVars::Set(vars, "msgTime", kTypeInt, ScriptListValue::Int(static_cast<s32>(GetLoopTime())));
}

CMapItem* Map(BuiltinCall& c, int arg, const char* who) {
    CItem* item = ResolveObject(static_cast<u32>(c.Int(arg)), who, ScriptObjectKind::Map);
    return item ? static_cast<CMapItem*>(item) : nullptr;
}

// isValidMap (map) -> 1 when the map has a picture to show.
void IsValidMap(BuiltinCall& c) {
    const CMapItem* map = Map(c, 0, "cf_setmapproperties");
    c.SetInt(map && map->HasMapDetails() ? 1 : 0);
}

// setMapProperties (map, spare, x1, y1, x2, y2, width, height): 16 bits each.
void SetMapProperties(BuiltinCall& c) {
    CMapItem* map = Map(c, 0, "cf_setmapproperties");
    if (!map) return;
    CMapItem::Extents e;
    e.x1 = static_cast<u16>(c.Int(2));
    e.y1 = static_cast<u16>(c.Int(3));
    e.x2 = static_cast<u16>(c.Int(4));
    e.y2 = static_cast<u16>(c.Int(5));
    e.width = static_cast<u16>(c.Int(6));
    e.height = static_cast<u16>(c.Int(7));
    map->SetExtents(e);
}

// getMapPoint (&point, map, n) -> 1 with the world point of pin n (from 0), else 0.
void GetMapPoint(BuiltinCall& c) {
    const CMapItem* map = Map(c, 1, "getMapPoint");
    if (!map) return;
    const s32 n = c.Int(2);
    const std::vector<Location>& course = map->GetCourse();
    if (n < 0 || static_cast<size_t>(n) >= course.size()) return;
    c.Loc(0) = map->CoursePointToWorld(course[static_cast<size_t>(n)]);
    c.SetInt(1);
}

// getPulseNum () -> the world tick's pulse counter.
void GetPulseNum(BuiltinCall& c) {
    c.SetInt(GetWorldPulse());
}

// getTimeSecs () -> the process clock in milliseconds, whatever the name says (it wraps, as
// the clock does).
void GetTimeSecs(BuiltinCall& c) {
    c.SetInt(static_cast<s32>(platform::NowMs()));
}

// getCurrentTimeStr (text): the local date and time, "YYYY-MM-DD HH:MM".
void GetCurrentTimeStr(BuiltinCall& c) {
    GetCurrentTimeText(c.Str(0));
}

constexpr BuiltinBinding kBindings[] = {
    {"getPulseNum", "i", GetPulseNum},
    {"getTimeSecs", "i", GetTimeSecs},
    {"getCurrentTimeStr", "vs", GetCurrentTimeStr},
    {"getCorvanePhase", "i", GetCorvanePhase},
    {"getIlvessaPhase", "i", GetIlvessaPhase},
    {"getMoonGateDest", "ii", GetMoonGateDest},
    {"getMoonPhaseStr", "si", GetMoonPhaseStr},
    {"updateHint", "vioisscosi", UpdateHint},
    {"getHint", "ioiIOISSCOSI", GetHint},
    {"findClosestBBoard", "oc", FindClosestBBoard},
    {"setPostTime", "vo", SetPostTime},
    {"isValidMap", "io", IsValidMap},
    {"setMapProperties", "voiiiiiii", SetMapProperties},
    {"getMapPoint", "iCoi", GetMapPoint},
};

}  // namespace

std::span<const BuiltinBinding> WorldInfoBuiltins() {
    return kBindings;
}
