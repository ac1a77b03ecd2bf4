#include "server/world/items/container_layout.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "server/world/map/tile_data.h"
#include "server/world/objects/template_creation.h"

namespace {

// Graphics whose art changes with the amount (coins): the next graphic shows a few, the one
// after a pile.
constexpr int kAmountArtGraphics[] = {654, 3821};
// The second copy of a stack is drawn this far right and down.
constexpr int kStackOffset = 5;
// Room left between two pictures, so that a click meant for one never lands on the other.
constexpr int kGap = 2;
// The game boards' windows.
constexpr int kBoardGump = 2330, kPieceBoardGump = 2350;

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

namespace {

// Lays out pictures in a container's item area: each goes to the highest, then leftmost, of the
// corners the area and the pictures placed so far offer where it fits clear of them.
class PictureLayout {
public:
    explicit PictureLayout(const CContainer& container) {
        container.GetGumpBounds(minX_, maxX_, minY_, maxY_);
        corners_.push_back({minX_, minY_});
    }
    // A picture that is there already: nothing goes over it.
    void Occupy(const Box& at) {
        placed_.push_back(at);
        corners_.push_back({at.x + at.w + kGap, at.y});
        corners_.push_back({at.x, at.y + at.h + kGap});
        corners_.push_back({minX_, at.y + at.h + kGap});
    }
    // Where a picture of the size goes (and it is then there), or none.
    std::optional<Box> Place(int w, int h) {
        std::sort(corners_.begin(), corners_.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second < b.second : a.first < b.first;
        });
        for (const auto& [x, y] : corners_) {
            const Box at{x, y, w, h};
            if (x < minX_ || y < minY_ || x + w > maxX_ || y + h > maxY_) continue;
            if (std::any_of(placed_.begin(), placed_.end(),
                            [&](const Box& other) { return at.Meets(other); }))
                continue;
            Occupy(at);
            return at;
        }
        return std::nullopt;
    }

private:
    int minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
    std::vector<Box> placed_;
    std::vector<std::pair<int, int>> corners_;
};

// An item with the size of its picture.
struct Piece {
    CItem* item;
    int w, h;
};

// The items with their pictures' sizes, in the order the layout places them.
std::vector<Piece> SortedPieces(const std::vector<CItem*>& items) {
    std::vector<Piece> pieces;
    pieces.reserve(items.size());
    for (CItem* item : items) {
        Piece p{item, 0, 0};
        ContainedPictureSize(*item, p.w, p.h);
        pieces.push_back(p);
    }
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        if (a.h != b.h) return a.h > b.h;
        if (a.w != b.w) return a.w > b.w;
        return a.item->GetSerial() < b.item->GetSerial();
    });
    return pieces;
}

}  // namespace

void SortForLayout(std::vector<CItem*>& items) {
    const std::vector<Piece> pieces = SortedPieces(items);
    for (size_t i = 0; i < pieces.size(); ++i)
        items[i] = pieces[i].item;
}

int LayOutContents(CContainer& container) {
    std::vector<CItem*> items;
    for (CItem* child = container.GetFirstChild(); child; child = child->GetNextSibling())
        items.push_back(child);
    PictureLayout layout(container);
    int count = 0;
    for (const Piece& p : SortedPieces(items)) {
        const std::optional<Box> at = layout.Place(p.w, p.h);
        if (!at) continue;
        const Location& was = p.item->GetLocation();
        p.item->SetLocationField(Location(at->x, at->y, was.z));
        ++count;
    }
    return count;
}

bool FindFreeSpotIn(const CContainer& container, const CItem& item, Location& spot) {
    PictureLayout layout(container);
    for (const CItem* child = container.GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child == &item) continue;
        Box box{child->GetLocation().x, child->GetLocation().y, 0, 0};
        ContainedPictureSize(*child, box.w, box.h);
        layout.Occupy(box);
    }
    int w = 0, h = 0;
    ContainedPictureSize(item, w, h);
    const std::optional<Box> at = layout.Place(w, h);
    if (!at) return false;
    spot = Location(at->x, at->y, spot.z);
    return true;
}

Location InsideItemArea(const CContainer& container, const CItem& item, const Location& at) {
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    container.GetGumpBounds(minX, maxX, minY, maxY);
    int w = 0, h = 0;
    ContainedPictureSize(item, w, h);
    const int x = std::max(minX, std::min(static_cast<int>(at.x), maxX - w));
    const int y = std::max(minY, std::min(static_cast<int>(at.y), maxY - h));
    return Location(x, y, at.z);
}

Location PlaceInItemArea(const CContainer& container, const CItem& item, const Location& at) {
    if (at.x == -1 || container.GetType() == kLayoutContainerGraphic || container.IsSpellbook())
        return at;
    const int gump = container.GetGumpId();
    if (gump == kBoardGump || gump == kPieceBoardGump) return at;
    return InsideItemArea(container, item, at);
}
