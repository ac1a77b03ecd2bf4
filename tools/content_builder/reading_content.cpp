/*
 * Fills reading matter that already stands in the world: boards get posts, read-only books a
 * chronicle number, maps their extents and pins. FurnishDemoReadingMatter looks up each serial and
 * picks the work by the object's kind and, for boards, by its graphic. PostAll turns one constant
 * table into messages, and a reply finds its parent by table position, so the order of the rows
 * matters. The first post that fails ends the run with a reason, and whatever was furnished before
 * it stays as it is.
 */
#include "tools/content_builder/reading_content.h"

#include <vector>

#include "core/cstr.h"
#include "core/location.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "server/world/items/books.h"
#include "server/world/items/bulletin_board.h"
#include "server/world/items/item_kinds.h"
#include "server/world/objects/object_manager.h"
#include "tools/content_builder/book_content.h"
#include "tools/content_builder/tile_set.h"

namespace {

// The inn's board holds the town's talk, the square's the day's news.
constexpr int kInnBoardGraphic = demo_tiles::kBoard + 1;
constexpr int kSquareBoardGraphic = demo_tiles::kBoard;
constexpr int kHumanBody = 400;

// One row of a board's table. `answers` counts rows of the same table from 0 and must name an
// earlier row: in kInnPosts row 6 answers 3, the lost ring, while rows 2 and 4 answer 0, the
// wolves. Inserting a row shifts the indices of the rows below it, so the replies that point at
// those must be renumbered. Clocks rise down both tables, which keeps a reply later than its
// parent.
struct DemoPost {
    const char* poster;
    int hue;
    BoardPostClock clock;
    const char* subject;
    std::vector<std::string> lines;
    int answers;  // the index of the post this one answers, -1 for a new thread
};

// Body lines are short enough for the message window's width.
const DemoPost kInnPosts[] = {
    {"Maren", 0x21, {1, 9, 30}, "Wolves in the meadow",
     {"Two wolves were seen", "south of the town at", "dusk. Keep the deer", "close."}, -1},
    {"Odel", 0x45, {2, 14, 5}, "The chronicle",
     {"A copy lies on the", "table of the inn.", "Read it there."}, -1},
    {"Hollin", 0x3B2, {2, 18, 45}, "Re: Wolves in the meadow",
     {"The guards keep to the", "town. Out there, go", "armed."}, 0},
    {"Brisa", 0x2C, {3, 8, 10}, "Lost: a silver ring",
     {"I lost my mother's", "ring on the way from", "the well to the smithy,",
      "on the day of the rain.", "", "It is a plain silver", "band with a small blue",
      "stone and two leaves", "cut into the inside.", "", "Whoever finds it, bring",
      "it to me at the inn. I", "will pay what I can,", "and the tapster will",
      "stand you a mug of", "cider."},
     -1},
    {"Tamsin", 0x5A, {3, 11, 0}, "Re: Wolves in the meadow",
     {"One took a lamb from", "my pen last night.", "Mind your own flocks."}, 0},
    {"Garrow", 0x30, {3, 12, 20}, "Fresh bread at dawn",
     {"The oven is lit before", "first light. Come early", "for the rye loaves."}, -1},
    {"Odel", 0x45, {3, 16, 40}, "Re: Lost: a silver ring",
     {"A ring was seen by the", "well's rim this", "morning. Ask the crier."}, 3},
    {"Ysolde", 0x6E, {4, 10, 5}, "The way-stone",
     {"The stone in the square", "asks which way you", "seek and points it."}, -1},
    {"Corvin", 0x3B0, {4, 13, 30}, "Ore from the hills",
     {"The smith buys iron", "ore. Bring it by the", "cart north of the", "smithy."}, -1},
    {"Maren", 0x21, {5, 7, 15}, "Fishing at the bridge",
     {"The river east of town", "runs full of trout", "this week."}, -1},
    {"Hollin", 0x3B2, {5, 19, 0}, "The gates at night",
     {"The gates stand open", "all night; only the", "west gate shuts. The", "guards keep watch."},
     -1},
};

// The day's news on the square, posted by the crier on the morning the world begins: what a
// newcomer looks for first.
const DemoPost kSquareNews[] = {
    {"Crier", 0x3B2, {0, 7, 0}, "A young wolf at the ruin",
     {"A young wolf roams by", "the ruin at the end of", "the meadow path's", "south-west arm. A",
      "newcomer with a sword", "can beat it."},
     -1},
    {"Crier", 0x3B2, {0, 7, 10}, "The market",
     {"The smith by the", "square's north-west", "corner sells swords", "and tunics; the",
      "provisioner by its", "north-east corner", "bread and bags. Say", "\"buy\" beside them."},
     -1},
    {"Crier", 0x3B2, {0, 7, 20}, "The shrine",
     {"A ghost who touches", "the shrine on the", "square's south side", "lives again."},
     -1},
    {"Crier", 0x3B2, {0, 7, 30}, "The bank",
     {"The banker north of", "the town keeps coins:", "say \"balance\",", "\"withdraw 50\" or",
      "\"deposit\"."},
     -1},
    {"Crier", 0x3B2, {0, 7, 40}, "The inn's board",
     {"The town's talk hangs", "on the board by the", "inn's door."},
     -1},
};

// A poster as a board lists one: name, body and hue, nothing worn.
void SetPoster(CItem& message, const char* name, int hue) {
    // The text and the list are named locals because the calls below take their addresses; both
    // must live until Set has returned.
    CScriptList list;
    const CStr text(name);
    list.Append(kTypeString, ScriptListValue::Ptr(&text));
    list.Append(kTypeInt, ScriptListValue::Int(kHumanBody));
    list.Append(kTypeInt, ScriptListValue::Int(hue));
    ObjVars::Set(message.ScriptAttachments(), "poster", kTypeList, ScriptListValue::Ptr(&list));
}

// Returns false in every case, so a caller can report and leave in one statement. A null `error`
// is allowed and drops the message.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = "reading matter: " + why;
    return false;
}

// The array's length is part of the parameter type, so one function serves both tables without a
// separate count.
template <size_t N>
bool PostAll(CBulletinBoard& board, const DemoPost (&posts)[N], std::string* error) {
    // Runs parallel to the table: posted[i] is the message made from posts[i].
    std::vector<CItem*> posted;
    for (const DemoPost& post : posts) {
        // A negative index starts a thread with a null parent. For row 6 with answers 3, six
        // messages are already posted and posted[3] is the parent; an index at or beyond the
        // current row would read past the vector's end.
        CItem* parent = post.answers >= 0 ? posted[static_cast<size_t>(post.answers)] : nullptr;
        CItem* message = board.Post(nullptr, parent, post.subject, post.lines, post.clock);
        if (!message) return Fail(error, std::string("the post ") + post.subject + " failed");
        // Post gets null as its first argument, so the poster is attached to the finished message
        // here.
        SetPoster(*message, post.poster, post.hue);
        posted.push_back(message);
    }
    return true;
}

// Needs a width and height above zero, since the pins are scaled by dividing by them. The corners
// are cast to u16, so x0 + width and y0 + height have to fit 16 bits.
void DrawIsland(CMapItem& map, int x0, int y0, int width, int height) {
    map.SetExtents({static_cast<u16>(x0), static_cast<u16>(y0), static_cast<u16>(x0 + width),
                    static_cast<u16>(y0 + height), kDemoMapPictureSize, kDemoMapPictureSize});
    // The pins: the inn, the market square, the deer meadow and the bridge east of the town.
    const Location pins[kDemoMapPins] = {Location(374, 588, 0), Location(390, 573, 0),
                                         Location(392, 606, 0), Location(430, 575, 0)};
    for (const Location& pin : pins) {
        // World tiles become picture pixels, multiplying before dividing to keep the fraction:
        // with x0 = 300 and width = 400, a pin at x = 390 gives 90 * 200 / 400 = 45, where 90 /
        // 400 first would give 0.
        const int px = (pin.x - x0) * kDemoMapPictureSize / width;
        const int py = (pin.y - y0) * kDemoMapPictureSize / height;
        map.EditCourse(static_cast<int>(CMapItem::CourseEdit::kAppend), 0, px, py);
    }
}

}  // namespace

bool FurnishDemoReadingMatter(const std::vector<u32>& serials, int x0, int y0, int width,
                              int height, std::string* error) {
    // Checked before any object is touched, because DrawIsland divides by both values.
    if (width <= 0 || height <= 0) return Fail(error, "the world has no size");
    for (u32 serial : serials) {
        CItem* item = g_objectManager.FindBySerial(serial);
        // A serial that finds no object is passed over and is not an error.
        if (!item) continue;
        // `board` stays in scope through the whole else-if chain and is null for anything that is
        // not a board. A board with neither graphic falls through to the book and map tests.
        if (CBulletinBoard* board = dynamic_cast<CBulletinBoard*>(item);
            board && item->GetType() == kInnBoardGraphic) {
            if (!PostAll(*board, kInnPosts, error)) return false;
        } else if (board && item->GetType() == kSquareBoardGraphic) {
            if (!PostAll(*board, kSquareNews, error)) return false;
        } else if (IsReadOnlyBook(*item)) {
            SetBookNumber(*item, kChronicleBook);
        } else if (CMapItem* map = item->AsMap()) {
            DrawIsland(*map, x0, y0, width, height);
        }
    }
    // Objects of no matching kind are left alone, so success does not mean that something was
    // furnished.
    return true;
}
