#pragma once
// What the fuzz targets that run requests on a live world share: the server's services as the
// game installs them (the world's own script link among them, so a deleted object frees its
// variables), and a sector grid of side x side tiles at (0, 0); and what their checks of the
// world share.
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "platform/types.h"
#include "server/frame/server_services.h"
#include "server/net/connection/socket.h"
#include "server/world/items/container.h"
#include "server/world/map/sector_grid.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/resources/resource_type.h"

inline void InstallLiveWorld(int side) {
    InstallServerServices();  // the game's own services, as the server starts
    g_sectorGrid.Build(0, 0, side, side);
}

// Every object of the world, the outermost first: what a request may name by index.
inline std::vector<u32> WorldObjectSerials() {
    std::vector<u32> out;
    for (int n = 0; n < g_sectorGrid.GetCellCount(); ++n)
        for (CItem* item = g_sectorGrid.GetCell(n)->objects; item; item = item->GetNextSibling()) {
            std::vector<CItem*> todo = {item};
            while (!todo.empty()) {
                CItem* at = todo.back();
                todo.pop_back();
                out.push_back(at->GetSerial());
                if (CContainer* c = at->AsContainer())
                    for (CItem* child = c->GetFirstChild(); child; child = child->GetNextSibling())
                        todo.push_back(child);
                if (CMobile* m = at->AsMobile())
                    for (int layer = 0; layer < kLayerCount; ++layer)
                        if (m->GetLayer(layer)) todo.push_back(m->GetLayer(layer));
            }
        }
    return out;
}

// Visits every place an object can lie in, from the sector cells down, calling `each` on
// every object; ends the run when a child does not name its parent as its container, when
// the nesting runs deeper than 64, or when an object lies in two places. Answers the serials
// seen.
inline std::set<u32> VisitWorldObjects(const std::function<void(CItem*)>& each) {
    std::map<u32, int> seen;
    std::function<void(CItem*, int)> visit = [&](CItem* item, int depth) {
        if (depth > 64) std::abort();
        ++seen[item->GetSerial()];
        each(item);
        if (CContainer* c = item->AsContainer())
            for (CItem* child = c->GetFirstChild(); child; child = child->GetNextSibling()) {
                if (child->GetContainer() != item) std::abort();
                visit(child, depth + 1);
            }
        if (CMobile* m = item->AsMobile())
            for (int layer = 0; layer < kLayerCount; ++layer)
                if (CItem* worn = m->GetLayer(layer)) {
                    if (worn->GetContainer() != item) std::abort();
                    visit(worn, depth + 1);
                }
    };
    for (int n = 0; n < g_sectorGrid.GetCellCount(); ++n)
        for (CItem* item = g_sectorGrid.GetCell(n)->objects; item; item = item->GetNextSibling())
            visit(item, 0);
    std::set<u32> serials;
    for (const auto& [serial, count] : seen) {
        if (count != 1) std::abort();
        serials.insert(serial);
    }
    return serials;
}

// A player whose real name is "Ann".
class AnnPlayer : public CPlayer {
public:
    const char* GetRealName() const override { return "Ann"; }
};

// Ann in the world at (x, y), on no connection yet.
inline CPlayer* NewAnn(int x, int y) {
    CPlayer* ann = new AnnPlayer;
    ann->SetSerial(g_objectManager.NewSerial());
    ann->SetBodyType(400);
    ann->PlaceInWorldQuiet(Location(x, y, 0));
    return ann;
}

// A player on the socket, standing at (x, y) with an empty pack of that graphic.
inline CPlayer* LivePlayer(const char* name, int x, int y, CUserSock* socket, int packGraphic) {
    CPlayer* p = new CPlayer;
    p->SetSerial(g_objectManager.NewSerial());
    p->SetName(name);
    p->SetBodyType(400);
    p->PlaceInWorldQuiet(Location(x, y, 0));
    LinkPlayerToSocket(p, socket);
    g_objectManager.CreateItem(packGraphic)->EquipOn(p, 21);
    return p;
}

// A resource type of that name added to the world's table; answers its number.
inline int AddResourceType(const char* name) {
    auto* type = new CResourceType;
    type->SetNumber(GetResourceTypes().AllocNumber());
    type->SetInternalName(name);
    GetResourceTypes().Add(type);
    return type->GetNumber();
}

// A request's 32-bit field, most significant byte first.
inline void PutBe32(std::vector<u8>& p, u32 v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        p.push_back(u8(v >> shift));
}
