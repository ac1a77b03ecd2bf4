// The inn's patrons in the generated world: dressed figures standing where town.txt seats them
// (a bench on each side of the long table, the chair at the old table, the throne in the
// corner) are drawn seated on the inn's own seats, each in a facing its seat allows, under the
// hidden roof as the player inside sees them; in both pixel formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "client/world/map/land_objects.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/view/seated_composer.h"
#include "golden_frame.h"
#include "tests/client/world/view/world_view_scene.h"
#include "tools/content_builder/tile_set.h"

namespace {

using namespace demo_tiles;

class InnPatronsRenderTest : public WorldViewScene {
protected:
    // A patron of the body at (x, y) facing `facing`, in a shirt, trousers and hair of the
    // demo's hair colours (brown for a man, fair for a woman).
    CClientMobile* Patron(u32 serial, int body, int x, int y, int facing) {
        auto* m = static_cast<CClientMobile*>(TheClientWorld().UpdateObject(
            serial, u16(body), 0, 0, x, y, 0, u8(facing), u16(1002), 0));
        const struct {
            int graphic, layer;
            u16 hue;
        } worn[] = {
            {kShirt, 5, 12},
            {kPants, 4, 52},
            {body == 400 ? kShortHair : kLongHair, 11, u16(body == 400 ? 1110 : 1126)}};
        m->RemoveFromCell();
        for (const auto& w : worn) {
            CClientItem* item =
                CClientItem::Allocate(0x40000000u + serial * 32 + u32(w.layer), w.graphic, 0);
            item->hue = w.hue;
            item->EquipOn(m, w.layer);
        }
        m->PlaceInCell();
        return m;
    }
};

TEST_F(InnPatronsRenderTest, ThePatronsSitOnTheInnsBenchesChairAndThrone) {
    const Location bench = Places().innBench;
    // The town's seating (town.txt): bench, bench across the table, chair, throne.
    const struct {
        int dx, dy, facing, body;
    } patrons[] = {{0, 0, 4, 400}, {1, 2, 0, 401}, {-4, 0, 2, 401}, {2, -1, 4, 400}};
    for (bool use565 : {false, true}) {
        SetPixelFormat565(use565);
        CentreOn(bench.x, bench.y + 1, bench.z);
        // The player stands inside: the roof is hidden.
        TheLevels().roofLevel = TheLevels().floodLevel = 16;
        u32 serial = 0x60;
        for (const auto& p : patrons) {
            CClientMobile* m = Patron(serial++, p.body, bench.x + p.dx, bench.y + p.dy, p.facing);
            int seat = -1;
            ASSERT_TRUE(IsSeated(*m, seat))
                << "no seat under the patron at " << m->loc.x << "," << m->loc.y;
        }
        RefreshDirtyRects();
        const std::vector<u16> frame = Unrolled();
        EXPECT_EQ(std::count(frame.begin(), frame.end(), kUnpainted), 0);
        if (use565)
            EXPECT_TRUE(MatchesGolden565("world_inn_patrons_565", frame.data(), 640, 480));
        else
            EXPECT_TRUE(MatchesGolden("world_inn_patrons_555", frame.data(), 640, 480));
        ResetWorld();
        ResetDirtyRects();
    }
}

}  // namespace
