#pragma once
// The object handlers on the real dispatcher of a link on private queues, over a clean client
// world with a player at (10, 10), and a recording fake of the windows above them: every
// window request is one line in `windows.calls`; the fake keeps which windows are open so the
// handlers' find-or-open branches can be driven.
#include <string>
#include <vector>

#include "client/data/text/fonts.h"
#include "client/net/link/client_link.h"
#include "client/world/journal/journal.h"
#include "client/world/objects/client_world.h"
#include "tests/client/data/text/font_fixture.h"
#include "tests/client/net/link_fixture.h"
#include "tests/client/net/packet_bytes.h"
#include "tests/client/world/world_fixture.h"
#include "tests/doubles/client/recording_object_windows.h"

class ObjectHandlersTest : public WorldFixture {
protected:
    static constexpr u16 kBoxGraphic = 3701;
    static constexpr u16 kMapGraphic = 5355;
    static constexpr u16 kCorpseGraphic = 8198;
    static constexpr u16 kPlainGraphic = 100;

    ObjectHandlersTest() : player(PlayerInStillWorld()) {
        SetStatic(kBoxGraphic, kClientTileContainer);
        SetStatic(kMapGraphic, kClientTileMapItem);
        old_ = SetObjectWindowHooks(&windows);
        // The font of the system lines the handlers say.
        const std::vector<u8> fonts = FixtureFontsMulIn({3});
        GetFontTable().LoadBytes(fonts.data(), fonts.size());
        net.link.OpenLocalConnection();
        net.ClientSent();
    }
    ~ObjectHandlersTest() override {
        SetObjectWindowHooks(old_);
        GetFontTable().Clear();
        TheJournal().Reset();
    }

    void Send(const std::vector<u8>& bytes) { net.ServerSends(bytes); }
    CClientObject* Find(u32 serial) { return TheClientWorld().FindBySerial(serial); }
    // An item lying in the world at (x, y, 0), as 0x1A brings it.
    CClientObject* Item(u32 serial, u16 graphic, int x = 12, int y = 10) {
        return TheClientWorld().UpdateObject(serial, graphic, 0, 1, x, y, 0, 0, 0, 0);
    }
    // An item put into a container at (x, y), as 0x25 brings it.
    CClientObject* Put(u32 serial, u16 graphic, u32 container, int x = 30, int y = 40) {
        return TheClientWorld().AddContainedObject(serial, graphic, 0, 1, x, y, container, 0);
    }
    // The serials in a container's contents, in list order.
    std::vector<u32> Contents(u32 container) {
        std::vector<u32> out;
        auto* c = static_cast<CClientContainer*>(Find(container));
        for (CClientObject* o = c ? c->contents : nullptr; o; o = o->allNext)
            out.push_back(static_cast<CClientItem*>(o)->serial);
        return out;
    }
    int Calls(const std::string& call) const {
        int n = 0;
        for (const std::string& c : windows.calls)
            n += c == call;
        return n;
    }

    LinkFixture net;
    RecordingObjectWindows windows;
    CClientPlayer* player;

private:
    ObjectWindowHooks* old_ = nullptr;
};
