#pragma once
// What the world-view gump asks of the walk queue, the path search and the world view's
// picking: one interface, so the gump's rules can be driven and observed without them. The
// running client installs the shell's (client_services.cpp); tests install a double
// (tests/doubles/client).
#include <optional>
#include <vector>

#include "client/world/client_location.h"
#include "client/world/walking/walk_queue.h"

class CClientObject;
class CDisplayObject;

class MapGumpWalker {
public:
    virtual ~MapGumpWalker() = default;

    // --- walk queue -----------------------------------------------------------------------------
    // The walk queue is frozen, or a queued step is still being animated.
    virtual bool Busy() = 0;
    // One step toward a screen direction (0 up, clockwise), only when the queue is idle; `run`
    // when the pointer is far from the centre.
    virtual void WalkToward(int screenDirection, bool run) = 0;
    // A step request in a world direction (0 north, clockwise).
    virtual void RequestWalk(int worldDirection, bool run) = 0;
    // Steps queued and not yet acknowledged.
    virtual int QueuedSteps() = 0;
    // Where the player will stand once the steps asked are done (the map centre advanced by
    // the queued moves the server has not acknowledged), and which way it will face then.
    virtual WalkEnd QueuedEnd() = 0;

    // --- path search ----------------------------------------------------------------------------
    // A path from the map centre, advanced by the queued moves, to the goal (500 expansions, the
    // goal itself first, then a node next to it): the nodes from the start to the end. False
    // when there is none.
    virtual bool PathTo(const ClientLocation& goal, std::vector<ClientLocation>& path) = 0;

    // --- world view picking ---------------------------------------------------------------------
    // The object drawn at a screen point (no land), or null.
    virtual CClientObject* PickWorldObject(int x, int y) = 0;
    // The location of what is drawn at a screen point, land tiles included; false for none.
    virtual bool PickLocation(int x, int y, ClientLocation& at) = 0;
    // What is drawn at a screen point, land tiles included (a target cursor's pick), or null.
    virtual CDisplayObject* PickAnyObject(int x, int y) = 0;
    // A count that moves whenever a pick at a point might answer otherwise (the view drawn,
    // marked or scrolled, objects entering or leaving cells): while it and the point stay,
    // the pointer's pick is not redone. Empty when unknown: every pointer rest picks again.
    virtual std::optional<u32> ViewChangeCount() = 0;
};

// The implementation installed (the program stops when there is none).
MapGumpWalker& TheMapGumpWalker();
// Installs one (the caller keeps it alive; null leaves none); answers the previous.
MapGumpWalker* SetMapGumpWalker(MapGumpWalker* walker);
