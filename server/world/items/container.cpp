#include "server/world/items/container.h"

#include <iterator>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/random_numbers.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_instance.h"
#include "server/world/items/content_marks.h"
#include "server/world/items/trade_session.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_fields.h"
#include "server/world/objects/object_manager.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/time/timed_callbacks.h"

namespace {

constexpr int kMaxContentStones = 400;
constexpr int kMaxContentItems = 125;
constexpr int kMaxCachedWeight = 0xFFFF;

struct GumpRange {
    u16 first, last;
    u16 gump;
};

// The client window each container graphic opens.
constexpr GumpRange kGumps[] = {
    {2448, 2448, 65},   {2476, 2476, 65},   {2481, 2481, 65},   {2472, 2472, 75},
    {3712, 3712, 75},   {2473, 2473, 68},   {3644, 3647, 68},   {3710, 3710, 68},
    {2474, 2474, 67},   {3709, 3709, 67},   {2475, 2475, 74},   {3708, 3708, 74},
    {2480, 2480, 60},   {2482, 2482, 60},   {3701, 3701, 60},   {3705, 3705, 60},
    {2604, 2607, 81},   {2612, 2615, 81},   {2620, 2635, 81},   {2608, 2611, 72},
    {2616, 2619, 72},   {2636, 2637, 78},   {2640, 2641, 78},   {2638, 2639, 79},
    {2642, 2643, 79},   {2711, 2718, 77},   {3612, 3612, 2350}, {4013, 4013, 2350},
    {3648, 3649, 66},   {3650, 3651, 73},   {3702, 3702, 61},   {3703, 3704, 62},
    {3707, 3707, 62},   {3711, 3711, 62},   {3715, 3715, 62},   {4011, 4011, 62},
    {4014, 4014, 62},   {4104, 4104, 62},   {5453, 5453, 62},   {6464, 6464, 62},
    {6870, 6871, 62},   {3706, 3706, 63},   {4006, 4006, 2330}, {7774, 7774, 82},
    {11000, 11000, 71}, {15973, 15973, 76}, {16019, 16019, 76}, {16046, 16046, 76},
    {16057, 16057, 76},
};

// A container window: its gump art, and the area where the boxes of the pictures lie.
struct Window {
    u16 gump;
    s16 minX, maxX, minY, maxY;
};

// Each window's item area; a graphic no range names opens the first.
constexpr Window kWindows[] = {
    {9, 20, 124, 85, 196},    {60, 44, 186, 65, 159},  {61, 29, 137, 34, 128},
    {62, 33, 142, 36, 148},   {63, 19, 182, 47, 123},  {65, 35, 145, 38, 116},
    {66, 18, 162, 105, 178},  {73, 18, 162, 105, 178}, {74, 18, 162, 105, 178},
    {67, 16, 184, 51, 124},   {75, 16, 184, 51, 124},  {68, 20, 170, 10, 100},
    {71, 16, 148, 10, 138},   {72, 16, 154, 10, 94},   {81, 16, 154, 10, 94},
    {76, 46, 196, 74, 184},   {77, 76, 140, 12, 68},   {78, 24, 196, 96, 152},
    {79, 24, 196, 96, 152},   {82, 0, 110, 0, 62},     {2330, 50, 232, 50, 180},
    {2350, 50, 232, 50, 160},
};

constexpr bool EveryGumpHasAWindow() {
    for (const GumpRange& r : kGumps) {
        bool found = false;
        for (const Window& w : kWindows)
            found = found || w.gump == r.gump;
        if (!found) return false;
    }
    return true;
}
static_assert(EveryGumpHasAWindow(), "a container's window has no item area");

std::vector<CItem*> Children(const CContainer* container) {
    std::vector<CItem*> out;
    for (CItem* c = container->GetFirstChild(); c; c = c->GetNextSibling())
        out.push_back(c);
    return out;
}

std::vector<u32> ChildSerials(const CContainer* container) {
    std::vector<u32> out;
    for (CItem* c = container->GetFirstChild(); c; c = c->GetNextSibling())
        out.push_back(c->GetSerial());
    return out;
}

// Whether the item is a bag, a chest or a corpse: a container whose deletion and weight
// recalculation are this class's own, so that a walk through what holds it can take its
// contents on itself instead of a call into it (which would take the C++ stack one level deeper
// with every bag). Any other kind (a mobile, a bulletin board) deals with its contents its own
// way.
CContainer* AsPlainContainer(CItem* item) {
    const bool plain = typeid(*item) == typeid(CContainer) || typeid(*item) == typeid(CCorpse);
    return plain ? static_cast<CContainer*>(item) : nullptr;
}

// A container whose contents a walk is going through by serial (a trigger or a move run on the
// way may delete any of them).
struct OpenContainer {
    CContainer* holder;
    u32 serial;
    std::vector<u32> children;
    size_t next = 0;
};

}  // namespace

// ---------------------------------------------------------------- CContainer

CContainer::CContainer() : firstChild_(nullptr), contentWeight_(0) {}

CContainer::~CContainer() {
    // Destroyed other than by its trade's tear-down: the offers go back and the trade ends,
    // deleting the other container; this one is being destroyed already.
    if (CTradeSession* session = tradeSession_) {
        session->ForgetContainer(this);
        delete session;
    }
    // Children never outlive their container: each one's destructor unlinks it. The innermost go
    // first, each container once it is empty, so that no destructor deletes contents of its own
    // and bags nested to any depth cost no C++ stack.
    CContainer* level = this;
    while (level != this || firstChild_) {
        CItem* doomed = level->firstChild_;
        if (!doomed) {
            // Emptied: it goes, and the walk goes on in the container that held it.
            doomed = level;
            level = level->container_->AsContainer();
        } else if (CContainer* inner = doomed->AsContainer(); inner && inner->firstChild_) {
            level = inner;
            continue;
        }
        doomed->SetStatus(doomed->GetStatus() | kStatusNoTriggers);
        delete doomed;
    }
    ForgetContentMark(*this);
}

void CContainer::LinkChildAtHead(CItem* item) {
    LinkChildBefore(item, firstChild_);
}

void CContainer::LinkChildBefore(CItem* item, CItem* before) {
    if (before && before->container_ != this) before = nullptr;
    if (before == firstChild_) {
        item->prevSibling_ = nullptr;
        item->nextSibling_ = firstChild_;
        if (firstChild_) firstChild_->prevSibling_ = item;
        firstChild_ = item;
    } else if (before) {
        item->prevSibling_ = before->prevSibling_;
        item->nextSibling_ = before;
        before->prevSibling_->nextSibling_ = item;
        before->prevSibling_ = item;
    } else {
        CItem* last = firstChild_;
        while (last->nextSibling_)
            last = last->nextSibling_;
        last->nextSibling_ = item;
        item->prevSibling_ = last;
        item->nextSibling_ = nullptr;
    }
    item->container_ = this;
    MarkContentChanged(*this);
}

CItem* CContainer::FindContained(u32 serial) const {
    return FindInChain(serial, firstChild_);
}

bool CContainer::IsSpellbook() const {
    return type_ == 3834 || type_ == 3643;
}

bool CContainer::IsUsableContainer() const {
    s32 locked = 0;
    if (GetObjVarIntChecked("isLocked", locked) && locked > 0) return false;
    if (GetObjVarIntChecked("fakeCont", locked)) return false;
    if (IsSpellbook()) return false;
    switch (type_) {
        case 4113:
        case 5362:
        case 5993:
        case 5994:
        case 5995:
            return false;
        default:
            return true;
    }
}

int CContainer::GetValue(int useTypeBase, int applyMinimum) {
    const bool valueless = IsValueless();
    s64 total = valueless ? 0 : CItem::GetValue(useTypeBase, 0);
    for (CItem* child = firstChild_; child; child = child->GetNextSibling())
        total += child->GetValue(useTypeBase, 0);
    int value = static_cast<int>(total > 0x7FFFFFFF    ? 0x7FFFFFFF
                                 : total < -0x7FFFFFFF ? -0x7FFFFFFF
                                                       : total);
    if (!valueless && applyMinimum) value = ApplyValueMinimum(value);
    return value;
}

void CContainer::DeleteSelf() {
    // A trade container goes with its trade: the tear-down deletes both containers.
    if (tradeSession_) {
        CContainer::CancelTrade();
        return;
    }
    const u32 serial = serial_;
    if (!DeleteSelfChecked()) return;
    DeleteContents();
    if (IsObjectAlive(serial, this)) delete this;
}

int CContainer::GetContentWeight() const {
    return IsWeightless() ? 0 : contentWeight_;
}

void CContainer::AddContentWeight(int n) {
    CContainer* c = this;
    for (int depth = 0; c && depth < kMaxContainerDepth; ++depth) {
        const int sum = c->contentWeight_ + n;
        c->contentWeight_ = sum > kMaxCachedWeight ? kMaxCachedWeight : sum < 0 ? 0 : sum;
        if (!c->container_ || c->IsWeightless()) break;
        c = c->container_->AsContainer();
    }
}

void CContainer::RemoveContentWeight(int n) {
    CContainer* c = this;
    for (int depth = 0; c && depth < kMaxContainerDepth; ++depth) {
        const int rest = c->contentWeight_ - n;
        c->contentWeight_ = rest < 0 ? 0 : rest > kMaxCachedWeight ? kMaxCachedWeight : rest;
        if (!c->container_ || c->IsWeightless()) break;
        c = c->container_->AsContainer();
    }
}

void CContainer::RecalcContentWeight() {
    // Each child counts as adding it counts: its whole weight (a container's own weight with
    // its contents), nothing when it is weightless.
    s64 sum = 0;
    for (CItem* child = firstChild_; child; child = child->GetNextSibling()) {
        if (!child->IsWeightless()) sum += child->GetWeight();
    }
    contentWeight_ = sum > kMaxCachedWeight ? kMaxCachedWeight : static_cast<int>(sum);
}

void CContainer::RecalcTreeContentWeight() {
    // The containers in the order of the walk, then each after everything inside it.
    std::vector<CContainer*> inner;
    WalkInside(*this, [&](CItem* item) {
        if (CContainer* c = item->AsContainer()) inner.push_back(c);
        return WalkOn::kInto;
    });
    for (auto it = inner.rbegin(); it != inner.rend(); ++it)
        (*it)->RecalcContentWeight();
    RecalcContentWeight();
}

int ContainerTreeWeight(const CItem* item) {
    // Every container of the tree weighs its own weight, everything else its whole weight.
    auto own = [](const CItem* i) -> s64 {
        if (i->IsContainer()) return i->GetWeight() - i->GetContentWeight();
        return i->GetType() == 3821 ? 0 : i->GetWeight();
    };
    s64 weight = item->GetWeight() - item->GetContentWeight();
    if (const CContainer* c = item->AsContainer()) {
        WalkInside(*c, [&](CItem* inside) {
            weight += own(inside);
            return WalkOn::kInto;
        });
    }
    return weight > 0x7FFFFFFF ? 0x7FFFFFFF : weight < 0 ? 0 : static_cast<int>(weight);
}

bool CContainer::CanHold(CItem* item, int* code) const {
    if (!item) return false;
    // The check is made on the outermost container below the carrier.
    const CContainer* outer = this;
    for (int depth = 0; depth < kMaxContainerDepth; ++depth) {
        const CItem* up = outer->container_;
        if (!up || up->IsMobile() || !up->IsContainer()) break;
        outer = up->AsContainer();
    }
    if (outer != this) return outer->CanHold(item, code);
    s64 weight;
    if (IsInBankBox()) {
        weight = item->GetType() == 3821 ? 0
                 : item->IsContainer()   ? ContainerTreeWeight(item)
                                         : item->GetWeight();
    } else {
        weight = item->GetWeight();
    }
    if (contentWeight_ + weight > kMaxContentStones) {
        if (code) *code = 1;
        return false;
    }
    int count = 1;
    if (const CContainer* c = item->AsContainer()) count += c->CountItems(true);
    if (CountItems(true) + count > kMaxContentItems) {
        if (code) *code = 2;
        return false;
    }
    return true;
}

int CContainer::CountItems(bool nested) const {
    if (IsWeightless()) return 0;
    int n = 0;
    // A weightless container inside counts as one item, without what it holds. Only a container
    // is asked whether it is weightless: the question is dear (its kind, its layer, the bank box
    // above it), and a drop counts every item of the container it lands in.
    WalkInside(*this, [&](CItem* item) {
        ++n;
        return nested && item->IsContainer() && !item->IsWeightless() ? WalkOn::kInto
                                                                      : WalkOn::kPast;
    });
    return n;
}

bool CContainer::Contains(const CItem* object, bool nested) const {
    return WalkInside(*this, [&](CItem* item) {
               if (item == object) return WalkOn::kStop;
               return nested ? WalkOn::kInto : WalkOn::kPast;
           }) != nullptr;
}

int CContainer::CountAmount(int graphic) const {
    s64 n = 0;
    WalkInside(*this, [&](CItem* item) {
        if (item->IsUsableContainer()) return WalkOn::kInto;
        if (item->GetType() == graphic) n += item->GetQuantity();
        return WalkOn::kPast;
    });
    return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n);
}

CItem* CContainer::TakeAmount(int graphic, int amount, CItem* target) {
    int taken = target ? target->GetQuantity() : 0;
    return TakeAmount(graphic, amount, target, taken);
}

CItem* CContainer::TakeAmount(int graphic, int amount, CItem* target, int& taken) {
    // Depth first, with each level's pieces noted before any of them moves (a move may delete
    // a piece or run a script). The levels are kept here rather than on the C++ stack, so bags
    // nested to any depth are walked. A level that loses its target (made or kept) hands null
    // back to the level above, which goes on and may start a new one.
    struct Level {
        const CContainer* container;
        std::vector<u32> serials;
        size_t next;
    };
    std::vector<Level> levels;
    auto open = [&](const CContainer* container) {
        Level level{container, {}, 0};
        for (CItem* child = container->firstChild_; child; child = child->GetNextSibling()) {
            if (child->IsUsableContainer() || child->GetType() == graphic)
                level.serials.push_back(child->GetSerial());
        }
        levels.push_back(std::move(level));
    };
    auto loseTarget = [&] {
        target = nullptr;
        taken = 0;
        levels.pop_back();
    };
    open(this);
    while (!levels.empty() && taken < amount) {
        Level& level = levels.back();
        if (level.next == level.serials.size()) {
            levels.pop_back();
            continue;
        }
        const u32 serial = level.serials[level.next++];
        CItem* child = g_objectManager.FindBySerial(serial);
        if (!child || child->GetContainer() != level.container) continue;
        if (child->IsUsableContainer()) {
            open(child->AsContainer());
            continue;
        }
        if (!child->IsGeneric()) {
            // A plain item is one unit: the first one taken is the target itself, any later one
            // is used up with it (no item holds two plain ones; its destroyed trigger may take
            // the target too).
            child->RemoveFromWorld();
            if (!IsObjectAlive(serial, child) || !child->IsDetached()) continue;
            if (target) {
                const u32 targetSerial = target->GetSerial();
                child->DeleteSelf();
                if (!IsObjectAlive(targetSerial, target)) {
                    loseTarget();
                    continue;
                }
            } else {
                target = child;
            }
            ++taken;
            continue;
        }
        bool lost = false;
        if (!target) {
            target = g_objectManager.CreateItem(graphic);
            lost = !target;
        }
        if (!lost) {
            const u32 targetSerial = target->GetSerial();
            const bool targetPlaced = !target->IsDetached();
            if (targetPlaced) target->RemoveFromWorldQuiet();
            const int need = amount - taken;
            const int have = child->CountResourceUnits();
            const int before = target->CountResourceUnits();
            // The child leaves its container while its units move, so that the weights above
            // it are taken off and put back whole.
            child->RemoveFromWorld();
            if (IsObjectAlive(serial, child) &&
                child->TransferResourceUnits(target, have < need ? have : need)) {
                child->ReturnToLastPlace();
            }
            lost = !IsObjectAlive(targetSerial, target);
            if (!lost) {
                taken += target->CountResourceUnits() - before;
                if (targetPlaced) target->ReturnToLastPlace();
            }
        }
        if (lost) loseTarget();
    }
    return target;
}

u8 CContainer::WindowIndex() const {
    if (windowGraphic_ == type_) return window_;
    int gump = 9;
    for (const GumpRange& r : kGumps) {
        if (type_ >= r.first && type_ <= r.last) {
            gump = r.gump;
            break;
        }
    }
    window_ = 0;
    for (size_t i = 0; i < std::size(kWindows); ++i) {
        if (kWindows[i].gump == gump) {
            window_ = static_cast<u8>(i);
            break;
        }
    }
    windowGraphic_ = type_;
    return window_;
}

int CContainer::GetGumpId() const {
    return kWindows[WindowIndex()].gump;
}

void CContainer::GetGumpBounds(int& minX, int& maxX, int& minY, int& maxY) const {
    const Window& w = kWindows[WindowIndex()];
    minX = w.minX;
    maxX = w.maxX;
    minY = w.minY;
    maxY = w.maxY;
}

void CContainer::DropContentsAt(const Location& at) {
    for (CItem* child : Children(this)) {
        const u32 serial = child->GetSerial();
        child->RemoveFromWorld();
        if (IsObjectAlive(serial, child)) child->PlaceInWorld(at);
    }
}

void CContainer::DropContentsOrSendHome(const Location& at) {
    for (CItem* child : Children(this)) {
        const u32 serial = child->GetSerial();
        if (!IsObjectAlive(serial, child)) continue;
        if (child->HasHome()) {
            child->SendHome();
            continue;
        }
        child->RemoveFromWorld();
        if (IsObjectAlive(serial, child)) child->PlaceInWorld(at);
    }
}

void CContainer::DeleteContentsOrSendHome() {
    if (!IsRegistered(this)) return;
    // A bag inside has its own contents dealt with, then goes itself: the walk keeps the bags
    // it is in on the heap.
    std::vector<OpenContainer> open;
    open.push_back({this, serial_, ChildSerials(this)});
    while (!open.empty()) {
        OpenContainer& level = open.back();
        if (level.next == level.children.size()) {
            const u32 done = level.serial;
            open.pop_back();
            if (open.empty()) break;
            if (CItem* still = g_objectManager.FindBySerial(done)) still->DeleteSelf();
            continue;
        }
        const u32 serial = level.children[level.next++];
        CItem* child = g_objectManager.FindBySerial(serial);
        if (!child || !IsRegistered(child)) continue;
        if (child->HasHome()) {
            child->SendHome();
        } else if (CContainer* inner = AsPlainContainer(child)) {
            open.push_back({inner, serial, ChildSerials(inner)});
        } else {
            child->DeleteContentsOrSendHome();
            if (CItem* still = g_objectManager.FindBySerial(serial)) still->DeleteSelf();
        }
    }
}

void CContainer::RecalcWeight() {
    // Everything is taken out and put back, so that the ordinary paths recompute every weight;
    // no trigger fires meanwhile. A bag inside is recalculated while it is out, the same way:
    // the walk keeps the bags it is in on the heap.
    struct Open {
        CContainer* holder;
        std::vector<CItem*> children;
        size_t next = 0;
    };
    auto open = [](CContainer* holder) {
        Open level{holder, {}};
        // Parts of a multi come and go with their master.
        for (CItem* child = holder->firstChild_; child; child = child->GetNextSibling()) {
            if (!child->IsMultiComp() || child->HasMultiInstance()) level.children.push_back(child);
        }
        return level;
    };
    std::vector<Open> levels;
    levels.push_back(open(this));
    while (!levels.empty()) {
        Open& level = levels.back();
        if (level.next == level.children.size()) {
            level.holder->contentWeight_ = 0;
            for (CItem* child : level.children) {
                child->ReturnToLastPlace();
                child->SetStatus(child->GetStatus() & static_cast<u8>(~kStatusNoTriggers));
            }
            levels.pop_back();
            continue;
        }
        CItem* child = level.children[level.next++];
        child->SetStatus(child->GetStatus() | kStatusNoTriggers);
        if (!child->IsDetached()) child->RemoveFromWorld();
        if (CContainer* inner = AsPlainContainer(child)) {
            levels.push_back(open(inner));
        } else {
            child->RecalcWeight();
        }
    }
}

CItem* CContainer::FindObjVarListHolder(const char* listName, CItem* object) {
    return FindListHolderBelow(this, listName, object);
}
int CContainer::GetMaxWeight() const {
    return static_cast<int>(GetTileData().Static(type_).value);
}
void CContainer::MarkContentsValueless() {
    // Nested contents first, so a bag is marked after what it holds.
    for (CItem* child = firstChild_; child; child = child->GetNextSibling()) {
        if (CContainer* inner = child->AsContainer()) inner->MarkContentsValueless();
        child->MakeValueless();
    }
}

void CContainer::DeleteContents() {
    // Scripts run by a child's deletion may delete other children: each level is walked by
    // serial. A bag inside goes as its own DeleteSelf would take it (its destroyed trigger, its
    // contents, then the bag), with its contents taken on by this walk, which keeps the bags it
    // is in on the heap.
    std::vector<OpenContainer> open;
    open.push_back({this, serial_, ChildSerials(this)});
    while (!open.empty()) {
        OpenContainer& level = open.back();
        if (level.next == level.children.size()) {
            const OpenContainer done = std::move(level);
            open.pop_back();
            if (!open.empty() && IsObjectAlive(done.serial, done.holder)) delete done.holder;
            continue;
        }
        CContainer* holder = level.holder;
        const u32 serial = level.children[level.next++];
        CItem* child = g_objectManager.FindBySerial(serial);
        if (!child || child->GetContainer() != holder) continue;
        CContainer* inner = AsPlainContainer(child);
        if (!inner) {
            child->DeleteSelf();
        } else if (inner->tradeSession_) {
            inner->CancelTrade();
        } else if (inner->DeleteSelfChecked()) {
            open.push_back({inner, serial, ChildSerials(inner)});
        }
    }
}

bool CContainer::CancelTrade() {
    if (!tradeSession_) return false;
    delete tradeSession_;
    return true;
}

// ---------------------------------------------------------------- CCorpse

CCorpse::CCorpse() : worn{}, corpseType_(0), facing_(0) {}

CCorpse::~CCorpse() {
    status_ |= kStatusNoTriggers;
    if (!detached_) CItem::RemoveFromWorld();
}

int CCorpse::GetValue(int useTypeBase, int applyMinimum) {
    if (IsValueless()) return 0;
    int value = CContainer::GetValue(useTypeBase, 0);
    if (applyMinimum && value <= 0) value = 1;
    return value;
}

// ---------------------------------------------------------------- conversion

CContainer* ConvertToContainer(CItem& item) {
    if (CContainer* already = item.AsContainer()) return already;
    if (item.IsEquipped()) return nullptr;
    const u32 serial = item.GetSerial();

    // Scripts and variables go over as a save carries them (a script's members included),
    // oldest first so that they keep their order.
    std::vector<std::string> scripts;
    std::vector<std::string> variables;
    {
        std::vector<CScriptInstance*> instances;
        ObjScripts::Collect(item.ScriptAttachments(), instances);
        for (auto it = instances.rbegin(); it != instances.rend(); ++it) {
            if ((*it)->IsTornDown()) continue;
            AppendScriptRecordText(scripts.emplace_back(), **it);
        }
        std::vector<CScriptValue*> vars;
        ObjVars::Collect(item.ScriptAttachments(), vars);
        for (auto it = vars.rbegin(); it != vars.rend(); ++it) {
            if ((*it)->released || (*it)->type > kTypeList) continue;
            AppendVariableRecordText(variables.emplace_back(), **it);
        }
    }

    auto* board = new CContainer;
    board->SetType(item.GetType());
    board->SetHue(item.GetHue());
    board->SetStatus(item.GetStatus());
    board->SetCreationLocation(item.GetCreationLocation());
    std::vector<ResourceEntry*> entries;
    for (ResourceEntry* e = item.GetResources(); e; e = e->next)
        entries.push_back(e);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        board->InsertResource(item.UnlinkResource(*it));

    // Quietly into the item's place, then the item quietly out of it.
    if (CContainer* holder = item.GetContainer() ? item.GetContainer()->AsContainer() : nullptr) {
        holder->LinkChildBefore(board, &item);
        board->SetLocationField(item.GetLocation());
        board->AddWeightTo(holder);
        board->SetDetached(false);
    } else if (!item.IsDetached()) {
        board->PlaceInWorldQuiet(item.GetLocation());
    }
    board->SetDecayCount(item.GetDecayCount());
    board->FreePlacement();
    board->placement_ = item.placement_;
    item.placement_ = nullptr;
    if (!item.IsDetached()) item.RemoveFromWorldQuiet();
    // A trigger of the removal may have taken the item away: the container stays as made.
    if (!IsObjectAlive(serial, &item)) return board;
    if (item.GetTemplateId() != kNoTemplate) board->SetTemplateId(item.GetTemplateId());
    std::swap(board->callbacks_, item.callbacks_);
    // The container holds against the bounds for the class that made the item.
    std::swap(board->maker_, item.maker_);

    item.SetStatus(static_cast<u8>(item.GetStatus() | kStatusNoTriggers));
    {
        ObjectSwitchGuard quiet(ObjectSwitch::kSendRemovalPackets, false);
        item.DeleteSelf();
    }
    board->SetSerial(serial);
    for (const std::string& text : scripts)
        ApplyScriptRecordText(board, text);
    for (const std::string& text : variables)
        ApplyVariableRecordText(board, text);
    if (board->callbacks_) {
        CallbacksObjectMoved(board);
        board->EnsurePending();
    }
    return board;
}

CItem* FindListHolderBelow(CItem* start, const char* listName, CItem* object) {
    // Each object is tested before what it holds: a mobile's layers 0-25 in order, another
    // container's children in chain order, each searched in full before the next.
    std::vector<CItem*> pending{start};
    std::vector<CItem*> below;
    while (!pending.empty()) {
        CItem* node = pending.back();
        pending.pop_back();
        if (CItem* self = node->CItem::FindObjVarListHolder(listName, object)) return self;
        below.clear();
        if (const CMobile* mobile = node->AsMobile()) {
            for (int layer = 0; layer <= kLastSearchedLayer; ++layer)
                if (CItem* worn = mobile->GetLayer(layer)) below.push_back(worn);
        } else if (const CContainer* container = node->AsContainer()) {
            for (CItem* child = container->GetFirstChild(); child; child = child->GetNextSibling())
                below.push_back(child);
        }
        pending.insert(pending.end(), below.rbegin(), below.rend());
    }
    return nullptr;
}

// ---------------------------------------------------------------- depth

int ContainerDepth(const CItem& object) {
    int depth = 0;
    for (const CItem* at = object.GetContainer(); at; at = at->GetContainer()) {
        if (++depth > kMaxContainerDepth) break;
    }
    return depth;
}

int HeldHeight(const CItem& object, int limit) {
    int height = 0;
    HeldWalk walk(object);
    while (walk.Next()) {
        if (walk.Depth() > height) height = walk.Depth();
        if (height > limit) return limit + 1;
    }
    return height;
}

bool FitsDepthBound(const CItem& holder, const CItem& object, int levels) {
    const int room = kMaxContainerDepth - ContainerDepth(holder) - levels;
    return room >= 0 && HeldHeight(object, room) <= room;
}

void HeldWalk::Restart(const CItem& start, int lastLayer) {
    levels_.clear();
    depth_ = 0;
    lastLayer_ = lastLayer;
    Open(start);
}

void HeldWalk::Open(const CItem& holder) {
    const CContainer* container = holder.AsContainer();
    CItem* first = container ? container->GetFirstChild() : nullptr;
    if (first || holder.IsMobile()) levels_.push_back({&holder, first, 0});
}

CItem* HeldWalk::Next() {
    while (!levels_.empty()) {
        Level& level = levels_.back();
        CItem* item = level.child;
        if (item) {
            level.child = item->GetNextSibling();
        } else if (const CMobile* mobile = level.holder->AsMobile()) {
            while (!item && level.layer <= lastLayer_)
                item = mobile->GetLayer(level.layer++);
        }
        if (!item) {
            levels_.pop_back();
            continue;
        }
        depth_ = static_cast<int>(levels_.size());
        Open(*item);
        return item;
    }
    return nullptr;
}
