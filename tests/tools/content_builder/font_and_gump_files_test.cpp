/*
 * Builds the client's font and gump files and reads them back through the client's own loaders.
 * The tests share one built set through BuiltFiles; a checksum test pins its bytes, and another
 * compares it with what is written to disk. The read-back tests check glyphs, pixels and picture
 * sizes, and the golden tests draw whole frames and compare them with stored images. Unicode text
 * and gumps are drawn by calls that name no file, so those tests put their font or gump source in
 * place before they draw.
 */
#include "tools/content_builder/font_and_gump_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "client/data/pictures/gump_art.h"
#include "client/data/pictures/gump_art_fixture.h"
#include "client/data/text/fonts.h"
#include "client/data/text/unicode_fonts.h"
#include "client/render/bitmap16.h"
#include "client/render/span_blit.h"
#include "golden_frame.h"
#include "tests/client/data/text/unicode_font_folder.h"
#include "tools/content_builder/built_font_and_gump_files.h"
#include "tools/content_builder/file_checksum.h"
#include "tools/content_builder/font_files.h"

namespace {

using Files = FontAndGumpFiles;

// Hands out a reference to the shared set, so tests must not expect a fresh build from it; the
// determinism test makes its own second one.
const Files& BuiltFiles() {
    return BuiltFontAndGumpFiles();
}

// The files are the same on every build: their checksums are pinned. A change of the
// generators (or of the installed faces) shows here first.
TEST(FontAndGumpFiles, TheFilesAreDeterministicAndPinned) {
    const Files& files = BuiltFiles();
    struct Case {
        const char* name;
        u64 checksum;
    } cases[] = {
        {"fonts.mul", 0x9da5d0e0cb30ecd4ull},    {"unifont.mul", 0x71ec3618d3ded0f0ull},
        {"unifont1.mul", 0xc119b0ec9a531eceull}, {"unifont2.mul", 0x806f3605dbf2560cull},
        {"gumpidx.mul", 0xf36e7c76680778beull},  {"gumpart.mul", 0xc8f9beb899217228ull},
    };
    ASSERT_EQ(files.size(), std::size(cases));
    Files again;
    // A separate build to hold against the shared one. If the two differ, the generator is not
    // deterministic; if they agree but a sum is off, its output has changed.
    ASSERT_TRUE(BuildFontAndGumpFiles(again, nullptr));
    for (const Case& c : cases) {
        ASSERT_TRUE(files.count(c.name)) << c.name;
        EXPECT_EQ(files.at(c.name), again.at(c.name)) << c.name;
        EXPECT_EQ(Fnv1a(files.at(c.name)), c.checksum)
            << c.name << " 0x" << std::hex << Fnv1a(files.at(c.name));
    }
}

TEST(FontAndGumpFiles, WrittenIntoADirectory) {
    const std::string dir = ::testing::TempDir() + "/font_and_gump_files";
    // Clears what an earlier run left, so that old files cannot pass for new ones.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(WriteFontAndGumpFiles(dir, &error)) << error;
    for (const auto& [name, bytes] : BuiltFiles()) {
        // Binary mode keeps line-end bytes as they are. A file that was not written gives an empty
        // vector, which then fails the comparison.
        std::ifstream in(dir + "/" + name, std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        const std::vector<u8> read((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        EXPECT_EQ(read, bytes) << name;
    }
    // The writer must not create folders: a path whose parent does not exist has to fail and say
    // so in the error text.
    EXPECT_FALSE(WriteFontAndGumpFiles(dir + "/missing/deeper", &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

// fonts.mul read back by the client: slots 0-9, greys in 0-3 and 7, colours elsewhere.
TEST(FontAndGumpFiles, FontsReadBackByTheClient) {
    CFontTable table;
    const std::vector<u8>& bytes = BuiltFiles().at("fonts.mul");
    ASSERT_TRUE(table.LoadBytes(bytes.data(), bytes.size()));
    for (int font = 0; font < CFontTable::kSlots; ++font) {
        SCOPED_TRACE(font);
        // Slots from kBuiltFonts up must be empty. This stops the test on a mismatch, since the
        // lines below dereference the font.
        ASSERT_EQ(table.HasFont(font), font < kBuiltFonts);
        if (font >= kBuiltFonts) continue;
        const bool grey = font <= 3 || font == 7;
        EXPECT_EQ(table.Font(font)->greyOnlyHue, u32{font <= 3 || font == 7});
        bool anyColour = false;
        // 33 to 126 are the printable ASCII characters without the space, which is checked by its
        // width further down.
        for (int c = 33; c < 127; ++c) {
            ASSERT_TRUE(table.HasGlyph(font, static_cast<unsigned char>(c))) << c;
            for (u16 p : table.Font(font)->Glyph(static_cast<unsigned char>(c))->pixels) {
                // Pixel 0 is see-through and counts as neither grey nor colour.
                if (p != 0 && !IsGreyPixel(p)) anyColour = true;
                if (grey) {
                    ASSERT_TRUE(p == 0 || IsGreyPixel(p)) << c;
                }
            }
        }
        // Works in both directions: a grey font may hold no coloured pixel, and a colour font must
        // hold at least one, or it would pass while drawn in grey.
        EXPECT_EQ(anyColour, !grey);
        EXPECT_TRUE(table.HasGlyph(font, 0xE9));   // é
        // The codes above 127 follow Windows-1252, except for 0x80 to 0x87, which hold the moon's
        // phases.
        EXPECT_TRUE(table.HasGlyph(font, 0x8A));   // Š
        EXPECT_FALSE(table.HasGlyph(font, 0x8D));  // unassigned
        // The space needs a width of its own, or words would run together.
        EXPECT_GT(table.GlyphWidth(font, ' '), 0);
    }
}

// Characters 128-135 of every font are the moon's eight phases: a disc as wide as it is tall,
// dark at new moon, lit more and more while it waxes to full (4), then less again as it wanes,
// a waxing moon lit on its right and a waning one on its left.
TEST(FontAndGumpFiles, EveryFontDrawsTheMoonsPhasesAtTheirCodes) {
    CFontTable table;
    const std::vector<u8>& bytes = BuiltFiles().at("fonts.mul");
    ASSERT_TRUE(table.LoadBytes(bytes.data(), bytes.size()));
    // Adds up the three 5-bit channels, so the result runs from 0 to 93, with 0x7FFF giving 93.
    const auto bright = [](u16 p) { return ((p >> 10) & 31) + ((p >> 5) & 31) + (p & 31); };
    for (int font = 0; font < kBuiltFonts; ++font) {
        SCOPED_TRACE(font);
        // A lit pixel is at least half as bright as the brightest of the full moon.
        int full = 0;
        ASSERT_TRUE(table.HasGlyph(font, kMoonGlyphFirst + 4));
        for (u16 p : table.Font(font)->Glyph(u8(kMoonGlyphFirst + 4))->pixels)
            full = std::max(full, bright(p));
        // Measured against the font's own full moon because the fonts differ in colour. With a
        // full brightness of 93, a pixel is lit from 47 up, as 47 * 2 = 94.
        const auto isLit = [&](u16 p) { return bright(p) * 2 >= full; };
        int lit[kMoonPhases] = {};
        for (int phase = 0; phase < kMoonPhases; ++phase) {
            const int c = kMoonGlyphFirst + phase;
            ASSERT_TRUE(table.HasGlyph(font, c)) << phase;
            const auto* glyph = table.Font(font)->Glyph(static_cast<unsigned char>(c));
            // All phases share one width, so the moon does not shift the text after it when it
            // changes. The column sums below rely on this too, as they step through every phase
            // with the first one's size.
            EXPECT_EQ(glyph->width, table.GlyphWidth(font, kMoonGlyphFirst));
            for (u16 p : glyph->pixels)
                lit[phase] += isLit(p);
        }
        EXPECT_EQ(lit[0], 0) << "the new moon";
        // Each step has to be strictly larger, so two phases that look the same fail; the waning
        // half below is the mirror case.
        for (int phase = 1; phase <= 4; ++phase)
            EXPECT_GT(lit[phase], lit[phase - 1]) << phase;
        for (int phase = 5; phase < kMoonPhases; ++phase)
            EXPECT_LT(lit[phase], lit[phase - 1]) << phase;
        // A waxing moon is lit on the right of its disc, a waning one on the left: the lit
        // pixels' mean column against the whole disc's (dark side included).
        const int w = table.GlyphWidth(font, kMoonGlyphFirst);
        const int h = table.GlyphHeight(font, kMoonGlyphFirst);
        for (int phase = 1; phase < kMoonPhases; ++phase) {
            // The full moon is lit on both sides, so its mean column favours neither.
            if (phase == 4) continue;
            const auto& pixels = table.Font(font)->Glyph(u8(kMoonGlyphFirst + phase))->pixels;
            double litX = 0, diskX = 0;
            int disk = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const u16 p = pixels[size_t(y * w + x)];
                    // Zero lies outside the disc. The dark side is drawn in a non-zero colour, and
                    // that is what lets the whole disc be measured.
                    if (p == 0) continue;
                    diskX += x;
                    ++disk;
                    if (isLit(p)) litX += x;
                }
            // Guards the division below; the disc count is then above zero as well, since lit
            // pixels are part of the disc. As an example, a row of columns 0 to 9 has its mean at
            // 4.5, and lighting only 5 to 9 gives 7, to the right of it.
            ASSERT_GT(lit[phase], 0);
            const double litMean = litX / lit[phase], diskMean = diskX / disk;
            if (phase < 4)
                EXPECT_GT(litMean, diskMean) << phase << ": waxing lights the right";
            else
                EXPECT_LT(litMean, diskMean) << phase << ": waning lights the left";
        }
    }
}

TEST(FontAndGumpFiles, UnicodeFontsReadBackByTheClient) {
    const char* const names[] = {"unifont.mul", "unifont1.mul", "unifont2.mul"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const UnicodeFontFile file(BuiltFiles().at(name));
        UnicodeGlyph glyph;
        // Covers plain Latin, a letter with a descender, an accented one, Cyrillic and Greek.
        for (WChar unit : {u'A', u'g', u'\u00E9', u'\u0416', u'\u03A9'}) {
            ASSERT_TRUE(file.Find(unit, glyph)) << int{unit};
            EXPECT_GT(glyph.width, 0);
            EXPECT_GT(glyph.height, 0);
            EXPECT_GE(glyph.yOffset, 0);
            // A glyph has to stay within its line, or lines set kUnicodeLineHeight apart would
            // overlap.
            EXPECT_LE(glyph.yOffset + glyph.height, kUnicodeLineHeight);
        }
        // Blanks and control characters have no picture, so Find must report them as absent.
        for (WChar unit : {u' ', u'\n', u'\t', u'\u0085'})
            EXPECT_FALSE(file.Find(unit, glyph)) << int{unit};
    }
}

// A frame of every character of a font, on a dark ground: one golden per font.
TEST(FontAndGumpFiles, GoldenFontSheets) {
    CFontTable table;
    const std::vector<u8>& bytes = BuiltFiles().at("fonts.mul");
    ASSERT_TRUE(table.LoadBytes(bytes.data(), bytes.size()));
    for (int font = 0; font < kBuiltFonts; ++font) {
        int cell = 0, lineHeight = 0;
        // The widest and the tallest glyph set one cell size for the whole sheet, so no character
        // can run into its neighbour.
        for (int c = 32; c < 256; ++c) {
            cell = std::max(cell, table.GlyphWidth(font, c));
            lineHeight = std::max(lineHeight, table.GlyphHeight(font, c));
        }
        // 32 columns by 7 rows hold exactly the 224 codes from 32 to 255. One more row is added to
        // the height for the sentence.
        const int columns = 32, rows = 7;
        Bitmap16 sheet(columns * (cell + 2) + 4, (rows + 1) * (lineHeight + 2) + 4);
        // The corners are inclusive, hence the - 1. 0x0C63 is 3 in each channel, a dark grey that
        // lets both dark and light glyph pixels show.
        FillBitmapRect(0, 0, sheet.Width() - 1, sheet.Height() - 1, 0x0C63, sheet);
        const TextTarget target{sheet.Pixels(), sheet.Width(), sheet.Height()};
        const ClipRect all{0, 0, sheet.Width(), sheet.Height()};
        int x0 = 0, h = 0, baseline = 0;
        for (int c = 32; c < 256; ++c) {
            // For example, A is code 65, so i = 33, which is column 1 of row 1. The font's glyph
            // array also starts at code 32, so i serves as its index below.
            const int i = c - 32, col = i % columns, row = i / columns;
            const char text[2] = {static_cast<char>(c), 0};
            table.MeasureText(font, text, x0, h, baseline);
            // Subtracting the descent puts the lowest row of each glyph on the bottom of its cell.
            // With a line height of 14, row 1 and a descent of 3, y is 2 + 16 + 13 - 3 = 28, and
            // the cell ends at 31.
            table.DrawText(
                2 + col * (cell + 2),
                2 + row * (lineHeight + 2) + lineHeight - 1 - table.Font(font)->glyphs[i].descent,
                font, 0, text, target, all);
        }
        // A sentence under the sheet, as text is drawn: one line, glyph after glyph.
        table.DrawText(2, 2 + rows * (lineHeight + 2) + lineHeight - 4, font, 0,
                       "The quick brown fox jumps over the lazy dog. 0123456789", target, all);
        EXPECT_TRUE(MatchesGolden("font_" + std::to_string(font), sheet.Pixels(), sheet.Width(),
                                  sheet.Height()));
    }
}

TEST(FontAndGumpFiles, GoldenUnicodeFonts) {
    const char* const names[] = {"unifont.mul", "unifont1.mul", "unifont2.mul"};
    // Two lines for each of the three fonts, with 4 pixels of margin above and below.
    Bitmap16 frame(360, 3 * 2 * kUnicodeLineHeight + 8);
    FillBitmapRect(0, 0, frame.Width() - 1, frame.Height() - 1, 0x0C63, frame);
    const TextTarget target{frame.Pixels(), frame.Width(), frame.Height()};
    const UnicodeFontFolder fonts;
    for (int font = 0; font < 3; ++font) {
        fonts.Add(font, BuiltFiles().at(names[font]));
        // The draw call takes no font, so the one wanted has to be added and then selected before
        // each pair of lines.
        SetUnicodeFont(font);
        const int y = 4 + font * 2 * kUnicodeLineHeight;
        UnicodeDrawText(target, u"The quick brown fox jumps over the lazy dog.", 4, y, 0x7FFF,
                        ClipRect{0, 0, frame.Width(), frame.Height()});
        UnicodeDrawText(target,
                        u"\u00C5ngstr\u00F6m \u0416\u0438\u0437\u043D\u044C "
                        u"\u03A9\u03BC\u03AD\u03B3\u03B1 \u00DF\u00F8 \u20AC 0123456789",
                        4, y + kUnicodeLineHeight, 0x7E00,
                        ClipRect{0, 0, frame.Width(), frame.Height()});
    }
    // The selection outlives the frame, so it goes back to font 0 for the tests that follow.
    SetUnicodeFont(0);
    EXPECT_TRUE(MatchesGolden("unicode_fonts", frame.Pixels(), frame.Width(), frame.Height()));
}

// The fixture pictures read back through the client's gump art routines, the hue picker's
// pieces put together as its window would show them.
TEST(FontAndGumpFiles, GumpArtReadBackAndGoldenPanel) {
    // The calls below pass only a gump id, so the source must exist before the first of them and
    // stay until the last.
    GumpFilesSource source(BuiltFiles().at("gumpidx.mul"), BuiltFiles().at("gumpart.mul"));
    struct Case {
        u32 id;
        int width, height;
    } cases[] = {{kGumpHuePanel, 260, 175},      {kGumpOkButton, 46, 22},
                 {kGumpOkButtonPressed, 46, 22}, {kGumpOkButtonHover, 46, 22},
                 {kGumpThumb, 12, 16},           {kGumpThumbPressed, 12, 16}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        EXPECT_TRUE(GetGumpArtSize(c.id, w, h)) << c.id;
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    int w = 0, h = 0;
    EXPECT_FALSE(GetGumpArtSize(2233, w, h));         // an id the index holds no art for
    EXPECT_EQ(GetGumpArtPixel(kGumpThumb, 0, 0), 0);  // a see-through corner

    Bitmap16 frame(300, 200);
    // Pure blue, so that every see-through pixel stands out in the golden image.
    FillBitmapRect(0, 0, 299, 199, 0x001F, frame);
    u16* px = frame.Pixels();
    // The panel goes first because the other pieces lie on top of it. At 10, 10 its 260 by 175
    // pixels end at 270, 185, inside the frame.
    CopyGumpToBuf(SpanCopyKeyed, kGumpHuePanel, 10, 10, px, 300, 200);
    CopyGumpToBuf(SpanCopyKeyed, kGumpThumb, 10 + 38, 10 + 142, px, 300, 200);
    // The button's top is 10 + 138 - 20 = 128 and it is 22 high, so it ends at 150. The hover
    // version starts at 156 below it, and the pressed one ends 12 pixels to its left.
    CopyGumpToBuf(SpanCopyKeyed, kGumpOkButton, 10 + 208, 10 + 138 - 20, px, 300, 200);
    CopyGumpToBuf(SpanCopyKeyed, kGumpOkButtonPressed, 10 + 150, 10 + 138 - 20, px, 300, 200);
    CopyGumpToBuf(SpanCopyKeyed, kGumpOkButtonHover, 10 + 208, 10 + 138 + 8, px, 300, 200);
    EXPECT_TRUE(MatchesGolden("gump_hue_panel", px, 300, 200));
}

}  // namespace
