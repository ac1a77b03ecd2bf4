/*
 * Draws the tutorial's slides and encodes them as run-length TGA files. Slide paints each one into
 * a 640 x 480 buffer of 5-5-5 pixels, back to front: gradient, panel, text, picture and buttons,
 * and passes the buffer to EncodeTgaRle. BuildTutorialSlides collects the six general slides and
 * one for each demo skill under their file names. WriteTutorialSlides takes the fonts from
 * fonts.mul in the directory it writes to, so that file must be there first.
 */
#include "tools/content_builder/tutorial_slides.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "client/data/text/fonts.h"
#include "tools/content_builder/art_sources.h"
#include "tools/content_builder/client_files.h"
#include "tools/content_builder/skill_names.h"
#include "tools/content_builder/svg_render.h"

namespace {

// Fill and Picture use this width as the row stride and do not clip, so a buffer must be exactly
// this size and the coordinates inside it.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Channels are 0..31 and are not masked; a larger value would spill into the channel above.
u16 Rgb5(int r, int g, int b) {
    return static_cast<u16>(r << 10 | g << 5 | b);
}

// x1 and y1 are exclusive, here and in Frame.
void Fill(std::vector<u16>& p, int x0, int y0, int x1, int y1, u16 colour) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            p[static_cast<size_t>(y) * kWidth + x] = colour;
}

// The border is two pixels thick and lies inside the rectangle.
void Frame(std::vector<u16>& p, int x0, int y0, int x1, int y1, u16 colour) {
    Fill(p, x0, y0, x1, y0 + 2, colour);
    Fill(p, x0, y1 - 2, x1, y1, colour);
    Fill(p, x0, y0, x0 + 2, y1, colour);
    Fill(p, x1 - 2, y0, x1, y1, colour);
}

// y is the top of the text, and the measured baseline is added for drawing. When centred, x is the
// middle: at 320 a text 101 wide starts at 270.
void Text(CFontTable& fonts, std::vector<u16>& p, int font, int x, int y, const std::string& text,
          bool centred) {
    int w = 0, h = 0, baseline = 0;
    fonts.MeasureText(font, text, w, h, baseline);
    const TextTarget target{p.data(), kWidth, kHeight};
    fonts.DrawText(centred ? x - w / 2 : x, y + baseline, font, 0, text.c_str(), target,
                   ClipRect{0, 0, kWidth, kHeight});
}

// The slide's picture (content/art/<name>.svg) in its place under the text, centred, its
// frame clear of the slide's own frame below it.
constexpr int kPictureWidth = 216, kPictureHeight = 126;
// The picture starts at row 236 and its frame ends at 365, above the panel's bottom border at 378.
constexpr int kPictureX = (kWidth - kPictureWidth) / 2, kPictureY = 236;

// The drawing at the slides' picture size, rendered once a process: the skills' slides share
// two drawings.
const Picture16& Drawing(const char* name) {
    // References into a std::map stay valid when entries are added, so the returned picture may be
    // held while others are drawn.
    static std::map<std::string, Picture16> drawn;
    if (auto it = drawn.find(name); it != drawn.end()) return it->second;
    const char* source = FindArtSource(name);
    Picture16 picture;
    std::string error;
    if (source == nullptr || !RenderSvgAt(source, name, kPictureWidth, kPictureHeight, picture,
                                          &error)) {
        std::fprintf(stderr, "content_builder: %s\n",
                     source == nullptr ? (std::string("no drawing ") + name).c_str() : error.c_str());
        // A missing or broken drawing ends the whole build here, as Slide has no way to report an
        // error.
        std::exit(1);
    }
    return drawn.emplace(name, std::move(picture)).first->second;
}

// The frame starts three pixels out and is two thick, which leaves a gap of one pixel round the
// picture. Pixels of value 0 count as transparent and let the panel show through.
void Picture(std::vector<u16>& p, const char* name) {
    const Picture16& picture = Drawing(name);
    Frame(p, kPictureX - 3, kPictureY - 3, kPictureX + kPictureWidth + 3,
          kPictureY + kPictureHeight + 3, Rgb5(20, 18, 10));
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            if (const u16 c = picture.At(x, y))
                p[static_cast<size_t>(kPictureY + y) * kWidth + kPictureX + x] = c;
}

std::vector<u8> Slide(CFontTable& fonts, const std::string& title,
                      const std::vector<std::string>& lines, int tint, const char* picture) {
    std::vector<u16> p(static_cast<size_t>(kWidth) * kHeight);
    // A dusk gradient, one colour a row, tinted per slide.
    for (int y = 0; y < kHeight; ++y) {
        // v runs from 0 to 9, changing every 48 rows. The tint, which must not be negative, adds
        // up to 2 to red and up to 3 to blue, so blue reaches at most 18 of 31 and the tints
        // repeat after twelve slides.
        const int v = y * 10 / kHeight;
        Fill(p, 0, y, kWidth, y + 1, Rgb5(2 + v / 2 + tint % 3, 3 + v / 2, 6 + v + tint % 4));
    }
    Fill(p, 60, 60, 580, 380, Rgb5(4, 4, 6));
    Frame(p, 60, 60, 580, 380, Rgb5(20, 18, 10));
    Text(fonts, p, 9, kWidth / 2, 80, title, true);
    int y = 140;
    // Lines start at 140 and are 26 apart. A fifth would start at 244 and be painted over by the
    // picture, which is drawn afterwards.
    for (const std::string& line : lines) {
        Text(fonts, p, 3, 90, y, line, false);
        y += 26;
    }
    Picture(p, picture);
    // The slide show's hot areas: previous, next, finish.
    const struct {
        int x0, y0, x1, y1;
        const char* label;
    } areas[] = {
        {538, 405, 582, 440, "<"}, {590, 405, 634, 440, ">"}, {539, 446, 633, 471, "Finish"}};
    for (const auto& a : areas) {
        Fill(p, a.x0, a.y0, a.x1, a.y1, Rgb5(12, 10, 6));
        Frame(p, a.x0, a.y0, a.x1, a.y1, Rgb5(24, 20, 10));
        Text(fonts, p, 2, (a.x0 + a.x1) / 2, (a.y0 + a.y1) / 2 - 8, a.label, true);
    }
    return EncodeTgaRle(p, kWidth, kHeight);
}

// Shifting leaves the low three bits zero, so a full channel of 31 becomes 248, not 255.
void PutPixel(std::vector<u8>& out, u16 pixel) {
    // Each five-bit channel widened to eight bits, blue first.
    out.push_back(static_cast<u8>((pixel & 0x1F) << 3));
    out.push_back(static_cast<u8>(((pixel >> 5) & 0x1F) << 3));
    out.push_back(static_cast<u8>(((pixel >> 10) & 0x1F) << 3));
}

}  // namespace

// The bytes left at zero in the 18-byte header include the descriptor, which puts the origin at
// the bottom left; that is why the rows are written from the last to the first. Packets end with
// their row.
std::vector<u8> EncodeTgaRle(const std::vector<u16>& pixels, int width, int height) {
    std::vector<u8> out(18, 0);
    out[2] = 10;  // run-length true colour
    out[12] = static_cast<u8>(width);
    out[13] = static_cast<u8>(width >> 8);
    out[14] = static_cast<u8>(height);
    out[15] = static_cast<u8>(height >> 8);
    out[16] = 24;
    for (int y = height - 1; y >= 0; --y) {
        const u16* row = pixels.data() + static_cast<size_t>(y) * width;
        int x = 0;
        while (x < width) {
            int run = 1;
            // A packet's length is stored less one in seven bits, hence the limit of 128. A full
            // row of one colour takes five packets of four bytes.
            while (x + run < width && run < 128 && row[x + run] == row[x])
                ++run;
            if (run > 1) {
                out.push_back(static_cast<u8>(0x80 | (run - 1)));
                PutPixel(out, row[x]);
                x += run;
                continue;
            }
            // Literal pixels up to the next pair of equal ones.
            int count = 1;
            // Stopping before an equal pair leaves it to a run packet: A B B C becomes literal A,
            // a run of two B, literal C. The last pixel of a row has no neighbour to compare and
            // is taken as it is.
            while (x + count < width && count < 128 &&
                   !(x + count + 1 < width && row[x + count] == row[x + count + 1]))
                ++count;
            out.push_back(static_cast<u8>(count - 1));
            for (int i = 0; i < count; ++i)
                PutPixel(out, row[x + i]);
            x += count;
        }
    }
    return out;
}

std::map<std::string, std::vector<u8>> BuildTutorialSlides(const std::vector<u8>& fontsMul) {
    CFontTable fonts;
    fonts.LoadBytes(fontsMul.data(), fontsMul.size());
    std::map<std::string, std::vector<u8>> files;
    const struct {
        const char* title;
        std::vector<std::string> lines;
        const char* picture;
    } general[6] = {
        {"Welcome to Sorvenmar",
         {"A short look at the world before you enter it.",
          "Use the arrows below to move between the pictures,",
          "or Finish to make your character at once."},
         "tutorial_welcome"},
        {"Moving About",
         {"Hold the right mouse button where you want to walk.",
          "The farther the pointer, the faster you go."},
         "tutorial_moving"},
        {"Speaking", {"Type to speak; Enter sends your words to those nearby."}, "tutorial_speaking"},
        {"Your Belongings",
         {"Double-click your pack to open it.",
          "Drag items between containers and onto your figure."},
         "tutorial_belongings"},
        {"Skills",
         {"Your skills grow as you use them.", "The next pictures show the three you chose."},
         "tutorial_skills"},
        {"Fighting",
         {"Switch to war mode, then double-click your foe.",
          "Rest to heal; a healer can bind your wounds."},
         "tutorial_fighting"},
    };
    // The count must match the size of the array above; the index serves as the tint, while the
    // file names count from 1.
    for (int i = 0; i < 6; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "tutorial/%dgen.tga", i + 1);
        files[name] = Slide(fonts, general[i].title, general[i].lines, i, general[i].picture);
    }
    const std::vector<DemoSkill>& skills = DemoSkills();
    // Slides are numbered by place in DemoSkills, from skill01 on, so a change of that order
    // renumbers the files.
    for (size_t n = 0; n < skills.size(); ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "tutorial/skill%02d.tga", static_cast<int>(n + 1));
        files[name] = Slide(fonts, skills[n].name,
                            {skills[n].usable ? "Use it from your skill list when you need it."
                                              : "It improves as you practise it."},
                            static_cast<int>(n),
                            skills[n].usable ? "tutorial_skill_use" : "tutorial_skill_practice");
    }
    return files;
}

bool WriteTutorialSlides(const std::string& dir, std::string* error) {
    std::ifstream in(dir + "/fonts.mul", std::ios::binary);
    const std::vector<u8> fonts{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
    // A file that cannot be opened also reads as empty, so this one test covers both cases.
    if (fonts.empty()) {
        if (error) *error = "cannot read " + dir + "/fonts.mul for the tutorial slides";
        return false;
    }
    // The message is gathered in a local string because the caller may pass a null error.
    std::string message;
    if (WriteClientFiles(dir, BuildTutorialSlides(fonts), &message)) return true;
    if (error) *error = message;
    return false;
}
