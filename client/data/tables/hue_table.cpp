/*
 * Builds the hue table in layers. LoadHues blanks the entries, lays hues.mul over them, lets each
 * colour list overwrite its own range of hues, replaces unusable colour values and finally matches
 * the highlight colours. The order matters because each layer replaces what the one before left.
 * Hue numbers start at 1, so hue h sits at index h - 1. The two HSL conversions stand apart and
 * touch no table.
 */
#include "client/data/tables/hue_table.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "client/data/client_file_read.h"
#include "core/byte_order.h"

namespace {

// 3000 / 8 = 375 blocks of 708 bytes, 265500 in all.
constexpr size_t kHuesFileBytes =
    static_cast<size_t>(kClientHueCount / kHueBlockEntries) * kHueBlockBytes;
// A colour list is a few hundred short lines; anything near this is no colour list.
constexpr size_t kMaxColourListBytes = 1 << 20;

// Says which lines of a colour list are no colour (blank lines are allowed): the first such
// line's number and how many there are, or "" when every line is a colour.
std::string MalformedColourLines(const std::string& text) {
    // Blank lines count towards number, so the line reported is the real line of the file.
    int first = 0, count = 0, number = 0;
    for (size_t at = 0; at < text.size();) {
        size_t eol = text.find('\n', at);
        if (eol == std::string::npos) eol = text.size();
        const std::string row = text.substr(at, eol - at);
        // Without a final newline this lands one past the end of the text, which ends the loop.
        at = eol + 1;
        ++number;
        if (row.find_first_not_of(" \t\r") == std::string::npos) continue;
        int r, g, b;
        // The same pattern as in ReadColourList, so both agree on what a colour is. sscanf counts
        // converted numbers only, so the closing bracket isn't checked.
        if (std::sscanf(row.c_str(), "(%d,%d,%d)", &r, &g, &b) == 3) continue;
        if (count++ == 0) first = number;
    }
    if (count == 0) return "";
    std::string what = "line " + std::to_string(first);
    if (count > 1) what += " and " + std::to_string(count - 1) + " more";
    return what + (count > 1 ? " are" : " is") + " not (red,green,blue)";
}

// A missing hues.mul is written anew with the blank table.
void WriteBlankHues(const HueTable& table, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // When the file can't be created, the blank table in memory still serves.
    if (!f) return;
    std::vector<u8> out;
    for (int i = 0; i < kClientHueCount; ++i) {
        // Each group of 8 records begins with a four-byte header, written as zero.
        if (i % kHueBlockEntries == 0) out.insert(out.end(), 4, 0);
        const char* name = table.entries[i].name;
        // 68 zero bytes cover the 32 colours, the start and the end; with the 20 name bytes they
        // complete a record of 88.
        out.insert(out.end(), 68, 0);
        out.insert(out.end(), name, name + 20);
    }
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
}

// Zeroes the field first so no tail of an older name stays. A name of 20 characters or more fills
// it without a terminator.
void SetName(HueEntry& e, const char* name) {
    std::memset(e.name, 0, sizeof e.name);
    std::memcpy(e.name, name, strnlen(name, sizeof e.name));
}

void BlankTable(HueTable& table) {
    for (HueEntry& e : table.entries) {
        e = HueEntry{};
        SetName(e, "Blank Color");
    }
}

// The hue number after a list's range: the next list's first hue, or past the table.
int RangeEnd(const ColourListInfo& list) {
    // The end is exclusive. Neutrals start at 1800 and the next list at 2000, so they may fill
    // 1800 to 1999; the last list runs up to hue 3000.
    const auto& lists = ColourLists();
    for (size_t i = 0; i + 1 < lists.size(); ++i)
        if (lists[i].firstHue == list.firstHue) return lists[i + 1].firstHue;
    return kClientHueCount + 1;
}

}  // namespace

const std::vector<ColourListInfo>& ColourLists() {
    // Keep these in ascending order of first hue: RangeEnd takes the next entry's first hue as the
    // limit. The first hue also identifies the skin and hair lists, so it must be unique.
    static const std::vector<ColourListInfo> lists = {
        {"skinhue.txt", kSkinHueFirst, nullptr},
        {"hairhue.txt", kHairHueFirst, nullptr},
        {"pinkpur.txt", 1200, "Pinks"},
        {"blues.txt", 1300, "Blues"},
        {"greens.txt", 1400, "Greens"},
        {"oranges.txt", 1500, "Oranges"},
        {"reds.txt", 1600, "Reds"},
        {"yellows.txt", 1700, "Yellows"},
        {"neutrals.txt", 1800, "Neutrals"},
        {"snakes.txt", 2000, "Snakes"},
        {"birds.txt", 2100, "Birds"},
        {"slimes.txt", 2200, "Slimes"},
        {"animals.txt", 2300, "Animals"},
        {"metals.txt", 2400, "Metals"},
    };
    return lists;
}

HueTable::HueTable() : entries(kClientHueCount) {}

const HueEntry* HueTable::Hue(int number) const {
    return number >= 1 && number <= kClientHueCount ? &entries[number - 1] : nullptr;
}

HueEntry* HueTable::MutableHue(int number) {
    return number >= 1 && number <= kClientHueCount ? &entries[number - 1] : nullptr;
}

// Drops the three low bits of each channel: (255, 128, 8) becomes 31, 16, 1, packed as 0x7E01. Red
// and green aren't masked, so callers must pass 0 to 255 or the value spills into higher bits.
u16 PackRgb555(int red, int green, int blue) {
    return static_cast<u16>((red / 8) << 10 | (green / 8) << 5 | ((blue >> 3) & 31));
}

void ReadHuesImage(HueTable& table, const u8* bytes, size_t size) {
    size_t at = 0;
    for (int i = 0; i < kClientHueCount; ++i) {
        if (i % kHueBlockEntries == 0) at += 4;
        // Stops at the first record that doesn't fit whole; the entries from there on keep what
        // they held, which is the blank hue when LoadHues calls.
        if (at + kHueEntryBytes > size) return;
        HueEntry& e = table.entries[i];
        const u8* p = bytes + at;
        for (int c = 0; c < 32; ++c)
            e.colours[c] = LoadLe16(p + 2 * c);
        e.start = LoadLe16(p + 64);
        e.end = LoadLe16(p + 66);
        std::memcpy(e.name, p + 68, 20);
        // A hue with a start or an end colour gets no zero in its ramp: 0 becomes 1. A record with
        // both at 0 keeps its zeros at this stage.
        if (e.start != 0 || e.end != 0) {
            for (u16& c : e.colours)
                if (c == 0) c = 1;
        }
        at += kHueEntryBytes;
    }
}

// Fills the 32 colours by stepping each channel evenly from start to end. A hue outside the table
// is ignored.
void SetHueRamp(HueTable& table, int hue, u16 startColour, u16 endColour, const char* name) {
    HueEntry* e = table.MutableHue(hue);
    if (!e) return;
    SetName(*e, name);
    e->start = startColour;
    e->end = endColour;
    const int shifts[3] = {10, 5, 0};
    double from[3], step[3];
    for (int k = 0; k < 3; ++k) {
        // The 5-bit channels are scaled to 8 bits because PackRgb555 divides them again.
        from[k] = ((startColour >> shifts[k]) & 31) * 8;
        // Dividing by 32 rather than 31 stops the ramp one step short of the end: red from 0 to
        // 248 steps by 7.75, so the last colour has 240, which packs to 30 and not 31.
        step[k] = (((endColour >> shifts[k]) & 31) * 8 - from[k]) / 32.0;
    }
    for (int i = 0; i < 32; ++i) {
        e->colours[i] = PackRgb555(static_cast<int>(from[0] + i * step[0]),
                                   static_cast<int>(from[1] + i * step[1]),
                                   static_cast<int>(from[2] + i * step[2]));
    }
}

int ReadColourList(HueTable& table, const ColourListInfo& list, const std::string& text,
                   HueGroups* groups) {
    const int end = RangeEnd(list);
    int next = list.firstHue;
    int line = 0;
    if (groups) {
        groups->starts.assign(1, 0);
        groups->hueCount = 0;
    }
    size_t at = 0;
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        if (eol == std::string::npos) eol = text.size();
        const std::string row = text.substr(at, eol - at);
        at = eol + 1;
        int r, g, b;
        if (std::sscanf(row.c_str(), "(%d,%d,%d)", &r, &g, &b) != 3) continue;
        // Black separates groups only in the skin and hair lists; elsewhere it is a colour like
        // the others. After three colours a separator records offset 3, and it uses up no hue.
        if (groups && r == 0 && g == 0 && b == 0) {
            groups->starts.push_back(next - list.firstHue);
            continue;
        }
        // The list stops at the next list's first hue.
        if (next >= end) break;
        // Clamping keeps out-of-range text from spilling between channels in PackRgb555.
        auto clamp = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
        const u16 colour = PackRgb555(clamp(r), clamp(g), clamp(b));
        char name[32];
        // Group hues are numbered from 0 within their list, as in "Blues #0"; skin and hair carry
        // the hue number, as in "SkinHue #1001".
        if (list.group) {
            std::snprintf(name, sizeof name, "%s #%d", list.group, line);
        } else {
            std::snprintf(name, sizeof name, "%s #%d",
                          list.firstHue == kSkinHueFirst ? "SkinHue" : "HairHue", next);
        }
        // Starting at 1 rather than 0 marks the hue as used even when its colour is black.
        SetHueRamp(table, next, 1, colour, name);
        // This only appends; LoadHues empties the vector before a new load.
        if (list.firstHue == kSkinHueFirst) table.skinColours.push_back(colour);
        ++next;
        ++line;
    }
    if (groups) groups->hueCount = next - list.firstHue;
    return next - list.firstHue;
}

// Compares squared distances to each ramp's end colour, over hues 1 to 1000 only, so those filled
// by the colour lists are never chosen. Ties keep the lower number, and 0 means that no hue in the
// range is in use.
int FindNearestHue(const HueTable& table, u32 colour) {
    const int wr = (colour >> 16) & 0xFF, wg = (colour >> 8) & 0xFF, wb = colour & 0xFF;
    int best = 0;
    // Above the greatest possible distance, 3 * 255 * 255 = 195075, so the first used hue is
    // always accepted.
    long bestDistance = 320000;
    for (int h = 1; h <= 1000; ++h) {
        const HueEntry& e = table.entries[h - 1];
        if (e.start == 0 && e.end == 0) continue;
        const long dr = ((e.end >> 10) & 31) * 8 - wr;
        const long dg = ((e.end >> 5) & 31) * 8 - wg;
        const long db = (e.end & 31) * 8 - wb;
        const long d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = h;
        }
    }
    return best;
}

void LoadHues(HueTable& table, const std::string& dir, const u32* highlightColours) {
    table.skinColours.clear();
    const std::string huesPath = dir + "hues.mul";
    std::string bytes;
    BlankTable(table);
    switch (ReadClientFile(huesPath, kHuesFileBytes, true, bytes, "every hue is blank")) {
        case ClientFileRead::kRead:
            ReadHuesImage(table, reinterpret_cast<const u8*>(bytes.data()), bytes.size());
            if (bytes.size() < kHuesFileBytes) {
                ReportShortClientFile(huesPath, bytes.size(), kHuesFileBytes,
                                      "the hues past its end are blank");
            }
            break;
        case ClientFileRead::kMissing:
            WriteBlankHues(table, huesPath);
            break;
        case ClientFileRead::kFailed:  // reported; nothing is written over what stands there
            break;
    }
    for (const ColourListInfo& list : ColourLists()) {
        std::string text;
        if (ReadClientFile(dir + list.file, kMaxColourListBytes, false, text,
                           "its hues stay as hues.mul gives them") != ClientFileRead::kRead) {
            continue;
        }
        // Only skin and hair record groups; the null for the others also turns off the black
        // separator.
        HueGroups* groups = list.firstHue == kSkinHueFirst   ? &table.skinGroups
                            : list.firstHue == kHairHueFirst ? &table.hairGroups
                                                             : nullptr;
        ReadColourList(table, list, text, groups);
        const std::string malformed = MalformedColourLines(text);
        if (!malformed.empty()) {
            ReportDamagedClientFile(dir + list.file, malformed, "those lines are skipped");
        }
    }
    // Runs after all the lists so it covers every source: colours end up within 1 to 0x7FFF.
    for (HueEntry& e : table.entries)
        for (u16& c : e.colours)
            if (c == 0 || (c & 0x8000)) c = 1;
    // The array is read at indices 1 to 6, so it needs at least seven elements. A zero entry keeps
    // the default highlight hue.
    if (highlightColours) {
        for (int i = 1; i <= 6; ++i)
            if (highlightColours[i] != 0)
                table.highlightHues[i] =
                    static_cast<u16>(FindNearestHue(table, highlightColours[i]));
    }
}

void RgbToHsl(int red, int green, int blue, double& hue, double& lightness, double& saturation) {
    // Dividing by 256 keeps each channel below 1, so 2 - mx - mn can't reach zero.
    const double r = red / 256.0, g = green / 256.0, b = blue / 256.0;
    const double mx = std::fmax(r, std::fmax(g, b)), mn = std::fmin(r, std::fmin(g, b));
    lightness = (mx + mn) / 2;
    // Greys return early because the spread d would be a zero divisor below.
    if (mx == mn) {
        hue = saturation = 0;
        return;
    }
    const double d = mx - mn;
    saturation = lightness <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    if (r == mx) {
        hue = (g - b) / d;
    } else if (g == mx) {
        hue = 2 + (b - r) / d;
    } else {
        hue = 4 + (r - g) / d;
    }
    hue *= 60;
    // Brings negative angles into 0 to 360: (255, 0, 128) gives about -30 and becomes about 330.
    if (hue < 0) hue += 360;
}

void HslToRgb(double& red, double& green, double hue, double lightness, double saturation,
              double& blue) {
    auto small = [](double v) { return std::fabs(v) < 0.001; };
    if (small(saturation)) {
        red = green = blue = lightness;
        return;
    }
    // m2 is the value of the strongest channel and m1 of the weakest: lightness 0.5 with
    // saturation 1 gives 1 and 0.
    const double m2 = lightness <= 0.5 ? lightness * (1 + saturation)
                                       : lightness + saturation - lightness * saturation;
    const double m1 = 2 * lightness - m2;
    bool setR = false, setG = false, setB = false;
    // This chain assigns the weakest channel and the next one the strongest. Their sectors never
    // pick the same channel, so exactly one flag stays unset for the tangent step below.
    if (hue < 120) {
        green = m1, setG = true;
    } else if (hue < 240) {
        blue = m1, setB = true;
    } else {
        red = m1, setR = true;
    }
    if (hue < 60 || hue >= 300) {
        blue = m2, setB = true;
    } else if (hue < 180) {
        red = m2, setR = true;
    } else {
        green = m2, setG = true;
    }
    // The remaining channel is found from the tangent of the hue angle. At hue 90 the tangent is
    // huge, so blue comes out midway between red and green.
    const double t = std::tan(hue * 3.14159265359 / 180), k = std::sqrt(3.0);
    if (!setB) {
        blue = small(t) ? red : ((green / 2 + red / 2) * t + (k / 2) * red - (k / 2) * green) / t;
    } else if (!setG) {
        green = small(t - k) ? blue : ((red / 2 - blue) * t + (k / 2) * red) / (k / 2 - t / 2);
    } else if (!setR) {
        red = small(t + k) ? blue : ((k / 2) * green + (blue - green / 2) * t) / (t / 2 + k / 2);
    }
}

HueTable& TheHueTable() {
    static HueTable table;
    return table;
}
