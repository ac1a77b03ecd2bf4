#pragma once
// The world-view gump's walking and picking for tests: the walk queue is idle and takes no
// step (the player stays where it stands, at 0, 0 facing north), no path is found, nothing is
// picked and the view's changes are unknown. Installed fresh
// for every test; tests that steer walking or picking derive from it and install their own.
#include "client/gumps/ingame/world/map_gump_walker.h"

class StillMapGumpWalker : public MapGumpWalker {
public:
    bool Busy() override { return false; }
    void WalkToward(int, bool) override {}
    void RequestWalk(int, bool) override {}
    int QueuedSteps() override { return 0; }
    WalkEnd QueuedEnd() override { return {}; }
    bool PathTo(const ClientLocation&, std::vector<ClientLocation>&) override { return false; }
    CClientObject* PickWorldObject(int, int) override { return nullptr; }
    bool PickLocation(int, int, ClientLocation&) override { return false; }
    CDisplayObject* PickAnyObject(int, int) override { return nullptr; }
    std::optional<u32> ViewChangeCount() override { return std::nullopt; }
};
