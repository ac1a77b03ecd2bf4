/*
 * Keeps the groups in a linked list and finds them by comparing mobile pointers, either with the
 * leader or with the first members. A player's command first looks up the group the actor belongs
 * to, and that result decides between disbanding, leaving, toggling another mobile and forming a
 * new group. Leaders and members are plain pointers the list does not own, so a mobile has to be
 * taken out of all groups before it is freed.
 */
#include "server/world/mobiles/mobile_groups.h"

#include <algorithm>
#include <cstring>

#include "server/world/mobiles/mobile.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"

MobileGroupList g_mobileGroups;

namespace {

constexpr const char* kDefaultGroupName = "Bad doodz";

// The smaller of size and limit keeps the search inside the vector: with 4 members it looks at 4,
// with 12 at the first 10, so the eleventh is reported as absent.
bool AmongFirstMembers(const MobileGroupList::Group& group, const CMobile* mobile) {
    const size_t n = std::min<size_t>(group.members.size(), MobileGroupList::kMembersSearched);
    return std::find(group.members.begin(), group.members.begin() + static_cast<long>(n), mobile) !=
           group.members.begin() + static_cast<long>(n);
}

void EraseFirst(std::vector<CMobile*>& members, const CMobile* mobile) {
    auto it = std::find(members.begin(), members.end(), mobile);
    if (it != members.end()) members.erase(it);
}

void Tell(CMobile* mobile, const char* text) {
    if (mobile && mobile->IsPlayer())
        GetPacketServices().SendSystemMessage(static_cast<CPlayer*>(mobile), text);
}

}  // namespace

bool MobileGroupList::AddGroup(CMobile* leader, const char* name) {
    if (GroupCount() >= kMaxGroups) return false;
    Group& group = groups_.emplace_back();
    group.leader = leader;
    if (name) {
        // strncpy writes no terminator when the name fills the 83 characters allowed, so the last
        // byte is set by hand. A null name leaves the buffer all zeros.
        std::strncpy(group.name, name, kNameSize - 1);
        group.name[kNameSize - 1] = '\0';
    }
    return true;
}

// The pointer stays good while other groups come and go, because list nodes do not move; it ends
// with its own group.
MobileGroupList::Group* MobileGroupList::FindGroupOfLeader(const CMobile* leader) {
    for (Group& group : groups_)
        if (group.leader == leader) return &group;
    return nullptr;
}

CMobile* MobileGroupList::FindLeaderOfMember(const CMobile* mobile) {
    for (Group& group : groups_)
        if (AmongFirstMembers(group, mobile)) return group.leader;
    return nullptr;
}

int MobileGroupList::ToggleMember(CMobile* leader, CMobile* mobile) {
    Group* group = FindGroupOfLeader(leader);
    if (!group) return -1;
    if (AmongFirstMembers(*group, mobile)) {
        EraseFirst(group->members, mobile);
        return 1;
    }
    group->members.push_back(mobile);
    return 0;
}

int MobileGroupList::RemoveMember(CMobile* leader, CMobile* mobile) {
    Group* group = FindGroupOfLeader(leader);
    if (!group) return -1;
    EraseFirst(group->members, mobile);
    return 0;
}

int MobileGroupList::RemoveGroup(CMobile* leader) {
    for (auto it = groups_.begin(); it != groups_.end(); ++it) {
        if (it->leader == leader) {
            // The erase invalidates the iterator, so the loop must end here.
            groups_.erase(it);
            return 0;
        }
    }
    return -1;
}

void MobileGroupList::RemoveFromAllGroups(const CMobile* mobile) {
    // Led groups go first, so no remaining group has this mobile as leader.
    groups_.remove_if([mobile](const Group& g) { return g.leader == mobile; });
    for (Group& group : groups_) {
        auto& m = group.members;
        // Unlike EraseFirst, this takes out every copy of the mobile, wherever it stands in the
        // list.
        m.erase(std::remove(m.begin(), m.end(), mobile), m.end());
    }
}

void MobileGroupList::GroupCommand(CMobile* actor, CMobile* other) {
    if (!actor || !actor->IsPlayer()) return;
    CPlayer* player = static_cast<CPlayer*>(actor);
    if (!other) {
        GetPacketServices().SendGroupNotice(player, 0, 0);
        return;
    }
    CMobile* leader = FindLeaderOfMember(actor);
    // Disbanding returns early, so no group notice follows.
    if (leader == actor && other == actor) {
        RemoveGroup(actor);
        actor->Bark("Group disbanded!", 946, 3, 0);
        return;
    }
    if (leader && other == actor) {
        // A member naming itself leaves; it is not toggled back in.
        RemoveMember(leader, actor);
        Tell(actor, "I've left a group.");
    } else if (leader) {
        // The toggle works on the leader's group, so an ordinary member can also add or take out
        // others.
        if (ToggleMember(leader, other) == 1) {
            Tell(other, "I've left a group.");
            return;
        }
        Tell(other, "I've joined a group.");
    } else {
        // With the list full, nothing is formed and nobody is told.
        if (!AddGroup(actor, kDefaultGroupName)) return;
        Group* group = FindGroupOfLeader(actor);
        // The leader is also its own first member; without this FindLeaderOfMember would not find
        // the group at the leader's next command.
        group->members.push_back(actor);
        // An actor naming itself forms a group of one and is not entered twice.
        if (other != actor) group->members.push_back(other);
        Tell(actor, "Group formed and member added");
    }
    GetPacketServices().SendGroupNotice(player, actor->GetSerial(), other->GetSerial());
}
