// The build-time renderer of the demo's drawings: sizes, colours and coverage as the art
// files take them, refusals named, and every drawing of content/art read and drawn.
#include "tools/content_builder/svg_render.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tools/content_builder/art_files.h"
#include "tools/content_builder/art_sources.h"

namespace {

// A red square over the left half of a 4 x 2 picture, a half-covered column beside it.
const char kTwoColumns[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="2" viewBox="0 0 4 2">)"
    R"(<rect x="0" y="0" width="2" height="2" fill="#ff0000"/>)"
    R"(<rect x="2" y="0" width="0.4" height="2" fill="#00ff00"/>)"
    R"(<rect x="3" y="0" width="1" height="2" fill="#000000"/></svg>)";

TEST(SvgRender, KeepsWhatCoversHalfAPixelInFiveBitColours) {
    Picture16 p;
    std::string error;
    ASSERT_TRUE(RenderSvg(kTwoColumns, "two columns", p, &error)) << error;
    ASSERT_EQ(p.width, 4);
    ASSERT_EQ(p.height, 2);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(p.At(0, y), 31 << 10);
        EXPECT_EQ(p.At(1, y), 31 << 10);
        // Covered at 40 %: left see-through, not a dark fringe.
        EXPECT_EQ(p.At(2, y), 0);
        // Black is drawn, never as 0 (which is see-through).
        EXPECT_EQ(p.At(3, y), 1);
    }
}

TEST(SvgRender, ScalesTheDrawingToAGivenSize) {
    Picture16 p;
    ASSERT_TRUE(RenderSvgAt(kTwoColumns, "two columns", 8, 4, p, nullptr));
    ASSERT_EQ(p.width, 8);
    ASSERT_EQ(p.height, 4);
    EXPECT_EQ(p.At(3, 3), 31 << 10);
    EXPECT_EQ(p.At(7, 0), 1);
}

TEST(SvgRender, RefusesWhatIsNoDrawingNamingIt) {
    struct Case {
        const char* what;
        const char* text;
    } const cases[] = {
        {"not xml", "<svg width=\"4\""},
        {"no size", R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="1" height="1"/></svg>)"},
        {"too large", R"(<svg xmlns="http://www.w3.org/2000/svg" width="9000" height="2"/>)"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture16 p;
        std::string error;
        EXPECT_FALSE(RenderSvg(c.text, "broken.svg", p, &error));
        EXPECT_NE(error.find("broken.svg"), std::string::npos) << error;
    }
}

// Every drawing of content/art is drawn and some static graphic or tutorial slide uses it.
TEST(SvgRender, EveryDrawingOfTheContentIsDrawnAndUsed) {
    std::set<std::string> used;
    for (int graphic : DrawnStaticGraphics())
        used.insert(StaticDrawingName(graphic));
    std::set<std::string> names;
    for (const ArtSource& s : DemoArtSources()) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(names.insert(s.name).second);
        Picture16 p;
        std::string error;
        ASSERT_TRUE(RenderSvg(s.text, s.name, p, &error)) << error;
        int painted = 0;
        for (u16 px : p.pixels)
            painted += px != 0 ? 1 : 0;
        EXPECT_GT(painted, 0);
        // The tutorial's pictures are drawn on its slides (tutorial_slides_test).
        if (std::string(s.name).rfind("tutorial_", 0) == 0) continue;
        EXPECT_EQ(used.count(s.name), 1u) << "no graphic draws it";
    }
    EXPECT_GT(names.size(), 60u);
}

}  // namespace
