#pragma once
// The client entering the world the way the running game does: the server's 0x1B read by a
// link and handed to the running client's login hooks (ShellLoginHooks), over a scratch install
// whose only content is the map statics given, which the map window loads around the player.
#include <vector>

#include "client/net/link/client_link.h"
#include "tests/client/net/link_fixture.h"
#include "tests/protocol/world_entry_hooks.h"
#include "tests/tools/content_builder/scratch_install.h"
#include "tools/content_builder/map_files.h"

// A scratch install whose only content is the statics pair: the statics given, in the blocks
// of 8 x 8 cells the map window loads.
inline ScratchInstall StaticsInstall(const std::vector<StaticEntry>& statics) {
    std::vector<IndexedRecord> blocks;
    for (const StaticEntry& e : statics) {
        const size_t block = size_t(e.x >> 3) * 512 + size_t(e.y >> 3);
        if (blocks.size() <= block) blocks.resize(block + 1);
        IndexedRecord& r = blocks[block];
        r.present = true;
        r.bytes.insert(r.bytes.end(), {u8(e.graphic), u8(e.graphic >> 8), u8(e.x & 7), u8(e.y & 7),
                                       u8(e.z), u8(e.hue), u8(e.hue >> 8)});
    }
    return ScratchInstall("zq_entry_statics", {{kFileStaticsIndex, kFileStatics, blocks}});
}

// A link whose login steps are the running client's; the server's packets are dispatched to it
// directly (its queues are the test's own LinkFixture's).
class WorldEntryLink {
public:
    WorldEntryLink() {
        link.SetFrontEnd(&driver);
        link.OpenLocalConnection();
    }
    // The server's 0x1B: the player `serial` of `body` at (x, y, z) facing `direction`, in a
    // world of 6144 x 4096 cells.
    void Enter(u32 serial, u16 body, int x, int y, int z, u8 direction) {
        Bytes p{0x1B};
        PutLong(p, serial);
        PutLong(p, 0);
        PutShort(p, body);
        PutShort(p, u16(x));
        PutShort(p, u16(y));
        PutShort(p, u16(z));
        p.push_back(direction);
        p.push_back(0);  // map 0
        PutLong(p, 0);
        for (u16 bound : {0, 0, 6144, 4096})
            PutShort(p, bound);
        p.resize(37, 0);
        link.Dispatcher().Dispatch(p.data(), p.size());
    }

    WorldEntryHooks hooks;
    ClientLink link{hooks};
    ScriptedLoginDriver driver{link};
};
