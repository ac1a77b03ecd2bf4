// The save fields of items, weapons and corpses: one row per key, its writer beside its reader.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/cstr.h"
#include "core/log_sink.h"
#include "core/log_text.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_instance.h"
#include "script/runtime/triggers.h"
#include "server/world/items/container.h"
#include "server/world/items/item_kinds.h"
#include "server/world/items/weapon.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/multis/multi_instance.h"
#include "server/world/objects/object_fields.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/save_field.h"
#include "server/world/objects/world_bounds.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/time/script_scheduler.h"
#include "server/world/time/timed_callbacks.h"

namespace {

// Taken out of a mobile's saved serial when it is read, and put back in when that serial is
// compared with the serial counter.
constexpr u32 kMobileSerialBit = 0x40000000u;
// A corpse keeps the worn items of layers 0-25.
constexpr int kCorpseLayers = sizeof CCorpse::worn / sizeof CCorpse::worn[0];

// A script record's field ("LAG" or "LAG PEAK", script_scheduler.h): false, with a log line
// naming the object and the field, when its standing cannot be read; a peak that cannot be
// read is none seen (-1), and numbers past their range are held at its ends.
bool ReadScriptRecord(const CItem& o, const FieldIn& in, const char* field, s64& lag, s32& peak) {
    const char* text = in.value.data();
    const char* end = text;
    const long long standing = ParseSavedNumber(text, &end);
    // The end pointer stays at the start when there is no number to read, which tells an
    // unreadable field from a real 0. The caller then gets false and leaves the scheduler's record
    // alone.
    if (end == text) {
        LogSaveFieldProblem(
            o.GetSerial(), field,
            "cannot read " + QuoteForLog(in.value) + "; the object's script record starts afresh");
        return false;
    }
    // The number as read stays in standing, so the check further down can tell whether the clamp
    // changed it.
    lag = std::clamp<long long>(standing, -kStandingCreditMs, kMaxSavedLeadMs);
    const char* rest = end;
    const long long saved = ParseSavedNumber(rest, &end);
    // A missing second number is normal, since the writers leave out a peak below 0. "LAG" alone
    // gives -1, while "LAG -5" gives 0 and a log line.
    peak = end == rest ? -1 : static_cast<s32>(std::clamp<long long>(saved, 0, kUnseenRunMs));
    // The peak is compared only when one was read; otherwise the -1 for a missing peak would be
    // reported as out of range. A clamped record still counts as read.
    if (lag != standing || (end != rest && saved != peak))
        LogSaveFieldProblem(o.GetSerial(), field, "a number out of range, held at its end");
    return true;
}

// A multi link writes its fields after the resources: the master's instance its type,
// carry flag and range, then the component fields every link has, then the master's list.
void WriteMultiFields(CItem& o, const FieldOut& out) {
    const CMultiComp* link = o.GetMultiLink();
    if (!link) return;
    const CMultiInstance* multi = o.GetMultiInstance();
    // This word has to come before the other multi keys: reading it creates the link or instance
    // that their readers fill, and without one they drop their values. "slave" marks the object
    // that holds the instance, "component" one that has only a link.
    out.Text(multi ? "slave" : "component");
    if (multi) {
        out.IntOf("mtypeid", multi->GetMultiType());
        out.IntOf("mcarry", multi->GetCarry());
        out.IntOf("mrange", multi->GetRange());
    }
    out.IntOf("multislave", link->GetMasterSerial());
    out.IntOf("multiflags", link->GetFlags());
    const Location& offset = link->GetOffset();
    out.NumbersOf("multioffset", {offset.x, offset.y, offset.z});
    if (multi) {
        // One key goes out per component, and each is added to the instance separately on reading,
        // so the list needs no count.
        for (u32 serial : multi->Components()) out.IntOf("multicomponent", serial);
    }
}

// Any other word creates nothing here.
void ReadMultiType(CItem& o, const FieldIn& in) {
    if (in.value == "slave") {
        o.MakeMultiInstanceForLoad();
    } else if (in.value == "component") {
        o.AttachToMultiForLoad();
    }
}

// Brings the saved numbers into one argument order, type, kind and then the three amounts, for the
// "r" layout and for the "res" layout, which stores them differently.
void AddSavedResource(CItem& object, long long type, long long kind, long long a, long long b,
                      long long c) {
    object.AddResource(static_cast<int>(type), static_cast<int>(kind), static_cast<s32>(a),
                       static_cast<s32>(b), static_cast<s32>(c));
}

// A resource as "r" writes it, and as the older keys "newres" and "nres2" did: type, kind and
// three amounts.
void ReadResource(CItem& o, const FieldIn& in) {
    long long v[5];
    in.Numbers(v, 5);
    AddSavedResource(o, v[0], v[1], v[2], v[3], v[4]);
}

// The text form of a dice value that Dice::Parse reads back.
std::string DiceText(const Dice& d) {
    char text[32];
    // No count and no sides means a plain number, so a bonus of 5 is written "5". Otherwise 2 dice
    // of 6 sides give "2d6", and a bonus of -1 gives "2d6-1"; the %+d supplies the sign in both
    // directions, as in "2d6+3".
    if (d.GetCount() == 0 && d.GetSides() == 0) {
        std::snprintf(text, sizeof text, "%d", d.GetBonus());
    } else if (d.GetBonus() == 0) {
        std::snprintf(text, sizeof text, "%dd%d", d.GetCount(), d.GetSides());
    } else {
        std::snprintf(text, sizeof text, "%dd%d%+d", d.GetCount(), d.GetSides(), d.GetBonus());
    }
    return text;
}

// A weapon's number; an absent one reads as 0, or as no template for the template keys.
long long WeaponNumber(const FieldIn& in, bool isTemplate) {
    const char* text = in.value.data();
    char* end = nullptr;
    const long long n = std::strtoll(text, &end, 10);
    // When strtoll finds no digits it leaves end at text and returns 0. For a template key that 0
    // would name slot 0, so kNoWeaponTemplate is returned in its place.
    return end == text && isTemplate ? kNoWeaponTemplate : n;
}

}  // namespace

// The rows common to all items: key, writer, reader. Most writers leave out a value at its
// default, so a missing key means the default, and a row without a writer is only read. Readers
// either set the object directly or put the value aside in in.state, as they do for serials of
// other objects. Order matters: "multitype" goes before the keys that fill its link, "id" before
// "scriptlag", which restores by serial, and "maker" before "crowdlag", which needs the maker.
std::span<const SaveField<CItem>> ObjectFieldAccess::ItemFields() {
    static constexpr SaveField<CItem> kRows[] = {
        {"id",
         [](CItem& o, const FieldOut& out) {
             // The cast writes a serial with its top bit set as a negative number, 0x80000001 as
             // -2147483647, and the u32 cast in the reader turns it back.
             if (o.serial_ != 0) out.Int(static_cast<s32>(o.serial_));
         },
         [](CItem& o, const FieldIn& in) {
             ObjectLoadState& state = in.state;
             u32 s = static_cast<u32>(in.Number());
             // A mobile saved as 0x40000012 is looked up and stored as 0x12.
             if (o.IsMobile() && s != 0) s &= ~kMobileSerialBit;
             if (o.IsPlayer()) {
                 // A player keeps its serial even when another object holds it already: the
                 // loader refuses the whole load naming it.
                 state.discard = false;
                 // The load goes on from here with only the flag raised. Because of it SetSerial
                 // is skipped below, so this player object does not take on a serial that is in
                 // use.
                 if (s != 0 && g_objectManager.SerialExistsEitherForm(s))
                     state.playerSerialTaken = true;
             } else if (s == 0 || g_objectManager.SerialExistsEitherForm(s)) {
                 // Serial 0 names no serial: dropped with the serials taken.
                 s = 0;
                 // Any other object is marked for dropping with its serial set to 0, so the object
                 // that already holds the serial keeps it.
                 state.discard = true;
                 state.reason = DropReason::kDuplicate;
             } else {
                 state.discard = false;
             }
             state.serial = s;
             if (!state.playerSerialTaken) o.SetSerial(s);
             // Keeps the counter past the serial just loaded, so it does not come round to it
             // again. The comparison is made with the mobile bit set: serial 0x12 becomes
             // 0x40000012, and a counter at or below that moves to 0x40000013.
             const u32 withBit = o.GetSerial() | kMobileSerialBit;
             if (withBit >= g_objectManager.PeekSerialCounter())
                 g_objectManager.SetSerialCounter(withBit + 1);
         }},
        {"type",
         [](CItem& o, const FieldOut& out) {
             if (o.type_ != 0) out.Int(o.type_);
         },
         [](CItem& o, const FieldIn& in) { o.SetType(static_cast<int>(in.Number())); }},
        {"stat",
         [](CItem& o, const FieldOut& out) {
             if (o.status_ != 0) out.Int(o.status_);
         },
         [](CItem& o, const FieldIn& in) {
             // A status that is read comes in with kStatusNoTriggers set, whether or not it was
             // saved with it.
             o.SetStatus(static_cast<u8>(in.Number() | kStatusNoTriggers));
         }},
        // Written by mobiles (their status flags); read for every item.
        {"state", nullptr,
         [](CItem& o, const FieldIn& in) { o.ApplyStatusFlags(static_cast<u8>(in.Number())); }},
        {"hue",
         [](CItem& o, const FieldOut& out) {
             if (o.hue_ != 0) out.Int(o.hue_);
         },
         [](CItem& o, const FieldIn& in) { o.SetHue(static_cast<u16>(in.Number())); }},
        {"home",
         [](CItem& o, const FieldOut& out) {
             Location home;
             if (o.GetHome(home)) out.Loc(home);
         },
         [](CItem&, const FieldIn& in) {
             // The flag tells a saved home from none, whatever position the home holds.
             in.state.hasHome = true;
             in.state.home = in.Loc();
         }},
        {"lastcont",
         [](CItem& o, const FieldOut& out) {
             if (o.placement_ && o.placement_->lastContainer != 0)
                 out.Int(o.placement_->lastContainer);
         },
         [](CItem&, const FieldIn& in) {
             // The five "last..." keys fill one placement record and raise the same flag, so any
             // one of them is enough to announce it and their order does not matter. Parts without
             // a key keep the record's initial values.
             in.state.hasPlacement = true;
             in.state.placement.lastContainer = static_cast<u32>(in.Number());
         }},
        {"lastmob",
         [](CItem& o, const FieldOut& out) {
             if (o.placement_ && o.placement_->lastWearer != 0) out.Int(o.placement_->lastWearer);
         },
         [](CItem&, const FieldIn& in) {
             in.state.hasPlacement = true;
             in.state.placement.lastWearer = static_cast<u32>(in.Number());
         }},
        {"lastmobeqpos",
         [](CItem& o, const FieldOut& out) {
             // Tested against kNoLayer and not 0, because 0 is a real layer.
             if (o.placement_ && o.placement_->lastLayer != kNoLayer)
                 out.Int(o.placement_->lastLayer);
         },
         [](CItem&, const FieldIn& in) {
             in.state.hasPlacement = true;
             in.state.placement.lastLayer = static_cast<u16>(in.Number());
         }},
        {"lastloc",
         [](CItem& o, const FieldOut& out) {
             if (o.placement_ && !o.placement_->lastLocation.IsUnset())
                 out.Loc(o.placement_->lastLocation);
         },
         [](CItem&, const FieldIn& in) {
             in.state.hasPlacement = true;
             in.state.placement.lastLocation = in.Loc();
         }},
        {"lastcontloc",
         [](CItem& o, const FieldOut& out) {
             if (o.placement_ && !o.placement_->lastContainerLocation.IsUnset())
                 out.Loc(o.placement_->lastContainerLocation);
         },
         [](CItem&, const FieldIn& in) {
             in.state.hasPlacement = true;
             in.state.placement.lastContainerLocation = in.Loc();
         }},
        {"template",
         [](CItem& o, const FieldOut& out) {
             if (o.template_ != kNoTemplate) out.Int(o.template_);
         },
         [](CItem& o, const FieldIn& in) {
             // Only dynamic objects take a template from the save. The mask keeps the low 16 bits,
             // so -1 becomes 0xFFFF.
             if (o.IsDynamic()) o.SetTemplateId(static_cast<int>(in.Number()) & 0xFFFF);
         }},
        {"decayCount",
         [](CItem& o, const FieldOut& out) {
             if (o.decayCount_ != 0) out.Int(o.decayCount_);
         },
         [](CItem& o, const FieldIn& in) {
             const long long v = in.Number();
             // A negative count reads as 255, the largest the byte holds. The load state keeps the
             // count as well as the object, so it outlasts a later reset of the object's own
             // count, such as EditCourse makes for each map point read.
             in.state.decayCount = v < 0 ? 255 : static_cast<u8>(v);
             o.SetDecayCount(in.state.decayCount);
         }},
        {"cloc",
         [](CItem& o, const FieldOut& out) {
             if (!o.cloc_.IsUnset()) out.Loc(o.cloc_);
         },
         [](CItem& o, const FieldIn& in) { in.LocInto(o.cloc_); }},
        {"r",
         [](CItem& o, const FieldOut& out) {
             for (const ResourceEntry* r = o.resources_; r; r = r->next) {
                 // Entries of type 0 are left out and so do not come back after a load; each other
                 // entry gets its own "r" key.
                 if (r->type == 0) continue;
                 // The kind goes out signed, so a stored 255 is written as -1.
                 out.Numbers({r->type, static_cast<s8>(r->kind), r->amounts[0], r->amounts[1],
                              r->amounts[2]});
             }
         },
         ReadResource},
        {"multitype", WriteMultiFields, ReadMultiType},
        {"loc", [](CItem& o, const FieldOut& out) { out.Loc(o.loc_); },
         [](CItem& o, const FieldIn& in) {
             long long v[3];
             in.Numbers(v, 3);
             o.SetLocationField(static_cast<int>(v[0]), static_cast<int>(v[1]),
                                static_cast<int>(v[2]));
         }},
        {"cont",
         [](CItem& o, const FieldOut& out) {
             // The pointer is saved as the container's serial. Reading only notes that serial,
             // because the container itself may not be loaded yet.
             if (o.container_) out.Int(o.container_->GetSerial());
         },
         [](CItem&, const FieldIn& in) { in.state.container = static_cast<u32>(in.Number()); }},
        {"eqpos",
         [](CItem& o, const FieldOut& out) {
             // Only an object held by a mobile has a layer to save. The object does not know its
             // layer here, so the wearer's layers are searched for this very object, and nothing
             // is written when none holds it.
             const CMobile* wearer = o.container_ ? o.container_->AsMobile() : nullptr;
             if (!wearer) return;
             for (int layer = 0; layer < kLayerCount; ++layer) {
                 if (wearer->GetLayer(layer) == &o) {
                     out.Int(layer);
                     return;
                 }
             }
         },
         [](CItem&, const FieldIn& in) { in.state.layer = static_cast<int>(in.Number()); }},
        {"wom_scr",
         [](CItem& o, const FieldOut& out) {
             if (!o.attachments_) return;
             std::vector<CScriptInstance*> scripts;
             ObjScripts::Collect(o.attachments_, scripts);
             for (CScriptInstance* instance : scripts) {
                 // An instance already torn down is left out, so the load does not bring it back.
                 if (instance->IsTornDown()) continue;
                 // Each script gets a key of its own. The record text is appended straight to the
                 // output, so the closing zero byte has to be added by hand; without it the next
                 // key would run into this value.
                 out.Key();
                 AppendScriptRecordText(out.text, *instance);
                 out.text += '\0';
             }
         },
         [](CItem& o, const FieldIn& in) { ApplyScriptRecordText(&o, in.value); }},
        {"wom_var",
         [](CItem& o, const FieldOut& out) {
             if (!o.attachments_) return;
             std::vector<CScriptValue*> vars;
             ObjVars::Collect(o.attachments_, vars);
             for (const CScriptValue* v : vars) {
                 // Skips released variables and every type numbered above kTypeList, so a new type
                 // that should be saved has to be numbered at or below it.
                 if (v->released || v->type > kTypeList) continue;
                 out.Key();
                 AppendVariableRecordText(out.text, *v);
                 out.text += '\0';
             }
         },
         [](CItem& o, const FieldIn& in) { ApplyVariableRecordText(&o, in.value); }},
        {"callback",
         [](CItem& o, const FieldOut& out) {
             if (!o.callbacks_) return;
             // The callback list writes its own key.
             CStr callbacks;
             // A false answer writes nothing at all, not even an empty value. The text already
             // contains the key, so out.Key() is not called here; calling it would write the key
             // twice.
             if (WriteCallbacks(o.callbacks_, callbacks)) {
                 out.text += callbacks.GetText();
                 out.text += '\0';
             }
         },
         [](CItem& o, const FieldIn& in) {
             ReadCallbacks(o.TimedCallbacks(), o.GetSerial(), in.value.data());
         }},
        // How far the object's scheduled script time runs behind its scale's or ahead of it
        // (the world's, or its maker's crowd's: script_scheduler.h), so that a restarted world
        // serves its scripts in the same turn.
        {"scriptlag",
         [](CItem& o, const FieldOut& out) {
             if (!o.attachments_ && !o.callbacks_) return;
             s64 lag = 0;
             s32 peak = -1;
             // No row is written when the scheduler has no record to save for this object.
             if (!TheScriptScheduler().SavedRecord(o.serial_, o.maker_, lag, peak)) return;
             // A peak still at -1 means none was seen, so only the lag goes out; ReadScriptRecord
             // turns the missing second number back into -1.
             if (peak >= 0) {
                 out.Numbers({lag, peak});
             } else {
                 out.Int(lag);
             }
         },
         [](CItem& o, const FieldIn& in) {
             s64 lag = 0;
             s32 peak = -1;
             if (ReadScriptRecord(o, in, "scriptlag", lag, peak))
                 TheScriptScheduler().RestoreRecord(o.GetSerial(), lag, peak);
         }},
        // The class whose handler made the object, which holds it against the bounds of what
        // scripts add (world_bounds.h) again once loaded.
        {"maker",
         [](CItem& o, const FieldOut& out) {
             // The maker is saved by name, so the number behind it may change between saves as
             // long as the name stays.
             if (o.maker_ != kNoMaker) out.Text(MakerName(o.maker_));
         },
         [](CItem& o, const FieldIn& in) { o.SetMaker(MakerNamed(in.value)); }},
        // How far the scheduled script time of all the objects its maker made runs behind the
        // world's or ahead of it (their crowd's standing, script_scheduler.h): the same on each.
        {"crowdlag",
         [](CItem& o, const FieldOut& out) {
             // Needs both a maker and something to run: a made object without scripts, variables
             // or callbacks writes "maker" but not this key.
             if (o.maker_ == kNoMaker || (!o.attachments_ && !o.callbacks_)) return;
             s64 lag = 0;
             s32 peak = -1;
             if (!TheScriptScheduler().SavedCrowd(o.maker_, lag, peak)) return;
             if (peak >= 0) {
                 out.Numbers({lag, peak});
             } else {
                 out.Int(lag);
             }
         },
         [](CItem& o, const FieldIn& in) {
             s64 lag = 0;
             s32 peak = -1;
             // The maker is tested first, so for an object without one the field is neither parsed
             // nor logged. Objects of the same maker restore the same crowd again, each with the
             // same saved numbers.
             if (o.maker_ != kNoMaker && ReadScriptRecord(o, in, "crowdlag", lag, peak))
                 TheScriptScheduler().RestoreCrowd(o.maker_, lag, peak);
         }},

        // Keys of older saves, read only.
        {"newres", nullptr, ReadResource},
        {"nres2", nullptr, ReadResource},
        {"res", nullptr,
         [](CItem& o, const FieldIn& in) {
             long long v[9];
             in.Numbers(v, 9);
             // This layout has the amounts first, the kind fourth and the type last; the four
             // numbers between are ignored. "10 20 30 2 0 0 0 0 5" adds type 5, kind 2, with
             // amounts 10, 20 and 30.
             AddSavedResource(o, v[8], v[3], v[0], v[1], v[2]);
         }},
        {"owner", nullptr,
         [](CItem& o, const FieldIn& in) {
             // The old key lives on as a script variable of object type, so after the next save it
             // comes out through "wom_var" and no longer as "owner".
             SetObjectVariable(&o, "msgOwner", kTypeObject,
                               ScriptListValue::Int(static_cast<s32>(in.Number())));
         }},
        {"qual", nullptr,
         [](CItem&, const FieldIn& in) { in.state.bookStatus = static_cast<int>(in.Number()); }},
        {"quan", nullptr,
         [](CItem&, const FieldIn& in) { in.state.bookCount = static_cast<int>(in.Number()); }},
        {"shopscr", nullptr,
         [](CItem& o, const FieldIn& in) {
             // An empty value creates no variable, so scripts do not find an empty name there.
             if (in.value.empty()) return;
             const CStr text(in.value.data());
             SetObjectVariable(&o, "afterShopScript", kTypeString, ScriptListValue::Ptr(&text));
         }},
        {"frame", nullptr,
         [](CItem& o, const FieldIn& in) {
             if (!o.IsDoor()) return;
             // Only the one bit changes, on for any number but 0 and off for 0. A "stat" key read
             // after this one replaces the whole status, this bit included.
             o.SetStatus(in.Number() != 0
                             ? static_cast<u8>(o.GetStatus() | kStatusShowsNextGraphic)
                             : static_cast<u8>(o.GetStatus() & ~kStatusShowsNextGraphic));
         }},
        // Written by the "multitype" row; read into the link the object has by then.
        {"multiflags", nullptr,
         [](CItem& o, const FieldIn& in) {
             // An object that got no link from "multitype" ignores this key, as it does the other
             // link keys.
             if (CMultiComp* l = o.GetMultiLink()) l->SetFlags(static_cast<u8>(in.Number()));
         }},
        {"multislave", nullptr,
         [](CItem& o, const FieldIn& in) {
             if (CMultiComp* l = o.GetMultiLink())
                 l->SetMasterSerial(static_cast<u32>(in.Number()));
         }},
        {"multioffset", nullptr,
         [](CItem& o, const FieldIn& in) {
             if (CMultiComp* l = o.GetMultiLink()) l->SetOffset(in.Loc());
         }},
        {"multicomponent", nullptr,
         [](CItem& o, const FieldIn& in) {
             // The master's keys need the instance and not just a link, so an object read as
             // "component" without an instance passes over them.
             if (CMultiInstance* m = o.GetMultiInstance())
                 m->AddComponent(static_cast<u32>(in.Number()));
         }},
        {"mtypeid", nullptr,
         [](CItem& o, const FieldIn& in) {
             if (CMultiInstance* m = o.GetMultiInstance())
                 m->SetMultiType(static_cast<int>(in.Number()));
         }},
        {"mcarry", nullptr,
         [](CItem& o, const FieldIn& in) {
             if (CMultiInstance* m = o.GetMultiInstance())
                 m->SetCarry(static_cast<int>(in.Number()));
         }},
        {"mrange", nullptr,
         [](CItem& o, const FieldIn& in) {
             if (CMultiInstance* m = o.GetMultiInstance())
                 m->StoreRange(static_cast<u16>(in.Number()));
         }},
    };
    // A key used twice would leave two readers for one name, so it stops the build.
    static_assert(SaveFieldKeysAreUnique<CItem>(kRows));
    // The scripts' rows are the last that write (ItemFieldsToWrite).
    static_assert(WritingRowsFrom<CItem>(kRows, RowsBefore<CItem>(kRows, "scriptlag")) == 3);
    return kRows;
}

// The short span is worked out once, on the first call, and shared by all later ones. It also cuts
// off the read-only rows at the end of the table, which have no writer and so lose nothing.
std::span<const SaveField<CItem>> ObjectFieldAccess::ItemFieldsToWrite(const CItem& o) {
    // The standing, the maker and the crowd's standing are written only for an object a
    // handler made or that has scripts, variables or callbacks: every other object, most of a
    // world, stops before their rows on one test rather than visiting each.
    static const std::span<const SaveField<CItem>> unscripted =
        ItemFields().first(RowsBefore(ItemFields(), "scriptlag"));
    // This test must cover every row it skips: "scriptlag" needs attachments or callbacks, "maker"
    // needs a maker, and "crowdlag" needs both. A new writing row with another condition belongs
    // before "scriptlag", or its condition has to be added here.
    if (o.maker_ == kNoMaker && !o.attachments_ && !o.callbacks_) return unscripted;
    return ItemFields();
}

// The rows that only weapons have. Their numbers go through WeaponNumber, so an unreadable one
// becomes 0 or, for the template keys, no template.
std::span<const SaveField<CWeapon>> ObjectFieldAccess::WeaponFields() {
    static constexpr SaveField<CWeapon> kRows[] = {
        {"wtemp",
         [](CWeapon& w, const FieldOut& out) {
             if (w.GetWeaponTemplate() != 0) out.Int(w.GetWeaponTemplate());
         },
         [](CWeapon& w, const FieldIn& in) {
             const long long n = WeaponNumber(in, true);
             // The range is checked before the lookup, so Get is asked only for slots inside the
             // table. A number in range whose slot is empty is refused as well.
             if (n >= 0 && n < WeaponTemplateTable::kSlots &&
                 g_weaponTemplates.Get(static_cast<int>(n))) {
                 w.SetTemplateNumber(static_cast<int>(n));
             } else {
                 w.SetTemplateNumber(kNoWeaponTemplate);
                 // A weapon without a usable template is marked for dropping, with the reason
                 // recorded for the loader.
                 in.state.discard = true;
                 in.state.reason = DropReason::kBadWeaponTemplate;
             }
         }},
        {"wcstr",
         [](CWeapon& w, const FieldOut& out) {
             if (!w.GetWeaponClass().IsZero()) out.Text(DiceText(w.GetWeaponClass()));
         },
         [](CWeapon& w, const FieldIn& in) {
             std::string word;
             // Escapes are undone before Dice parses the word, and at most the first 255 bytes of
             // the value are looked at.
             UnescapeWord(in.value.data(),
                          in.value.data() + std::min<size_t>(in.value.size(), 255), word);
             w.SetWeaponClass(Dice(word.c_str()));
         }},
        {"mac",
         [](CWeapon& w, const FieldOut& out) {
             if (w.GetArmorClass() != 0) out.Int(w.GetArmorClass());
         },
         [](CWeapon& w, const FieldIn& in) {
             w.SetArmorClass(static_cast<int>(WeaponNumber(in, false)));
         }},
        {"chp",
         [](CWeapon& w, const FieldOut& out) {
             if (w.GetHitPoints() != 0) out.Int(w.GetHitPoints());
         },
         [](CWeapon& w, const FieldIn& in) {
             w.SetHitPoints(static_cast<int>(WeaponNumber(in, false)));
         }},
        {"mhp",
         [](CWeapon& w, const FieldOut& out) {
             if (w.GetMaxHitPoints() != 0) out.Int(w.GetMaxHitPoints());
         },
         [](CWeapon& w, const FieldIn& in) {
             w.SetMaxHitPoints(static_cast<int>(WeaponNumber(in, false)));
         }},
        // An older save's request for a template, resolved when the weapon is finished.
        {"weapontemplate", nullptr,
         [](CWeapon&, const FieldIn& in) {
             in.state.weaponRequest = static_cast<int>(WeaponNumber(in, true));
         }},
    };
    static_assert(SaveFieldKeysAreUnique<CWeapon>(kRows));
    return kRows;
}

std::span<const SaveField<CMapItem>> ObjectFieldAccess::MapFields() {
    static constexpr SaveField<CMapItem> kRows[] = {
        {"mapextents",
         [](CMapItem& m, const FieldOut& out) {
             const CMapItem::Extents& e = m.GetExtents();
             // Written even for a blank map. The order here, both corners and then the picture's
             // size, has to match the order in which the reader fills Extents.
             out.Numbers({e.x1, e.y1, e.x2, e.y2, e.width, e.height});
         },
         [](CMapItem& m, const FieldIn& in) {
             long long v[6];
             in.Numbers(v, 6);
             auto word = [](long long n) { return static_cast<u16>(n); };
             m.SetExtents({word(v[0]), word(v[1]), word(v[2]), word(v[3]), word(v[4]), word(v[5])});
         }},
        // One point of the course per key, in course order.
        {"vect",
         [](CMapItem& m, const FieldOut& out) {
             // Only x and y are saved; EditCourse gives every point a z of -1 when it is read
             // back.
             for (const Location& point : m.GetCourse()) out.Numbers({point.x, point.y});
         },
         [](CMapItem& m, const FieldIn& in) {
             long long v[2];
             in.Numbers(v, 2);
             // Appending through EditCourse keeps the limit of kMaxCoursePoints during a load too,
             // so a 257th point is passed over. Each call also sets the object's decay count to 0.
             m.EditCourse(static_cast<int>(CMapItem::CourseEdit::kAppend), 0,
                          static_cast<s16>(v[0]), static_cast<s16>(v[1]));
         }},
    };
    static_assert(SaveFieldKeysAreUnique<CMapItem>(kRows));
    return kRows;
}

std::span<const SaveField<CCorpse>> ObjectFieldAccess::CorpseFields() {
    static constexpr SaveField<CCorpse> kRows[] = {
        {"corpsetype", [](CCorpse& c, const FieldOut& out) { out.Int(c.GetCorpseType()); },
         [](CCorpse& c, const FieldIn& in) { c.SetCorpseType(static_cast<u16>(in.Number())); }},
        // The corpse's worn items by layer: (layer, serial), resolved once the record is read.
        {"corpitem",
         [](CCorpse& c, const FieldOut& out) {
             for (int layer = 0; layer < kCorpseLayers; ++layer) {
                 // Empty layers are left out, so each pair names its layer instead of relying on
                 // its position.
                 if (c.worn[layer]) out.Numbers({layer, c.worn[layer]->GetSerial()});
             }
         },
         [](CCorpse&, const FieldIn& in) {
             long long v[2];
             in.Numbers(v, 2);
             // A layer outside the worn array is dropped here, so the pairs put aside can index
             // that array. The serial stays a number until the item it names can be looked up.
             if (v[0] >= 0 && v[0] < kCorpseLayers)
                 in.state.corpseItems.emplace_back(static_cast<int>(v[0]), static_cast<u32>(v[1]));
         }},
    };
    static_assert(SaveFieldKeysAreUnique<CCorpse>(kRows));
    return kRows;
}
