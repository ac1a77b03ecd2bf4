/*
 * Paints the pictures of an options window and hands them to a gump writer under fixed ids.
 * AddOptionsWindowArt runs the whole job: the helpers draw on a fresh canvas of the final size and
 * return its picture, which is then added under its id. The pages, the buttons and the caption
 * need the font table; the other pictures are plain shapes. OptionsWindowGumpIds names the same
 * ids by hand, without looking at the drawing code, so a picture that is added, dropped or
 * renumbered must be changed in both functions.
 */
#include "tools/content_builder/options_window_art.h"

#include <string>

#include "tools/content_builder/skill_and_fighting_art.h"

namespace {

constexpr int kLabelFont = 2;
constexpr int kListWidth = 160;
constexpr int kListHeight = 96;
constexpr int kFieldHeight = 22;
// The two widths below also size the choosers' strips: 100 gives strips 104 wide and 158 gives
// strips 162 wide, so a field and its drop-down list change together.
constexpr int kActionFieldWidth = 100;
constexpr int kArgumentFieldWidth = 158;

// The position is the top left corner of the text in page pixels. The text is not owned; it points
// at string literals, which outlive the vector built in Page.
struct Label {
    int x, y;
    const char* text;
};

// A small arrow pointing left or right in the 14 x 17 place of a volume arrow at (x, y).
void Arrowhead(GumpCanvas& c, int x, int y, bool right) {
    c.Fill(x, y, x + 14, y + 17, GumpRgb5(5, 4, 3));
    c.Bevel(x, y, x + 14, y + 17, 1, false);
    const u16 ink = GumpRgb5(26, 23, 16);
    // Five one-pixel columns with heights 9, 7, 5, 3 and 1 form the triangle. Pointing right they
    // run from x + 4 to x + 8, pointing left from x + 9 back to x + 5, so the single pixel is the
    // tip either way.
    for (int i = 0; i < 5; ++i) {
        const int col = right ? x + 4 + i : x + 9 - i;
        c.Fill(col, y + 4 + i, col + 1, y + 13 - i, ink);
    }
}

// Text in the label font with its top at (x, y).
void Write(CFontTable& fonts, GumpCanvas& c, int x, int y, const std::string& text, int font) {
    int w = 0, h = 0, baseline = 0;
    // Text that cannot be measured is left out without an error. DrawText takes the baseline, so
    // the measured baseline is added to the top, and the clip keeps long text inside the picture.
    if (!fonts.MeasureText(font, text, w, h, baseline)) return;
    fonts.DrawText(x, y + baseline, font, 0, text.c_str(),
                   {c.picture.pixels.data(), c.picture.width, c.picture.height},
                   ClipRect{0, 0, c.picture.width, c.picture.height});
}

// A sunken well where a control sits, so that the control reads as set into the page.
void Well(GumpCanvas& c, int x0, int y0, int x1, int y1) {
    c.Fill(x0, y0, x1, y1, GumpRgb5(3, 3, 2));
    c.Bevel(x0, y0, x1, y1, 1, true);
}

// The layers go down in a fixed order: stone, band, wells and arrows, and the labels last, so that
// no well can cover a text. An id without a case gives the bare page with no labels.
GumpPicture Page(CFontTable& fonts, int page) {
    GumpCanvas c(kOptionsWidth, kOptionsHeight);
    c.Stone(0, 0, kOptionsWidth, kOptionsHeight, 12, 10, 7);
    c.Bevel(0, 0, kOptionsWidth, kOptionsHeight, 3, false);
    // The band of the tabs and the band of the bottom buttons.
    c.Stone(10, 58, kOptionsWidth - 10, 232, 9, 8, 6);
    c.Bevel(10, 58, kOptionsWidth - 10, 232, 1, true);
    std::vector<Label> labels;
    switch (page) {
        case 2400:
            labels = {{90, 97, "Music"},           {109, 123, "Sound"},
                      {90, 156, "Footsteps"},      {224, 157, "Speech colour"},
                      {109, 178, "See-through"},   {244, 178, "Emote colour"},
                      {90, 201, "Full screen"},    {224, 197, "Ask before crimes"}};
            // The volume tracks and their arrows (the arrows' places are hot areas).
            Well(c, 215, 104, 308, 116);
            Well(c, 235, 128, 328, 140);
            // The arrows come after the wells because they can overlap: this one covers columns
            // 202 to 215 and its well starts at 215, so the arrow hides the well's first column.
            Arrowhead(c, 202, 102, false);
            Arrowhead(c, 308, 102, true);
            Arrowhead(c, 221, 125, false);
            Arrowhead(c, 328, 125, true);
            break;
        case 2401:
            labels = {{30, 126, "Key"}, {196, 122, "Shift"}, {261, 122, "Alt"},
                      {314, 122, "Ctrl"}, {22, 66, "A key and up to ten steps"}};
            Well(c, 48, 154, 362, 224);
            break;
        case 2402:
            labels = {{40, 94, "Left list"}, {209, 94, "Right list"},
                      {306, 210, "Mode"}};
            break;
        case 2403:
            labels = {{66, 82, "Filter bad words"}, {209, 94, "Ignored players"},
                      {66, 214, "Lock this page"}, {238, 214, "Password"}};
            break;
        case 2404:
            labels = {{128, 108, "This page is locked."},
                      {128, 124, "Type the filter password:"}};
            break;
        case 2405:
            labels = {{131, 99, "New password:"}, {130, 147, "Type it again:"}};
            break;
        default:
            break;
    }
    for (const Label& l : labels)
        Write(fonts, c, l.x, l.y, l.text, kLabelFont);
    return c.picture;
}

// Both forms have the same size and sunken edge, so one can take the other's place. The filled one
// has rules at y = 19, 36, 53, 70 and 87, which stop 22 pixels short of the right edge.
GumpPicture List(bool filled) {
    GumpCanvas c(kListWidth, kListHeight);
    if (filled) {
        c.Fill(0, 0, kListWidth, kListHeight, GumpRgb5(6, 5, 4));
        // Row rules every 17 pixels below the first row.
        for (int y = 20; y < kListHeight; y += 17)
            c.Fill(4, y - 1, kListWidth - 22, y, GumpRgb5(9, 8, 6));
    } else {
        c.Fill(0, 0, kListWidth, kListHeight, GumpRgb5(4, 3, 2));
    }
    c.Bevel(0, 0, kListWidth, kListHeight, 1, true);
    return c.picture;
}

GumpPicture Arrow(bool up, bool hover) {
    GumpCanvas c(12, 12);
    const int tone = hover ? 18 : 14;
    c.Stone(0, 0, 12, 12, tone, tone - 2, tone - 5);
    c.Bevel(0, 0, 12, 12, 1, false);
    const u16 ink = GumpRgb5(3, 2, 1);
    // Row 0 is the tip, two pixels wide, and each row adds a pixel on both sides up to eight.
    // Pointing up, the rows run from y = 4 down to 7; pointing down, from y = 7 up to 4.
    for (int row = 0; row < 4; ++row) {
        const int y = up ? 4 + row : 7 - row;
        c.Fill(6 - row - 1, y, 6 + row + 1, y + 1, ink);
    }
    return c.picture;
}

GumpPicture Field(int w, bool focused) {
    GumpCanvas c(w, kFieldHeight);
    c.Fill(0, 0, w, kFieldHeight, focused ? GumpRgb5(7, 6, 4) : GumpRgb5(4, 3, 2));
    c.Bevel(0, 0, w, kFieldHeight, 1, true);
    return c.picture;
}

// A chooser's strip: top, three middles and a bottom of the drop-down list.
// The strips are as wide as the chooser they draw: the field's width + 4.
GumpPicture Strip(int piece, int w) {
    // The end pieces 0 and 4 are 4 high and carry the closing line; pieces 1 to 3 are 15 high with
    // side lines only, so stacked pieces join without a seam. One of each makes 4 + 45 + 4 = 53
    // pixels.
    const int h = piece == 0 || piece == 4 ? 4 : 15;
    GumpCanvas c(w, h);
    c.Fill(0, 0, w, h, GumpRgb5(5, 4, 3));
    c.Fill(0, 0, 1, h, GumpRgb5(16, 13, 8));
    c.Fill(w - 1, 0, w, h, GumpRgb5(16, 13, 8));
    if (piece == 0) c.Fill(0, 0, w, 1, GumpRgb5(16, 13, 8));
    if (piece == 4) c.Fill(0, h - 1, w, h, GumpRgb5(16, 13, 8));
    return c.picture;
}

GumpPicture Sample(bool pressed, bool hover) {
    GumpCanvas c(16, 16);
    const int tone = hover ? 20 : 16;
    c.Stone(0, 0, 16, 16, tone, tone, tone - 4);
    // Pressing only turns the bevel inwards and hovering only lightens the stone; the red square
    // stays in place in every state.
    c.Bevel(0, 0, 16, 16, 2, pressed);
    c.Fill(5, 5, 11, 11, GumpRgb5(28, 4, 4));
    return c.picture;
}

// A set takes three ids in a row from `first`, in the order of the states 0, 1 and 2 passed to
// Button.
struct ButtonSet {
    u32 first;  // normal, pressed, hover
    int w, h;
    const char* label;
};

// Each row claims `first` to `first` + 2, so neighbouring rows must start at least three apart:
// 2406 fills 2406 to 2408 and the next set starts at 2409.
constexpr ButtonSet kButtons[] = {
    {2406, 70, 20, "General"}, {2409, 70, 20, "Macros"},   {2412, 70, 20, "Filter"},
    {2418, 60, 20, "Cancel"},   {2421, 70, 22, "Apply"},    {2424, 70, 22, "Defaults"},
    {2427, 60, 22, "Okay"},    {2450, 50, 20, "OK"},       {2460, 48, 20, "Add"},
    {2463, 60, 20, "Delete"},  {2466, 74, 20, "Previous"}, {2469, 60, 20, "Next"},
};

}  // namespace

// The ranges follow one another in rising order, which keeps the result ascending without a sort;
// a new range has to go in at its place.
std::vector<u32> OptionsWindowGumpIds() {
    std::vector<u32> ids;
    for (u32 id = 2400; id <= 2414; ++id)
        ids.push_back(id);
    // 2430 is left out because AddOptionsWindowArt draws nothing for it: the button sets end at
    // 2429 and the lists start at 2431.
    for (u32 id = 2418; id <= 2438; ++id)
        if (id != 2430) ids.push_back(id);
    for (u32 id : {2440u, 2443u, 2444u, 2445u, 2446u})
        ids.push_back(id);
    for (u32 id = 2450; id <= 2455; ++id)
        ids.push_back(id);
    for (u32 id = 2460; id <= 2474; ++id)
        ids.push_back(id);
    for (u32 id = 2480; id <= 2489; ++id)
        ids.push_back(id);
    for (u32 id : {5000u, 5001u, 5031u})
        ids.push_back(id);
    return ids;
}

void AddOptionsWindowArt(GumpArtWriter& writer, CFontTable& fonts) {
    for (u32 id = 2400; id <= 2405; ++id)
        writer.Add(id, Page(fonts, static_cast<int>(id)));
    for (const ButtonSet& b : kButtons)
        for (int state = 0; state < 3; ++state)
            writer.Add(b.first + static_cast<u32>(state), Button(fonts, b.w, b.h, b.label, state));
    // Cancel of the password page: normal 2455, pressed 2454, hover 2453.
    writer.Add(2455, Button(fonts, 60, 20, "Cancel", 0));
    // These ids run against the state order, which is why this button cannot be a row of kButtons.
    writer.Add(2454, Button(fonts, 60, 20, "Cancel", 1));
    writer.Add(2453, Button(fonts, 60, 20, "Cancel", 2));
    writer.Add(2431, List(false));
    writer.Add(2432, List(true));
    writer.Add(2433, List(false));
    writer.Add(2434, List(true));
    writer.Add(2435, Arrow(true, false));
    writer.Add(2436, Arrow(true, true));
    writer.Add(2437, Arrow(false, false));
    writer.Add(2438, Arrow(false, true));
    writer.Add(2440, Field(120, false));
    writer.Add(2443, Field(100, false));
    // The same size as 2443 but with the lighter ground of a focused field.
    writer.Add(2444, Field(100, true));
    writer.Add(2445, Field(kActionFieldWidth, false));
    writer.Add(2446, Field(kArgumentFieldWidth, false));
    writer.Add(2472, Sample(false, false));
    writer.Add(2473, Sample(true, false));
    writer.Add(2474, Sample(false, true));
    for (int piece = 0; piece < 5; ++piece) {
        writer.Add(2480 + static_cast<u32>(piece), Strip(piece, kActionFieldWidth + 4));
        writer.Add(2485 + static_cast<u32>(piece), Strip(piece, kArgumentFieldWidth + 4));
    }
    // Drawn by the same call as 2400, so the two pictures stay alike when the page changes.
    writer.Add(5000, Page(fonts, 2400));
    {
        GumpCanvas c(80, 24);
        c.Stone(0, 0, 80, 24, 12, 10, 7);
        c.Bevel(0, 0, 80, 24, 2, false);
        Caption(fonts, c, "Options", 0);
        writer.Add(5001, c.picture);
    }
    // The row pitch of the edit lists: 16 high, so rows move by 17 as they are laid out.
    GumpCanvas pitch(4, 16);
    pitch.Fill(0, 0, 4, 16, GumpRgb5(20, 20, 20));
    writer.Add(5031, pitch.picture);
}
