/*
 * Sweeps the objects of the sector grid and brings them back in line with what their graphic calls
 * for. NormalizeWorldObjects runs two passes over all cells: the first corrects attachments and
 * resources, the second replaces objects of the wrong class, updates old graphics and pulls items
 * back inside their container's window. Both passes descend into containers by recursion and leave
 * out mobiles and sector resource holders at cell level. The second pass can delete and remake
 * objects, so it steps along with a saved next pointer. The sector resources are rebuilt at the
 * end, from the corrected objects.
 */
#include "server/admin/world_normalisation.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "script/language/script_class.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_instance.h"
#include "script/runtime/triggers.h"
#include "server/area/resource_bank.h"
#include "server/area/sector_resources.h"
#include "server/world/items/container.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/objects/object_manager.h"
#include "server/world/resources/resource_entry.h"

namespace {

// Graphics of plain furnishings that carry no variables or scripts: inclusive ranges.
constexpr std::array<std::array<int, 2>, 79> kAttachmentFree = {{
    {2416, 2419}, {2424, 2425}, {2427, 2430}, {2444, 2444}, {2452, 2459}, {2463, 2463},
    {2473, 2474}, {2483, 2483}, {2486, 2488}, {2491, 2492}, {2495, 2497}, {2503, 2515},
    {2520, 2523}, {2537, 2539}, {2542, 2544}, {2546, 2546}, {2554, 2554}, {2575, 2575},
    {2578, 2578}, {2581, 2581}, {2584, 2584}, {2586, 2586}, {2589, 2589}, {2594, 2594},
    {2597, 2602}, {2636, 2643}, {2717, 2718}, {2842, 2842}, {2845, 2845}, {2854, 2854},
    {2860, 2869}, {2889, 2892}, {2894, 2910}, {2940, 2941}, {2959, 2960}, {3135, 3136},
    {3164, 3165}, {3169, 3171}, {3178, 3189}, {3191, 3196}, {3199, 3202}, {3221, 3222},
    {3240, 3240}, {3242, 3243}, {3350, 3354}, {3476, 3499}, {3552, 3552}, {3646, 3647},
    {3650, 3651}, {3674, 3675}, {3709, 3710}, {3740, 3742}, {3761, 3764}, {3846, 3846},
    {3940, 3940}, {3947, 3947}, {4086, 4089}, {4091, 4098}, {4155, 4156}, {4160, 4161},
    {4164, 4164}, {4351, 4352}, {5625, 5628}, {5630, 5634}, {5636, 5636}, {5638, 5638},
    {5640, 5640}, {5642, 5644}, {5917, 5933}, {6227, 6228}, {6231, 6232}, {6432, 6438},
    {6440, 6440}, {6444, 6450}, {6452, 6452}, {6867, 6867}, {7869, 7869}, {7956, 7959},
    {8061, 8094},
}};

using TypeSums = std::array<s64, kResourceTypeCount>;

// Adds up the third amount of the held entries by type, in 64 bits so that long lists don't
// overflow. Order and splitting of entries drop out: entries of 3 and 4 of one type compare equal
// to a single entry of 7. Type 0 and types beyond the table are left out.
TypeSums HeldSums(const ResourceEntry* list) {
    TypeSums sums{};
    for (const ResourceEntry* e = list; e; e = e->next) {
        if (e->kind == kResourceHeld && e->type != 0 && e->type < kResourceTypeCount)
            sums[e->type] += e->amounts[2];
    }
    return sums;
}

// Works in two steps for scripts and again for variables: collect the names as copies, then remove
// by name. Removing while walking the collected pointers could leave the loop reading an instance
// or value that has just been taken away.
void ClearAttachments(CItem& object) {
    std::vector<CScriptInstance*> scripts;
    ObjScripts::Collect(object.ScriptAttachments(), scripts);
    std::vector<std::string> classes;
    for (const CScriptInstance* s : scripts) {
        if (s->GetClass()) classes.push_back(s->GetClass()->name);
    }
    for (const std::string& name : classes)
        DetachScript(&object, name.c_str());
    std::vector<CScriptValue*> vars;
    ObjVars::Collect(object.ScriptAttachments(), vars);
    std::vector<std::string> names;
    for (const CScriptValue* v : vars) {
        if (v->name) names.push_back(v->name);
    }
    for (const std::string& name : names)
        RemoveObjectVariable(&object, name.c_str());
}

// Compares two tile flags with the object's actual class. Either mismatch counts in both
// directions: a container on a plain tile disagrees just as a plain item on a container tile does.
bool ClassDisagrees(const CItem& object) {
    const u32 flags = GetTileInfo(object.GetType()).flags;
    const bool wantsContainer = (flags & kTileContainer) != 0;
    if (wantsContainer != object.IsContainer()) return true;
    const bool wantsWeapon = (flags & kTileWeaponFlags) != 0;
    return wantsWeapon != object.IsWeapon();
}

// Makes the object again as the class its tile asks for; false when the new object is gone
// (its type script deleted it) or none could be made.
bool Remake(CItem*& object) {
    // Place, type, hue and container are read before DeleteSelf, because the old object can't be
    // asked afterwards. Removal from the world comes first, unless the object is already detached.
    const Location at = object->GetLocation();
    const int type = object->GetType();
    const u16 hue = object->GetHue();
    CItem* container = object->GetContainer();
    if (!object->IsDetached()) object->RemoveFromWorld();
    object->DeleteSelf();
    // The caller's pointer is cleared at once, so on a false return it is null instead of pointing
    // at the deleted object.
    object = nullptr;
    CItem* made = g_objectManager.CreateItem(type);
    if (!made) return false;
    made->SetHome(at);
    made->SetHue(hue);
    made->AddTypeResources(at, 1);
    // The saved place is a position inside the container when there is one and a world position
    // otherwise, so it must go back through the matching call.
    if (container) {
        made->AddToContainer(container, at);
    } else {
        made->PlaceInWorld(at);
    }
    if (!AttachTypeScript(made)) return false;
    object = made;
    return true;
}

// The two new graphics, 7121 and 7124, are not among the old ones listed, so running the sweep
// again leaves them alone.
int CurrentGraphic(int type) {
    switch (type) {
        case 3578:
        case 3579:
        case 4128:
        case 4129:
            return 7121;
        case 4130:
        case 4131:
        case 4132:
        case 4133:
            return 7124;
        default:
            return type;
    }
}

// Applies only to objects whose direct holder is a container and not a mobile; things lying in the
// world are left as they are.
void KeepInsideContainer(CItem& object) {
    CItem* holder = object.GetContainer();
    CContainer* container = holder ? holder->AsContainer() : nullptr;
    if (!container || holder->IsMobile()) return;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, width = 0, height = 0;
    container->GetGumpBounds(minX, maxX, minY, maxY);
    object.GetArtSize(width, height);
    const Location& at = object.GetLocation();
    // The whole picture has to fit, not just its corner. With maxX 140 and a width of 30, x = 110
    // still fits because 140 is not above 140, but 111 does not.
    if (at.x < minX || at.y < minY || at.x + width > maxX || at.y + height > maxY) {
        object.RemoveFromWorld();
        object.AddToContainer(holder, Location(-1, -1, 0));
    }
}

}  // namespace

// Both ends of a range belong to it: 2425 and 2427 are on the list, while 2426 falls between two
// ranges and is not.
bool IsAttachmentFreeGraphic(int graphic) {
    return std::any_of(kAttachmentFree.begin(), kAttachmentFree.end(),
                       [&](const std::array<int, 2>& r) { return r[0] <= graphic && graphic <= r[1]; });
}

// Contents are handled before the container's own resources, to whatever depth the nesting goes. A
// graphic without a prototype counts as one that should hold nothing.
void NormalizeObjectResources(CItem& object) {
    if (IsAttachmentFreeGraphic(object.GetType())) ClearAttachments(object);
    if (CContainer* container = object.AsContainer()) {
        for (CItem* child = container->GetFirstChild(); child; child = child->GetNextSibling())
            NormalizeObjectResources(*child);
    }
    const CCountedObject* prototype = g_objectManager.GetResourcePrototype(object.GetType());
    const ResourceEntry* wanted = prototype ? prototype->GetResources() : nullptr;
    if (!object.GetResources() && !wanted) return;
    // Equal sums leave the list untouched, even when its entries are divided differently.
    // Otherwise the list is cleared and refilled with the prototype's held entries, carrying over
    // all three amounts although only the third was compared.
    if (HeldSums(object.GetResources()) == HeldSums(wanted)) return;
    object.ClearResources();
    for (const ResourceEntry* e = wanted; e; e = e->next) {
        if (e->kind == kResourceHeld && e->type != 0)
            object.AddResource(e->type, e->kind, e->amounts[0], e->amounts[1], e->amounts[2]);
    }
}

void NormalizeObjectClasses(CItem* first) {
    for (CItem* object = first; object;) {
        // Saved before anything else, since the object may be deleted, remade or put back at
        // another point of the chain further down.
        CItem* next = object->GetNextSibling();
        if (object->IsMobile() || object->IsSectorResources()) {
            object = next;
            continue;
        }
        bool remade = false;
        const CContainer* asContainer = object->AsContainer();
        // A filled container of the wrong class is kept, because deleting it would take its
        // contents along. Its contents are still normalised below.
        const bool holdsSomething = asContainer && asContainer->GetFirstChild();
        if (ClassDisagrees(*object) && !holdsSomething) {
            remade = true;
            if (!Remake(object)) {
                object = next;
                continue;
            }
        }
        // A remade object replaces one that held nothing, so there are no old contents to visit.
        if (!remade) {
            if (CContainer* container = object->AsContainer())
                NormalizeObjectClasses(container->GetFirstChild());
        }
        const int current = CurrentGraphic(object->GetType());
        if (current != object->GetType()) {
            // The object is taken out of the world while its type changes and returned afterwards,
            // so it isn't linked there under a graphic it no longer has.
            object->RemoveFromWorldQuiet();
            object->SetType(current);
            object->ReturnToLastPlace();
        }
        KeepInsideContainer(*object);
        object = next;
    }
}

// The resource pass covers every cell before the class pass begins. Objects made in the second
// pass get their resources from Remake, not from the first pass.
void NormalizeWorldObjects() {
    for (int cell = 0; cell < g_sectorGrid.GetCellCount(); ++cell) {
        for (CItem* o = g_sectorGrid.GetCell(cell)->objects; o; o = o->GetNextSibling()) {
            if (!o->IsSectorResources() && !o->IsMobile()) NormalizeObjectResources(*o);
        }
    }
    for (int cell = 0; cell < g_sectorGrid.GetCellCount(); ++cell)
        NormalizeObjectClasses(g_sectorGrid.GetCell(cell)->objects);
    RebuildSectorResources();
}
