/*
 * Answers the gump's walking and picking questions from the shared walk queue, the client map and
 * the world view. Walk requests are turned into the queue's direction index, while path searches
 * run on the object's own search and are handed back as plain locations.
 */
#include "client/app/main/live_map_gump_walker.h"

#include "client/render/dirty_rects.h"
#include "client/world/map/client_map.h"
#include "client/world/objects/client_object.h"
#include "client/world/view/picking.h"

bool LiveMapGumpWalker::Busy() {
    const CWalkQueue& q = TheWalkQueue();
    return q.resyncPending != 0 || q.stepFrames != 0;
}

void LiveMapGumpWalker::WalkToward(int screenDirection, bool run) {
    TheWalkQueue().WalkIfIdle(screenDirection & 7, run ? 1 : 0);
}

void LiveMapGumpWalker::RequestWalk(int worldDirection, bool run) {
    // The queue's index 0 is north-west, one step before world direction 0: world 0 becomes 1, and
    // 7 wraps to 0.
    TheWalkQueue().RequestWalk((worldDirection + 1) & 7, run ? 1 : 0);
}

int LiveMapGumpWalker::QueuedSteps() {
    return TheWalkQueue().count;
}

WalkEnd LiveMapGumpWalker::QueuedEnd() {
    return TheWalkQueue().QueuedEnd();
}

bool LiveMapGumpWalker::PathTo(const ClientLocation& goal, std::vector<ClientLocation>& path) {
    const CClientMap& map = TheClientMap();
    PathNode* end = nullptr;
    // Tolerance 1 is tried only when 0 finds no path; if both fail, the caller's path is left
    // untouched.
    for (int tolerance = 0; tolerance <= 1 && !end; ++tolerance)
        end = search_.FindPath(map.centreX, map.centreY, map.centreZ, goal.x, goal.y, goal.z,
                               kPathLimit, tolerance);
    if (!end) return false;
    path.clear();
    for (PathNode* n = search_.LinkForward(end); n; n = n->nextOnPath)
        path.push_back(ClientLocation{s16(n->x), s16(n->y), s16(n->z)});
    // The nodes belong to the search, so they are copied out before it is cleared.
    search_.Clear();
    return !path.empty();
}

CClientObject* LiveMapGumpWalker::PickWorldObject(int x, int y) {
    CDisplayObject* o = PickObjectAt(x, y, true);
    // Land is ruled out before the downcast, which itself checks nothing.
    return o && !o->IsLand() ? static_cast<CClientObject*>(o) : nullptr;
}

CDisplayObject* LiveMapGumpWalker::PickAnyObject(int x, int y) {
    return PickObjectAt(x, y, false);
}

std::optional<u32> LiveMapGumpWalker::ViewChangeCount() {
    return WorldViewChangeCount();
}

bool LiveMapGumpWalker::PickLocation(int x, int y, ClientLocation& at) {
    CDisplayObject* o = PickObjectAt(x, y, false);
    if (!o) return false;
    at = o->loc;
    return true;
}
