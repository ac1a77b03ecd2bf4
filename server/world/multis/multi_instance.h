#pragma once
// Live multis: a house or a boat standing in the world as ordinary items bound to one master.
// Every item of a multi holds a link: the master's is a CMultiInstance, which lists every item
// of the multi (the master first); each other item's is a CMultiComp naming the master by
// serial and giving its offset from it. The item creates and frees its link (CItem's multi
// hooks, below); moving, placing or removing the master carries the parts along.
//
// Codes as scripts see them (MultiPlaceCode, multi_table.h): -1 a spot off the sector grid,
// 0 blocked, 1 fits.
#include <string>
#include <vector>

#include "core/location.h"
#include "platform/types.h"

class CItem;
class CPlayer;
struct CMultiDef;

class CMultiComp {
public:
    static constexpr u8 kFollowFlag = 0x01;      // the parts follow the master when it is placed
    static constexpr u8 kSendMasterFlag = 0x02;  // a hidden part shows its master instead

    // A component link from the pool: follow flag set, send-master flag clear.
    static CMultiComp* Create(u32 masterSerial, CItem* owner, const Location& offset);
    // An empty component link from the pool; the save keys fill it in.
    static CMultiComp* CreateForLoad(CItem* owner);
    // Runs the release hook and gives the link back (to the pool, or deletes an instance).
    static void Release(CMultiComp* link);

    virtual ~CMultiComp() = default;
    virtual bool IsInstance() const { return false; }
    // The release hook: a part leaves its master's list (never the master's own serial).
    virtual void Unregister();

    u32 GetMasterSerial() const { return masterSerial_; }
    void SetMasterSerial(u32 serial) { masterSerial_ = serial; }
    const Location& GetOffset() const { return offset_; }
    void SetOffset(const Location& offset) { offset_ = offset; }
    u8 GetFlags() const { return flags_; }
    void SetFlags(u8 flags) { flags_ = flags; }
    bool GetFollowFlag() const { return flags_ & kFollowFlag; }
    void SetFollowFlag(bool on) { SetBit(kFollowFlag, on); }
    bool GetSendMasterFlag() const { return flags_ & kSendMasterFlag; }
    void SetSendMasterFlag(bool on) { SetBit(kSendMasterFlag, on); }
    CItem* GetOwner() const { return owner_; }
    // The master item when it still exists and is a multi master, else null.
    CItem* FindMaster() const;

    // A hidden part (status 0x10) about to be shown: with the send-master flag its master is
    // sent instead, to the players within 18 tiles of `at` or to one player; nothing when
    // the master is itself hidden.
    void SendMasterToRange(const Location& at) const;
    void SendMasterToPlayer(CPlayer* player) const;

protected:
    CMultiComp(u32 masterSerial, CItem* owner, const Location& offset, u8 flags)
        : masterSerial_(masterSerial), offset_(offset), flags_(flags), owner_(owner) {}
    void SetBit(u8 bit, bool on) { flags_ = static_cast<u8>(on ? flags_ | bit : flags_ & ~bit); }

    u32 masterSerial_;
    Location offset_;
    u8 flags_;
    CItem* owner_;
};

class CMultiInstance : public CMultiComp {
public:
    // The link of a master item: its own serial first on the list, mcarry 1, type -1.
    CMultiInstance(CItem* master, const Location& offset);
    // For loading: the save keys fill in the rest.
    explicit CMultiInstance(CItem* master);

    bool IsInstance() const override { return true; }
    // The release hook: every other item of the list is deleted.
    void Unregister() override;

    const std::vector<u32>& Components() const { return components_; }
    void AddComponent(u32 serial) { components_.push_back(serial); }
    // Never the master's own serial.
    void RemoveComponent(u32 serial);
    // Empties the list and answers what it held.
    std::vector<u32> TakeComponents();
    int GetMultiType() const { return type_; }
    void SetMultiType(int type) { type_ = type; }
    int GetCarry() const { return carry_; }
    void SetCarry(int carry) { carry_ = carry; }
    u16 GetRange() const { return range_; }
    void StoreRange(u16 range) { range_ = range; }
    // The largest max(|x|, |y|) over the definition's offsets (0 without any).
    void SetRange(const CMultiDef& def);

    // Item hooks. Each part (the master excepted) placed at `at` + its offset; removed from
    // the world with the master's loudness; put into the container with the master.
    void PlaceComponents(const Location& at);
    void RemoveComponentsFromWorld(bool loud);
    void PutComponentsInContainer(CItem* container);

    // What stands on the multi's surfaces (nothing when mcarry is 0): the stack on each part
    // up to the first gap, without parts of multis and sector holders.
    void CollectObjectsOnMulti(std::vector<CItem*>& out) const;

    // Whether every listed part fits at `at` + its offset with the movement type: -1 off the
    // grid, 0 without a surface there, 1 all fit. The terrain z offset is passed to the map.
    int CheckComponents(const Location& at, int moveType, int terrainZOffset) const;
    int CanExistAt(const Location& at, int moveType) const {
        return CheckComponents(at, moveType, 0);
    }
    // The same test for carried objects keeping their place relative to the master, moved
    // so the master would stand at `at`.
    int CheckCarried(const std::vector<CItem*>& objects, const Location& at, int moveType) const;

    // Moves the master (its parts following) and what it carries: unchecked (1), or checked,
    // putting everything back where it was when the new place does not fit (the code).
    int MoveTo(const Location& at);
    int MoveToChecked(const Location& at, int moveType);
    // The move to another map area: 0 when `at` lies inside the sector grid; otherwise the
    // parts and the carried objects are gathered (into `gathered` when given) and 1 is
    // answered. Nothing moves.
    int MoveMapSwitch(const Location& at, std::vector<CItem*>* gathered) const;

    // The smallest Distance3D between an item of this multi and the object (any pair of items
    // when the object is itself a multi master), or to one place; 255 when nothing exists.
    int DistanceToObject(const CItem& object) const;
    int DistanceToLocation(const Location& at) const;

private:
    void CollectExisting(std::vector<CItem*>& out) const;
    // Runs one of the item hooks over the parts unless one is already running on this multi:
    // a part that is itself the master of a multi listing this one's master (only a crafted
    // save makes such a loop) would otherwise carry the hooks round the loop for ever.
    template <class EachPart>
    void ForPartsOnce(EachPart each);

    std::vector<u32> components_;
    int carry_ = 1;
    int type_ = -1;
    u16 range_ = 0;
    bool hookRunning_ = false;
};

// The objects standing on a multi (CollectObjectsOnMulti) taken out of the world, with the
// places they stood at, in the same order; one deleted by its removal is left out.
struct MultiCarried {
    std::vector<CItem*> objects;
    std::vector<Location> places;
    // Puts object i at at[i].
    void PlaceAt(const std::vector<Location>& at) const;
};
MultiCarried TakeCarriedObjects(const CMultiInstance& multi);

// The master serial of the first object of a multi standing at the spot's x and y (any z),
// 0 when there is none: where a multi stands, nothing spawns.
u32 IsAnyMultiAt(const Location& at);

