#include "tools/content_builder/effect_art.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/content_builder/art_files.h"
#include "tools/content_builder/tile_set.h"

namespace {

using namespace demo_effects;

struct Rgb {
    int r, g, b;
};

// 5-5-5 from channels 0-31; never 0, which is see-through.
u16 Pixel(Rgb c) {
    auto clamp = [](int v) { return std::clamp(v, 0, 31); };
    const u16 p = static_cast<u16>(clamp(c.r) << 10 | clamp(c.g) << 5 | clamp(c.b));
    return p == 0 ? u16{1} : p;
}

u32 Hash(int x, int y, int salt) {
    u32 h = static_cast<u32>(x) * 73856093u ^ static_cast<u32>(y) * 19349663u ^
            static_cast<u32>(salt) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Smooth value noise in 0..1 over cells of `cell` pixels; the same on every build.
double Noise(double x, double y, int cell, int salt) {
    const double fx = x / cell, fy = y / cell;
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const double tx = fx - ix, ty = fy - iy;
    auto corner = [&](int cx, int cy) { return (Hash(cx, cy, salt) & 0xFFFF) / 65535.0; };
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double a = corner(ix, iy) + (corner(ix + 1, iy) - corner(ix, iy)) * smooth(tx);
    const double b =
        corner(ix, iy + 1) + (corner(ix + 1, iy + 1) - corner(ix, iy + 1)) * smooth(tx);
    return a + (b - a) * smooth(ty);
}

struct Canvas {
    int width, height;
    std::vector<u16> pixels;
    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
    void Set(int x, int y, u16 c) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<size_t>(y) * width + x] = c;
    }
    u16 At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    std::vector<u8> StaticRecord() const { return EncodeStaticArt(pixels.data(), width, height); }
};

// Fire by its heat, 0 (smoke) to 1 (white core).
Rgb FireColour(double heat) {
    if (heat > 0.8) return {31, 31, 22};
    if (heat > 0.6) return {31, 27, 8};
    if (heat > 0.42) return {31, 19, 3};
    if (heat > 0.26) return {27, 10, 2};
    if (heat > 0.14) return {17, 5, 2};
    const int grey = 9 + static_cast<int>(heat * 40);
    return {grey, grey - 1, grey - 1};
}

// Frame `k` of an `n`-frame explosion of a width x height picture standing on its bottom
// row: a ball of fire that swells, then cools to smoke that rises and breaks apart.
Canvas ExplosionFrame(int width, int height, int k, int n, int salt) {
    Canvas c(width, height);
    const double t = n > 1 ? static_cast<double>(k) / (n - 1) : 0;
    const double grow = std::min(1.0, t * 2.8);
    const double fullRadius = width * 0.46;
    const double radius = fullRadius * (0.25 + 0.75 * std::sqrt(grow));
    const double cool = std::max(0.0, (t - 0.3) / 0.7);
    const double cx = width / 2.0;
    const double cy = height - fullRadius - 2 - cool * height * 0.18;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Squashed a little: the ball sits on the ground.
            const double dx = (x + 0.5 - cx) / radius, dy = (y + 0.5 - cy) / (radius * 0.92);
            const double rough = Noise(x, y - k * 3, 5, salt + k) - 0.5;
            const double d = std::sqrt(dx * dx + dy * dy) + rough * 0.35;
            if (d >= 1) continue;
            // Late frames break into wisps.
            if (Noise(x, y, 4, salt * 7 + k) < cool * 0.8 - 0.2 + d * 0.3) continue;
            const double heat = (1 - d) * (1.15 - cool * 1.1) + (Hash(x, y, salt + k) % 5) * 0.01;
            c.Set(x, y, Pixel(FireColour(heat)));
        }
    }
    // Sparks thrown out while it swells.
    if (t > 0 && t < 0.7) {
        for (int s = 0; s < 14; ++s) {
            const double a = (Hash(s, 1, salt) % 628) / 100.0;
            const double reach = radius * (1.0 + (Hash(s, 2, salt) % 40) / 100.0);
            const int x = static_cast<int>(cx + std::cos(a) * reach);
            const int y = static_cast<int>(cy + std::sin(a) * reach * 0.92);
            c.Set(x, y, Pixel({31, 28, 12}));
        }
    }
    return c;
}

// The fireball flying left: a bright head and a flickering tail of flame behind it.
Canvas FireballFrame(int k) {
    constexpr int kWidth = 40, kHeight = 22;
    Canvas c(kWidth, kHeight);
    const double hx = 11, hy = kHeight / 2.0, headRadius = 8;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double dy = y + 0.5 - hy;
            // The tail narrows from the head's width to a point at the right edge.
            const double along = (x + 0.5 - hx) / (kWidth - hx);
            const double half = along <= 0 ? headRadius : headRadius * (1 - along) * 0.9;
            const double dx = x + 0.5 - hx;
            const double head = std::sqrt(dx * dx + dy * dy) / headRadius;
            const double tail = along > 0 && half > 0 ? std::abs(dy) / half : 2;
            const double flicker = (Noise(x + k * 5, y, 4, 31) - 0.5) * 0.5;
            const double d = std::min(head, tail + along * 0.6) + flicker;
            if (d >= 1) continue;
            const double heat = (1 - d) * (1.1 - std::max(0.0, along) * 0.7);
            c.Set(x, y, Pixel(FireColour(0.2 + heat * 0.85)));
        }
    }
    return c;
}

// The arrow in flight, its head to the left: steel head, wooden shaft, fletching.
Canvas ArrowPicture() {
    constexpr int kWidth = 32, kHeight = 7;
    Canvas c(kWidth, kHeight);
    const int mid = kHeight / 2;
    for (int x = 0; x < 6; ++x)
        for (int y = mid - x / 2; y <= mid + x / 2; ++y)
            c.Set(x, y, Pixel(y < mid ? Rgb{26, 26, 28} : Rgb{18, 18, 21}));
    for (int x = 6; x < kWidth - 1; ++x) {
        c.Set(x, mid, Pixel({19, 13, 7}));
        if (x % 5 == 0) c.Set(x, mid, Pixel({16, 11, 6}));
    }
    for (int x = kWidth - 9; x < kWidth; ++x) {
        const int spread = 1 + (x - (kWidth - 9)) / 3;
        for (int s = 1; s <= spread && s <= mid; ++s) {
            const Rgb feather = s == spread ? Rgb{24, 4, 4} : Rgb{28, 28, 26};
            c.Set(x, mid - s, Pixel(feather));
            c.Set(x, mid + s, Pixel(feather));
        }
    }
    return c;
}

// A trail's spark moving up: a bright head and glints trailing down that shift each frame.
Canvas TrailFrame(int k) {
    // Eight pixels wide, so that no scene that looks for an item-sized picture takes it.
    constexpr int kWidth = 8, kHeight = 32;
    Canvas c(kWidth, kHeight);
    const double cx = kWidth / 2.0;
    for (int y = 0; y < kHeight; ++y) {
        const double fade = static_cast<double>(y) / kHeight;
        const double half = y < 6 ? 1.5 + y * 0.4 : 3.5 * (1 - fade) + 0.5;
        for (int x = 0; x < kWidth; ++x) {
            const double d = std::abs(x + 0.5 - cx) / half;
            if (d >= 1) continue;
            const double glint = Noise(x, y + k * 4, 3, 57);
            if (y > 6 && glint < 0.25 + fade * 0.55) continue;
            const double bright = (1 - d) * (1 - fade * 0.8) + (glint - 0.5) * 0.3;
            const int v = static_cast<int>(bright * 32);
            c.Set(x, y, Pixel({12 + v, 10 + v, 2 + v / 2}));
        }
    }
    return c;
}

// A lightning bolt from the sky to its bottom middle: a jagged white core in a blue glow and
// a forked branch. Each frame takes another path.
GumpPicture LightningPicture(int k) {
    constexpr int kWidth = 56, kHeight = 180;
    GumpPicture p{kWidth, kHeight, std::vector<u16>(kWidth * kHeight, 0)};
    auto set = [&](int x, int y, u16 colour, bool over) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
        u16& at = p.pixels[static_cast<size_t>(y) * kWidth + x];
        if (over || at == 0) at = colour;
    };
    const u16 core = GumpRgb5(31, 31, 31), inner = GumpRgb5(22, 25, 31),
              outer = GumpRgb5(10, 12, 27);
    // The path: one x per row, walked in jagged segments to the middle of the bottom row.
    auto walk = [&](int x0, int y0, int y1, int x1, int salt, std::vector<int>& xs) {
        xs.assign(kHeight, -1);
        int y = y0;
        double x = x0;
        int seg = 0;
        while (y < y1) {
            const int length = 6 + static_cast<int>(Hash(seg, k, salt) % 9);
            const int yEnd = std::min(y1, y + length);
            // Drift toward the end point, with a sideways kick.
            const double kick = static_cast<int>(Hash(seg, k, salt + 1) % 13) - 6;
            const double toward = (x1 - x) * (yEnd - y) / std::max(1, y1 - y);
            const double xEnd = x + toward + kick * (y1 - yEnd) * 1.6 / kHeight;
            for (int yy = y; yy <= yEnd; ++yy)
                xs[yy] = static_cast<int>(std::lround(x + (xEnd - x) * (yy - y) / (yEnd - y)));
            x = xEnd;
            y = yEnd;
            ++seg;
        }
    };
    auto draw = [&](const std::vector<int>& xs, int width) {
        for (int y = 0; y < kHeight; ++y) {
            if (xs[y] < 0) continue;
            const int x = xs[y];
            const int prev = y > 0 && xs[y - 1] >= 0 ? xs[y - 1] : x;
            const int lo = std::min(x, prev), hi = std::max(x, prev);
            for (int xx = lo - width - 2; xx <= hi + width + 2; ++xx) {
                const int d = xx < lo ? lo - xx : (xx > hi ? xx - hi : 0);
                if (d <= width / 2)
                    set(xx, y, core, true);
                else if (d <= width)
                    set(xx, y, inner, false);
                else
                    set(xx, y, outer, false);
            }
        }
    };
    std::vector<int> main, branch;
    const int top = 8 + static_cast<int>(Hash(k, 0, 91) % 32);
    walk(top, 0, kHeight - 1, kWidth / 2, 101, main);
    // A branch leaves the bolt somewhere in its upper half and dies out beside it.
    const int from = 30 + static_cast<int>(Hash(k, 1, 91) % 60);
    const int side = Hash(k, 2, 91) % 2 ? 1 : -1;
    walk(main[from], from, from + 40, main[from] + side * 18, 202, branch);
    draw(branch, 0);
    draw(main, 1);
    return p;
}

}  // namespace

void AddEffectTiles(TileSet& tiles) {
    // A moving effect steps through as many graphics as its first one's layer byte counts.
    // Effects are never objects: their records carry no name.
    tiles.statics[kFireball].layer = kFireballFrames;
}

bool PaintsEffectArt(int graphic) {
    auto in = [graphic](int first, int count) {
        return graphic >= first && graphic < first + count;
    };
    return in(kExplosion, kExplosionFrames) || in(kBurst, kBurstFrames) ||
           in(kFireball, kFireballFrames) || in(kTrail, kTrailFrames) ||
           graphic == demo_tiles::kArrowMissile;
}

void AddEffectAnimations(std::vector<AnimRecord>& records) {
    for (auto [first, frames] : {std::pair{kExplosion, kExplosionFrames}, {kBurst, kBurstFrames}}) {
        AnimRecord& a = records[first];
        for (int i = 0; i < frames; ++i)
            a.frames[i] = static_cast<s8>(i);
        a.frameCount = static_cast<u8>(frames);
        a.interval = 1;
        a.startOffset = 1;  // an effect's first frame waits this many ticks
    }
}

void AddEffectArt(std::vector<IndexedRecord>& records) {
    auto put = [&](int graphic, const Canvas& c) {
        records[0x4000 + static_cast<size_t>(graphic)] = {true, c.StaticRecord(), 0};
    };
    for (int k = 0; k < kExplosionFrames; ++k)
        put(kExplosion + k, ExplosionFrame(64, 72, k, kExplosionFrames, 11));
    for (int k = 0; k < kBurstFrames; ++k)
        put(kBurst + k, ExplosionFrame(46, 52, k, kBurstFrames, 23));
    for (int k = 0; k < kFireballFrames; ++k)
        put(kFireball + k, FireballFrame(k));
    for (int k = 0; k < kTrailFrames; ++k)
        put(kTrail + k, TrailFrame(k));
    put(demo_tiles::kArrowMissile, ArrowPicture());
}

std::vector<u32> EffectGumpIds() {
    std::vector<u32> ids;
    for (u32 id = kLightningFirst; id <= kLightningLast; ++id)
        ids.push_back(id);
    return ids;
}

void AddEffectGumpArt(GumpArtWriter& writer) {
    for (u32 id : EffectGumpIds())
        writer.Add(id, LightningPicture(static_cast<int>(id - kLightningFirst)));
}
