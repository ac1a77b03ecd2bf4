/*
 * Parks characters outside play and brings them back. Add takes a player out of the world, moves
 * its object tree into hash_ and lists it; Restore undoes this up to the live list, and deletion
 * goes through Restore first. Searches for characters use players_, those for carried objects use
 * hash_, so the two must change together.
 */
#include "server/world/players/logged_out_list.h"

#include <strings.h>
#include <algorithm>

#include "server/world/items/container.h"
#include "server/world/items/item.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

LoggedOutList g_loggedOutList;

namespace {

// The object and everything it carries: a container's contents, then what a mobile wears.
void CollectTree(CItem* object, std::vector<CItem*>& out) {
    out.push_back(object);
    HeldWalk walk(*object);
    while (CItem* held = walk.Next())
        out.push_back(held);
}

}  // namespace

void LoggedOutList::HashTree(CItem* object) {
    std::vector<CItem*> tree;
    CollectTree(object, tree);
    for (CItem* item : tree)
        hash_[item->GetSerial()] = item;
}

// Erases an entry only when it still points at this very object, so another object stored under
// the same serial keeps its entry.
void LoggedOutList::UnhashTree(CItem* object) {
    std::vector<CItem*> tree;
    CollectTree(object, tree);
    for (CItem* item : tree) {
        auto it = hash_.find(item->GetSerial());
        if (it != hash_.end() && it->second == item) hash_.erase(it);
    }
}

void LoggedOutList::Suspend(CPlayer* player) {
    SuspendObjectTree(player);
    // Suspension keeps a detached object's mark; the player stays out of the world.
    player->SetDetached(true);
    HashTree(player);
}

void LoggedOutList::Resume(CPlayer* player) {
    // The reverse order of Suspend: the tree leaves this hash before the object manager takes it
    // back. The detached mark is not cleared here.
    UnhashTree(player);
    ResumeObjectTree(player);
}

void LoggedOutList::Add(CPlayer* player) {
    if (!player || std::find(players_.begin(), players_.end(), player) != players_.end()) return;
    // Taking the player out of the world tells the players near (the removal packet).
    if (!player->IsDetached()) player->RemoveFromWorld();
    Suspend(player);
    TakeOffLiveList(player);
    player->SetFlag(kPlayerLoggedOut, true);
    players_.push_back(player);
}

CPlayer* LoggedOutList::Restore(CPlayer* player) {
    // Compares pointers only, so a player that is not listed is never dereferenced. The erase
    // below invalidates iterators into Players(), so a caller must not restore or delete while
    // looping over it.
    auto it = std::find(players_.begin(), players_.end(), player);
    if (it == players_.end()) return nullptr;
    players_.erase(it);
    Resume(player);
    player->SetFlag(kPlayerLoggedOut, false);
    PutOnLiveList(player);
    return player;
}

// Case does not matter, and of several matching names the one logged out first wins.
CPlayer* LoggedOutList::FindByName(const char* name) const {
    if (!name) return nullptr;
    for (CPlayer* p : players_)
        if (strcasecmp(p->GetRealName(), name) == 0) return p;
    return nullptr;
}

CPlayer* LoggedOutList::FindBySerial(u32 serial) const {
    for (CPlayer* p : players_)
        if (p->GetSerial() == serial) return p;
    return nullptr;
}

CItem* LoggedOutList::FindObject(u32 serial) const {
    auto it = hash_.find(serial);
    return it == hash_.end() ? nullptr : it->second;
}

void LoggedOutList::CollectAccount(std::vector<CPlayer*>& out, u32 accountKey) const {
    for (CPlayer* p : players_)
        if (p->GetAccountKey() == accountKey) out.push_back(p);
}

void LoggedOutList::MarkAll() {
    for (CPlayer* p : players_)
        p->SetFlag(kPlayerMarked, true);
}

void LoggedOutList::DeleteRestored(CPlayer* player) {
    // No "destroyed" trigger, no removal, container or deletion packets for a character
    // nobody sees.
    player->SetStatus(static_cast<u8>(player->GetStatus() | kStatusNoTriggers));
    // CPlayer::DeleteSelf returns at once while this switch is off, which would leave the player
    // restored and on the live list.
    ObjectSwitchGuard allow(ObjectSwitch::kPlayerDeleteAllowed, true);
    ObjectSwitchGuard quiet(ObjectSwitch::kSendRemovalPackets, false);
    player->DeleteSelf();
}

bool LoggedOutList::DeleteMarked(u32 serial) {
    CPlayer* player = FindBySerial(serial);
    if (!player || !player->HasFlag(kPlayerMarked)) return false;
    DeleteOne(player);
    return true;
}

void LoggedOutList::DeleteOne(CPlayer* player) {
    if (!Restore(player)) return;
    DeleteRestored(player);
}

// Unlike Restore, this hands nothing back to the object manager or the live list. The player must
// still hold its belongings, because UnhashTree reaches only what the walk finds.
void LoggedOutList::Forget(CPlayer* player) {
    auto it = std::find(players_.begin(), players_.end(), player);
    if (it == players_.end()) return;
    players_.erase(it);
    UnhashTree(player);
}
