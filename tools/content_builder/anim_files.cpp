#include "tools/content_builder/anim_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/byte_order.h"
#include "tools/content_builder/figure_art.h"
#include "tools/content_builder/tile_set.h"

namespace {

// A record's palette: entry 0 unused (the frame readers take it for nothing painted), then
// the record's commonest colours; `index` gives each colour of the record its entry.
struct RecordPalette {
    std::vector<u16> colours = std::vector<u16>(256, 0);
    size_t kept = 0;
    std::vector<u8> index = std::vector<u8>(32768, 0);
};

// The entry of a colour the palette had no room for: the nearest one it has.
u8 NearestEntry(const RecordPalette& palette, u16 colour) {
    int best = 1;
    long bestDistance = -1;
    for (size_t i = 1; i <= palette.kept; ++i) {
        auto d = [&](int shift) {
            const int a = (colour >> shift) & 31, b = (palette.colours[i] >> shift) & 31;
            return static_cast<long>((a - b) * (a - b));
        };
        const long distance = d(10) + d(5) + d(0);
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return static_cast<u8>(best);
}

// One frame in the record's layout, from its cell of the strip (the anchor in the middle of
// row kFigureAnchorY), cut to what it paints. An empty cell gives a frame without runs.
std::vector<u8> EncodeFrame(const FigureStrip& strip, int frame, const RecordPalette& palette) {
    const int width = kFigureFrameWidth, height = strip.picture.height;
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (strip.At(frame, x, y) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    const int anchorX = width / 2, anchorY = kFigureAnchorY;
    std::vector<u8> out;
    if (right < 0) {
        AppendLe16(out, 0);
        AppendLe16(out, 0);
        AppendLe16(out, 1);
        AppendLe16(out, 1);
        AppendLe32(out, 0x7FFF7FFF);
        return out;
    }
    AppendLe16(out, static_cast<u16>(anchorX - left));
    AppendLe16(out, static_cast<u16>(anchorY - (bottom + 1)));
    AppendLe16(out, static_cast<u16>(right - left + 1));
    AppendLe16(out, static_cast<u16>(bottom + 1 - top));
    for (int y = top; y <= bottom; ++y) {
        int x = left;
        while (x <= right) {
            if (strip.At(frame, x, y) == 0) {
                ++x;
                continue;
            }
            int n = 0;
            while (x + n <= right && strip.At(frame, x + n, y) != 0)
                ++n;
            const u32 xo = static_cast<u32>(x - anchorX) & 0x3FF;
            const u32 yo = static_cast<u32>(y - anchorY) & 0x3FF;
            AppendLe32(out, xo << 22 | yo << 12 | static_cast<u32>(n));
            for (int i = 0; i < n; ++i)
                out.push_back(palette.index[strip.At(frame, x + i, y) & 0x7FFF]);
            x += n;
        }
    }
    AppendLe32(out, 0x7FFF7FFF);
    return out;
}

// A record of rendered frames: the 255 commonest colours of its frames make its palette.
std::vector<u8> EncodeAnimation(const FigureStrip& strip) {
    static std::vector<u32> counts(32768, 0);
    std::vector<u16> used;
    for (u16 c : strip.picture.pixels) {
        if (c == 0) continue;
        if (counts[c & 0x7FFF]++ == 0) used.push_back(c & 0x7FFF);
    }
    std::vector<std::pair<u32, u16>> byCount;
    for (u16 c : used) {
        byCount.push_back({counts[c], c});
        counts[c] = 0;
    }
    std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    static RecordPalette palette;
    palette.kept = std::min<size_t>(255, byCount.size());
    std::fill(palette.colours.begin(), palette.colours.end(), u16{0});
    for (size_t i = 0; i < palette.kept; ++i)
        palette.colours[i + 1] = byCount[i].second;
    for (size_t i = 0; i < byCount.size(); ++i)
        palette.index[byCount[i].second] =
            i < palette.kept ? static_cast<u8>(i + 1) : NearestEntry(palette, byCount[i].second);
    std::vector<u8> out;
    for (u16 c : palette.colours)
        AppendLe16(out, c);
    AppendLe32(out, static_cast<u32>(strip.frames));
    std::vector<std::vector<u8>> encoded;
    for (int f = 0; f < strip.frames; ++f)
        encoded.push_back(EncodeFrame(strip, f, palette));
    u32 offset = static_cast<u32>(4 + 4 * strip.frames);
    for (const auto& frame : encoded) {
        AppendLe32(out, offset);
        offset += static_cast<u32>(frame.size());
    }
    for (const auto& frame : encoded)
        out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

// The figure part of a body or worn layer's animation number.
FigurePart PartOf(int body) {
    if (body == 401) return FigurePart::kFemaleBody;
    FigurePart part = FigurePart::kMaleBody;
    WornFigurePart(body, part);
    return part;
}

}  // namespace

const std::vector<int>& DemoHumanActions() {
    // Walking and running (1 and 3 with a two-handed weapon or a shield in hand), standing,
    // the gestures (5, 6, 32 the bow, 33 the salute, 34), war stance (7, 8) and walk (15),
    // the blows one- and two-handed (9-14), the shot (18), being hit (20), both deaths (21,
    // 22), riding (23-25) and its blows (26-29), the dodge (30) and the punch (31).
    static const std::vector<int> actions = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                             12, 13, 14, 15, 18, 20, 21, 22, 23, 24, 25, 26,
                                             27, 28, 29, 30, 31, 32, 33, 34};
    return actions;
}

int DemoActionFrames(int action) {
    if (action == 21 || action == 22) return 6;
    if ((action >= 9 && action <= 14) || action == 18 || action == 31) return 7;
    if ((action >= 26 && action <= 30) || action == 20) return 5;
    if (action == 5 || action == 6 || action == 32 || action == 33) return 5;
    if (action == 23 || action == 24) return 5;
    if (action == 34) return 2;
    if (action == 4 || action == 7 || action == 8 || action == 25) return 1;
    return 10;
}

u32 HumanAnimationId(int body, int action, int direction) {
    return AnimationId(body, action, direction);
}

u32 AnimationId(int body, int action, int direction) {
    if (body < 200) return static_cast<u32>(body * 110 + 5 * action + direction);
    if (body < 400) return static_cast<u32>(22000 + (body - 200) * 65 + 5 * action + direction);
    return static_cast<u32>(35000 + (body - 400) * 175 + 5 * action + direction);
}

const std::vector<DemoCreature>& DemoCreatures() {
    // Every action the client asks of each body, with the frames the server sends for it:
    // walking, running and standing as the world view picks them by body band (a sparrow runs
    // with 19; 150-399 stand with 2 and run with 1), both deaths (the corpse shows frame 3 or 5
    // of them), the gestures of the band, the strikes (below 150: 4-6; above: 5 and 6) and
    // being hit (10 and, while fleeing, 21 below 150; 7 above) and the small birds' dodge (15,
    // 16). The young wolf has every action of the grey wolf, frame for frame.
    static const std::vector<std::pair<int, int>> wolfActions = {
        {0, 5}, {1, 5}, {2, 1}, {3, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 6}, {9, 5}, {10, 3}, {12, 6}};
    static const std::vector<DemoCreature> creatures = {
        {6,
         {{0, 10}, {1, 1}, {2, 6}, {3, 6}, {4, 4}, {5, 4}, {6, 4}, {10, 4}, {11, 5}, {15, 3},
          {16, 3}, {17, 5}, {18, 5}, {19, 10}, {21, 7}}},
        {kDemoDeerBody,
         {{0, 10}, {1, 10}, {2, 1}, {3, 15}, {4, 20}, {5, 15}, {6, 20}, {7, 5}, {8, 15}, {12, 15}}},
        {kDemoWolfBody, wolfActions},
        {kDemoYoungWolfBody, wolfActions},
    };
    return creatures;
}

namespace {

Creature CreatureOf(int body) {
    if (body == kDemoDeerBody) return Creature::kDeer;
    if (body == kDemoWolfBody) return Creature::kWolf;
    if (body == kDemoYoungWolfBody) return Creature::kYoungWolf;
    return Creature::kSparrow;
}

// The pose a creature's action is drawn in, by the meaning its band gives the action.
CreaturePose CreaturePoseOf(int body, int action) {
    if (body < 150) {
        switch (action) {
            case 0: return CreaturePose::kWalk;
            case 19: return CreaturePose::kRun;
            case 2: return CreaturePose::kDie;
            case 3: return CreaturePose::kDieOther;
            case 4: case 5: case 6: return CreaturePose::kStrike;
            case 10: case 21: case 15: case 16: return CreaturePose::kHit;
            case 11: case 17: case 18: return CreaturePose::kLookAround;
            default: return CreaturePose::kStand;
        }
    }
    switch (action) {
        case 0: return CreaturePose::kWalk;
        case 1: return CreaturePose::kRun;
        case 3: return body < 200 ? CreaturePose::kGraze : CreaturePose::kLookAround;
        case 4: case 9: case 10: return CreaturePose::kLookAround;
        case 5: case 6: return CreaturePose::kStrike;
        case 7: return CreaturePose::kHit;
        case 8: return CreaturePose::kDie;
        case 12: return CreaturePose::kDieOther;
        default: return CreaturePose::kStand;
    }
}

}  // namespace

bool BuildDemoAnimations(std::vector<IndexedRecord>& records, std::string* error) {
    struct Body {
        int body;
        FigurePart part;
    };
    std::vector<Body> bodies = {{400, FigurePart::kMaleBody}, {401, FigurePart::kFemaleBody}};
    for (const WornAnimation& w : DemoWornAnimations())
        bodies.push_back({w.animation, PartOf(w.animation)});
    u32 highest = AnimationId(demo_tiles::kMountAnimation, 34, 4);
    for (const Body& b : bodies)
        highest = std::max(highest, HumanAnimationId(b.body, 34, 4));
    records.assign(highest + 1, IndexedRecord{});
    FigureStrip frames;
    for (const Body& b : bodies)
        for (int action : DemoHumanActions())
            for (int d = 0; d < 5; ++d) {
                if (!RenderHumanAction(b.part, action, DemoActionFrames(action), d, frames, error))
                    return false;
                records[HumanAnimationId(b.body, action, d)] = {true, EncodeAnimation(frames), 0};
            }
    // The mount under its rider: the horse walking, running and standing.
    for (int action : {23, 24, 25})
        for (int d = 0; d < 5; ++d) {
            const CreaturePose pose = action == 25   ? CreaturePose::kStand
                                      : action == 23 ? CreaturePose::kWalk
                                                     : CreaturePose::kRun;
            if (!RenderCreatureAction(Creature::kHorse, pose, DemoActionFrames(action), d, frames,
                                      error))
                return false;
            records[AnimationId(demo_tiles::kMountAnimation, action, d)] = {
                true, EncodeAnimation(frames), 0};
        }
    for (const DemoCreature& c : DemoCreatures())
        for (const auto& [action, count] : c.actions)
            for (int d = 0; d < 5; ++d) {
                if (!RenderCreatureAction(CreatureOf(c.body), CreaturePoseOf(c.body, action), count,
                                          d, frames, error))
                    return false;
                records[AnimationId(c.body, action, d)] = {true, EncodeAnimation(frames), 0};
            }
    return true;
}

const std::vector<IndexedRecord>& BuildDemoAnimations() {
    // Drawn once a process: the content builder and the tests ask for it more than once.
    static const std::vector<IndexedRecord> animations = BuiltOrExit(&BuildDemoAnimations);
    return animations;
}
