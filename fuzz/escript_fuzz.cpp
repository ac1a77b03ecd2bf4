// Fuzz target: world-edit script files. The input is the script (escripts/main.esc, which may
// call itself) run on a 32 x 32 world of its own for a player at (16, 16, 0): whatever the text,
// the run ends within its line budget, edits only cells of the map and keeps altitudes in range.
#include <cstdint>
#include <string>

#include "platform/random.h"
#include "platform/types.h"
#include "server/admin/escript.h"
#include "server/net/staff_desk.h"

namespace {

// Runs the input as a script against a small map held in memory. RunEScript gets the text and
// reaches the map through the overrides of FuzzWorld, which refuse cells outside the grid and trap
// on a null string or an out-of-range terrain value. Each input gets a new world with both grids
// at zero, so no edit carries over to the next.
constexpr int kSide = 32;

class FuzzWorld : public EScriptWorld {
public:
    std::string text;
    int altitudes[kSide][kSide] = {};
    int tiles[kSide][kSide] = {};
    bool ReadScript(const std::string& name, std::string& out) override {
        // A script can therefore call itself, as the third seed does with [main 1], but reading
        // any other name fails.
        if (name != "main") return false;
        out = text;
        return true;
    }
    void Tell(const char* message) override {
        if (message == nullptr) __builtin_trap();
    }
    bool GetTerrain(int x, int y, int& tile, int& altitude) override {
        if (x < 0 || y < 0 || x >= kSide || y >= kSide) return false;
        tile = tiles[y][x];
        altitude = altitudes[y][x];
        return true;
    }
    Edit SetTerrain(int x, int y, int tile, int altitude) override {
        if (x < 0 || y < 0 || x >= kSide || y >= kSide) return Edit::kOffMap;
        // The keep marker is tested before the range, since it stands for no value to store; tile
        // and altitude are handled separately, so an edit may change one and leave the other.
        if (tile != kKeepTerrainValue) {
            if (tile < 0 || tile > 0x3FFF) __builtin_trap();
            tiles[y][x] = tile;
        }
        if (altitude != kKeepTerrainValue) {
            if (altitude < -128 || altitude > 127) __builtin_trap();
            altitudes[y][x] = altitude;
        }
        return Edit::kDone;
    }
    Made NewObject(ObjectKind, int, int x, int y, int, int& height) override {
        if (x < 0 || y < 0 || x >= kSide || y >= kSide) return Made::kOffMap;
        height = 1;
        return Made::kMade;
    }
    void LoadTerrainScript(const char* name, int) override {
        if (name == nullptr) __builtin_trap();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Reseeding for each input makes random choices, such as the third seed's @RANDJUMP@, repeat
    // when a finding is replayed.
    platform::SeedRandom(7);
    FuzzWorld world;
    world.text.assign(reinterpret_cast<const char*>(data), size);
    RunEScript(world, "main", "3 -2 x", 16, 16, 0);
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    // The first seed loops with %i% from 0 to 4, so five passes each read an altitude and set it
    // one higher.
    const char* seeds[] = {
        "@ASSIGN@ [%i% #0#]\n@WHILE@ [#%i% < 5#]\n@GETALT@ [%z% %i% #2#]\n"
        "@SETALT@ [#%z% + 1# %i% #2#]\n@ASSIGN@ [%i% #%i% + 1#]\n@ENDLOOP@\n",
        "@ASSIGN@ [$l$ (1,2,,3)]\n@IF@ [#$l$ > 1#]\n@SETTERR@ [$l$ #1# #1#]\n@ENDIF@\n"
        "@PRINTVARS@ [%_ARG1% %_ARGC%]\n",
        "@RANDJUMP@ [:a: :b:]\n:a:\n@NEWOBJ@ [STATIC #1# #3# #3# #0#]\n:b:\n"
        "@ESCRIPT@ [main 1]\n@QLOAD@ [dunes 3]\n@MESSAGE@ [done]\n",
    };
    for (const char* s : seeds)
        emit(reinterpret_cast<const u8*>(s), std::char_traits<char>::length(s));
}
