#include "server/world/items/container_layout.h"

#include <algorithm>
#include <vector>

#include "server/world/map/tile_data.h"

namespace {

// Graphics whose art changes with the amount (coins): the next graphic shows a few, the one
// after a pile.
constexpr int kAmountArtGraphics[] = {654, 3821};
// The second copy of a stack is drawn this far right and down.
constexpr int kStackOffset = 5;
// Room left between two pictures, so that a click meant for one never lands on the other.
constexpr int kGap = 2;

struct Box {
    int x, y, w, h;
    // Whether the two boxes, each grown by the gap, meet.
    bool Meets(const Box& o) const {
        return x < o.x + o.w + kGap && o.x < x + w + kGap && y < o.y + o.h + kGap &&
               o.y < y + h + kGap;
    }
};

}  // namespace

void ContainedPictureSize(const CItem& item, int& width, int& height) {
    const int graphic = item.GetType();
    const bool stack = (GetTileData().StaticFlags(graphic) & kTileGeneric) != 0;
    const int amount = stack ? item.CountResourceUnits() : 1;
    const bool amountArt = std::find(std::begin(kAmountArtGraphics), std::end(kAmountArtGraphics),
                                     graphic) != std::end(kAmountArtGraphics);
    if (amountArt) {
        GetTileData().GetArtSize(graphic + (amount <= 1 ? 0 : amount <= 5 ? 1 : 2), width, height);
        return;
    }
    item.GetArtSize(width, height);
    if (stack && amount > 1) {
        width += kStackOffset;
        height += kStackOffset;
    }
}

int LayOutContents(CContainer& container) {
    int minX, maxX, minY, maxY;
    container.GetGumpBounds(minX, maxX, minY, maxY);
    struct Piece {
        CItem* item;
        Box box;
    };
    std::vector<Piece> pieces;
    for (CItem* child = container.GetFirstChild(); child; child = child->GetNextSibling()) {
        Piece p{child, {0, 0, 0, 0}};
        ContainedPictureSize(*child, p.box.w, p.box.h);
        pieces.push_back(p);
    }
    // The tallest first, then the widest; the older first between equals, so that the same kit
    // is always laid out the same way.
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        if (a.box.h != b.box.h) return a.box.h > b.box.h;
        if (a.box.w != b.box.w) return a.box.w > b.box.w;
        return a.item->GetSerial() < b.item->GetSerial();
    });
    // Each picture goes to the highest, then leftmost, of the corners the area and the pictures
    // placed so far offer where it fits clear of them.
    std::vector<Box> placed;
    std::vector<std::pair<int, int>> corners = {{minX, minY}};
    int count = 0;
    for (Piece& p : pieces) {
        std::sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second < b.second : a.first < b.first;
        });
        for (const auto& [x, y] : corners) {
            const Box at{x, y, p.box.w, p.box.h};
            if (x + at.w > maxX || y + at.h > maxY) continue;
            if (std::any_of(placed.begin(), placed.end(),
                            [&](const Box& other) { return at.Meets(other); }))
                continue;
            placed.push_back(at);
            corners.push_back({at.x + at.w + kGap, at.y});
            corners.push_back({at.x, at.y + at.h + kGap});
            corners.push_back({minX, at.y + at.h + kGap});
            const Location& was = p.item->GetLocation();
            p.item->SetLocationField(Location(at.x, at.y, was.z));
            ++count;
            break;
        }
    }
    return count;
}
