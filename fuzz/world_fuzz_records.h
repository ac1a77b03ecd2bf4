#pragma once
// What the world-save fuzz targets share: a world of one sector cell and the helpers that
// load a dynamic pair into it, save it back and empty it again.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "script/runtime/script_world_link.h"
#include "script/runtime/trigger_services.h"
#include "server/frame/server_services.h"
#include "server/world/map/sector_grid.h"
#include "server/world/objects/object_manager.h"
#include "server/world/persistence/world_init.h"
#include "server/world/persistence/world_load.h"
#include "server/world/persistence/world_save.h"
#include "server/world/world_script_link.h"
#include "world_fuzz_support.h"

namespace save_fuzz {

// A one-cell world at (0, 0) with the demo tile data.
inline void BuildOneCell() {
    world_fuzz::InstallDemoTileData();
    InstallServerServices();  // the game's own services, as the server starts
    // Objects carry their variables and scripts through the world's own links.
    SetTriggerServices(&WorldScriptTriggerServices());
    SetScriptObjectServices(&WorldScriptObjectServices());
    g_sectorGrid.Build(0, 0, 8, 8);
    g_mobileTable.CreateGrid(0, 0, 8, 8);
}

// A save file made of the input and its digest: changed bytes reach the header checks and
// the records instead of stopping at the digest.
inline std::vector<u8> WithDigest(const u8* data, size_t size) {
    std::vector<u8> file(data, data + size);
    const u64 digest = SaveFileDigest(data, size);
    file.resize(size + 8);
    StoreLe32(file.data() + size, static_cast<u32>(digest));
    StoreLe32(file.data() + size + 4, static_cast<u32>(digest >> 32));
    return file;
}

// The pair of a one-cell world holding the record.
inline SectorPair PairOf(const std::string& record) {
    SectorPair pair;
    pair.index.resize(12);
    StoreLe32(pair.index.data(), record.empty() ? 0xFFFFFFFFu : 0);
    StoreLe32(pair.index.data() + 4, static_cast<u32>(record.size()));
    pair.data.assign(record.begin(), record.end());
    return pair;
}

// Loads the pair and answers what saving the world gives; the world is emptied after.
inline SectorPair LoadAndSave(const SectorPair& pair, bool* loaded = nullptr) {
    DynamicLoadReport report;
    const int result = LoadDynamicObjects(pair.index, pair.data, "fuzz", &report);
    if (loaded) *loaded = result == 0;
    SectorPair saved = BuildDynamicPair();
    DestroyWorldObjects();
    return saved;
}

// Loads the record into the emptied world and saves it (the first save, into `once`), then
// loads and saves that again: the two saves must be the same bytes and no object may outlive
// either load (both abort otherwise). False when the first load ended in an error (a
// character's serial taken): it starts no world.
inline bool LoadSavedTwiceTheSame(const std::string& record, SectorPair& once) {
    const int before = g_liveObjects.items;
    bool loaded = false;
    once = LoadAndSave(PairOf(record), &loaded);
    if (g_liveObjects.items != before) std::abort();
    if (!loaded) return false;
    const SectorPair twice = LoadAndSave(once, &loaded);
    if (!loaded) std::abort();
    if (twice.index != once.index || twice.data != once.data) {
        if (std::getenv("ZQ_FUZZ_DEBUG")) {
            std::fwrite(once.data.data(), 1, once.data.size(), stderr);
            std::fputs("\n----\n", stderr);
            std::fwrite(twice.data.data(), 1, twice.data.size(), stderr);
        }
        std::abort();
    }
    return true;
}

// Records of every class for the seeds.
inline std::string SeedRecord() {
    const char* strings[] = {"@=C",
                             "id=1073741900",
                             "type=3701",
                             "hue=5",
                             "home=1 2 0",
                             "loc=1 1 0",
                             "wom_var=lis l 2 int 5 str a\\ b",
                             "wom_var=ust u 00410042",
                             "callback=2 4 9 0",
                             "",
                             "@=D",
                             "id=1073741901",
                             "type=3702",
                             "r=5 3 1 2 3",
                             "loc=2 2 0",
                             "cont=1073741900",
                             "",
                             "@=N",
                             "id=70",
                             "name=Brann",
                             "flags=131072",
                             "frag=greetings",
                             "job=smith",
                             "town=Millbrook",
                             "npcflee=30",
                             "desireLoc=6 7 0",
                             "lastDesireLoc=8 9 0",
                             "homeLoc=3 4 0",
                             "followObjs=71 0 3",
                             "npcInfo1=6 2 250 3",
                             "homeInfo=4 2 1073741900",
                             "npcInfo2=16 9",
                             "loiterInfo=3 3 0 1000",
                             "stateInfo=6 10 11 12",
                             "hp=40",
                             "curhp=20",
                             "movetype=0",
                             "attacking=71 20",
                             "loc=3 3 0",
                             "",
                             "@=D",
                             "id=1073741902",
                             "loc=0 0 0",
                             "cont=70",
                             "eqpos=11",
                             "",
                             "@=P",
                             "cct=1",
                             "pswd=pw",
                             "sid=3",
                             "frnd=9",
                             "acct=1 2",
                             "tsk=0 0",
                             "id=71",
                             "master=70",
                             "name=Wren",
                             "loc=4 4 0",
                             "",
                             "@=X",
                             "corpsetype=400",
                             "corpitem=3 1073741904",
                             "id=1073741903",
                             "loc=5 5 0",
                             "",
                             "@=D",
                             "id=1073741904",
                             "cont=1073741903",
                             "loc=1 1 0",
                             "",
                             "end"};
    std::string out;
    for (const char* s : strings) {
        out += s;
        out += '\0';
    }
    return out;
}

// Records of objects a handler made, so that the loader's rows for the scripts' standing, the
// maker and the crowd's standing are reached: an item with a callback whose scheduled script time
// stands behind its crowd's, one ahead of it, and one with no script, which keeps only its
// maker. `peaks` writes each lag with the peak it reached beside it ("scriptlag=LAG PEAK").
inline std::string ScriptedSeedRecord(bool peaks) {
    const std::string scriptlag = peaks ? "scriptlag=-1250 4000" : "scriptlag=-1250";
    const std::string crowdlag = peaks ? "crowdlag=-300 9000" : "crowdlag=-300";
    const std::string ahead = peaks ? "scriptlag=700 700" : "scriptlag=700";
    const std::string strings[] = {"@=D",
                                   "id=1073741910",
                                   "type=3821",
                                   "loc=1 1 0",
                                   "callback=2 4 9 0",
                                   scriptlag,
                                   "maker=townsign",
                                   crowdlag,
                                   "",
                                   "@=D",
                                   "id=1073741911",
                                   "type=3821",
                                   "loc=2 1 0",
                                   "wom_var=int count 3",
                                   ahead,
                                   "maker=townsign",
                                   crowdlag,
                                   "",
                                   "@=D",
                                   "id=1073741912",
                                   "type=3822",
                                   "loc=3 1 0",
                                   "maker=well",
                                   "",
                                   "end"};
    std::string out;
    for (const std::string& s : strings) {
        out += s;
        out += '\0';
    }
    return out;
}

}  // namespace save_fuzz
