#include "tools/content_builder/reading_content.h"

#include <vector>

#include "core/cstr.h"
#include "core/location.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "server/world/books.h"
#include "server/world/bulletin_board.h"
#include "server/world/item_kinds.h"
#include "server/world/object_manager.h"
#include "tools/content_builder/book_content.h"
#include "tools/content_builder/tile_set.h"

namespace {

constexpr int kBoardGraphic = demo_tiles::kBoard + 1;
constexpr int kHumanBody = 400;

struct DemoPost {
    const char* poster;
    int hue;
    BoardPostClock clock;
    const char* subject;
    std::vector<std::string> lines;
    int answers;  // the index of the post this one answers, -1 for a new thread
};

const DemoPost kPosts[] = {
    {"Maren", 0x21, {1, 9, 30}, "Wolves in the meadow",
     {"Two wolves were seen south", "of the town at dusk.", "Keep the deer close."}, -1},
    {"Odel", 0x45, {2, 14, 5}, "The chronicle", {"A copy lies on the table", "of the inn. Read it there."},
     -1},
    {"Hollin", 0x3B2, {2, 18, 45}, "Re: Wolves in the meadow",
     {"The guards walk the meadow", "at night now."}, 0},
};

// A poster as a board lists one: name, body and hue, nothing worn.
void SetPoster(CItem& message, const char* name, int hue) {
    CScriptList list;
    const CStr text(name);
    list.Append(kTypeString, ScriptListValue::Ptr(&text));
    list.Append(kTypeInt, ScriptListValue::Int(kHumanBody));
    list.Append(kTypeInt, ScriptListValue::Int(hue));
    ObjVars::Set(message.ScriptAttachments(), "poster", kTypeList, ScriptListValue::Ptr(&list));
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = "reading matter: " + why;
    return false;
}

bool PostAll(CBulletinBoard& board, std::string* error) {
    std::vector<CItem*> posted;
    for (const DemoPost& post : kPosts) {
        CItem* parent = post.answers >= 0 ? posted[static_cast<size_t>(post.answers)] : nullptr;
        CItem* message = board.Post(nullptr, parent, post.subject, post.lines, post.clock);
        if (!message) return Fail(error, std::string("the post ") + post.subject + " failed");
        SetPoster(*message, post.poster, post.hue);
        posted.push_back(message);
    }
    return true;
}

void DrawIsland(CMapItem& map, int x0, int y0, int width, int height) {
    map.SetExtents({static_cast<u16>(x0), static_cast<u16>(y0), static_cast<u16>(x0 + width),
                    static_cast<u16>(y0 + height), kDemoMapPictureSize, kDemoMapPictureSize});
    // The pins: the inn, the market square, the deer meadow and the bridge east of the town.
    const Location pins[kDemoMapPins] = {Location(374, 588, 0), Location(390, 573, 0),
                                         Location(392, 606, 0), Location(430, 575, 0)};
    for (const Location& pin : pins) {
        const int px = (pin.x - x0) * kDemoMapPictureSize / width;
        const int py = (pin.y - y0) * kDemoMapPictureSize / height;
        map.EditCourse(static_cast<int>(CMapItem::CourseEdit::kAppend), 0, px, py);
    }
}

}  // namespace

bool FurnishDemoReadingMatter(const std::vector<u32>& serials, int x0, int y0, int width,
                              int height, std::string* error) {
    if (width <= 0 || height <= 0) return Fail(error, "the world has no size");
    for (u32 serial : serials) {
        CItem* item = g_objectManager.FindBySerial(serial);
        if (!item) continue;
        if (CBulletinBoard* board = dynamic_cast<CBulletinBoard*>(item);
            board && item->GetType() == kBoardGraphic) {
            if (!PostAll(*board, error)) return false;
        } else if (IsReadOnlyBook(*item)) {
            SetBookNumber(*item, kChronicleBook);
        } else if (CMapItem* map = item->AsMap()) {
            DrawIsland(*map, x0, y0, width, height);
        }
    }
    return true;
}
