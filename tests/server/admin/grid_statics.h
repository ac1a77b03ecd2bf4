#pragma once
// The static objects of the test world's grid: those at a spot, and their return to the pool
// when a test is done (the grid must be empty of them before it is built again).
#include <vector>

#include "server/world/map/sector_grid.h"
#include "server/world/objects/base_object.h"

inline std::vector<CStaticObject*> GridStaticsAt(int x, int y) {
    std::vector<CStaticObject*> out;
    SectorCell* cell = g_sectorGrid.CellAt(x, y);
    for (CStaticObject* s = cell ? cell->statics : nullptr; s; s = s->next)
        if (s->GetLocation().x == x && s->GetLocation().y == y) out.push_back(s);
    return out;
}

inline void ReleaseGridStatics() {
    for (int i = 0; i < g_sectorGrid.GetCellCount(); ++i)
        while (CStaticObject* s = g_sectorGrid.GetCell(i)->statics)
            s->Release();
}
