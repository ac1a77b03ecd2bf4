/*
 * Searches a short path over a fixed table of nodes, stores it in the NPC's ai.path and walks it
 * one step per call. StartWalkTo runs the search and keeps the caller's argument; FollowPathStep
 * then turns or moves the NPC and advances the path after a step that came out as planned. The
 * walk's end is reported through the path-found or path-not-found trigger with that argument,
 * unless it is -1. Moves and triggers may run scripts, so the walker is checked again after a
 * move.
 */
#include "server/rules/npc/npc_path.h"

#include <algorithm>

#include "core/spatial_grid.h"
#include "script/runtime/trigger_services.h"
#include "server/rules/npc/npc_keep_out.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/packet_services.h"

namespace {

// Offsets by direction, with y growing downward: 0 is up, 2 right, 4 down, 6 left, and the odd
// ones are diagonals.
constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// A node is a place with a facing. The parent is an index into the same table; the root is its own
// parent.
struct SearchNode {
    PathStep step;
    int parent;
    int depth;
};

bool TableHolds(const SearchNode* nodes, int count, int x, int y) {
    for (int i = 0; i < count; ++i)
        if (nodes[i].step.x == x && nodes[i].step.y == y) return true;
    return false;
}

// The path from the new node back to the root: entry 0 the node that reached the goal.
void StorePath(CNPC& npc, const SearchNode* nodes, int last) {
    // The path holds the root too, in its last entry, and pathIndex starts just before it. A goal
    // node at depth 3 gives four entries and index 2, the first step after the root.
    const int parentDepth = nodes[nodes[last].parent].depth;
    npc.ai.path.resize(static_cast<size_t>(parentDepth) + 2);
    int at = last;
    for (size_t i = 0; i < npc.ai.path.size(); ++i) {
        npc.ai.path[i] = nodes[at].step;
        at = nodes[at].parent;
    }
    npc.ai.pathIndex = parentDepth;
}

bool StandsAt(const CNPC& npc, const PathStep& step) {
    const Location at = npc.GetWorldLocation();
    // Height is not compared: tile and facing decide whether a step has been done.
    return at.x == step.x && at.y == step.y && (npc.GetDirection() & 7) == step.direction;
}

// Fires a walk trigger with the argument (none when the argument is -1).
void SendWalkTrigger(CNPC& npc, int trigger, int argument) {
    if (argument == -1) return;
    TriggerArgs args;
    args.value = argument;
    args.ints = &argument;
    args.intCount = 1;
    GetTriggerServices().SendTrigger(&npc, trigger, args);
}

// Fires the walk's end trigger with its argument.
void ReportWalk(CNPC& npc, int trigger) {
    SendWalkTrigger(npc, trigger, npc.ai.walkArgument);
}

void FailWalk(CNPC& npc) {
    // The path is freed before the trigger, so a walk that the handler starts is not thrown away
    // afterwards.
    npc.FreePath();
    ReportWalk(npc, kTriggerPathNotFound);
}

bool StillCurrent(u32 serial, const CNPC* npc) {
    return g_objectManager.FindNPC(serial) == npc && g_mobileTable.GetCurrentNpc() == npc;
}

// Turns in place: out of the world and back so that the viewers get the new facing.
void TurnInPlace(CNPC& npc, int direction) {
    const Location at = npc.GetWorldLocation();
    npc.RemoveFromWorldQuiet();
    npc.SetDirection(direction);
    npc.PlaceInWorldQuiet(at);
    std::vector<CPlayer*> viewers;
    CollectPlayersNear(at, 18, viewers);
    for (CPlayer* viewer : viewers)
        GetPacketServices().SendMobile(viewer, &npc, false);
}

}  // namespace

bool FindPathTo(CNPC& npc, const Location& goal, int maxNodes) {
    // The node table is an array of fixed size, so a larger request is cut down to it.
    maxNodes = std::min(maxNodes, kMaxPathNodes);
    npc.FreePath();
    const Location from = npc.GetWorldLocation();
    // Nodes at this distance from the goal or beyond are dropped, which lets a path swing at most
    // one tile farther out than its start. A goal 8 tiles away gives 10 and is searched; 9 gives
    // 11 and is refused.
    const int bound = ChebyshevDistanceXY(goal.x, goal.y, from.x, from.y) + 2;
    if (bound > kMaxPathReach + 2) return false;

    SearchNode nodes[kMaxPathNodes + 1];
    nodes[0] = {{from.x, from.y, from.z, static_cast<s16>(npc.GetDirection() & 7)}, 0, 0};
    int count = 1;
    const int window = npc.GetMoveType();
    for (int i = 0; i < count; ++i) {
        for (int d = 0; d < 8; d += 2) {
            const SearchNode node = nodes[i];
            // Turning straight round is not offered as one step; it takes two quarter turns.
            if (node.step.direction == ((d + 4) & 7)) continue;
            const int nx = node.step.x + kDx[d];
            const int ny = node.step.y + kDy[d];
            if (ChebyshevDistanceXY(nx, ny, goal.x, goal.y) >= bound) continue;
            // The tile ahead is tested for turns as well, so the search does not turn toward a
            // tile it already holds.
            if (TableHolds(nodes, count, nx, ny)) continue;
            PathStep step = node.step;
            if (node.step.direction == d) {
                if (!g_sectorGrid.Contains(nx, ny)) continue;
                const Location ahead(nx, ny, node.step.z);
                const int z =
                    g_worldMap.FindGoodZ(ahead, node.step.z - window, node.step.z + window,
                                         npc.GetHeight(), window, &npc, 0);
                if (z == kNoZ) continue;
                step = {static_cast<s16>(nx), static_cast<s16>(ny), static_cast<s16>(z),
                        static_cast<s16>(d)};
            } else {
                step.direction = static_cast<s16>(d);
            }
            nodes[count] = {step, i, node.depth + 1};
            ++count;
            // Being beside the goal is enough, diagonally too, so a goal tile that cannot be
            // entered can still be reached.
            if (ChebyshevDistanceXY(step.x, step.y, goal.x, goal.y) < 2) {
                StorePath(npc, nodes, count - 1);
                return true;
            }
            if (count >= maxNodes) return false;
        }
    }
    return false;
}

int CNPC::StartWalkTo(int argument, const Location& goal) {
    if (FindPathTo(*this, goal)) {
        ai.walkArgument = argument;
        return 1;
    }
    // The new argument is passed directly, because ai.walkArgument is set just for a walk that
    // starts.
    SendWalkTrigger(*this, kTriggerPathNotFound, argument);
    return 0;
}

void CNPC::FollowPathStep() {
    if (!HasPath()) return;
    // An exhausted walker keeps its path and waits.
    if (!IsGhost() && IsExhausted()) return;
    const u32 serial = GetSerial();
    const PathStep step = GetPathStep();
    if (StandsAt(*this, step)) {
        AdvancePath();
        if (!HasPath()) ReportWalk(*this, kTriggerPathFound);
        return;
    }
    if ((GetDirection() & 7) == step.direction) {
        Location ahead = GetWorldLocation();
        ahead.Step(step.direction);
        // Asked before the door is tried, so a walker stopped by the edge opens nothing.
        if (NpcStepCrossesGuardedEdge(this, ahead)) {
            FailWalk(*this);
            return;
        }
        // A door opened on the way: the same step is tried again next time.
        const int door = OpenDoorInDirection(step.direction);
        if (door == 1 || door == 3) return;
        int z = kNoZ;
        if (!Walk(step.direction, &z)) {
            FailWalk(*this);
            return;
        }
        const int moved = MoveInDirection(step.direction, z);
        if (!StillCurrent(serial, this)) return;
        // The move may have succeeded and still left the NPC elsewhere; the rest of the path would
        // then no longer fit.
        if (!moved || !StandsAt(*this, step)) {
            FailWalk(*this);
            return;
        }
    } else {
        TurnInPlace(*this, step.direction);
        if (!StandsAt(*this, step)) {
            FailWalk(*this);
            return;
        }
    }
    AdvancePath();
    if (!HasPath()) ReportWalk(*this, kTriggerPathFound);
}
