#pragma once
// The running client's answers to the world-view gump's walking and picking: the walk queue,
// the client's path search and the world view's picking. InstallClientServices installs it.
#include "client/gumps/ingame/world/map_gump_walker.h"
#include "client/world/walking/path_search.h"

class LiveMapGumpWalker : public MapGumpWalker {
public:
    bool Busy() override;
    // Screen up is north-west, the walk queue's index 0.
    void WalkToward(int screenDirection, bool run) override;
    void RequestWalk(int worldDirection, bool run) override;
    int QueuedSteps() override;
    WalkEnd QueuedEnd() override;
    bool PathTo(const ClientLocation& goal, std::vector<ClientLocation>& path) override;
    CClientObject* PickWorldObject(int x, int y) override;
    CDisplayObject* PickAnyObject(int x, int y) override;
    // Every change a pick can see reaches the world view as a mark, a draw, a scroll or a cell
    // entered or left.
    std::optional<u32> ViewChangeCount() override;
    bool PickLocation(int x, int y, ClientLocation& at) override;

private:
    static constexpr int kPathLimit = 500;
    // A search of its own: the client path's walker may be following the server's path.
    ClientPath search_;
};
