/*
 * Serves one world-editing request per call: the dispatcher reads the header, wraps the data bytes
 * in a bounded reader and passes it to a handler, which builds its answer in an EditPayload and
 * sends it. Sub-commands 12 to 16 parse their data themselves, 11 takes a list of serials, and the
 * rest first resolve a leading serial to an object. Counts known only after the entries are
 * written go out as zeros and are patched at fixed offsets, so the order of the Put calls is part
 * of the protocol. Objects are remembered by serial, not by pointer, wherever scripts may run in
 * between.
 */
#include "server/admin/object_inspector.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "core/cstr.h"
#include "core/packet_reader.h"
#include "script/language/script_value.h"
#include "script/language/script_class.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_instance.h"
#include "script/runtime/script_manager.h"
#include "script/runtime/triggers.h"
#include "server/admin/editor_commands.h"
#include "server/admin/editor_protocol.h"
#include "server/admin/world_normalisation.h"
#include "server/net/packets/editor_packets.h"
#include "server/world/items/item.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/placeholders.h"
#include "server/world/players/player.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/time/timed_callbacks.h"

namespace {

// Null stands for a missing value, a value of another type and a string value without text, so
// callers need to test only one pointer.
const char* StringOf(const CScriptValue* v) {
    return v && v->type == kTypeString && v->value.s ? v->value.s->CText() : nullptr;
}

constexpr s32 kCallbackTriggerAction = 5;
// Sub-command 10 passes this as its delay, which makes the trigger fire after one second.
constexpr s32 kTicksPerSecond = 4;
// Bytes of link entries a search may write: 8000 / 8 gives at most 1000 entries, fewer when the
// reply buffer fills up first.
constexpr int kLinkBudget = 8000;
// One entry is a u32 serial and four bytes of text.
constexpr int kLinkEntrySize = 8;
constexpr int kMultiMoveType = 7;

// Variable tags of sub-command 1 and the value types of sub-commands 5 and 7.
constexpr u32 kTagInt = 0, kTagText = 1, kTagLocation = 2, kTagOther = 3, kTagObject = 4;


// Sub-command 1.
void ListScriptsAndVariables(CPlayer& player, CItem& object, u16 a) {
    std::vector<CScriptInstance*> scripts;
    ObjScripts::Collect(object.ScriptAttachments(), scripts);
    std::vector<CScriptValue*> vars;
    ObjVars::Collect(object.ScriptAttachments(), vars);
    EditPayload data(kEditorReplyDataCapacity);
    data.PutU32(object.GetSerial());
    data.PutU32(object.GetType());
    // These zeros hold the place of the two counts. The serial takes bytes 0 to 3 and the type 4
    // to 7, so the counts lie at offsets 8 and 12, where the patches at the end write them.
    data.PutU32(0);
    data.PutU32(0);
    u32 scriptCount = 0, varCount = 0;
    for (const CScriptInstance* s : scripts) {
        // An instance without a class is listed under an empty name, so the number of names still
        // agrees with the count.
        const char* name = s->GetClass() ? s->GetClass()->name.c_str() : "";
        // The extra byte is the terminator. Testing before writing keeps a half-written name out
        // of the reply.
        if (!data.Fits(std::strlen(name) + 1)) break;
        data.PutCText(name);
        ++scriptCount;
    }
    // Variables follow only a complete list of class names. If the names were cut short, the
    // variable count stays 0.
    if (scriptCount == scripts.size()) {
        for (const CScriptValue* v : vars) {
            // Name, tag and value are gathered in a payload of their own and added in one piece,
            // so a variable that does not fit is left out whole and is not counted.
            EditPayload one(kEditorReplyDataCapacity);
            one.PutCText(v->name);
            switch (v->type) {
                case kTypeInt:
                    one.PutU32(kTagInt);
                    one.PutU32(static_cast<u32>(v->value.i));
                    break;
                case kTypeString:
                    one.PutU32(kTagText);
                    one.PutCText(StringOf(v));
                    break;
                case kTypeLocation: {
                    // A location variable with nothing stored still sends three words, taken from
                    // a default Location, because the tag promises x, y and z.
                    const Location at = v->value.c ? *v->value.c : Location();
                    one.PutU32(kTagLocation);
                    one.PutU32(static_cast<u32>(at.x));
                    one.PutU32(static_cast<u32>(at.y));
                    one.PutU32(static_cast<u32>(at.z));
                    break;
                }
                case kTypeObject:
                    one.PutU32(kTagObject);
                    // An object variable keeps its number in the same integer field as a kTypeInt
                    // value; only the tag tells the two apart for the receiver.
                    one.PutU32(static_cast<u32>(v->value.i));
                    break;
                default:
                    one.PutU32(kTagOther);
                    break;
            }
            if (!one.Ok() || !data.PutBytes(one.Data(), one.Size())) break;
            ++varCount;
        }
    }
    data.PatchU32(8, scriptCount);
    data.PatchU32(12, varCount);
    SendInspectorReply(&player, 1, a, data);
}

// Sub-commands 5 and 7: old name, new name and a value of type a.
bool SetVariableFromData(CItem& object, EditPayloadReader& in, u16 a) {
    const char* oldName = nullptr;
    const char* newName = nullptr;
    // Both texts have to be in the data. A variable without an old name still needs an empty text
    // in the first place.
    if (!in.GetCText(oldName) || !in.GetCText(newName)) return false;
    u8 type = 0;
    ScriptListValue value;
    // The text and the location are declared outside the switch because `value` only points at
    // them: they must still exist when SetObjectVariable reads them.
    CStr text;
    Location at;
    switch (a) {
        case 0:
        case 4: {
            u32 v = 0;
            if (!in.GetU32(v)) return false;
            type = a == 0 ? kTypeInt : kTypeObject;
            value = ScriptListValue::Int(static_cast<s32>(v));
            break;
        }
        case 1: {
            const char* t = nullptr;
            if (!in.GetCText(t)) return false;
            text.Assign(t);
            type = kTypeString;
            value = ScriptListValue::Ptr(&text);
            break;
        }
        case 2: {
            u32 x = 0, y = 0, z = 0;
            if (!in.GetU32(x) || !in.GetU32(y) || !in.GetU32(z)) return false;
            at = Location(static_cast<s32>(x), static_cast<s32>(y), static_cast<s32>(z));
            type = kTypeLocation;
            value = ScriptListValue::Ptr(&at);
            break;
        }
        default:
            // Another type stores nothing, and the old variable stays.
            return true;
    }
    // The old variable goes only after the new value has been read completely, so data that is cut
    // short returns false above and changes nothing. Old name "a" with new name "b" therefore
    // works as a rename.
    if (*oldName) RemoveObjectVariable(&object, oldName);
    SetObjectVariable(&object, GetScriptManager().InternString(newName), type, value);
    return true;
}

// Sub-command 9.
void SearchLinks(CPlayer& player, const char* name, u16 a, u32 serial) {
    EditPayload data(kEditorReplyDataCapacity);
    data.PutU32(serial);
    data.PutU32(a);
    // The budget is also the stop signal: all three loops end once it is 0 or less.
    int budget = kLinkBudget;
    u16 entries = 0;
    std::vector<CScriptValue*> vars;
    for (int bucket = 0; bucket < kSerialBuckets && budget > 0; ++bucket) {
        for (CItem* o = g_objectManager.GetBucketHead(bucket); o && budget > 0; o = o->bucketNext) {
            vars.clear();
            ObjVars::Collect(o->ScriptAttachments(), vars);
            for (const CScriptValue* v : vars) {
                const char* text = StringOf(v);
                // A variable counts as a link when it holds text and its name begins with "link"
                // in upper or lower case, such as "LINK2" or "linkNorth".
                if (!text || !v->name || strncasecmp(v->name, "link", 4) != 0) continue;
                // With a = 0 the text must equal the name, case included. With another a the name
                // is not compared and all links are listed.
                if (a == 0 && std::strcmp(text, name) != 0) continue;
                if (!data.Fits(kLinkEntrySize)) {
                    // The reply is full: the break leaves this object's variables, and the zero
                    // budget ends the two outer loops.
                    budget = 0;
                    break;
                }
                u8 head[4] = {};
                // Copies at most four bytes, with the terminator when it fits: "ab" gives a, b, 0,
                // 0, while "abcdef" gives a, b, c, d without a terminator.
                std::memcpy(head, text, std::min<size_t>(std::strlen(text) + 1, 4));
                data.PutU32(o->GetSerial());
                data.PutBytes(head, 4);
                ++entries;
                budget -= kLinkEntrySize;
                // An exact search reports an object once, however many of its links hold the name.
                if (a == 0 || budget <= 0) break;
            }
        }
    }
    SendInspectorReply(&player, 9, entries, data);
}

// Sub-command 13.
void InspectObject(CPlayer& player, EditPayloadReader& in) {
    u32 type = 0, x = 0, y = 0, z = 0, flag = 0, serial = 0;
    in.GetU32(type);
    in.GetU32(x);
    in.GetU32(y);
    in.GetU32(z);
    in.GetU32(flag);
    if (flag) in.GetU32(serial);
    // The single reads are not tested one by one; this check covers them together, including the
    // serial that is read only when the flag is set.
    if (!in.Ok()) return;
    CBaseObject* object = nullptr;
    CItem* item = nullptr;
    if (flag) {
        // With a flag the serial alone finds the object, and the type and position from the
        // request are not compared.
        item = g_objectManager.FindBySerial(serial);
        object = item;
    } else if (SectorCell* cell = g_sectorGrid.CellAt(static_cast<int>(x), static_cast<int>(y))) {
        // The cell lists the statics of a whole sector, so position and type are compared here.
        // The first match is the one reported.
        for (CStaticObject* s = cell->statics; s; s = s->next) {
            const Location& at = s->GetLocation();
            if (at.x == s32(x) && at.y == s32(y) && at.z == s32(z) && s->GetType() == type) {
                object = s;
                break;
            }
        }
    }
    EditPayload data(kEditorReplyDataCapacity);
    if (!object) {
        // The zero byte is filler; the value 0 in the reply is what says that no object was found.
        data.PutU8(0);
        SendInspectorReply(&player, 13, 0, data);
        return;
    }
    const Location at = object->GetLocation();
    const s32 head[] = {object->GetType(), object->GetHue(), at.x, at.y, at.z, s32(flag)};
    for (s32 v : head)
        data.PutU32(static_cast<u32>(v));
    if (flag && item) {
        Location home;
        item->GetHome(home);
        const StaticTileRecord& tile = GetTileInfo(item->GetType());
        const s32 more[] = {home.x, home.y, home.z, s32(item->GetSerial()), tile.layer,
                            s32(tile.value & 0xFFFF), item->GetTemplateId(),
                            item->CountResourceEntries()};
        for (s32 v : more)
            data.PutU32(static_cast<u32>(v));
        for (const ResourceEntry* e = item->GetResources(); e; e = e->next) {
            // A resource entry is seven words, 28 bytes, and goes in whole or not at all.
            if (!data.Fits(7 * 4)) break;
            const s32 words[] = {e->type, e->kind, e->amounts[0], e->amounts[1], e->amounts[2], 0, 0};
            for (s32 v : words)
                data.PutU32(static_cast<u32>(v));
        }
    }
    // The value is the number of words: 6 for a static (24 bytes / 4), and 6 + 8 + 14 = 28 for an
    // item with two resource entries.
    SendInspectorReply(&player, 13, static_cast<u16>(data.Size() / 4), data);
}

// Sub-command 14.
void EditObject(EditPayloadReader& in) {
    u32 w[11] = {};
    for (u32& v : w)
        in.GetU32(v);
    // All eleven words have to be present, although the last two are not used.
    if (!in.Ok()) return;
    CItem* object = g_objectManager.FindBySerial(w[0]);
    if (!object || object->IsPlayer()) return;
    // The object leaves the world before its type, hue and home change, and each branch below puts
    // it back. A return added between these steps would leave it outside the world.
    if (!object->IsDetached()) object->RemoveFromWorld();
    object->SetHome(Location(static_cast<s32>(w[6]), static_cast<s32>(w[7]), static_cast<s32>(w[8])));
    object->SetType(static_cast<int>(w[1]));
    object->SetHue(static_cast<u16>(w[2]));
    const Location at(static_cast<s32>(w[3]), static_cast<s32>(w[4]), static_cast<s32>(w[5]));
    // A part of a multi is moved through the multi instead of being placed alone.
    if (object->IsMultiComp()) {
        object->MoveMultiWithFlag(at, kMultiMoveType);
    } else if (g_sectorGrid.Contains(at.x, at.y)) {
        object->PlaceInWorld(at);
    } else {
        // A target outside the grid does not cancel the other changes: the object goes back to the
        // location it still reports.
        object->PlaceInWorld(object->GetLocation());
    }
}

// Sub-command 12.
void CountLyingObjectsOfTypes(CPlayer& player, EditPayloadReader& in, u16 a) {
    std::vector<u32> types;
    u32 unused = 0;
    // The argument counts the unused first word too, so a = 3 means that word and two types. The
    // loop also stops when the data ends early.
    if (a > 0) in.GetU32(unused);
    for (int i = 1; i < a && in.Remaining() >= 4; ++i) {
        u32 t = 0;
        in.GetU32(t);
        types.push_back(t);
    }
    u32 sum = 0;
    for (int cell = 0; cell < g_sectorGrid.GetCellCount(); ++cell) {
        for (CItem* o = g_sectorGrid.GetCell(cell)->objects; o; o = o->GetNextSibling()) {
            if (o->IsSectorResources() || o->IsMobile()) continue;
            // Each entry of the list is compared, so a type named twice counts its objects twice.
            for (u32 t : types)
                sum += o->GetType() == t ? 1 : 0;
        }
    }
    // The count travels in the reply's value field; the data is a single zero byte.
    EditPayload one(1);
    one.PutU8(0);
    SendInspectorReply(&player, 12, static_cast<u16>(sum), one);
}

// Sub-command 16.
void CountTemplatesInBox(CPlayer& player, EditPayloadReader& in, u16 a) {
    u32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    in.GetU32(x1);
    in.GetU32(y1);
    in.GetU32(x2);
    in.GetU32(y2);
    if (!in.Ok()) return;
    EditPayload data(kAdminReplyCapacity - 4);
    data.PutU16(a);
    // Room for the entry count at offset 2, filled in after the loop.
    data.PutU16(0);
    u16 entries = 0;
    for (int t = 0; t < kTemplateLists; ++t) {
        u32 count = 0;
        for (CItem* o = g_objectManager.GetTemplateHead(t); o; o = o->templateNext) {
            const Location& at = o->GetLocation();
            const u32 x = static_cast<u32>(at.x), y = static_cast<u32>(at.y);
            // The box includes its low edge and excludes its high one: x1 = 10 and x2 = 20 take 10
            // to 19. The compare is unsigned, so a coordinate of -1 becomes 4294967295 and falls
            // outside.
            if (x1 <= x && x < x2 && y1 <= y && y < y2) ++count;
        }
        if (count == 0) continue;
        // Bit 15 of the template word tells the receiver that a wide count follows: template 5
        // with 40,000 objects is sent as 0x8005 and a u32.
        if (count > 32767) {
            data.PutU16(static_cast<u16>(t | 0x8000));
            data.PutU32(count);
        } else {
            data.PutU16(static_cast<u16>(t));
            data.PutU16(static_cast<u16>(count));
        }
        ++entries;
    }
    // An empty box gets no answer at all, not a reply with zero entries.
    if (entries == 0) return;
    data.PatchU16(2, entries);
    SendAdminReply(&player, 24, data);
}

// The argument is the number of serials. Reading stops early when fewer than four bytes are left,
// and serials that match no object are passed over.
void ToggleListed(EditPayloadReader& in, u16 a) {
    for (int i = 0; i < a && in.Remaining() >= 4; ++i) {
        u32 serial = 0;
        in.GetU32(serial);
        CItem* object = g_objectManager.FindBySerial(serial);
        // A mobile never becomes a placeholder: a player would lose its body.
        if (object && !object->IsMobile()) TogglePlaceholder(*object);
    }
}

}  // namespace

// Runs in stages: first the sub-commands whose data does not begin with one object's serial, then
// the serial lookup shared by the others, then a second switch with the object in hand. A new
// sub-command that can do without an object belongs before the lookup, because an unknown serial
// ends the request there.
void HandleObjectInspector(CPlayer& player, PacketReader& packet) {
    EditRequestHeader h;
    if (!ReadEditRequestHeader(packet, h)) return;
    const u8 sub = h.subCommand;
    const u16 a = h.argument, n = h.length;
    const u8* bytes = h.data;
    EditPayloadReader in(bytes, n);
    switch (sub) {
        case 16:
            CountTemplatesInBox(player, in, a);
            return;
        case 15:
            NormalizeWorldObjects();
            return;
        case 14:
            EditObject(in);
            return;
        case 13:
            InspectObject(player, in);
            return;
        case 12:
            CountLyingObjectsOfTypes(player, in, a);
            return;
        default:
            break;
    }
    if (sub < 1 || sub > 11) return;
    if (sub == 11) {
        ToggleListed(in, a);
        return;
    }
    u32 serial = 0;
    if (!in.GetU32(serial)) return;
    CItem* object = g_objectManager.FindBySerial(serial);
    if (!object) return;
    const u8* rest = in.Here();
    const size_t restLength = in.Remaining();
    const char* name = nullptr;
    // The name is read through a second reader, so `in` still stands right behind the serial and
    // sub-commands 5 and 7 can read their old name from the same place.
    const bool hasName = EditPayloadReader(rest, restLength).GetCText(name);
    switch (sub) {
        case 1:
            ListScriptsAndVariables(player, *object, a);
            return;
        case 2:
        case 4: {
            if (!hasName) return;
            // AttachScript returns an error text or null, so a reply holding only the serial means
            // that the class was attached.
            const char* error = AttachScript(object, name, 1);
            EditPayload data(kEditorReplyDataCapacity);
            data.PutU32(serial);
            if (error) data.PutCText(error);
            SendInspectorReply(&player, sub, a, data);
            return;
        }
        case 3:
            if (hasName) DetachScriptByName(*object, name);
            return;
        case 5:
        case 7: {
            if (!SetVariableFromData(*object, in, a)) return;
            if (sub == 7) {
                // The echo is the request's data byte for byte. It is also sent for a value type
                // that stores nothing, since SetVariableFromData returns true for that.
                EditPayload echo(n);
                echo.PutBytes(bytes, n);
                SendInspectorReply(&player, 7, a, echo);
            }
            return;
        }
        case 6:
            if (hasName) RemoveObjectVariable(object, name);
            return;
        case 8:
            if (hasName) ReloadScriptClass(name);
            return;
        case 9:
            if (hasName) SearchLinks(player, name, a, serial);
            return;
        case 10:
            ScheduleCallback(kTicksPerSecond, serial, kCallbackTriggerAction, a, nullptr);
            return;
        default:
            return;
    }
}




// Works in four steps whose order matters: list the live instances, detach the class from its
// carriers, retire the class, attach it again. The carriers are kept as serials because handlers
// run by detaching or attaching may remove objects, and a kept pointer could then be stale.
void ReloadScriptClass(const char* className) {
    if (!className || !*className) return;
    std::vector<CScriptInstance*> live;
    CScriptManager& manager = GetScriptManager();
    // The list is taken before the first detach, because detaching changes the set of live
    // instances.
    manager.CollectLiveInstances(live);
    std::vector<u32> carriers;
    for (CScriptInstance* instance : live) {
        const CScriptClass* cls = instance->GetClass();
        // An instance may have been torn down since the list was made, for example by an earlier
        // detach in this loop.
        if (!cls || instance->IsTornDown() || !SameClassName(cls->name, ClassNameOf(className)))
            continue;
        CBaseObject* object = instance->GetObject();
        CItem* item = object ? object->AsItem() : nullptr;
        if (!item) continue;
        carriers.push_back(item->GetSerial());
        DetachScript(item, className);
    }
    // This has to wait until the carriers have let go of the class and has to come before the
    // first attach, or the objects would get the old class back.
    manager.RetireClass(className);
    for (u32 serial : carriers) {
        // The serial is looked up again; an object that has gone in the meantime is skipped.
        if (CItem* item = g_objectManager.FindBySerial(serial)) AttachScript(item, className, 1);
    }
}

