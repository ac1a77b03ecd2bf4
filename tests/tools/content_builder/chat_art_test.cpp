// The demo's art of the chat windows: every id is in the built files, the frame bars, arrows,
// buttons, track and thumb are solid (the kit draws them opaque and hits them whole), and the
// two minimised icons have the same size.
#include "tools/content_builder/chat_art.h"

#include <gtest/gtest.h>

#include "client/data/pictures/gump_art.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"

namespace {

TEST(ChatArt, EveryIdIsInTheFilesAndSolid) {
    BuiltGumpArt art;
    for (u32 id : ChatGumpIds()) {
        SCOPED_TRACE(id);
        int w = 0, h = 0;
        ASSERT_TRUE(GetGumpArtSize(id, w, h));
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_NE(GetGumpArtPixel(id, x, y), 0) << x << "," << y;
    }
    // The bars tile along their length; the arrows sit inside the scroll track.
    EXPECT_EQ(GumpArtHeight(2700), GumpArtWidth(2701));
    EXPECT_LE(GumpArtWidth(2706) + 2, GumpArtWidth(2712));
    EXPECT_EQ(GumpArtWidth(2642), GumpArtWidth(2643));
    EXPECT_EQ(GumpArtHeight(2642), GumpArtHeight(2643));
}

}  // namespace
