#pragma once
// Containers: items that hold other items in a child list (bags, chests, corpses, bulletin
// boards, and every mobile). What goes in and out of them in detail, their weights and
// capacity, comes with the container rules; here they hold their child list.
#include <vector>

#include "server/world/items/item.h"

// The deepest an item may sit in a chain of containers (an object in the world lies at depth 0,
// what it holds or wears at 1): every climb up a chain stops there. Nothing puts an item deeper
// (FitsDepthBound), and a load puts what an older save holds deeper in the deepest container
// allowed above it.
inline constexpr int kMaxContainerDepth = 1000;
// The last of a mobile's layers that searches of what it carries look at: 26-28 are a
// vendor's stock and 29 the bank box.
inline constexpr int kLastSearchedLayer = 25;

class CTradeSession;

class CContainer : public CItem {
public:
    CContainer();
    ~CContainer() override;
    int GetValue(int useTypeBase, int applyMinimum) override;
    void DeleteSelf() override;
    bool IsContainer() const override { return true; }
    bool IsUsableContainer() const override;
    bool IsSpellbook() const override;
    int GetContentWeight() const override;
    void DropContentsAt(const Location& at) override;
    void DropContentsOrSendHome(const Location& at) override;
    void DeleteContentsOrSendHome() override;
    void RecalcWeight() override;
    CItem* FindObjVarListHolder(const char* listName, CItem* object) override;
    // The 32-bit value of the graphic's tile record.
    virtual int GetMaxWeight() const;
    virtual void MarkContentsValueless();
    virtual void DeleteContents();
    // Ends the secure trade this container belongs to (its tear-down deletes the container
    // too); whether there was one.
    virtual bool CancelTrade();
    CTradeSession* GetTradeSession() const { return tradeSession_; }
    void SetTradeSession(CTradeSession* session) { tradeSession_ = session; }
    // Whether the item fits the outermost container below the carrier (or in the world):
    // 400 stones and 125 items. A refusal sets *code (when given) to 1 for weight, 2 for count.
    virtual bool CanHold(CItem* item, int* code = nullptr) const;

    CItem* GetFirstChild() const { return firstChild_; }
    // Child-list links (the container rules insert in their own orders).
    void LinkChildAtHead(CItem* item);
    void LinkChildBefore(CItem* item, CItem* before);
    // An object under the serial inside this container (children, recursively).
    CItem* FindContained(u32 serial) const;

    // Children, plus with `nested` those of child containers that are not weightless; 0 for a
    // weightless container.
    int CountItems(bool nested) const;
    bool Contains(const CItem* object, bool nested) const;
    // Units of the graphic in the children and in usable child containers.
    int CountAmount(int graphic) const;
    // Takes exactly `amount` units of the graphic from the container tree, counting a plain
    // (non-stacking) item as one, as CountAmount does: stacks' units gather into one item (made
    // detached when `target` is null); the first plain item taken is itself that item and any
    // further plain one is used up. The target, possibly short, or null when none exists.
    CItem* TakeAmount(int graphic, int amount, CItem* target);
    // The same with `taken`, the units the target stands for so far, kept up to date: a take
    // from several containers in turn carries it on, since a plain target stands for every
    // plain item used up with it (0 when the target is lost).
    CItem* TakeAmount(int graphic, int amount, CItem* target, int& taken);

    // The client window the container opens (its gump art) and the area of that window where
    // the pictures of what it holds lie (a picture's box within minX..maxX across, minY..maxY
    // down). Both follow the graphic; the container keeps the window it found for its graphic,
    // since every drop into it asks again.
    int GetGumpId() const;
    void GetGumpBounds(int& minX, int& maxX, int& minY, int& maxY) const;

    // The cached content weight (stones, 0..65,535: it stops at the ends instead of
    // wrapping). Changes climb to the containers above up to the first weightless one.
    int GetCachedContentWeight() const { return contentWeight_; }
    void AddContentWeight(int n);
    void RemoveContentWeight(int n);
    void RecalcContentWeight();
    // The same for every container inside first, so that coins deep inside a container
    // taken into or out of the bank box stop or start counting at every level.
    void RecalcTreeContentWeight();

protected:
    friend class CItem;
    friend struct ObjectFieldAccess;
    CItem* firstChild_;
    int contentWeight_;
    // The window found for the graphic `windowGraphic_` (an entry of the window table), looked
    // up again once the graphic differs; no graphic at first.
    mutable u16 windowGraphic_ = 0xFFFF;
    mutable u8 window_ = 0;
    CTradeSession* tradeSession_ = nullptr;  // set while this is one of a trade's containers

private:
    // The entry of the window table for the graphic (window_), found again when it changed.
    u8 WindowIndex() const;
};

// Turns a plain item into a container where it stands (a game board on its first use). The
// container takes the item's graphic, hue, status byte, creation place, decay count, placement
// record, template, resources, object variables, scripts (with their members) and timed
// callbacks, and its place: in the world, or in the same container at the same spot and
// sibling position. The item is then deleted without a trigger or a packet and the container
// takes over its serial, so what the players see of it does not change. Nothing is sent. The
// item itself when it is a container already; null for an item worn by a mobile, which is
// left as it was.
CContainer* ConvertToContainer(CItem& item);

// An item's own weight plus its contents, coins of graphic 3821 left out (what a container
// weighs once it is taken into the bank box).
int ContainerTreeWeight(const CItem* item);

// The first object at or below `start` whose object-variable list `listName` holds `object`:
// the start itself, then what it holds (a mobile: what it wears on layers 0-25; another
// container: its children), each searched in full before the next; null when none. The walk
// keeps its stack on the heap, so bags nested to any depth are searched.
CItem* FindListHolderBelow(CItem* start, const char* listName, CItem* object);

// How many holders (containers and wearers) lie above the object: 0 for one in the world or
// nowhere. A chain longer than the bound answers kMaxContainerDepth + 1.
int ContainerDepth(const CItem& object);
// How far below the object what it holds reaches: 0 when it holds nothing, 1 when nothing it
// holds holds anything in turn, and so on; what a mobile wears counts as held. Past `limit` the
// walk stops and answers limit + 1.
int HeldHeight(const CItem& object, int limit);
// Whether the object, with everything it holds, may go `levels` below `holder` (1: into it or
// onto it) without anything lying deeper than kMaxContainerDepth.
bool FitsDepthBound(const CItem& holder, const CItem& object, int levels = 1);

// Everything an object holds, depth first in the order a save writes it: a container's contents
// in chain order, then what a mobile wears on layers 0-29 (or up to `lastLayer`), each followed
// at once by what it holds in turn. The stack lives on the heap, so objects nested to any depth
// cost no C++ stack. Nothing may move during the walk.
class HeldWalk {
public:
    HeldWalk() = default;
    explicit HeldWalk(const CItem& start, int lastLayer = kLayerCount - 1) {
        Restart(start, lastLayer);
    }
    // Walks what `start` holds from the beginning, keeping the room of the walk before.
    void Restart(const CItem& start, int lastLayer = kLayerCount - 1);
    // The next object, or null at the end.
    CItem* Next();
    // How far below the start the object Next answered last lies (1: the start holds it).
    int Depth() const { return depth_; }

private:
    struct Level {
        const CItem* holder;
        CItem* child;  // the next of its contents
        int layer;     // then the next of its layers
    };
    void Open(const CItem& holder);
    std::vector<Level> levels_;
    int depth_ = 0;
    int lastLayer_ = kLayerCount - 1;
};

// How a walk through a container goes on after an item: into what the item holds, past it, or
// no further.
enum class WalkOn : u8 { kInto, kPast, kStop };

// Depth first through what the container holds: each child in chain order and, when the child
// is a container (a mobile counts with its contents) and `visit` answers kInto, everything
// inside it before the next child. The item `visit` answered kStop for, or null. The stack lives
// on the heap, so bags nested to any depth cost no C++ stack; it holds only the places to come
// back to (a container's next sibling), so a walk over one level, or down a chain of single
// bags, takes no memory at all. Nothing may move during the walk.
template <typename Visit>
CItem* WalkInside(const CContainer& container, Visit visit) {
    std::vector<CItem*> resume;
    CItem* item = container.GetFirstChild();
    for (;;) {
        if (!item) {
            if (resume.empty()) return nullptr;
            item = resume.back();
            resume.pop_back();
        }
        CItem* const next = item->GetNextSibling();
        const WalkOn on = visit(item);
        if (on == WalkOn::kStop) return item;
        CItem* first = nullptr;
        if (on == WalkOn::kInto) {
            if (const CContainer* inner = item->AsContainer()) first = inner->GetFirstChild();
        }
        if (first && next) resume.push_back(next);
        item = first ? first : next;
    }
}

// The first item inside the container, at any depth and in the order of WalkInside, that `test`
// answers true for; null when none.
template <typename Test>
CItem* FindInside(const CContainer& container, Test test) {
    return WalkInside(container,
                      [&](CItem* item) { return test(item) ? WalkOn::kStop : WalkOn::kInto; });
}

class CCorpse : public CContainer {
public:
    CCorpse();
    ~CCorpse() override;
    int GetValue(int useTypeBase, int applyMinimum) override;
    bool IsCorpse() const override { return true; }
    int GetLayerByte() const override { return GetDirection(); }
    int GetPacketAmount() const override { return corpseType_; }
    virtual void SetDirection(int facing) { facing_ = facing; }

    int GetDirection() const { return facing_ & 0xFF; }
    u16 GetCorpseType() const { return corpseType_; }
    void SetCorpseType(u16 type) { corpseType_ = type; }
    CItem* worn[26];

protected:
    u16 corpseType_;
    int facing_;
};
