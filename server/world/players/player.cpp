/*
 * Holds the part of a player character that the world itself needs: its place in the live list,
 * the player grid and the map, its answers about movement and deletion, limits on vitals, and
 * small lists and option bits. Construction links the player into the live list and destruction
 * unlinks it, while the grid follows placement, with the detached flag telling whether a placement
 * still has to link it. Several overrides settle the player's special cases and leave the rest to
 * CMobile.
 */
#include "server/world/players/player.h"

#include <algorithm>
#include <string>

#include "core/spatial_grid.h"
#include "server/world/items/trade_session.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/map_step.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile_name.h"
#include "server/world/multis/multi_instance.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/object_texts.h"
#include "server/world/objects/world_utilities.h"
#include "server/world/packet_services.h"
#include "server/world/players/player_connection.h"
#include "server/world/players/player_registry.h"

// ---------------------------------------------------------------- CPlayer

namespace {
constexpr int kNewPlayerHits = 50;
constexpr u8 kNewPlayerWarByte = 50;
constexpr int kNewPlayerNotorietyCooldown = 3600;
// The lowest maximum that is refused: 59999 is passed on, 60000 is not.
constexpr int kMaxVital = 60000;
}  // namespace

CPlayer::CPlayer() : flags_(0) {
    maxHits_ = curHits_ = kNewPlayerHits;
    warModeBytes_[2] = kNewPlayerWarByte;
    notorietyCooldown_ = kNewPlayerNotorietyCooldown;
    LinkLivePlayer(this);
}

CPlayer::~CPlayer() {
    PlayerGridRemove(this);
    // A connection must never keep pointing at a player that is gone.
    if (connection_ && connection_->player == this) connection_->player = nullptr;
    UnlinkLivePlayer(this);
}

void CPlayer::SetName(const char* name) {
    // Cut twice: the precision limits the bytes taken from the name, and the buffer size leaves
    // room for 31 and the closing 0. Null gives an empty name.
    std::snprintf(name_, sizeof name_, "%.*s", static_cast<int>(kMaxMobileNameBytes), name ? name : "");
}

void CPlayer::LookAtObject(u32 serial) {
    ::LookAtObject(this, serial);
}

void CPlayer::SetWarModeBytes(const u8 (&bytes)[kWarModeByteCount]) {
    for (int i = 0; i < kWarModeByteCount; ++i)
        warModeBytes_[i] = bytes[i];
}

void CPlayer::WatchStatusOf(u32 serial) {
    // Runs from the back so that each value is copied before it is overwritten. A serial asked for
    // again takes another slot.
    for (int i = kLastExaminedCount - 1; i > 0; --i)
        lastExamined_[i] = lastExamined_[i - 1];
    lastExamined_[0] = serial;
}

void CPlayer::NoteOpenedContainer(u32 serial, bool carried) {
    if (carried && std::find(openedCarriedContainers_.begin(), openedCarriedContainers_.end(),
                             serial) == openedCarriedContainers_.end())
        openedCarriedContainers_.push_back(serial);
    // An unknown serial uses the last slot, so the oldest falls out; a known one closes only the
    // gap at its own place. With A, B, C at the front, opening C gives C, A, B, and opening D
    // gives D, A, B, C.
    int at = kOpenedContainerCount - 1;
    for (int i = 0; i < kOpenedContainerCount; ++i) {
        if (openedContainers_[i] == serial) {
            at = i;
            break;
        }
    }
    for (int i = at; i > 0; --i)
        openedContainers_[i] = openedContainers_[i - 1];
    openedContainers_[0] = serial;
}

void CPlayer::ForgetOpenedContainers() {
    for (u32& opened : openedContainers_)
        opened = 0;
    openedCarriedContainers_.clear();
}

bool CPlayer::HasOpenedContainer(u32 serial) const {
    for (u32 opened : openedContainers_) {
        // 0 marks an unused slot, and slots fill from the front. A carried container pushed out of
        // them is still found in the second list.
        if (opened == 0) break;
        if (opened == serial) return true;
    }
    return std::find(openedCarriedContainers_.begin(), openedCarriedContainers_.end(), serial) !=
           openedCarriedContainers_.end();
}

bool CPlayer::IsWatchingStatusOf(u32 serial) const {
    // The list is filled from the front; the first 0 ends it.
    for (u32 watched : lastExamined_) {
        if (watched == 0) return false;
        if (watched == serial) return true;
    }
    return false;
}

// The height must match the terrain exactly, so a player standing on something above it keeps the
// last spot recorded.
void CPlayer::RecordValidTerrain(const Location& at) {
    const TerrainEntry* terrain = g_sectorGrid.TerrainAt(at.x, at.y);
    if (terrain && !IsInvalidTerrainTile(terrain->tile) && terrain->z == at.z) {
        lastValidTerrain_ = at;
    }
}

void CPlayer::PlaceInWorldQuiet(const Location& at) {
    if (cloc_.IsUnset()) cloc_ = at;
    RecordValidTerrain(at);
    // Only a detached player is linked, filed in the grid and given listeners; one already placed
    // goes straight on to FreePlacement.
    if (detached_) {
        LinkIntoCell(at);
        SetDetached(false);
        PlayerGridAdd(this);
        AddRangeListeners(this);
    }
    FreePlacement();
}

void CPlayer::RemoveFromWorld() {
    // Read before the steps below change the placement, because the deletion packet needs the spot
    // the player is leaving.
    const Location where = GetWorldLocation();
    if (CMultiInstance* multi = GetMultiInstance()) multi->RemoveComponentsFromWorld(true);
    RemoveRangeListeners(this);
    RecordPlacement(WornLayers::kFromLayerOne);
    CancelTrade();
    if (g_objectManager.IsOn(ObjectSwitch::kSendRemovalPackets) &&
        !(status_ & kStatusShownByMulti)) {
        GetPacketServices().SendDeleteObject(serial_, where, this);
    }
    UnlinkFromChain();
    PlayerGridRemove(this);
    container_ = nullptr;
    SetDetached(true);
}

void CPlayer::RemoveFromWorldQuiet() {
    PlayerGridRemove(this);
    CMobile::RemoveFromWorldQuiet();
}

u32 CPlayer::GetMoveClass(int moveType) const {
    // 0 carries no class bits, so a ghost or a hidden editor does not block a mover; being hidden
    // alone is not enough.
    if (IsGhost() || (IsHidden() && IsEditing())) return 0;
    return CMobile::GetMoveClass(moveType);
}

u32 CPlayer::GetMoveClassDefault(const CBaseObject& other) const {
    // During the player's own step, ShoveMoveClass may turn a blocking answer into 0 and record
    // the mobile as the shove victim, so this question can have an effect although it is const.
    return ShoveMoveClass(*this, other, CMobile::GetMoveClassDefault(other));
}

void CPlayer::DeleteSelf() {
    if (!g_objectManager.IsOn(ObjectSwitch::kPlayerDeleteAllowed)) return;
    CMobile::DeleteSelf();
}

int CPlayer::GetMoveType() const {
    if ((flags_ & kPlayerEditing) && (flags_ & kPlayerPassThrough)) return kMoveTypeEditing;
    if (IsGhost() || IsCounselor()) return kMoveTypeGhost;
    return CMobile::GetMoveType();
}

void CPlayer::SetSerial(u32 serial) {
    CItem::SetSerial(serial);
}
bool CPlayer::CancelTrade() {
    return TradeSessionList::CancelFor(this);
}


int CPlayer::DistanceTo(int x, int y) const {
    return ChebyshevDistanceXY(loc_.x, loc_.y, x, y);
}

// ---------------------------------------------------------------- vitals

int CPlayer::SetCurHits(int value) {
    if (IsGhost()) return curHits_;
    return CMobile::SetCurHits(value);
}

int CPlayer::SetMaxHits(int value) {
    if (value >= kMaxVital) return maxHits_;
    return CMobile::SetMaxHits(value);
}

int CPlayer::SetMaxMana(int value) {
    if (value >= kMaxVital) return maxMana_;
    return CMobile::SetMaxMana(value);
}

// ---------------------------------------------------------------- options and save fields

bool CPlayer::TestOption(int option) const {
    if (option < 0 || option >= kOptionCount) return false;
    return (options_[option >> 3] >> (option & 7)) & 1;
}

bool CPlayer::ToggleOption(int option) {
    // Option numbers come from the client as a byte; those past the 72 bits are refused.
    if (option < 0 || option >= kOptionCount) return false;
    // Option 10 is bit 2 of byte 1, and option 71 is the top bit of byte 8, the last. The answer
    // says that the bit was flipped, not what it is now.
    options_[option >> 3] = static_cast<u8>(options_[option >> 3] ^ (1 << (option & 7)));
    return true;
}

