/*
 * Paints the pictures for a fixed list of gump ids and hands them to a GumpArtWriter.
 * AddContainerWindowArt walks the list from ContainerWindowGumpIds and picks a painter by id. The
 * size of the largest item comes in as parameters; LargestCarriedArt measures it from the demo's
 * art, but the caller has to pass it on. Every painter draws on a canvas of its own and returns
 * the finished picture, so no state passes from one id to the next.
 */
#include "tools/content_builder/container_window_art.h"

#include <algorithm>

#include "client/gumps/framework/drawing/gump_drawing.h"
#include "client/gumps/ingame/world/container_gump.h"
#include "tools/content_builder/tile_set.h"

namespace {

constexpr int kMargin = 12;
constexpr u32 kBackpackArt = 60;
constexpr u32 kMinimisedBackpackArt = 80;
constexpr u32 kCorpseArt = 9;
constexpr u32 kFlickerFirst = 69;
constexpr u32 kFlickerSecond = 70;
constexpr int kMinimiseLeft = CContainerGump::kMinimiseLeft;
constexpr int kMinimiseTop = CContainerGump::kMinimiseTop;
constexpr int kMinimiseRight = CContainerGump::kMinimiseRight;
constexpr int kMinimiseBottom = CContainerGump::kMinimiseBottom;

// A container picture: a leather or wooden frame, the item area sunk into it, grown so that it
// holds the largest item.
GumpPicture ContainerPicture(u32 id, int itemWidth, int itemHeight) {
    ClipRect area;
    ContainerItemArea(static_cast<int>(id), area);
    // The area grows to the right and down only, so its left and top stay where the client's table
    // puts them. An area from 40 to 100 with an item 80 wide becomes 40 to 120.
    area.right = std::max(area.right, area.left + itemWidth);
    area.bottom = std::max(area.bottom, area.top + itemHeight);
    int w = area.right + kMargin, h = area.bottom + kMargin;
    if (id == kBackpackArt) {
        // The minimise area may reach past the frame that the item area needs, so the backpack's
        // picture is widened until both fit with a margin.
        w = std::max(w, kMinimiseRight + kMargin);
        h = std::max(h, kMinimiseBottom + kMargin);
    }
    GumpCanvas c(w, h);
    // Even ids get the wood colours and odd ids the leather ones: 62 is wood, 61 is leather.
    const bool wood = id == kCorpseArt ? false : id % 2 == 0;
    if (wood)
        c.Stone(0, 0, w, h, 16, 10, 5);
    else
        c.Stone(0, 0, w, h, 13, 9, 6);
    c.Bevel(0, 0, w, h, 3, false);
    c.Fill(area.left, area.top, area.right, area.bottom, GumpRgb5(6, 4, 2));
    // The sunken rim, where the area leaves room for it.
    const int rimLeft = std::max(area.left - 2, 0), rimTop = std::max(area.top - 2, 0);
    c.Bevel(rimLeft, rimTop, std::min(area.right + 2, w), std::min(area.bottom + 2, h), 2, true);
    if (id == kBackpackArt) {
        // Drawn last, so that the fill of the item area cannot cover it.
        c.Stone(kMinimiseLeft, kMinimiseTop, kMinimiseRight + 1, kMinimiseBottom + 1, 20, 16, 8);
        c.Bevel(kMinimiseLeft, kMinimiseTop, kMinimiseRight + 1, kMinimiseBottom + 1, 1, false);
    }
    return c.picture;
}

GumpPicture MinimisedBackpack() {
    GumpCanvas c(44, 40);
    c.Stone(0, 0, 44, 40, 13, 9, 6);
    c.Bevel(0, 0, 44, 40, 2, false);
    c.Fill(10, 8, 34, 12, GumpRgb5(6, 4, 2));
    return c.picture;
}

// The corpse picture's flicker: a small flame in two shapes.
GumpPicture Flicker(bool second) {
    GumpCanvas c(12, 16);
    c.Fill(0, 0, 12, 16, GumpRgb5(6, 4, 2));
    // Only the tops of the flame and its core move between the two shapes; the bottoms stay at 14
    // and 13, so the flame keeps its base.
    c.Fill(4, second ? 2 : 5, 8, 14, GumpRgb5(31, 20, 4));
    c.Fill(5, second ? 6 : 8, 7, 13, GumpRgb5(31, 31, 12));
    return c.picture;
}

}  // namespace

void LargestCarriedArt(int& width, int& height) {
    using namespace demo_tiles;
    // What the demo puts into backpacks, chests, corpses and the bank: coins and goods,
    // weapons, armour and clothes, lights, maps, bags.
    static const u16 kCarried[] = {
        kBackpack, kBag,      kGold,   kGold + 1, kGold + 2,  kLogs,       kIngots,
        kBread,    kLantern,  kLongSword, kTunic, kShield,    kStaff,      kMace,
        kSpear,    kBow,      kArrows, kLeatherCap, kGorget,  kArmGuards,  kGloves,
        kPelt,     kPants,    kShirt,  kSkirt,    kBoots,     kDeathRobe,  kRobe,
        kMap,
    };
    const std::vector<std::pair<u16, u16>> sizes = DemoArtSizes();
    // The two maxima are independent and may come from different items: pictures of 40x20 and
    // 15x50 give 40x50.
    width = height = 0;
    for (u16 g : kCarried) {
        if (g >= sizes.size()) continue;
        width = std::max(width, static_cast<int>(sizes[g].first));
        height = std::max(height, static_cast<int>(sizes[g].second));
    }
}

std::vector<u32> ContainerWindowGumpIds() {
    std::vector<u32> ids = {kCorpseArt};
    for (u32 id = 60; id <= 82; ++id)
        ids.push_back(id);
    return ids;
}

void AddContainerWindowArt(GumpArtWriter& writer, int largestItemWidth, int largestItemHeight) {
    for (u32 id : ContainerWindowGumpIds()) {
        // The special ids are tested first, because ContainerPicture would paint an ordinary
        // window for them too.
        if (id == kMinimisedBackpackArt)
            writer.Add(id, MinimisedBackpack());
        else if (id == kFlickerFirst || id == kFlickerSecond)
            writer.Add(id, Flicker(id == kFlickerSecond));
        else
            writer.Add(id, ContainerPicture(id, largestItemWidth, largestItemHeight));
    }
}
