// The tables read at start-up reach the code that uses them: the hues recolour the sprites,
// and the bodies' step durations time the steps.
#include "client/data/cache/client_data_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "client/data/client_settings.h"
#include "client/data/tables/anim_info.h"
#include "client/data/tables/hue_table.h"
#include "client/render/span_blit.h"
#include "tests/client/app/client_test_env.h"
#include "tests/client/data/cache/forget_client_tables.h"

namespace {

TEST(ClientDataStart, TheLoadedHuesRecolourTheSprites) {
    ClientTestEnv env;
    env.LinkClientInstall();
    ClientSettings settings;
    settings.SetInstallDir(env.InstallDir());
    LoadClientDataTables(settings);
    const HueEntry* hue = TheHueTable().Hue(38);
    ASSERT_NE(hue, nullptr);
    ASSERT_NE(BlitHueColours(37), nullptr);
    EXPECT_EQ(BlitHueColours(37)[17], hue->colours[17]);
    const u16 grey = 17 << 10 | 17 << 5 | 17;
    u16 pixel = 0;
    SpanHue(&pixel, &grey, 1, 37);
    EXPECT_EQ(pixel, hue->colours[17]);
    ForgetClientDataTables();
}

// animinfo.mul is read at start-up from the install: the demo's sparrow hops in 3 ticks where
// the client's own table says 4. A file that is not there gives every body {4, 2}; a short one
// gives its bodies their entries and the rest {4, 2}.
TEST(ClientDataStart, TheBodiesStepDurationsComeFromTheInstall) {
    constexpr int kSparrow = 6;
    struct Case {
        const char* name;
        bool installed;
        std::string file;  // written over the install's when not empty
        int body, walk, run;
    } cases[] = {
        {"the install's sparrow", true, "", kSparrow, 3, 2},
        {"the install's people", true, "", 400, 4, 2},
        {"no file", false, "", kSparrow, 4, 2},
        {"a short file's body", false, std::string("\x07\x03\x09\x05", 4), 1, 9, 5},
        {"past a short file's end", false, std::string("\x07\x03\x09\x05", 4), 2, 4, 2},
    };
    for (const Case& c : cases) {
        ClientTestEnv env;
        if (c.installed) env.LinkClientInstall();
        if (!c.file.empty()) env.WriteFile("animinfo.mul", c.file);
        // What an earlier start left must not answer for this one.
        u8 stale[2 * 1000];
        std::fill(std::begin(stale), std::end(stale), u8(11));
        LoadAnimInfo(stale, sizeof stale);
        ClientSettings settings;
        settings.SetInstallDir(env.InstallDir());
        LoadClientDataTables(settings);
        EXPECT_EQ(AnimInfoFor(c.body).walk, c.walk) << c.name;
        EXPECT_EQ(AnimInfoFor(c.body).run, c.run) << c.name;
    }
    LoadAnimInfo(nullptr, 0);
    ForgetClientDataTables();
}

}  // namespace
