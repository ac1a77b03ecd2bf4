/*
 * Loads, measures, wraps and draws 16-bit text in one of three fonts, picked by a shared current
 * index. Measuring and drawing both get their glyphs through CurrentFile, which rereads a font
 * once the install directory's stamp changes, and both advance by the same amount per unit.
 * Wrapped measuring, locating and drawing all cut the text with WrapUnicode, so they agree on
 * where lines start. The current font and the space width are global: they must stay the same
 * between measuring a text and drawing it.
 */
#include "client/data/text/unicode_fonts.h"

#include <algorithm>
#include <array>
#include <string>

#include "client/data/client_file_read.h"
#include "client/data/client_settings.h"
#include "client/data/message_box.h"
#include "client/data/text/text_services.h"
#include "client/data/text/ustr.h"
#include "core/byte_order.h"

namespace {

constexpr size_t kOffsetTableBytes = 65536 * 4;
// The offset table and 65,536 glyphs of at most a few hundred bytes each.
constexpr size_t kMaxUnicodeFontBytes = 64u << 20;
const char* const kFontFiles[kUnicodeFonts] = {"unifont.mul", "unifont1.mul", "unifont2.mul"};

struct UnicodeFontState {
    std::array<UnicodeFontFile, kUnicodeFonts> files;
    // The stamp of the install directory each font was read from (a file that could not be
    // read too); 0, which no directory has, for a font not read yet.
    std::array<u64, kUnicodeFonts> readFrom{};
    // Stays within 0 to 2, since SetUnicodeFont refuses other values; the arrays are indexed with
    // it unchecked.
    int current = 0;
    // One width for all three fonts; changing the font does not reset it.
    int spaceWidth = 8;
};

UnicodeFontState& State() {
    static UnicodeFontState state;
    return state;
}

// The current font's file, read once from each install directory set: a glyph lookup only
// compares the directory's stamp.
const UnicodeFontFile& CurrentFile() {
    UnicodeFontState& s = State();
    const ClientSettings& settings = TheClientSettings();
    if (s.readFrom[s.current] != settings.InstallDirStamp()) {
        // Stamped before the read, so a failed read is remembered too; otherwise a missing file
        // would be tried again at every lookup.
        s.readFrom[s.current] = settings.InstallDirStamp();
        // Emptied first, so a failed read leaves no glyphs from the previous directory.
        s.files[s.current] = UnicodeFontFile();
        const std::string path = settings.MakeHDPath(kFontFiles[s.current]);
        std::string bytes;
        if (ReadClientFile(path, kMaxUnicodeFontBytes, false, bytes,
                           "text in that font is not drawn") == ClientFileRead::kRead) {
            s.files[s.current] = UnicodeFontFile(std::vector<u8>(bytes.begin(), bytes.end()));
        }
    }
    return s.files[s.current];
}

// A unit's advance in a font file: the space width for a space, else x offset + width + 1 of
// its glyph, 0 without one. Measuring a text looks its font's file up once, not per unit.
int Advance(const UnicodeFontFile& file, WChar unit) {
    if (unit == u' ') return State().spaceWidth;
    UnicodeGlyph glyph;
    return file.Find(unit, glyph) ? glyph.xOffset + glyph.width + 1 : 0;
}

constexpr size_t kMaxUnicodeLineUnits = 199;

// A line of a wrapped text: the original index of its first unit and its units.
struct ULine {
    size_t start;
    std::u16string text;
};

// Copies and filters the text as the drawing routines do, then cuts it into lines.
std::vector<ULine> WrapUnicode(const WChar* text, int width) {
    std::u16string rest = text != nullptr ? text : u"";
    // Filtered before breaking, so that the widths measured are those of the masked characters
    // that get drawn.
    if (FilterDrawnText()) UStrFilterProfanity(rest.data());
    std::vector<ULine> lines;
    size_t start = 0;
    for (;;) {
        int end = UnicodeFindLineBreak(rest.c_str(), width);
        // A line holds at most kMaxUnicodeLineUnits units, however narrow they are.
        if (end < 0 && rest.size() <= kMaxUnicodeLineUnits) break;
        // The cap cuts at unit 198 even inside a word: 250 narrow units without spaces that fit
        // the width still become lines of 199 and 51.
        if (end < 0 || end >= int(kMaxUnicodeLineUnits)) end = int(kMaxUnicodeLineUnits) - 1;
        lines.push_back(ULine{start, rest.substr(0, static_cast<size_t>(end) + 1)});
        size_t taken = static_cast<size_t>(end) + 1;
        // Just one space or newline is dropped at a break; a second space would open the next
        // line.
        if (taken < rest.size() && (rest[taken] == u' ' || rest[taken] == u'\n')) ++taken;
        rest.erase(0, taken);
        // Counts the dropped unit too, so starts stay indexes into the whole text: "ab cd" broken
        // after "ab" gives lines starting at 0 and 3.
        start += taken;
    }
    lines.push_back(ULine{start, rest});
    return lines;
}

void DrawUnicodeLine(const TextTarget& target, const WChar* text, int x, int y, u16 colour,
                     const ClipRect& clipIn, u16 selectionColour, int first, int last) {
    if (target.pixels == nullptr || text == nullptr) return;
    const ClipRect clip = ClipToSize(clipIn, target.width, target.height);
    const UnicodeFontFile& file = CurrentFile();
    int number = 0;  // glyph characters so far
    for (; *text != 0; ++text) {
        if (*text == u' ') {
            x += State().spaceWidth;
            continue;
        }
        UnicodeGlyph glyph;
        if (!file.Find(*text, glyph)) continue;
        // The selection range is inclusive and counts drawn glyphs only; spaces and units without
        // a glyph do not move the number on.
        const u16 c = number >= first && number <= last ? selectionColour : colour;
        ++number;
        const int left = x + glyph.xOffset, top = y + glyph.yOffset;
        // Starts at the first row inside the clip instead of testing each one: with clip.top 10
        // and top 7, rows 0 to 2 are skipped. Columns are handled the same way.
        for (int row = std::max(0, clip.top - top); row < glyph.height && top + row < clip.bottom;
             ++row) {
            u16* line = target.pixels + static_cast<size_t>(top + row) * target.width;
            for (int col = std::max(0, clip.left - left);
                 col < glyph.width && left + col < clip.right; ++col)
                if (glyph.Bit(col, row)) line[left + col] = c;
        }
        x += glyph.xOffset + glyph.width + 1;
    }
}

}  // namespace

// The glyph's rows point into this object's bytes, so they are valid only while the file is kept.
// A false answer may leave the glyph partly filled; callers must not use it then.
bool UnicodeFontFile::Find(WChar unit, UnicodeGlyph& glyph) const {
    if (bytes_.size() < kOffsetTableBytes) return false;
    const u8* entry = bytes_.data() + 4 * static_cast<size_t>(unit);
    const size_t offset = LoadLe32(entry);
    // The offset is compared with the size before subtracting, since the unsigned difference would
    // wrap around; the last test makes room for the 4-byte header.
    if (offset == 0 || offset > bytes_.size() || bytes_.size() - offset < 4) return false;
    const u8* at = bytes_.data() + offset;
    glyph.xOffset = static_cast<s8>(at[0]);
    glyph.yOffset = static_cast<s8>(at[1]);
    glyph.width = at[2];
    glyph.height = at[3];
    glyph.rows = at + 4;
    // A glyph 9 wide and 10 high needs 2 bytes per row, so 20 bytes must follow its header.
    return static_cast<size_t>(glyph.RowBytes()) * glyph.height <= bytes_.size() - offset - 4;
}

int GetUnicodeFont() {
    return State().current;
}

void SetUnicodeFont(int font) {
    if (font >= 0 && font < kUnicodeFonts) State().current = font;
}

void UnicodeSetSpaceWidth(int width) {
    if (width < 1 || width > 20)
        ShowMessageBox("Unreasonable width of space character.", "UnicodeSetSpaceWidth()", false);
    State().spaceWidth = width;
}

int UnicodeGetSpaceWidth() {
    return State().spaceWidth;
}

// A space counts as present although no glyph is looked up for it, as it still advances.
bool UnicodeHasGlyph(WChar unit) {
    UnicodeGlyph glyph;
    return unit == u' ' || CurrentFile().Find(unit, glyph);
}

int UnicodeTextWidth(int count, const WChar* text) {
    if (text == nullptr) return 0;
    const UnicodeFontFile& file = CurrentFile();
    int width = 0;
    for (int i = 0; i < count && text[i] != 0; ++i)
        width += Advance(file, text[i]);
    return width;
}

void UnicodeMeasureText(const WChar* text, int& width, int& height, int& baseline) {
    width = UnicodeTextWidth(UStrLen(text), text);
    // One line's height, whatever the text holds; newlines count only in the wrapped routines.
    height = kUnicodeLineHeight;
    baseline = 0;
}

// Remembers the unit before the latest space and falls back to it on overflow. With every advance
// 8 and width 32, "ab cd" overflows at index 4 and answers 1, the "b"; "abcde" has no space and
// answers 3, cutting the word.
int UnicodeFindLineBreak(const WChar* text, int width) {
    if (text == nullptr) return -1;
    const UnicodeFontFile& file = CurrentFile();
    int running = 0, candidate = -1;
    for (int i = 0; text[i] != 0; ++i) {
        if (text[i] == u'\n' && i > 0) return i - 1;
        if (text[i] == u' ' && i > 1) candidate = i - 1;
        // Added after the space test, so a space that itself overflows already ends the line just
        // before it.
        running += Advance(file, text[i]);
        if (running > width) return candidate >= 0 ? candidate : i - 1;
    }
    return -1;
}

// Empty or null text still wraps to one empty line, so the height is 18 and the widest 0.
void UnicodeMeasureWrappedText(const WChar* text, int width, int& widest, int& height,
                               int& firstBaseline) {
    const std::vector<ULine> lines = WrapUnicode(text, width);
    widest = 0;
    for (const ULine& line : lines)
        widest = std::max(widest,
                          UnicodeTextWidth(static_cast<int>(line.text.size()), line.text.c_str()));
    height = kUnicodeLineHeight * static_cast<int>(lines.size());
    firstBaseline = 0;
}

void UnicodeLocateChar(int position, const WChar* text, int width, int& x, int& y) {
    x = y = 0;
    if (text == nullptr) return;
    const std::vector<ULine> lines = WrapUnicode(text, width);
    const size_t pos = position < 0 ? 0 : static_cast<size_t>(position);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i + 1 == lines.size() || pos < lines[i + 1].start) {
            // Clamped to the line's length, so the dropped unit lands at the line's end: in "ab
            // cd" broken after "ab", position 2 gives x after "b" and position 3 the start of the
            // next line. Positions past the text land at the end of the last line.
            const size_t before =
                std::min(pos - std::min(pos, lines[i].start), lines[i].text.size());
            x = UnicodeTextWidth(static_cast<int>(before), lines[i].text.c_str());
            y = kUnicodeLineHeight * static_cast<int>(i);
            return;
        }
    }
}

void UnicodeDrawText(const TextTarget& target, const WChar* text, int x, int y, u16 colour,
                     const ClipRect& clip) {
    // The range 0 to -1 is empty, so no glyph takes the selection colour.
    DrawUnicodeLine(target, text, x, y, colour, clip, colour, 0, -1);
}

void UnicodeDrawTextSelected(const TextTarget& target, const WChar* text, int x, int y, u16 colour,
                             const ClipRect& clip, u16 selectionColour, int first, int last) {
    DrawUnicodeLine(target, text, x, y, colour, clip, selectionColour, first, last);
}

void UnicodeDrawWrappedText(const TextTarget& target, int width, const WChar* text, int x, int y,
                            u16 colour, const ClipRect& clip) {
    // The empty range stays empty after the shift per line: a line starting at 3 gets -3 to -4.
    UnicodeDrawWrappedTextSelected(target, width, text, x, y, colour, clip, colour, 0, -1);
}

void UnicodeDrawWrappedTextSelected(const TextTarget& target, int width, const WChar* text, int x,
                                    int y, u16 colour, const ClipRect& clip, u16 selectionColour,
                                    int first, int last) {
    if (text == nullptr) return;
    const std::vector<ULine> lines = WrapUnicode(text, width);
    for (size_t i = 0; i < lines.size(); ++i) {
        // A shifted first below 0 means the selection began on an earlier line and covers this one
        // from its first glyph; a shifted last below 0 selects nothing here.
        const int shift = static_cast<int>(lines[i].start);
        DrawUnicodeLine(target, lines[i].text.c_str(), x,
                        y + kUnicodeLineHeight * static_cast<int>(i), colour, clip, selectionColour,
                        first - shift, last - shift);
    }
}
