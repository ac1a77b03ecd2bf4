/*
 * Finds a walkable route for the player and feeds it to the walk queue piece by piece. An A*
 * search over tiles and heights returns the goal node, whose parent links are then turned into
 * forward links for walking. Requests to a place and the following of a mobile share one path
 * state. WalkerStep must be called repeatedly: it requests at most one turn or step per call and
 * gives up when the player will not stand where the route expects. Clearing the path frees its
 * nodes, so no node pointer may be kept past that.
 */
#include "client/world/walking/path_search.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "client/world/journal/system_message.h"
#include "client/world/objects/client_world.h"
#include "client/world/walking/walk_queue.h"

namespace {

// A straight-line estimate in which a unit of height weighs as much as a tile. A diagonal
// neighbour measures about 1.41 while the search charges 1 per step, so the route found is not
// guaranteed to be the shortest.
float Distance(int x, int y, int z, int gx, int gy, int gz) {
    const float dx = float(x - gx), dy = float(y - gy), dz = float(z - gz);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The head is a placeholder, so the search begins behind it. The same x and y at another height is
// a different node.
PathNode* FindIn(PathNode* head, int x, int y, int z) {
    for (PathNode* n = head->listNext; n; n = n->listNext) {
        if (n->x == x && n->y == y && n->z == z) return n;
    }
    return nullptr;
}

// Slots fill from the front, which lets Propagate stop at the first empty one.
void AddChild(PathNode* parent, PathNode* child) {
    for (PathNode*& slot : parent->children) {
        if (!slot) {
            slot = child;
            return;
        }
    }
}

// A node goes in front of others with equal f: a 5 put into 3, 5, 5 lands right after the 3.
void InsertByF(PathNode* head, PathNode* node) {
    PathNode* prev = head;
    while (prev->listNext && prev->listNext->f < node->f)
        prev = prev->listNext;
    node->listNext = prev->listNext;
    prev->listNext = node;
}

// Carries an improved cost on to the children, and theirs.
void Propagate(PathNode* improved) {
    // A node is pushed only when its cost drops, so the loop ends even where child links form a
    // circle.
    std::vector<PathNode*> stack;
    auto relax = [&](PathNode* n) {
        for (PathNode* c : n->children) {
            if (!c) break;
            const float g = float(int(n->g) + 1);
            if (g < c->g) {
                c->g = g;
                c->f = g + c->h;
                c->parent = n;
                stack.push_back(c);
            }
        }
    };
    relax(improved);
    while (!stack.empty()) {
        PathNode* m = stack.back();
        stack.pop_back();
        relax(m);
    }
}

void Say(const char* text) {
    if (CClientPlayer* p = ThePlayer()) p->AddBark(text, 0, 0, 0);
}

}  // namespace

ClientPath& TheClientPath() {
    static ClientPath path;
    return path;
}

// The vector owns the nodes through unique_ptr, so their addresses stay valid while it grows;
// links between nodes own nothing.
PathNode* ClientPath::NewNode() {
    nodes_.push_back(std::make_unique<PathNode>());
    return nodes_.back().get();
}

// Leaves `active` as it is, so a caller that ends the walk must reset it.
void ClientPath::Clear() {
    nodes_.clear();
    pathNode = current = nullptr;
}

PathNode* ClientPath::FindPath(int sx, int sy, int sz, int gx, int gy, int gz, int limit,
                               int tolerance) {
    // Nodes of an earlier search are no longer walked once a new one starts.
    Clear();
    iterations = 0;
    PathNode* open = NewNode();
    PathNode* closed = NewNode();
    PathNode* start = NewNode();
    start->h = Distance(sx, sy, sz, gx, gy, gz);
    start->f = start->h;
    start->x = sx;
    start->y = sy;
    start->z = sz;
    open->listNext = start;
    for (;;) {
        PathNode* n = open->listNext;
        if (!n) break;
        open->listNext = n->listNext;
        n->listNext = closed->listNext;
        closed->listNext = n;
        ++iterations;
        // Tested before the goal: with a limit of 500, the 501st node taken ends the search even
        // if it would have matched.
        if (iterations > limit || iterations > kMaxIterations) break;
        // With tolerance 1 a neighbouring tile is enough, so the goal tile itself need not be
        // open. For a goal at height 0, a node at 8 matches and one at 9 does not.
        if (std::abs(n->x - gx) <= tolerance && std::abs(n->y - gy) <= tolerance &&
            std::abs(n->z - gz) <= 8) {
            return n;
        }
        for (int i = 0; i < 8; ++i) {
            int z = 0;
            const int nx = n->x + kWalkDx[i], ny = n->y + kWalkDy[i];
            bool possible;
            if ((i & 1) == 0) {
                possible = CanStandAt(nx, ny, n->z, i, z);
            } else {
                // A diagonal needs both side cells open too; the last test's height counts.
                possible =
                    CanStandAt(nx, ny, n->z, i, z) &&
                    CanStandAt(n->x + kWalkDx[i - 1], n->y + kWalkDy[i - 1], n->z, i - 1, z) &&
                    CanStandAt(n->x + kWalkDx[i + 1], n->y + kWalkDy[i + 1], n->z, (i + 1) & 7, z);
            }
            if (!possible) continue;
            const float g = float(int(n->g) + 1);
            if (PathNode* o = FindIn(open, nx, ny, z)) {
                AddChild(n, o);
                if (g < o->g) {
                    o->parent = n;
                    o->g = g;
                    o->f = g + o->h;
                }
            } else if (PathNode* c = FindIn(closed, nx, ny, z)) {
                AddChild(n, c);
                if (g < c->g) {
                    c->parent = n;
                    c->g = g;
                    c->f = g + c->h;
                    // Children of a closed node already carry costs built on its old one, so the
                    // gain must reach them.
                    Propagate(c);
                }
            } else {
                PathNode* fresh = NewNode();
                fresh->parent = n;
                fresh->g = g;
                fresh->h = Distance(nx, ny, z, gx, gy, gz);
                fresh->f = g + fresh->h;
                fresh->x = nx;
                fresh->y = ny;
                fresh->z = z;
                InsertByF(open, fresh);
                AddChild(n, fresh);
            }
        }
    }
    // Nothing found: the nodes go now rather than at a later search.
    Clear();
    return nullptr;
}

// Walks the parent links back from the goal: for a route A, B, C it links B to C, then A to B, and
// returns A, the node without a parent.
PathNode* ClientPath::LinkForward(PathNode* goal) {
    PathNode* node = goal;
    node->nextOnPath = nullptr;
    while (node->parent) {
        node->parent->nextOnPath = node;
        node = node->parent;
    }
    return node;
}

void ClientPath::Start(PathNode* goal) {
    pathNode = LinkForward(goal);
    active = 1;
    current = pathNode;
    currentX = current->x;
    currentY = current->y;
    currentZ = current->z;
    startFacing = TheWalkQueue().QueuedEnd().facing;
    // WalkerStep compares this with the first step's direction to tell whether a turn is needed.
    current->walkDirection = startFacing;
}

PathNode* ClientPath::FindPathFromWalkEnd(int gx, int gy, int gz, int limit) {
    const WalkEnd from = TheWalkQueue().QueuedEnd();
    return FindPath(from.x, from.y, from.z, gx, gy, gz, limit, 1);
}

void ClientPath::PathfindTo(int x, int y, int z) {
    // Counts calls, not time: after an accepted request the next 18 are ignored and the 19th runs.
    if (--pathRequestCountdown > 1) return;
    pathRequestCountdown = 20;
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d", x, y, z);
    Say(text);
    if (active) Clear();
    followsMobile = false;
    PathNode* goal = FindPathFromWalkEnd(x, y, z, 500);
    if (!goal) {
        active = 0;
        ShowSystemMessage(0, 3, kNoWayText);
        return;
    }
    Start(goal);
    std::snprintf(text, sizeof text, "Pathfinding to %d, %d, %d.", x, y, z);
    Say(text);
}

bool ClientPath::Follow(int tx, int ty, int tz) {
    if (!ThePlayer()) return false;
    if (active) Clear();
    followsMobile = true;
    // The followed mobile moves on while the player's steps toward it are still in flight:
    // the new path starts where those steps end.
    PathNode* goal = FindPathFromWalkEnd(tx, ty, tz, 100);
    if (!goal) {
        active = 0;
        return false;
    }
    Start(goal);
    return true;
}

void ClientPath::WalkerStep() {
    CWalkQueue& q = TheWalkQueue();
    if (!active || !current || q.count >= 3) return;
    // Every request so far was to bring the player to the current node: when it will not
    // stand there, a step was refused on the way (by the walk queue's own test or by the
    // server) and the rest of the path starts nowhere.
    const WalkEnd end = q.QueuedEnd();
    if (end.x != current->x || end.y != current->y) {
        active = 0;
        Clear();
        ShowSystemMessage(0, 3, followsMobile ? kNoWayToFollowText : kNoWayText);
        return;
    }
    PathNode* next = current->nextOnPath;
    if (!next) {
        active = 0;
        Clear();
        return;
    }
    const int d = WalkDirectionOf(next->x - current->x, next->y - current->y);
    // When the direction differs, the node stays current and the request only turns the player;
    // the next call finds the directions equal, moves on to the next node and requests the step
    // itself. The direction is stored on whichever node is now current, so a straight run needs no
    // further turns.
    if (d == current->walkDirection) current = next;
    current->walkDirection = d;
    currentX = current->x;
    currentY = current->y;
    currentZ = current->z;
    if (d != -1) q.RequestWalk(d + 1, -1);
}

void FollowMobile(const CClientMobile& mobile) {
    const CClientPlayer* p = ThePlayer();
    if (!p || &mobile == p || !p->following || p->followedSerial != mobile.serial) return;
    if (mobile.IsWithinRange(3)) return;
    // Aims at the last queued step, where the mobile will end up: with 2 steps queued that is
    // steps[1].
    const ClientLocation& to =
        mobile.queuedSteps > 0 ? mobile.steps[mobile.queuedSteps - 1].loc : mobile.loc;
    if (!TheClientPath().Follow(to.x, to.y, to.z)) ShowSystemMessage(0, 3, kNoWayToFollowText);
}
