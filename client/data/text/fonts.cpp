/*
 * Turns the bytes of fonts.mul into up to 25 glyph tables and uses them to measure, wrap, locate
 * and draw 8-bit text. Loading goes through ParseFont slot by slot; drawing goes from the public
 * Draw methods through WrapLines or CutWithEllipsis to DrawLine, which clips, and on to DrawGlyph,
 * which writes pixels. FindLineBreak decides each wrap, so measuring, drawing and caret placement
 * break the same string alike. The drawing methods and LocateChar pass the text through
 * FilteredForDrawing first, while the measuring methods take it as given.
 */
#include "client/data/text/fonts.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "client/data/client_file_read.h"
#include "client/data/logs/client_log.h"
#include "client/data/message_box.h"
#include "client/data/pictures/pixel_format.h"
#include "client/data/text/text_services.h"
#include "core/byte_order.h"

namespace {

// 25 fonts of 224 glyphs of a few hundred pixels each: a few megabytes at the most.
constexpr size_t kMaxFontFileBytes = 32u << 20;

// Fonts 0-3 and 7 are hued only in their grey pixels.
constexpr u32 kGreyOnlyHue[] = {1, 1, 1, 1, 0, 0, 0, 1, 0};

}  // namespace

// The caller must pass `at` no larger than `size`. Each advance follows a check against the bytes
// left, so the unsigned `size - at` cannot wrap. On failure `at` stays at the point where the data
// ran out.
std::unique_ptr<CFont> ParseFont(const u8* data, size_t size, size_t& at) {
    auto font = std::make_unique<CFont>();
    for (FontGlyph& glyph : font->glyphs) {
        if (size - at < 3) return nullptr;
        glyph.width = data[at];
        glyph.height = data[at + 1];
        glyph.descent = data[at + 2];
        at += 3;
        const size_t pixels = static_cast<size_t>(glyph.width) * glyph.height;
        // Halving the bytes left compares in pixels of two bytes each: an 8 x 10 glyph needs 80
        // pixels, so 160 bytes must follow its three header bytes.
        if ((size - at) / 2 < pixels) return nullptr;
        glyph.pixels.resize(pixels);
        for (size_t i = 0; i < pixels; ++i)
            glyph.pixels[i] = LoadLe16(data + at + 2 * i);
        at += 2 * pixels;
    }
    return font;
}

CFontTable& GetFontTable() {
    static CFontTable table;
    return table;
}

// The record of fonts already reported missing is kept, so reloading the table does not bring the
// message boxes back.
void CFontTable::Clear() {
    for (auto& font : fonts_)
        font.reset();
}

bool CFontTable::Load(const std::string& path) {
    Clear();
    std::string bytes;
    if (ReadClientFile(path, kMaxFontFileBytes, false, bytes, "no font is loaded") !=
        ClientFileRead::kRead) {
        ShowMessageBox("Missing Font!", "Error", false);
        return false;
    }
    // The fonts read before the damage stay usable even though the answer is false.
    if (!LoadBytes(reinterpret_cast<const u8*>(bytes.data()), bytes.size())) {
        ReportDamagedClientFile(path, "ends inside a font",
                                "that font and those after it are missing");
        LogClientError("fonts", ("fonts.mul ends inside a font: " + path).c_str());
        return false;
    }
    return true;
}

bool CFontTable::LoadBytes(const u8* data, size_t size) {
    Clear();
    size_t at = 0;
    bool whole = true;
    // Data that ends exactly between two slots counts as whole, and the slots not reached stay
    // empty.
    for (int slot = 0; slot < kSlots && at < size; ++slot) {
        if (data[at++] == 0) continue;
        fonts_[slot] = ParseFont(data, size, at);
        // Records have no length field, so once one font fails to parse there is no way to find
        // where the next slot begins.
        if (!fonts_[slot]) {
            whole = false;
            break;
        }
    }
    // This runs after a damaged load too, so the fonts that survived still get their flag. Slots 9
    // to 24 keep the 0 they were created with.
    for (int slot = 0; slot < static_cast<int>(std::size(kGreyOnlyHue)); ++slot)
        if (fonts_[slot]) fonts_[slot]->greyOnlyHue = kGreyOnlyHue[slot];
    return whole;
}

bool CFontTable::ReplaceFont(int slot, const u8* data, size_t size) {
    if (slot < 0 || slot >= kSlots || data == nullptr) return false;
    size_t at = 0;
    // Parsing into a separate font first means that refused data leaves the old font in place. On
    // success the old font is destroyed, and pointers obtained from Font() for that slot die with
    // it.
    auto font = ParseFont(data, size, at);
    if (!font) return false;
    fonts_[slot] = std::move(font);
    return true;
}

bool CFontTable::HasFont(int font) const {
    return font >= 0 && font < kSlots && fonts_[font] != nullptr;
}

bool CFontTable::HasGlyph(int font, unsigned char c) const {
    // A glyph of zero width counts as absent, just as DrawGlyph treats it.
    return GlyphWidth(font, c) != 0;
}

int CFontTable::GlyphWidth(int font, int c) const {
    if (!HasFont(font) || c < CFont::kFirstChar || c > 255) return 0;
    return fonts_[font]->glyphs[c - CFont::kFirstChar].width;
}

int CFontTable::GlyphHeight(int font, int c) const {
    if (!HasFont(font) || c < CFont::kFirstChar || c > 255) return 0;
    return fonts_[font]->glyphs[c - CFont::kFirstChar].height;
}

int CFontTable::TextWidth(int font, int count, std::string_view text) const {
    int width = 0;
    for (int i = 0; i < count && i < static_cast<int>(text.size()) && text[i] != 0; ++i)
        width += GlyphWidth(font, static_cast<unsigned char>(text[i]));
    return width;
}

int CFontTable::CharsInWidth(int font, std::string_view text, int width) const {
    int n = 0;
    for (char c : text) {
        const int w = GlyphWidth(font, static_cast<unsigned char>(c));
        // The comparison is strict, so a character that would fill the remaining width exactly is
        // not counted: two 5-pixel glyphs in a width of 10 answer 1.
        if (c == 0 || w >= width) break;
        width -= w;
        ++n;
    }
    return n;
}

bool CFontTable::MeasureText(int font, std::string_view text, int& width, int& height,
                             int& baseline) const {
    if (!HasFont(font)) return false;
    int w = 0, ascent = 0, descent = 0;
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == 0) break;
        const FontGlyph* glyph = fonts_[font]->Glyph(c);
        if (glyph == nullptr) continue;
        w += glyph->width;
        // Rows above and below the baseline are maximised separately, since the tallest glyph need
        // not be the deepest. Heights 10 and 8 with descents 2 and 0 give ascent 8, descent 2,
        // height 10 and baseline 7, the row offset from the line's top. Empty text gives height 0
        // and baseline -1.
        ascent = std::max(ascent, glyph->height - glyph->descent);
        descent = std::max(descent, glyph->descent);
    }
    width = w;
    height = descent + ascent;
    baseline = ascent - 1;
    return true;
}

int CFontTable::FindLineBreak(int font, std::string_view text, int width) const {
    int running = 0, candidate = -1;
    for (int i = 0; i < static_cast<int>(text.size()) && text[i] != 0; ++i) {
        // The candidate is the character before the space, set before the space's own width is
        // added, so a space that overflows can still be the break. With 5-pixel glyphs and width
        // 18, "ab cd" overflows at "c" and answers 1, the index of "b".
        if (text[i] == ' ' && i > 1) candidate = i - 1;
        running += GlyphWidth(font, static_cast<unsigned char>(text[i]));
        // Without a usable space the word itself is cut before the overflowing character. At i = 0
        // this gives -1, which callers read as no break.
        if (running > width) return candidate >= 0 ? candidate : i - 1;
    }
    return -1;
}

std::vector<CFontTable::Line> CFontTable::WrapLines(int font, const std::string& text, int width,
                                                    int indent) const {
    std::vector<Line> lines;
    std::string rest = text;
    size_t start = 0;  // original index of rest's first character (without an indent)
    // Every line takes at least one character; an indent can refill the text, so the number
    // of breaks is bounded by the text's length.
    for (size_t breaks = 0; breaks <= text.size(); ++breaks) {
        const int end = FindLineBreak(font, rest, width);
        if (end < 0) break;
        lines.push_back(Line{start, rest.substr(0, static_cast<size_t>(end) + 1)});
        rest.erase(0, static_cast<size_t>(end) + 1);
        start += static_cast<size_t>(end) + 1;
        // One space at the break is dropped but still counted in `start`: "ab cd" broken after "b"
        // gives lines starting at 0 and 3. The callers that use `start`, DrawTextInBox and
        // LocateChar, pass no indent.
        if (!rest.empty() && rest[0] == ' ') {
            rest.erase(0, 1);
            ++start;
        }
        if (indent > 0) rest.insert(0, static_cast<size_t>(indent), ' ');
    }
    lines.push_back(Line{start, rest});
    return lines;
}

bool CFontTable::MeasureWrappedText(int font, const char* text, int width, int& widest, int& height,
                                    int& firstBaseline, int indent) const {
    if (!HasFont(font) || text == nullptr) return false;
    widest = height = firstBaseline = 0;
    for (const Line& line : WrapLines(font, text, width, indent)) {
        int w = 0, h = 0, b = 0;
        MeasureText(font, line.text, w, h, b);
        widest = std::max(widest, w);
        height += h;
        if (firstBaseline == 0) firstBaseline = b;
    }
    return true;
}

void CFontTable::ReportMissingFont(int font) {
    // All numbers outside the table share the last entry, so together they raise one box.
    const int index = font >= 0 && font < kSlots ? font : kSlots;
    if (!missingShown_[index]) {
        missingShown_[index] = true;
        ShowMessageBox("Missing Font!", "Error", false);
        return;
    }
    LogClientError("fonts", ("Missing Font! (font " + std::to_string(font) + ")").c_str());
}

// Here y is the baseline row. The clip must already lie inside the target, which DrawLine ensures;
// nothing below checks the buffer's bounds.
int CFontTable::DrawGlyph(int x, int y, const CFont& font, unsigned char c, int hue,
                          const TextTarget& target, const ClipRect& clip) {
    const FontGlyph* glyph = font.Glyph(c);
    if (glyph == nullptr || glyph->width == 0) return 0;
    // A glyph is never cut sideways: if its left or right edge crosses the clip it is not drawn
    // and advances nothing. With a right edge of 100, an 8-pixel glyph fits at x 92 but not at 93.
    if (x < clip.left || x + glyph->width - 1 >= clip.right) return 0;
    // Height 10 and descent 2 at y 20 give a top of 13, so rows 21 and 22 hang below the baseline.
    // Rows are clipped one by one, and a glyph wholly above or below the clip still returns its
    // width so the line moves on.
    const int top = y + glyph->descent - glyph->height + 1;
    const int first = std::max(clip.top - top, 0);
    const int last = std::min(glyph->height, clip.bottom - top) - 1;
    const bool to565 = Use565();
    for (int row = first; row <= last; ++row) {
        u16* out = target.pixels + static_cast<size_t>(top + row) * target.width + x;
        const u16* in = glyph->pixels.data() + static_cast<size_t>(row) * glyph->width;
        if (hue == 0)
            SpanCopyKeyed(out, in, glyph->width, -1);
        else if (font.greyOnlyHue)
            SpanHueGreyKeyed(out, in, glyph->width, hue - 1);
        else
            SpanHueKeyed(out, in, glyph->width, hue - 1);
        if (to565) ConvertWrittenTo565(out, in, glyph->width);
    }
    return glyph->width;
}

void CFontTable::DrawLine(int x, int y, const CFont& font, int hue, std::string_view text,
                          const TextTarget& target, const ClipRect& clip, bool stopAtBlank) {
    if (target.pixels == nullptr) return;
    const ClipRect inside = ClipToSize(clip, target.width, target.height);
    for (char c : text) {
        if (c == 0) break;
        const int advance =
            DrawGlyph(x, y, font, static_cast<unsigned char>(c), hue, target, inside);
        // A zero advance means no glyph, an empty one, or one crossing the clip's sides. Without
        // stopAtBlank it is skipped and x stays where it is.
        if (advance == 0 && stopAtBlank) break;
        x += advance;
    }
}

bool CFontTable::DrawText(int x, int y, int font, int hue, const char* text,
                          const TextTarget& target, const ClipRect& clip) {
    if (!HasFont(font)) {
        ReportMissingFont(font);
        return false;
    }
    DrawLine(x, y, *fonts_[font], hue, FilteredForDrawing(text), target, clip, true);
    return true;
}

int CFontTable::DrawWrappedText(int x, int y, int font, int hue, const char* text, int width,
                                const TextTarget& target, const ClipRect& clip, int indent,
                                int lineStep) {
    if (!HasFont(font)) {
        ReportMissingFont(font);
        return 0;
    }
    if (text == nullptr) return 0;
    const std::vector<Line> lines = WrapLines(font, FilteredForDrawing(text), width, indent);
    int used = 0, lastHeight = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        int w = 0, h = 0, baseline = 0;
        MeasureText(font, lines[i].text, w, h, baseline);
        // Unlike DrawText, y is the top of the block, so each line's own baseline is added before
        // drawing.
        DrawLine(x, y + used + baseline, *fonts_[font], hue, lines[i].text, target, clip, true);
        lastHeight = h;
        if (i + 1 < lines.size()) used += lineStep != 0 ? lineStep : h;
    }
    // `used` covers the lines before the last, so the last is added here. Two 12-pixel lines
    // return 24 with lineStep 0, and 20 with lineStep 10.
    return lineStep != 0 ? lineStep + used : used + lastHeight;
}

bool CFontTable::DrawTextEllipsis(int x, int y, int font, int hue, const char* text,
                                  const TextTarget& target, const ClipRect& clip) {
    if (!HasFont(font)) {
        ReportMissingFont(font);
        return false;
    }
    DrawLine(x, y, *fonts_[font], hue,
             CutWithEllipsis(font, FilteredForDrawing(text), clip.right - x), target, clip, false);
    return true;
}

std::string CFontTable::CutWithEllipsis(int font, std::string line, int room) const {
    if (TextWidth(font, static_cast<int>(line.size()), line) <= room) return line;
    const int dots = 3 * GlyphWidth(font, '.');
    // Ten 6-pixel characters with 2-pixel dots in a room of 50 shrink to seven, as 42 + 6 fits and
    // 48 + 6 does not. When even the dots are too wide, the text empties and "..." is returned
    // alone.
    while (!line.empty() && TextWidth(font, static_cast<int>(line.size()), line) + dots > room)
        line.pop_back();
    return line + "...";
}

int CFontTable::DrawTextInBox(const ClipRect& box, int font, int hue, const char* text,
                              int lineStep, const TextTarget& target) {
    if (!HasFont(font)) {
        ReportMissingFont(font);
        return 0;
    }
    if (text == nullptr || box.right <= box.left) return 0;
    const std::string filtered = FilteredForDrawing(text);
    const std::vector<Line> lines = WrapLines(font, filtered, box.right - box.left, 0);
    int w = 0, lineHeight = 0, baseline = 0;
    // A fixed sample gives every line the same height and baseline, whatever letters it holds.
    MeasureText(font, "Aq", w, lineHeight, baseline);
    const int step = lineStep > 0 ? lineStep : lineHeight;
    // As many lines as the box holds whole, at least one.
    int shown = 1;
    // The test asks whether one more line would fit. With height 40 and both step and line height
    // 12, it stops at 3 lines, since a fourth would need 48; the block of 36 then starts 2 pixels
    // below the top.
    while (shown < static_cast<int>(lines.size()) &&
           shown * step + lineHeight <= box.bottom - box.top)
        ++shown;
    const int blockHeight = (shown - 1) * step + lineHeight;
    int y = box.top + std::max(0, (box.bottom - box.top - blockHeight) / 2);
    for (int i = 0; i < shown; ++i, y += step) {
        std::string line = lines[static_cast<size_t>(i)].text;
        // The last line that fits carries the rest of the text, cut where the box ends.
        if (i == shown - 1 && shown < static_cast<int>(lines.size()))
            line = filtered.substr(lines[static_cast<size_t>(i)].start);
        DrawLine(box.left, y + baseline, *fonts_[font], hue,
                 CutWithEllipsis(font, line, box.right - box.left), target, box, false);
    }
    return shown;
}

void CFontTable::LocateChar(int font, int position, const char* text, int width, int& x,
                            int& y) const {
    x = y = 0;
    if (!HasFont(font) || text == nullptr) return;
    const std::vector<Line> lines = WrapLines(font, FilteredForDrawing(text), width, 0);
    const size_t pos = position < 0 ? 0 : static_cast<size_t>(position);
    int above = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const bool last = i + 1 == lines.size();
        // A position up to the next line's start belongs here (the dropped space included).
        if (last || pos < lines[i + 1].start) {
            // Capping at the line's length puts a dropped space, or a position past the text, at
            // the line's end. For "ab cd" split at 0 and 3, position 2 lands after "b" and
            // position 4 after "c" on the second line.
            const size_t before = std::min(pos - std::min(pos, line.start), line.text.size());
            x = TextWidth(font, static_cast<int>(before), line.text);
            y = above;
            return;
        }
        int w = 0, h = 0, b = 0;
        MeasureText(font, line.text, w, h, b);
        above += h;
    }
}

int CFontTable::CharsInBox(int font, const char* text, int width, int boxWidth,
                           int boxHeight) const {
    if (text == nullptr) return 0;
    // Counting down makes the first hit the largest count, at the price of wrapping the text again
    // for each try. Only the top of the character's line is compared with boxHeight, not its
    // bottom.
    for (int n = static_cast<int>(std::string_view(text).size()); n > 0; --n) {
        int x = 0, y = 0;
        LocateChar(font, n, text, width, x, y);
        if (x <= boxWidth && y <= boxHeight) return n;
    }
    return 0;
}
