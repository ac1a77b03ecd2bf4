/*
 * Draws the pictures of the front-end screens from their manifest and hands them to the writer by
 * id. For each screen AddScreenGumpArt first measures the panel, then walks the children: wells,
 * slider tracks and labels are painted into the panel itself, while buttons, fields, toggles,
 * thumbs and bars become pictures of their own. ManifestChildSize serves both the panel's
 * measurement and the children's pictures, so the two agree. An id that turns up again keeps its
 * first picture.
 */
#include "tools/content_builder/screen_gump_art.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "tools/content_builder/figure_art.h"

namespace {

// Buttons are measured in ManifestChildSize and lettered in DrawLabel with this same font; if the
// two differed, captions would no longer fit their buttons.
constexpr int kButtonFont = 2;
constexpr int kLabelFont = 2;
constexpr int kButtonHeight = 22;
constexpr int kThumbSize = 12;
constexpr int kToggleSize = 16;
// Free space kept to the right of and below the outermost child; the left and top margins come
// from the children's own positions.
constexpr int kPanelMargin = 14;

// Centres the label on the whole canvas and moves it right and down by `shift`. An empty or
// unmeasurable label draws nothing. DrawText takes the baseline, hence the added `baseline`: a
// text 44 wide on a 60 wide button starts at x = 8, or at 9 when pressed.
void DrawLabel(CFontTable& fonts, GumpCanvas& c, const std::string& label, int shift, int hue) {
    int w = 0, h = 0, baseline = 0;
    if (label.empty() || !fonts.MeasureText(kButtonFont, label, w, h, baseline)) return;
    const int width = c.picture.width, height = c.picture.height;
    const TextTarget target{c.picture.pixels.data(), width, height};
    fonts.DrawText((width - w) / 2 + shift, (height - h) / 2 + baseline + shift, kButtonFont, hue,
                   label.c_str(), target, ClipRect{0, 0, width, height});
}

// state 0 normal, 1 pressed, 2 hover.
GumpPicture ButtonArt(CFontTable& fonts, const std::string& label, int width, int state) {
    GumpCanvas c(width, kButtonHeight);
    // One tone sets all three stone channels: normal gives 12, 11, 9, hover 15, 14, 12 and pressed
    // 10, 9, 7. States beyond 2 look normal.
    const int tone = state == 2 ? 15 : (state == 1 ? 10 : 12);
    c.Stone(0, 0, width, kButtonHeight, tone, tone - 1, tone - 3);
    c.Bevel(0, 0, width, kButtonHeight, 2, state == 1);
    DrawLabel(fonts, c, label, state == 1 ? 1 : 0, 0);
    return c.picture;
}

// A knot carved into the panel's stone: sunk like the panel's wells, without a label, one
// picture for every state of a button that has no action.
GumpPicture OrnamentArt(int size) {
    GumpCanvas c(size, size);
    c.Stone(0, 0, size, size, 11, 10, 8);
    c.Bevel(0, 0, size, size, 1, true);
    const int mid = size / 2;
    const u16 groove = GumpRgb5(5, 4, 3);
    // Two mirrored points per column trace a diamond. With size 22, mid is 11: column 4 has d = 7
    // and both points on row 11, column 11 has d = 0 and points on rows 4 and 18, and column 17 is
    // back to rows 10 and 12.
    for (int i = 4; i < size - 4; ++i) {
        const int d = std::abs(i - mid);
        c.At(i, mid - (mid - 4 - d)) = c.At(i, mid + (mid - 4 - d)) = groove;
    }
    return c.picture;
}

// state 0 normal, 1 hover, 2 selected, 3 empty (a faint dotted line where text would go).
// The first `inset` columns stay see-through.
GumpPicture FieldArt(int width, int height, int state, int inset) {
    GumpCanvas c(width, height);
    const int l = inset;
    c.Fill(l, 0, width, height, GumpRgb5(2, 2, 2));
    c.Bevel(l, 0, width, height, 1, true);
    // Hover adds a raised edge one pixel inside the sunk rim, so the rim itself stays visible.
    if (state == 1) c.Bevel(l + 1, 1, width - 1, height - 1, 1, false);
    if (state == 2) {
        // The selected frame also lies one pixel inside the rim: rows 1 and height - 2 here, then
        // the matching columns, the left one counted from the inset.
        for (int x = l + 1; x < width - 1; ++x)
            c.At(x, 1) = c.At(x, height - 2) = GumpRgb5(24, 20, 8);
        for (int y = 1; y < height - 1; ++y)
            c.At(l + 1, y) = c.At(width - 2, y) = GumpRgb5(24, 20, 8);
    }
    if (state == 3) {
        for (int x = l + 4; x < width - 4; x += 3)
            c.At(x, height - 4) = GumpRgb5(8, 8, 8);
    }
    return c.picture;
}

// ids off, on, hover off, hover on.
GumpPicture ToggleArt(bool on, bool hover) {
    GumpCanvas c(kToggleSize, kToggleSize);
    c.Fill(0, 0, kToggleSize, kToggleSize, hover ? GumpRgb5(6, 6, 5) : GumpRgb5(2, 2, 2));
    c.Bevel(0, 0, kToggleSize, kToggleSize, 2, true);
    if (on) {
        // The tick covers columns 4 to 11. y runs 7, 8, 9 down the short stroke, then 11, 10, 9,
        // 8, 7 up the long one. Each column also paints the pixel above, which closes the step
        // from 9 to 11.
        for (int i = 0; i < 8; ++i) {
            const int x = 4 + i, y = i < 3 ? 7 + i : 12 - (i - 2);
            c.At(x, y) = c.At(x, y - 1) = GumpRgb5(26, 24, 10);
        }
    }
    return c.picture;
}

GumpPicture ThumbArt(bool hover) {
    GumpCanvas c(kThumbSize, kThumbSize);
    c.Stone(0, 0, kThumbSize, kThumbSize, hover ? 18 : 15, hover ? 17 : 14, hover ? 12 : 10);
    c.Bevel(0, 0, kThumbSize, kThumbSize, 1, false);
    return c.picture;
}

GumpPicture BarArt(int width, int height, bool full) {
    GumpCanvas c(width, height);
    c.Fill(0, 0, width, height, full ? GumpRgb5(6, 20, 8) : GumpRgb5(3, 3, 3));
    c.Bevel(0, 0, width, height, 1, true);
    return c.picture;
}

// Whole-screen backgrounds: a dusk gradient (one colour per row keeps the runs long); the
// chest-opening frames raise a lit lid `frame` steps.
GumpPicture ScreenArt(u32 id) {
    GumpCanvas c(640, 480);
    for (int y = 0; y < 480; ++y) {
        // v grows by one every 40 rows, from 0 to 11, so the colour goes from 3, 2, 6 at the top
        // to 14, 13, 11 at the bottom.
        const int v = y * 12 / 480;
        c.Fill(0, y, 640, y + 1, GumpRgb5(3 + v, 2 + v, 6 + v / 2));
    }
    if (id >= 1400 && id <= 1414) {
        const int frame = static_cast<int>(id - 1400);
        c.Fill(220, 300, 420, 400, GumpRgb5(14, 9, 4));
        c.Bevel(220, 300, 420, 400, 3, false);
        // The lid rises 6 pixels a frame: its lower edge is at 300 in frame 0, resting on the
        // chest, and at 216 in frame 14.
        const int lid = 300 - frame * 6;
        c.Fill(220, lid - 24, 420, lid, GumpRgb5(17, 11, 5));
        c.Bevel(220, lid - 24, 420, lid, 3, false);
        // The glow fills the gap between lid and chest; in frame 0 that gap has no height.
        if (frame > 0) c.Fill(228, lid, 412, 300, GumpRgb5(30, 26, 10));
    }
    if (id == 1000) c.Bevel(0, 0, 640, 480, 4, false);
    return c.picture;
}

// Side pictures, chooser panels and the male/female captions.
GumpPicture ExtraArt(CFontTable& fonts, const ScreenManifest::Extra& extra) {
    // The size is tested before any id, so a full-screen extra goes to ScreenArt whatever its id,
    // and the id ranges below apply to other sizes.
    if (extra.width == 640 && extra.height == 480) return ScreenArt(extra.id);
    GumpCanvas c(extra.width, extra.height);
    if (extra.id >= 5120 && extra.id <= 5128) {
        // A nine-piece panel: corners, edges and centre of one stone face, framed outside.
        const int k = static_cast<int>(extra.id - 5120), w = extra.width, h = extra.height;
        c.Stone(0, 0, w, h, 10, 9, 7);
        const u16 rim = GumpRgb5(20, 18, 12);
        // k counts the pieces row by row, so k / 3 is the row and k % 3 the column. Id 5122 gives
        // k = 2, the top right corner with a top and a right rim; 5124 gives k = 4, the centre,
        // with none.
        if (k < 3) c.Fill(0, 0, w, 3, rim);
        if (k > 5) c.Fill(0, h - 3, w, h, rim);
        if (k % 3 == 0) c.Fill(0, 0, 3, h, rim);
        if (k % 3 == 2) c.Fill(w - 3, 0, w, h, rim);
        return c.picture;
    }
    if (extra.id >= 5033 && extra.id <= 5036) {
        // The questionnaire's OK and Cancel buttons, normal and pressed.
        const bool pressed = extra.id % 2 == 0;
        c.Stone(0, 0, extra.width, extra.height, 12, 11, 9);
        c.Bevel(0, 0, extra.width, extra.height, 2, pressed);
        DrawLabel(fonts, c, extra.id <= 5034 ? "OK" : "Cancel", pressed ? 1 : 0, 0);
        return c.picture;
    }
    c.Stone(0, 0, extra.width, extra.height, 10, 9, 7);
    c.Bevel(0, 0, extra.width, extra.height, 3, false);
    if (extra.id == 1263 || extra.id == 1264) {
        DrawLabel(fonts, c, extra.id == 1263 ? "Male" : "Female", 0, 0);
    } else if (extra.width > 40 && extra.height > 40) {
        // The sunk well needs room for its 8 pixel border on each side; at the smallest size let
        // in, 41, it is still 25 wide. Smaller pictures stay plain stone.
        c.Fill(8, 8, extra.width - 8, extra.height - 8, GumpRgb5(4, 4, 3));
        c.Bevel(7, 7, extra.width - 7, extra.height - 7, 1, true);
    }
    return c.picture;
}

}  // namespace

// Gives the size of the child's own picture, or of the text for a label. Button widths depend on
// the font, so a panel's size can change with it.
void ManifestChildSize(const ManifestChild& child, const CFontTable& fonts, int& width,
                       int& height) {
    switch (child.kind) {
        case ManifestKind::kButton: {
            int w = 0, h = 0, baseline = 0;
            fonts.MeasureText(kButtonFont, child.label, w, h, baseline);
            // Leaves 8 pixels on each side of the text: 44 becomes 60. The minimum of 22 equals
            // the button height, so a button with a tiny or empty label is square and an
            // ornament's min(w, h) is 22.
            width = std::max(w + 16, 22);
            height = kButtonHeight;
            return;
        }
        case ManifestKind::kToggle:
            width = height = kToggleSize;
            return;
        case ManifestKind::kThumb:
            width = height = kThumbSize;
            return;
        case ManifestKind::kField:
        case ManifestKind::kPicture:
        case ManifestKind::kArea:
            width = child.width;
            height = child.height;
            return;
        case ManifestKind::kWell:
            // A well has no picture of its own, so it reports no size; ManifestPanelSize reads the
            // well's dimensions from the child instead.
            width = height = 0;
            return;
        case ManifestKind::kLabel: {
            int baseline = 0;
            fonts.MeasureText(kLabelFont, child.label, width, height, baseline);
            return;
        }
    }
}

// The panel reaches from the origin to the furthest right and bottom edges plus the margin: a
// child at x = 100 that is 60 wide asks for 174. A screen without children yields 0 x 0.
void ManifestPanelSize(const ScreenManifest& screen, const CFontTable& fonts, int& width,
                       int& height) {
    width = height = 0;
    for (const ManifestChild& child : screen.children) {
        int w = 0, h = 0;
        ManifestChildSize(child, fonts, w, h);
        if (child.kind == ManifestKind::kWell) {
            w = child.width;
            h = child.height;
        }
        // A thumb moves, so the end of its track counts and not its resting place.
        const int right = child.kind == ManifestKind::kThumb ? child.trackEnd : child.x + w;
        width = std::max(width, right + kPanelMargin);
        height = std::max(height, child.y + h + kPanelMargin);
    }
}

void AddScreenGumpArt(GumpArtWriter& writer, CFontTable& fonts) {
    // Kept across all screens, so art they share is written once. The first screen's version
    // stays, even if a later one has another label or size for that id.
    std::set<u32> done;
    auto add = [&](u32 id, const GumpPicture& picture) {
        if (done.insert(id).second) writer.Add(id, picture);
    };
    for (const ScreenManifest& screen : FrontEndScreenManifest()) {
        int width = 0, height = 0;
        ManifestPanelSize(screen, fonts, width, height);
        GumpCanvas panel(width, height);
        panel.Stone(0, 0, width, height, 11, 10, 8);
        panel.Bevel(0, 0, width, height, 3, false);
        // Children are painted in manifest order, so where wells, tracks or labels overlap in the
        // panel, the later one lies on top.
        for (const ManifestChild& child : screen.children) {
            int w = 0, h = 0;
            ManifestChildSize(child, fonts, w, h);
            switch (child.kind) {
                case ManifestKind::kWell:
                    panel.Fill(child.x, child.y, child.x + child.width, child.y + child.height,
                               GumpRgb5(2, 2, 2));
                    // The rim is drawn one pixel outside the well, leaving its full area free.
                    panel.Bevel(child.x - 1, child.y - 1, child.x + child.width + 1,
                                child.y + child.height + 1, 1, true);
                    break;
                case ManifestKind::kThumb:
                    // The track the thumb slides along.
                    panel.Fill(child.x, child.y + 4, child.trackEnd, child.y + 8,
                               GumpRgb5(3, 3, 3));
                    panel.Bevel(child.x - 1, child.y + 3, child.trackEnd + 1, child.y + 9, 1, true);
                    // Ids are taken by position without a check of the count: a thumb must list
                    // two, normal then hover, and a toggle four.
                    add(child.ids[0], ThumbArt(false));
                    add(child.ids[1], ThumbArt(true));
                    break;
                case ManifestKind::kButton:
                    // An id's position is its state, so a button that lists two ids gets no hover
                    // picture.
                    for (size_t i = 0; i < child.ids.size(); ++i)
                        add(child.ids[i], child.ornament ? OrnamentArt(std::min(w, h))
                                                         : ButtonArt(fonts, child.label, w,
                                                                     static_cast<int>(i)));
                    break;
                case ManifestKind::kField:
                    for (size_t i = 0; i < child.ids.size(); ++i)
                        add(child.ids[i], FieldArt(w, h, static_cast<int>(i), child.inset));
                    break;
                case ManifestKind::kToggle:
                    add(child.ids[0], ToggleArt(false, false));
                    add(child.ids[1], ToggleArt(true, false));
                    add(child.ids[2], ToggleArt(false, true));
                    add(child.ids[3], ToggleArt(true, true));
                    break;
                case ManifestKind::kPicture:
                    // Id 2054 is the one drawn as a full bar; other pictures get the dark, empty
                    // look.
                    add(child.ids[0], BarArt(w, h, child.ids[0] == 2054));
                    break;
                // An area has nothing to draw, yet it still widened the panel through its size.
                case ManifestKind::kArea:
                    break;
                case ManifestKind::kLabel: {
                    int lw = 0, lh = 0, baseline = 0;
                    fonts.MeasureText(kLabelFont, child.label, lw, lh, baseline);
                    fonts.DrawText(child.x, child.y + baseline, kLabelFont, 0, child.label.c_str(),
                                   {panel.picture.pixels.data(), width, height},
                                   ClipRect{0, 0, width, height});
                    break;
                }
            }
        }
        // Added after the loop, once the wells, tracks and labels are all in it.
        add(screen.panel, panel.picture);
        // Extras and figures come after the panel and children, so an id already used by those
        // keeps the earlier picture.
        for (const ScreenManifest::Extra& extra : screen.extras)
            add(extra.id, ExtraArt(fonts, extra));
        // The paperdoll pieces: the figure of the world view, standing, sized to the
        // paperdoll's frame (figure_art.h).
        for (u32 id : screen.figures)
            add(id, PaperdollArt(id));
    }
}
