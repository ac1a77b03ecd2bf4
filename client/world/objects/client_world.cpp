/*
 * Turns the server's object updates into live objects and keeps the lists and the serial index by
 * which the rest of the client finds them. An update creates or finds the object by serial, then
 * queues a step for a mobile or places an item anew. Dragging destroys the item and leaves a
 * record from which it can be rebuilt, and speech saved under a serial returns when an item with
 * that serial is created again. Entering the world first clears what an earlier entry left, and
 * only then places the player and the map. The listener at the end brings placed objects and lists
 * into step after tile data changes.
 */
#include "client/world/objects/client_world.h"

#include <cstring>
#include <string>

#include "client/data/tables/anim_data.h"
#include "client/data/tables/tile_data.h"
#include "client/world/effects/effect_sequence.h"
#include "client/world/effects/graphic_effect.h"
#include "client/world/journal/journal.h"
#include "client/world/map/client_map.h"
#include "client/world/map/land_objects.h"
#include "client/world/map/roof_hiding.h"
#include "client/world/multis/multi_parts.h"
#include "client/world/objects/cell_grid.h"
#include "client/world/walking/path_search.h"
#include "client/world/walking/reach.h"
#include "client/world/world_request_link.h"
#include "platform/clock.h"

namespace {

// A new server item of the graphic's kind: a corpse, a map item, a container or a plain item.
CClientItem* NewServerItem(u32 serial, u16 graphic, s8 increment) {
    // The first match decides the class. The three special kinds are allocated singly, while a
    // plain item comes from the pool, so later code must end either kind through `Destroy` and not
    // with `delete`.
    if (graphic == 8198) return new CClientCorpse(serial, graphic);
    if (IsMapGraphic(graphic)) return new CClientMapItem(serial, graphic, increment, true);
    if (IsContainerGraphic(graphic)) return new CClientContainer(serial, graphic, increment, true);
    return CClientItem::Allocate(serial, graphic, increment);
}

// Whether `object` is `inner` or holds it (as container or wearer, however deep).
bool HoldsOrIs(const CClientObject* object, const CClientObject* inner) {
    // Holder chains are short; the bound only guards against a chain that loops.
    constexpr int kMaxDepth = 1000;
    for (int depth = 0; inner != nullptr && depth < kMaxDepth; ++depth) {
        if (inner == object) return true;
        // Only server objects have a holder, so the cast is valid just for them; a static ends the
        // chain.
        inner = inner->IsServerObject() ? static_cast<const CClientItem*>(inner)->holder : nullptr;
    }
    // A non-null `inner` here means that the depth bound ran out. The answer is then true, which
    // makes the callers refuse to destroy the object.
    return inner != nullptr;
}

// The scroll command's mode for a scroll graphic, -1 for any other graphic.
int ScrollCommandMode(int graphic) {
    static constexpr struct {
        int graphic, mode;
    } kScrolls[] = {{3827, 1}, {3828, 1}, {3829, 0}, {3830, 0},
                    {3831, 2}, {3832, 2}, {3833, 0}, {899, 2}};
    for (const auto& s : kScrolls)
        if (s.graphic == graphic) return s.mode;
    return -1;
}

constexpr u16 kLabelHue = 946;
constexpr u16 kLabelFont = 3;
constexpr u8 kStatusAll = 3;
constexpr u8 kStatusBasic = 0;
constexpr u32 kStatusSerials = 32;

}  // namespace

CClientWorld& TheClientWorld() {
    static CClientWorld world;
    return world;
}

// Adds at the tail, so walks that start from `allTail` meet the latest addition first. Both links
// are overwritten: the object must not be on the list already.
void CClientWorld::AppendAll(CClientObject* o) {
    o->allNext = nullptr;
    o->allPrev = allTail;
    if (allTail)
        allTail->allNext = o;
    else
        allHead = o;
    allTail = o;
}

// The tests against head and tail let an object that is not on the list pass: with null links and
// neither end pointing at it, nothing changes.
void CClientWorld::UnlinkAll(CClientObject* o) {
    if (o->allPrev)
        o->allPrev->allNext = o->allNext;
    else if (allHead == o)
        allHead = o->allNext;
    if (o->allNext)
        o->allNext->allPrev = o->allPrev;
    else if (allTail == o)
        allTail = o->allPrev;
    o->allNext = o->allPrev = nullptr;
}

CClientObject* CClientWorld::FindBySerial(u32 serial) const {
    // Serial 0 is every item's while it is being made: it is never indexed.
    if (serial == 0) return FirstOnList(0, nullptr);
    // Items that share a serial share one entry, and the lookup answers with the entry's `newest`.
    const auto found = bySerial_.find(serial);
    return found != bySerial_.end() ? found->second.newest : nullptr;
}

// Walks from the list's head and passes over `skip`, so that an item on its way out can still be
// linked while its successor is sought.
CClientItem* CClientWorld::FirstOnList(u32 serial, const CClientItem* skip) const {
    for (CClientItem* o = serverHead; o; o = o->serverNext) {
        if (o->serial == serial && o != skip) return o;
    }
    return nullptr;
}

void CClientWorld::IndexSerial(CClientItem* item) {
    if (item->serial == 0) return;
    SerialEntry& e = bySerial_[item->serial];
    // The first item of a serial needs no list walk. From the second on, the item nearest the head
    // of the server list is taken: with the count going from 1 to 2, the list decides and not the
    // argument.
    e.newest = ++e.count == 1 ? item : FirstOnList(item->serial, nullptr);
}

// Must run while the item still has its old serial, since that is the key to its entry.
void CClientWorld::UnindexSerial(CClientItem* item) {
    if (item->serial == 0) return;
    const auto found = bySerial_.find(item->serial);
    if (found == bySerial_.end()) return;
    SerialEntry& e = found->second;
    if (--e.count <= 0) {
        bySerial_.erase(found);
    } else if (e.newest == item) {
        // Another item has the same serial, so the entry stays and passes to the next one on the
        // list. When the item that goes is not the newest, only the count falls.
        e.newest = FirstOnList(item->serial, item);
    }
}

CClientObject* CClientWorld::UpdateObject(u32 serial, u16 graphic, s8 increment, u16 amount, int x,
                                          int y, int z, u8 dir, u16 hue, u8 flags) {
    const CClientMap& map = TheClientMap();
    // Near the seam of the wrapping surface a coordinate is moved to the player's side, so that
    // distances stay small. With the centre at x 10, an object at x 5110 lies just west of it and
    // gets x 5110 minus the surface width, a negative number.
    if (map.centreX < kClientSurfaceWidth) {
        if (map.centreX < 18 && x > 5102) x -= kClientSurfaceWidth;
        if (map.centreX >= 5102 && x <= 18) x += kClientSurfaceWidth;
        if (map.centreY < 18 && y > 4078) y -= kClientSurfaceHeight;
        if (map.centreY >= 4078 && y <= 18) y += kClientSurfaceHeight;
    }
    int multi = -1;
    // Values from 0x4000 up name a multi: 0x4005 gives multi 5. Graphic 1 then only serves to
    // create the item, and `multi` chooses the placement further down.
    if (graphic >= 0x4000) {
        multi = graphic - 0x4000;
        graphic = 1;
    }
    CClientObject* o = FindBySerial(serial);
    bool newItem = false;
    // Bit 0x40000000 of an unknown serial decides between an item and a mobile. The item is not
    // placed yet; that happens in the part shared with known items.
    if (!o && (serial & 0x40000000)) {
        CClientItem* item = NewServerItem(serial, graphic, increment);
        item->direction = dir;
        item->hue = ClampGraphicId(hue);
        item->amount = amount;
        item->SetStatusFlags(flags);
        o = item;
        newItem = true;
    } else if (!o) {
        // A new mobile is placed at once with the update's values. The comparison further down
        // then sees it standing where the update puts it, so it need not queue a step to its own
        // place.
        auto* m = new CClientMobile(serial, graphic, increment);
        m->direction = dir & 0x7F;
        m->running = (dir & 0x80) ? 1 : 0;
        m->hue = ClampGraphicId(hue);
        m->loc.Set(x, y, z);
        m->drawnZ = z;
        m->PlaceInWorld(m->loc);
        m->SetStatusFlags(flags);
        m->idle = 0;
        o = m;
    } else if (!o->IsMobile()) {
        // The serial index takes only server items, so what it found can be cast without a further
        // test.
        auto* item = static_cast<CClientItem*>(o);
        if (multi < 0 && item->multiParts) {
            // No longer a multi: its parts go.
            delete item->multiParts;
            item->multiParts = nullptr;
        }
        // A multi with parts is moved by the multi loader, which compares the old place.
        if (!item->multiParts) o->RemoveFromWorld();
    }
    if (o->IsMobile()) {
        auto* m = static_cast<CClientMobile*>(o);
        m->lastActivity = platform::NowMs();
        const QueuedStep next{ClientLocation{s16(x), s16(y), s16(z)}, u16(graphic & 0x3FFF), dir,
                              flags};
        // With four steps waiting, the mobile jumps to the newest state and the queue is emptied.
        // This also keeps the write to `steps` below at index 3 or less.
        if (m->queuedSteps >= 4) {
            const bool was = m->inCell != 0;
            // The mobile leaves its cell before its place and body change and returns afterwards,
            // so it is inserted by the new values. One that was in no cell stays out.
            if (was) m->RemoveFromCell();
            m->stepProgress = 1;
            m->loc.Set(x, y, z);
            m->graphic = u16(graphic & 0x3FFF);
            m->direction = dir & 0x7F;
            m->hue = ClampGraphicId(hue);
            m->queuedSteps = 0;
            m->SetStatusFlags(flags);
            m->idle = 0;
            if (was) m->PlaceInCell();
        } else {
            if (m->idle && m->inCell) {
                m->RemoveFromCell();
                m->idle = 0;
                m->PlaceInCell();
            }
            m->idle = 0;
            // The update is compared with the last queued step, or with the present state when
            // none waits, so a repeated update adds nothing. The running bit is joined to the
            // direction for this: direction 3 at a run compares as 0x83.
            bool same;
            if (m->queuedSteps > 0) {
                const QueuedStep& last = m->steps[m->queuedSteps - 1];
                same = last.loc == next.loc && last.direction == next.direction &&
                       last.body == next.body && last.flags == next.flags;
            } else {
                same = m->loc == next.loc && (m->direction | (m->running ? 0x80 : 0)) == dir &&
                       m->graphic == next.body && m->statusFlags == flags;
            }
            if (!same) m->steps[m->queuedSteps++] = next;
        }
        // Mobiles leave here, so the range test at the end applies to items only.
        FollowMobile(*m);
        return o;
    }
    // New and known items meet here, and the fields are written again for both. A pooled item may
    // still have values from its last use.
    const ClientLocation at{s16(x), s16(y), s16(z)};
    o->increment = increment;
    o->direction = dir;
    o->amount = amount;
    o->SetStatusFlags(flags);
    o->hue = ClampGraphicId(hue);
    if (multi < 0) {
        o->loc = at;
        o->graphic = u16(graphic & 0x3FFF);
        o->PlaceInWorld(o->loc);
    } else {
        // The object keeps its graphic from its multi record; the move is measured from where
        // it stood.
        TheMultiLoader().PlaceMultiObject(static_cast<CClientItem*>(o), at, multi);
    }
    if (newItem) RestoreBarks(*o);
    // An item beyond 18 tiles is dropped right after its update, so null does not mean that the
    // update was malformed. Parts of a multi are exempt, as a multi may reach further than that.
    if (!o->IsWithinRange(18) && !o->IsMultiMember()) {
        o->Destroy();
        return nullptr;
    }
    return o;
}

CClientObject* CClientWorld::AddContainedObject(u32 serial, u16 graphic, s8 increment, u16 amount,
                                                int x, int y, u32 containerSerial, u16 hue) {
    CClientObject* holder = containerSerial == playerSerial && ThePlayer()
                                ? ThePlayer()
                                : FindBySerial(containerSerial);
    // This test is what makes the cast to a container below valid. It comes before the old object
    // is destroyed, so a refused call changes nothing.
    if (holder == nullptr || !holder->UsesCellShift()) return nullptr;
    if (CClientObject* old = FindBySerial(serial)) {
        // Destroying the container itself, what holds it or the player would pull the
        // ground from under the new object.
        if (old->IsPlayer() || HoldsOrIs(old, holder)) return nullptr;
        old->Destroy();
    }
    CClientItem* o = (serial & 0x40000000) ? NewServerItem(serial, graphic, increment)
                                           : new CClientMobile(serial, graphic, increment);
    o->hue = ClampGraphicId(hue);
    o->amount = amount;
    o->AddToContainer(static_cast<CClientContainer*>(holder),
                      ClientLocation{s16(x), s16(y), 0});
    return o;
}

void CClientWorld::UseObject(CClientObject* object) {
    if (object == nullptr || !object->IsServerObject()) return;
    const u32 serial = static_cast<CClientItem*>(object)->serial;
    // Remembered before the kinds are told apart, so it is set even when no request is sent.
    lastUsedObject = serial;
    WorldRequestLink* link = RunningWorldRequestLink();
    if (object->IsMapItem()) {
        // The server is asked only when no course gump could be raised for the map.
        if (!TheWorldHooks().RaiseCourseGump(serial) && link) link->SendUseObject(serial);
        return;
    }
    // A scroll sends no use request from here; the hook takes over with the serial and the mode.
    if (const int mode = ScrollCommandMode(object->graphic); mode >= 0) {
        TheWorldHooks().BeginScrollCommand(serial, mode);
        return;
    }
    if (link) link->SendUseObject(serial);
}

void CClientWorld::ShowObjectName(CClientObject* object) {
    // Only statics are named here, and only while no text stands over them, so repeated calls do
    // not pile up labels.
    if (object == nullptr || object->firstBark != nullptr || object->IsServerObject()) return;
    std::string text = object->GetName();
    // A stack of 12 gets "12 " in front of its name.
    if ((object->Tile().flags & kClientTileStackable) && object->amount > 1)
        text = std::to_string(object->amount) + " " + text;
    object->AddBark(text, kLabelHue, kLabelFont, 0);
}

CClientObject* CClientWorld::FindObjectAtZ(int x, int y, int z) const {
    for (CClientObject* o = allTail; o; o = o->allPrev) {
        // The height span includes its foot but not its top: an object at z 10 with height 5 is
        // found for z 10 to 14, not 15. One of height 0 is never found.
        if (o->IsAt(x, y) && o->loc.z <= z && z < o->loc.z + o->GetHeight()) return o;
    }
    return nullptr;
}

CClientObject* CClientWorld::FindObjectAt(int x, int y, bool serverOnly) const {
    if (!serverOnly) {
        for (CClientObject* o = allTail; o; o = o->allPrev) {
            if (o->IsAt(x, y)) return o;
        }
        return nullptr;
    }
    CClientObject* found = nullptr;
    // The walk goes on after a match, so the last fitting item on the server list wins. The other
    // branch stops at the first match from the tail.
    for (CClientItem* o = serverHead; o; o = o->serverNext) {
        // Held objects keep their place in the holder in `loc`: only objects in the world.
        if (!o->detached && o->holder == nullptr && o->IsAt(x, y) && o->IsMovable()) found = o;
    }
    return found;
}

std::string CClientWorld::GetLandTileName(int x, int y) const {
    const LandTileRecord& r = TheClientTileData().Land(TheClientMap().GetLandTile(x, y));
    // `strnlen` bounds the read, since a name that fills its field has no closing zero.
    return std::string(TileArticle(r.flags)) + std::string(r.name, strnlen(r.name, sizeof r.name));
}

// Sends one request of the first kind and then 32 basic ones, for serials 0 to 31. Without a
// running link nothing is sent.
void CClientWorld::RequestAllStatus() {
    WorldRequestLink* link = RunningWorldRequestLink();
    if (link == nullptr) return;
    link->SendStatusRequest(kStatusAll, 0);
    for (u32 serial = 0; serial < kStatusSerials; ++serial)
        link->SendStatusRequest(kStatusBasic, serial);
}

bool CClientWorld::PickUpObject(CClientObject* object, u16 wanted) {
    if (!object || !object->IsServerObject()) return false;
    auto* item = static_cast<CClientItem*>(object);
    if (!IsInReach(*item)) return false;
    const u32 tileFlags = StaticTileOf(item->TileGraphic()).flags;
    // With no amount given, a stack only opens the amount gump and stays where it is. For a stack
    // of 50, a call with 20 goes past this and drags 20.
    if (wanted == 0 && item->amount > 1 && (tileFlags & kClientTileStackable)) {
        TheWorldHooks().OpenAmountGump(item->serial);
        return false;
    }
    // The record is filled before the item is destroyed, because its holder and layer cannot be
    // read afterwards. Starting from an empty record matters too: both holder serials at 0 mean
    // that the item lay in the world.
    drag = DragRecord{};
    drag.loc = item->loc;
    drag.graphic = item->graphic;
    drag.increment = item->increment;
    drag.serial = item->serial;
    drag.hue = ClampGraphicId(item->hue);
    drag.amount = wanted ? wanted : item->amount;
    drag.flags = item->statusFlags;
    drag.tileFlags = tileFlags;
    if (CClientObject* parent = item->holder) {
        if (parent->IsMobile()) {
            auto* m = static_cast<CClientMobile*>(parent);
            drag.wearerSerial = m->serial;
            for (int l = 1; l < kLayerSlots; ++l) {
                if (m->layers[l] == item) drag.layer = u16(l);
            }
        } else if (parent->UsesCellShift()) {
            drag.containerSerial = static_cast<CClientContainer*>(parent)->serial;
        }
    }
    pickedSerial = item->serial;
    pickedAmount = drag.amount;
    // The object goes even when only part of the stack was taken. After a true result the caller's
    // pointer must not be used again.
    item->Destroy();
    dragging = 1;
    return true;
}

// Rebuilds the item from the drag record where it was picked up. It leaves `dragging` and the
// record as they are, so ending the drag is the caller's task.
CClientItem* CClientWorld::ReturnDraggedItem() {
    if (!dragging || drag.serial == 0) return nullptr;
    const DragRecord& d = drag;
    CClientObject* holder = nullptr;
    if (d.wearerSerial != 0 || d.containerSerial != 0) {
        const u32 holderSerial = d.wearerSerial != 0 ? d.wearerSerial : d.containerSerial;
        holder = holderSerial == playerSerial && ThePlayer() ? ThePlayer()
                                                            : FindBySerial(holderSerial);
        // The holder may have gone or changed its kind since the pick-up. This is settled before
        // anything is destroyed or created, so a null result leaves the world untouched.
        const bool fits = holder != nullptr &&
                          (d.wearerSerial != 0 ? holder->IsMobile() : holder->UsesCellShift());
        if (!fits || (d.wearerSerial != 0 && d.layer >= kLayerSlots)) return nullptr;
    }
    if (CClientObject* old = FindBySerial(d.serial)) {
        // As with contained objects, an old copy that is or holds the holder must not be
        // destroyed, or `holder` would dangle.
        if (old->IsPlayer() || (holder && HoldsOrIs(old, holder))) return nullptr;
        old->Destroy();
    }
    CClientItem* item = NewServerItem(d.serial, d.graphic, d.increment);
    item->loc = d.loc;
    item->hue = ClampGraphicId(d.hue);
    item->amount = d.amount;
    item->SetStatusFlags(d.flags);
    if (d.wearerSerial != 0) {
        auto* wearer = static_cast<CClientMobile*>(holder);
        // The wearer is out of its cell while its layers change and goes back only if it was in
        // one and is still in the world. What has since been put on the layer is destroyed to make
        // room.
        const bool was = wearer->inCell != 0;
        if (was) wearer->RemoveFromCell();
        if (CClientItem* worn = wearer->layers[d.layer]) worn->Destroy();
        item->EquipOn(wearer, d.layer);
        if (was && !wearer->detached) wearer->PlaceInCell();
    } else if (holder) {
        item->AddToContainer(static_cast<CClientContainer*>(holder), d.loc);
    } else {
        item->PlaceInWorld(d.loc);
    }
    return item;
}

void CClientWorld::SaveBarks(const CClientObject& object) {
    if (!object.IsServerObject()) return;
    const u32 serial = static_cast<const CClientItem&>(object).serial;
    // Saves from the newest text to the oldest, the order that `RestoreBarks` relies on when it
    // reads backwards. The mode is not saved, and restored texts get mode 0.
    for (const OverheadText* b = object.firstBark; b; b = b->older) {
        savedBarks.push_back({0, serial, b->text, b->hue, b->font, b->created, b->lifetime,
                              b->wideText, b->language, b->unicode, b->label});
    }
}

void CClientWorld::RestoreBarks(CClientObject& object) {
    if (!object.IsServerObject()) return;
    const u32 serial = static_cast<CClientItem&>(object).serial;
    // Oldest first, so the newest saved text ends up the object's newest.
    for (size_t i = savedBarks.size(); i-- > 0;) {
        if (savedBarks[i].serial != serial) continue;
        // Copied, because the erase below would invalidate a reference. Erasing shifts only later
        // records, which the backward loop has already passed.
        const SavedBark r = savedBarks[i];
        savedBarks.erase(savedBarks.begin() + long(i));
        // The text entered the journal when it was first shown.
        JournalSuppressScope quiet;
        OverheadText* b = r.unicode ? object.AddUnicodeBark(r.wideText, r.hue, r.font, r.language)
                                    : object.AddBark(r.text, r.hue, r.font, 0);
        if (b == nullptr) continue;
        b->label = r.label;
        // The new text has fresh times; the saved ones replace them, so the text does not begin
        // its lifetime again.
        b->created = r.created;
        b->lifetime = r.lifetime;
    }
}

void CClientWorld::AgeSavedBarks() {
    for (size_t i = 0; i < savedBarks.size();) {
        // A record is saved with age 0, outlives four calls and goes at the fifth. After an erase
        // the index stays, since the next record has moved into its place.
        if (++savedBarks[i].age >= 5) {
            savedBarks.erase(savedBarks.begin() + long(i));
        } else {
            ++i;
        }
    }
}

namespace {
// An object of the animated list as the animation step sees it: the record of its graphic,
// the frame offset shown as its graphic increment.
class AnimatedWorldObject : public AnimatedObject {
public:
    explicit AnimatedWorldObject(CClientObject& object) : object_(object) {}
    bool IsShown() const override { return !object_.IsHidden(); }
    // The base graphic without the increment: the increment is the moving frame offset, and adding
    // it would change the record looked up from frame to frame.
    int AnimationGraphic() const override { return object_.graphic; }
    void RemoveFromCell() override { object_.RemoveFromCell(); }
    void SetAnimationOffset(s8 offset) override { object_.increment = offset; }
    void PlaceInCell() override { object_.PlaceInCell(); }

private:
    CClientObject& object_;
};
}  // namespace

void CClientWorld::AnimateItems() {
    TheAnimData().AnimateItems([this](const std::function<void(AnimatedObject&)>& visit) {
        for (CClientObject* o = animHead; o; o = o->animNext) {
            // The adapter lives for one visit, so the visitor must not keep it. The next link is
            // read after the visit, which must therefore leave the object alive and on the list.
            AnimatedWorldObject animated(*o);
            visit(animated);
        }
    });
}

int CClientWorld::StandingHeightAt(int x, int y) const {
    int height = 0;
    if (!TheLevels().cutOn) {
        const s8* corners = TheClientMap().GetCornerHeights(x, y);
        // The land counts as the mean of two opposite corners, rounded toward zero: 4 and 7 give
        // 5. An object at z 5 with height 3 then raises the result to 8. While the cut is on, the
        // land is left out and the search starts from 0.
        height = (corners[1] + corners[3]) / 2;
    }
    for (const CClientObject* o = allHead; o; o = o->allNext) {
        if (!o->IsAt(x, y) || o->IsHidden()) continue;
        const int top = o->loc.z + o->Tile().height;
        if (top > height) height = top;
    }
    return height == -127 ? 0 : height;
}

void CClientWorld::Clear() {
    // Every object goes below, parts included: the multis' lists only let go of them.
    for (CClientItem* item = serverHead; item; item = item->serverNext) {
        if (item->multiParts) item->multiParts->SetRelease(true);
    }
    // The player object outlives the clearing: it is only taken out of the world, while what it
    // wears is destroyed.
    if (CClientPlayer* p = ThePlayer()) {
        if (!p->detached) p->RemoveFromWorld();
        for (int l = 0; l <= kMountLayer; ++l) {
            if (p->layers[l]) p->layers[l]->Destroy();
        }
    }
    CClientObject* o = allHead;
    while (o) {
        if (o->IsPlayer()) {
            o = o->allNext;
            continue;
        }
        o->Destroy();
        // Starts again from the head after each `Destroy`, because destroying one object can take
        // others with it, such as a container's contents, and a saved next pointer could be dead.
        o = allHead;
        while (o && o->IsPlayer())
            o = o->allNext;
    }
    // Effects and the sequences that wait on them end without playing on.
    TheGraphicEffects().Clear();
    TheEffectRecorder().Reset();
}

void CClientWorld::EnterWorld(u32 serial, u16 body, int x, int y, int z, u8 dir, int map) {
    playerSerial = serial;
    CClientPlayer* player = ThePlayer();
    if (!player) return;
    // The serial goes through `SetSerial` so that the index finds the player under the new one; a
    // direct assignment would leave the old entry behind.
    player->SetSerial(serial);
    player->graphic = u16(body & 0x3FFF);
    globalLight = 0;
    personalLight = 0;
    player->lightLevel = 0;
    dragging = 0;
    // The server describes the world anew after this packet: nothing of an earlier entry (the
    // objects around the old place, what the player wore) may stay behind beside it.
    Clear();
    TheWorldHooks().ResetWalkQueue();
    TheClientMap().Reset();
    player->direction = dir;
    // `Clear` has taken the player out of the world, so this places a detached object. The map is
    // centred after that, and the roof level comes last, when player and map agree on the new
    // place.
    player->PlaceInWorld(ClientLocation{s16(x), s16(y), s16(z)});
    TheClientMap().Recenter(x, y, z, map);
    UpdateRoofLevel();
}

WorldTileListener& TheWorldTileListener() {
    static WorldTileListener listener;
    return listener;
}

void WorldTileListener::RefreshStaticGraphic(int graphic) {
    for (CClientObject* o = TheClientWorld().allHead; o; o = o->allNext) {
        // Compares graphic plus increment, so an animated object matches by the frame it shows.
        // Leaving and entering the cell places it again by the changed art.
        if (o->TileGraphic() != graphic || !o->inCell) continue;
        o->RemoveFromCell();
        o->PlaceInCell();
    }
}

void WorldTileListener::RefreshLandGraphic(int tile) {
    // Land is not on the all-objects list, so it is sought through the cells. The two land classes
    // each have their own `landGraphic`, hence the two casts; a match is redrawn but not placed
    // again.
    for (CDisplayObject* head : TheCellGrid().heads) {
        for (CDisplayObject* o = head; o; o = o->cellNext) {
            if (!o->IsLand()) continue;
            const int shown = o->IsTexturedLand() ? static_cast<TexturedLandTile*>(o)->landGraphic
                                                  : static_cast<LandTile*>(o)->landGraphic;
            if (shown == tile) o->Invalidate();
        }
    }
}

void WorldTileListener::RebuildLightAndAnimatedLists() {
    CClientWorld& w = TheClientWorld();
    // Ends only because each removal moves `lightHead` on to the next object.
    while (w.lightHead)
        w.lightHead->RemoveFromLightList();
    while (CClientObject* o = w.animHead) {
        w.animHead = o->animNext;
        o->animNext = o->animPrev = nullptr;
    }
    for (CClientObject* o = w.allHead; o; o = o->allNext) {
        // The animated test uses the base graphic, as the animation step does, while the light
        // test asks the object itself. A corpse answers 0 there and so never enters the light list
        // this way.
        if (StaticTileOf(o->graphic).flags & kClientTileAnimated) o->LinkAnimated();
        if (o->GetTileFlags() & kClientTileLightSource) o->AddToLightList();
    }
}
