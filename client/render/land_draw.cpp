#include "client/render/land_draw.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZQ_LAND_AVX2 1
#endif

#include "client/data/cache/data_file_cache.h"
#include "client/data/pictures/back_buffer.h"
#include "client/data/pictures/pixel_format.h"
#include "client/render/land_tile.h"
#include "client/render/record_pixels.h"

namespace {

template <bool kGrey>
bool DrawLand(const BlitTarget& target, const u16* tile, size_t tilePixels, int x, int y,
              const ClipRect& clipIn) {
    if (tile == nullptr || tilePixels < kLandTilePixels) return false;
    if (target.pixels == nullptr) return true;
    const ClipRect clip = ClipToSize(clipIn, target.rowWidth, target.height);
    // Visible tile columns [c0, c1) and rows [r0, r1); 64 bits since x and y may be anywhere.
    const s64 c0 = std::max<s64>(s64{clip.left} - x, 0);
    const s64 c1 = std::min<s64>(kLandTileSize, s64{clip.right} - x);
    const s64 r0 = std::max<s64>(s64{clip.top} - y, 0);
    const s64 r1 = std::min<s64>(kLandTileSize - 1, s64{clip.bottom} - y);
    if (c0 >= c1 || r0 >= r1) return true;
    const LandDiamondTables& diamond = LandDiamond();
    const u16* grey = kGrey ? GreyTable() : nullptr;
    for (s64 r = r0; r < r1; ++r) {
        const s64 a = diamond.rowStart[r];
        const s64 from = std::max(a, c0);
        const s64 to = std::min<s64>(a + diamond.rowWidth[r], c1);
        if (from >= to) continue;
        const u16* src = tile + diamond.rowData[r] + (from - a);
        u16* dst = target.pixels + (y + r) * target.rowWidth + x + from;
        for (s64 i = 0; i < to - from; ++i)
            dst[i] = kGrey ? grey[src[i] & 0x7FFF] : src[i];
    }
    return true;
}

// The stored pixels of a land id (records are little-endian bytes with no alignment promised:
// one that is not the host's values in place is read into a buffer), null when the id is past the
// land range or its record is missing or shorter than a tile.
const u16* LandArtPixels(int id) {
    if (id < 0 || id >= 0x4000) return nullptr;
    s32 length = 0;
    const u8* record = GetArtRecord(id, &length);
    if (record == nullptr || length < static_cast<s32>(kLandTilePixels * 2)) return nullptr;
    static thread_local u16 tile[kLandTilePixels];
    return RecordPixels(tile, record, kLandTilePixels);
}

template <bool kGrey>
bool DrawLandArt(const BlitTarget& target, int graphic, int x, int y, const ClipRect& clip) {
    const u16* tile = LandArtPixels(graphic & 0x7FFF);
    if (tile == nullptr) tile = LandArtPixels(0);
    if (tile == nullptr) return false;
    return kGrey ? DrawLandPixelsGrey(target, tile, kLandTilePixels, x, y, clip)
                 : DrawLandPixels(target, tile, kLandTilePixels, x, y, clip);
}

// One edge of the triangle in 20.12 fixed point: screen x, light, texture u and v, each with
// its step per row.
struct Edge {
    s64 x = 0, light = 0, u = 0, v = 0;
    s64 dx = 0, dLight = 0, du = 0, dv = 0;
    void Step() {
        x += dx;
        light += dLight;
        u += du;
        v += dv;
    }
    // `rows` steps at once (the same sums: the steps are whole numbers).
    void Advance(s64 rows) {
        x += rows * dx;
        light += rows * dLight;
        u += rows * du;
        v += rows * dv;
    }
};

struct Corner {
    s64 x, y, light, u, v;
};

// (change << 12) / rows, rounded toward zero as integer division does, for rows > 0 and a
// change between two ints (under 2^33 either way). Through doubles, whose division is several
// times quicker than a 64-bit integer one: dividend (under 2^45) and divisor are exact in a
// double, and a true quotient that is not a whole number lies at least 1 / rows from the
// nearest one, farther than rounding can move a quotient of numbers under 2^53, so truncating
// the rounded quotient gives the same whole number.
inline s64 StepPerRow(s64 change, s64 rows) {
    return static_cast<s64>(static_cast<double>(change * 4096) / static_cast<double>(rows));
}

// The edge from `from` to `to`, starting `shift` pixels left of `from`. An edge without
// height is not stepped.
Edge MakeEdge(const Corner& from, const Corner& to, int shift) {
    Edge e;
    e.x = (from.x - shift) << 12;
    e.light = from.light << 12;
    e.u = from.u << 12;
    e.v = from.v << 12;
    const s64 dy = to.y - from.y;
    if (dy > 0) {
        e.dx = StepPerRow(to.x - from.x, dy);
        e.dLight = StepPerRow(to.light - from.light, dy);
        e.du = StepPerRow(to.u - from.u, dy);
        e.dv = StepPerRow(to.v - from.v, dy);
    }
    return e;
}

// 4096 / width for a row `width` pixels wide (positive): a division per row costs as much as
// shading a dozen pixels, and cells' rows are short, so the usual widths come from a table.
s64 StepOfWidth(s64 width) {
    static const auto table = [] {
        std::array<u16, 1024> t{};
        for (size_t w = 1; w < t.size(); ++w)
            t[w] = static_cast<u16>(4096 / w);
        return t;
    }();
    return width < static_cast<s64>(table.size()) ? table[static_cast<size_t>(width)]
                                                  : 4096 / width;
}

// A 555 texel with each channel scaled by (32 - level) / 32, rounded down: red and blue
// scaled in one product (their products cannot meet), green in another.
inline u16 ShadeTexel(u32 texel, s64 level) {
    const u32 keep = static_cast<u32>(32 - level);
    const u32 redBlue = ((texel & 0x7C1F) * keep >> 5) & 0x7C1F;
    const u32 green = ((texel & 0x03E0) * keep >> 5) & 0x03E0;
    return static_cast<u16>(redBlue | green);
}

// Pixels dst[0..steps] of a textured row: texture position (u, v) and light in 20.12 fixed
// point, each moving by its step per pixel. `kClamp` keeps the position inside the texture
// and the light inside the shade range, for the rare row whose ends leave them.
template <bool kGrey, bool kClamp>
void FillSpan(u16* dst, s64 steps, const u16* texels, int rowShift, s64 side, const u16* grey,
              s64 light, s64 u, s64 v, s64 dLight, s64 du, s64 dv) {
    for (s64 i = 0; i <= steps; ++i, light += dLight, u += du, v += dv) {
        s64 tu = u >> 12, tv = v >> 12, level = light >> 12;
        if (kClamp) {
            tu = std::clamp<s64>(tu, 0, side - 1);
            tv = std::clamp<s64>(tv, 0, side - 1);
            level = std::clamp<s64>(level, 0, 31);
        }
        u16 texel = texels[(tv << rowShift) + tu];
        if (kGrey) texel = grey[texel & 0x7FFF];
        dst[i] = ShadeTexel(texel, level);
    }
}

#if defined(__SSE2__)
// A straight run in 32-bit lanes: the step in every lane, then {0, step, 2 step, 3 step}
// made from it without a multiply (wrapping as 32-bit values do; lanes past a row's end are
// never used).
__m128i Splat(s64 value) {
    return _mm_set1_epi32(static_cast<s32>(value));
}
__m128i Ramp(__m128i step) {
    const __m128i odd = _mm_setr_epi32(0, -1, 0, -1), high = _mm_setr_epi32(0, 0, -1, -1);
    return _mm_add_epi32(_mm_and_si128(step, odd), _mm_and_si128(_mm_add_epi32(step, step), high));
}

// The texel at the index in 16-bit lane `k`, turned grey for kGrey.
template <bool kGrey, int k>
[[gnu::always_inline]] inline int FetchTexel(const u16* texels, const u16* grey, __m128i index) {
    const u16 t = texels[_mm_extract_epi16(index, k)];
    return kGrey ? grey[t & 0x7FFF] : t;
}
#endif

// A textured row's `count` pixels, eight at a time where the processor has 128-bit integer
// lanes: the positions and light of eight pixels step together, the texels are fetched one by
// one and all eight are shaded at once, exactly as ShadeTexel does. A row that is not a whole
// number of groups ends with a group that overlaps the one before it: its first pixels are
// written twice with the same values, which costs less than writing a part of a group. Only
// for rows whose positions and light stay inside the texture and the shade range (so every
// value fits 32 bits). A row of four to seven pixels is one group covering it from both ends.
// Answers how many pixels it wrote: all of them, or none for a row of fewer than four
// (cheaper pixel by pixel than the lanes' setup) or where there are no such lanes.
template <bool kGrey>
[[gnu::always_inline]] inline s64 FillSpanByEights(u16* dst, s64 count, const u16* texels,
                                                   int rowShift, const u16* grey, s64 light, s64 u,
                                                   s64 v, s64 dLight, s64 du, s64 dv) {
#if defined(__SSE2__)
    if (count < 4) return 0;
    // The light lanes carry its distance below the top of the shade range, (32 << 12) + 4095
    // - light: shifted right by 12 that is 32 - level, the factor a channel is scaled by.
    const s64 dDark = -dLight;
    const __m128i du1 = Splat(du), dv1 = Splat(dv), dDark1 = Splat(dDark);
    const __m128i du4 = _mm_slli_epi32(du1, 2), dv4 = _mm_slli_epi32(dv1, 2);
    const __m128i dDark4 = _mm_slli_epi32(dDark1, 2);
    // The first four pixels' values are carried from group to group, the next four's made
    // from them: fewer values live across the loop.
    __m128i uLo = _mm_add_epi32(Splat(u), Ramp(du1)), vLo = _mm_add_epi32(Splat(v), Ramp(dv1));
    __m128i lLo = _mm_add_epi32(Splat((s64{32} << 12) + 4095 - light), Ramp(dDark1));
    const __m128i rowBits = _mm_cvtsi32_si128(rowShift);
    const __m128i redBlueBits = _mm_set1_epi16(0x7C1F), greenBits = _mm_set1_epi16(0x03E0);
    // The eight pixels whose positions and light are in the lanes, shaded.
    auto shade = [&](__m128i uLo, __m128i vLo, __m128i lLo, __m128i uHi, __m128i vHi, __m128i lHi) {
        auto texelIndex = [&](__m128i vs, __m128i us) {
            return _mm_add_epi32(_mm_sll_epi32(_mm_srai_epi32(vs, 12), rowBits),
                                 _mm_srai_epi32(us, 12));
        };
        // A texture has at most 128 x 128 texels: the indices fit 16-bit lanes, from which
        // each comes out ready to use.
        const __m128i index = _mm_packs_epi32(texelIndex(vLo, uLo), texelIndex(vHi, uHi));
        // Straight into the lanes: eight small stores read back as one vector would stall.
        __m128i t = _mm_cvtsi32_si128(FetchTexel<kGrey, 0>(texels, grey, index));
        t = _mm_insert_epi16(t, (FetchTexel<kGrey, 1>(texels, grey, index)), 1);
        t = _mm_insert_epi16(t, (FetchTexel<kGrey, 2>(texels, grey, index)), 2);
        t = _mm_insert_epi16(t, (FetchTexel<kGrey, 3>(texels, grey, index)), 3);
        t = _mm_insert_epi16(t, (FetchTexel<kGrey, 4>(texels, grey, index)), 4);
        t = _mm_insert_epi16(t, (FetchTexel<kGrey, 5>(texels, grey, index)), 5);
        t = _mm_insert_epi16(t, (FetchTexel<kGrey, 6>(texels, grey, index)), 6);
        t = _mm_insert_epi16(t, (FetchTexel<kGrey, 7>(texels, grey, index)), 7);
        // 32 - level in 16-bit lanes (1 to 32), times 1024 (at most 0x8000, still 16 bits):
        // the high half of its product with twice the channel bits is their product over 32,
        // as ShadeTexel takes it, red and blue in one product and green in another.
        const __m128i keep =
            _mm_slli_epi16(_mm_packs_epi32(_mm_srai_epi32(lLo, 12), _mm_srai_epi32(lHi, 12)), 10);
        auto scaled = [&](__m128i bits) {
            return _mm_and_si128(_mm_mulhi_epu16(_mm_slli_epi16(_mm_and_si128(t, bits), 1), keep),
                                 bits);
        };
        return _mm_or_si128(scaled(redBlueBits), scaled(greenBits));
    };
    if (count < 8) {
        // Four to seven pixels: the first four in the low lanes, the last four in the high
        // ones, the two halves written where they belong (overlapping by the same values).
        const s64 last4 = count - 4;
        const __m128i shaded =
            shade(uLo, vLo, lLo, _mm_add_epi32(uLo, Splat(last4 * du)),
                  _mm_add_epi32(vLo, Splat(last4 * dv)), _mm_add_epi32(lLo, Splat(last4 * dDark)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), shaded);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + last4),
                         _mm_unpackhi_epi64(shaded, shaded));
        return count;
    }
    for (s64 at = 0;;) {
        const __m128i uHi = _mm_add_epi32(uLo, du4), vHi = _mm_add_epi32(vLo, dv4);
        const __m128i lHi = _mm_add_epi32(lLo, dDark4);
        const __m128i shaded = shade(uLo, vLo, lLo, uHi, vHi, lHi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at), shaded);
        at += 8;
        if (at >= count) break;
        if (count - at >= 8) {
            uLo = _mm_add_epi32(uHi, du4), vLo = _mm_add_epi32(vHi, dv4);
            lLo = _mm_add_epi32(lHi, dDark4);
        } else {
            // The last group, ending at the row's end: the next group's lanes taken back by
            // the pixels it would have run past the end (every value fits 32 bits, so the
            // wrapping sums are exact).
            const s64 back = at + 8 - count;
            at = count - 8;
            auto backBy = [&](__m128i lanes, __m128i step4, s64 step) {
                return _mm_sub_epi32(_mm_add_epi32(lanes, step4),
                                     _mm_set1_epi32(static_cast<s32>(back * step)));
            };
            uLo = backBy(uHi, du4, du), vLo = backBy(vHi, dv4, dv);
            lLo = backBy(lHi, dDark4, dDark);
        }
    }
    return count;
#else
    (void)dst, (void)count, (void)texels, (void)rowShift, (void)grey;
    (void)light, (void)u, (void)v, (void)dLight, (void)du, (void)dv;
    return 0;
#endif
}

// The columns of a row between edges at `leftX` and `rightX` (20.12 fixed point): its first
// column and width, and the columns [from, to] it draws, which are [first, first + width - 2]
// cut to the clip once; the values at `from` are those the walk from `first` reaches there.
// False when it draws none.
struct RowColumns {
    s64 first, width, from, to;
};
[[gnu::always_inline]] inline bool CutRow(s64 leftX, s64 rightX, const ClipRect& clip,
                                          RowColumns& row) {
    const s64 first = leftX >> 12, last = rightX >> 12;
    row.first = first;
    row.width = last - first + 1;
    if (row.width <= 0) return false;
    row.from = std::max<s64>(first, clip.left);
    row.to = std::min<s64>(last - 1, s64{clip.right} - 1);
    return row.from <= row.to;
}

// A triangle ready to walk: its corners top, middle and bottom, whether the middle one bends
// the left edge (the long edge is then on the right), the clip cut to the target and the
// texture's side.
struct TriangleWalk {
    Corner t, m, b;
    bool middleLeft;
    ClipRect clip;
    s64 side;
};

// Checks the texture and the target and orders the corners; false when nothing is filled.
[[gnu::always_inline]] inline bool PrepareTriangle(const BlitTarget& target,
                                                   const LandTexture& texture, TriVertex va,
                                                   TriVertex vb, TriVertex vc, int la, int lb,
                                                   int lc, const ClipRect& clipIn,
                                                   TriangleWalk& walk) {
    if (texture.texels == nullptr || (texture.sizeCode != 0 && texture.sizeCode != 1)) return false;
    const s64 side = s64{64} << texture.sizeCode;
    if (texture.texelCount < static_cast<size_t>(side * side)) return false;
    if (target.pixels == nullptr) return false;
    walk.clip = ClipToSize(clipIn, target.rowWidth, target.height);
    walk.side = side;

    auto corner = [&](TriVertex v, int light) {
        const s64 far = side - 1;
        const int tag = std::clamp(v.tag, 1, 4);
        return Corner{v.x, v.y, light, (tag == 2 || tag == 3) ? far : 0,
                      (tag == 3 || tag == 4) ? far : 0};
    };
    const Corner in[3] = {corner(va, la), corner(vb, lb), corner(vc, lc)};
    int top = 0, bottom = 0;
    for (int i = 1; i < 3; ++i) {
        if (in[i].y < in[top].y) top = i;
        if (in[i].y > in[bottom].y) bottom = i;
    }
    if (top == bottom) return false;  // all three on one row: nothing to fill
    const Corner& t = in[top];
    const Corner& b = in[bottom];
    const Corner& m = in[3 - top - bottom];
    walk.t = t, walk.m = m, walk.b = b;

    if (m.y == t.y) {
        walk.middleLeft = !(t.x < m.x);
    } else if ((t.x == b.x && m.x <= t.x) || (t.x == m.x && t.x < b.x) ||
               (m.y == b.y && m.x <= b.x)) {
        walk.middleLeft = true;
    } else {
        const s64 longSlope = StepPerRow(b.x - t.x, b.y - t.y);
        const s64 shortSlope = StepPerRow(m.x - t.x, m.y - t.y);
        walk.middleLeft = longSlope >= shortSlope;
    }
    return true;
}

// Walks the triangle's rows inside the clip, top to bottom, handing each row's y and its left
// and right edges to `draw`: down to the middle corner along the long edge and the first
// short one, then on to the bottom along the second short one, in one loop so that the row
// is drawn in line. `make(from, to, shift)` makes an edge (Edge or one of the same shape).
// The edges are the loop's own values, so the rows' work keeps them in registers. Rows above
// the clip are stepped over in one move per part, and the walk ends at the clip's bottom: a
// steep cell reaches far past the view's top or bottom.
template <typename EdgeOf, typename Make, typename Draw>
[[gnu::always_inline]] inline void WalkRows(const TriangleWalk& w, Make make, Draw draw) {
    const EdgeOf longEdge = make(w.t, w.b, w.middleLeft ? 0 : 1);
    const EdgeOf shortEdge = make(w.t, w.m, w.middleLeft ? 1 : 0);
    EdgeOf left = w.middleLeft ? shortEdge : longEdge;
    EdgeOf right = w.middleLeft ? longEdge : shortEdge;
    for (s64 y = w.t.y, end = w.m.y;; ++y) {
        if (y > end) {
            if (end == w.b.y) break;
            end = w.b.y;
            EdgeOf second = make(w.m, w.b, w.middleLeft ? 1 : 0);
            second.Step();
            (w.middleLeft ? left : right) = second;
        }
        if (y < w.clip.top) {
            const s64 rows = std::min<s64>(w.clip.top, end + 1) - y;
            left.Advance(rows);
            right.Advance(rows);
            y += rows - 1;
            continue;
        }
        if (y >= w.clip.bottom) break;
        draw(y, left, right);
        left.Step();
        right.Step();
    }
}

template <bool kGrey>
[[gnu::always_inline]] inline void FillTriangle(const BlitTarget& target,
                                                const LandTexture& texture, TriVertex va,
                                                TriVertex vb, TriVertex vc, int la, int lb, int lc,
                                                const ClipRect& clipIn) {
    TriangleWalk walk;
    if (!PrepareTriangle(target, texture, va, vb, vc, la, lb, lc, clipIn, walk)) return;
    const ClipRect& clip = walk.clip;
    const s64 side = walk.side;
    const u16* grey = kGrey ? GreyTable() : nullptr;
    const int rowShift = 6 + texture.sizeCode;

    auto drawRow = [&](s64 y, const Edge& left, const Edge& right) {
        RowColumns row;
        if (!CutRow(left.x, right.x, clip, row)) return;
        const s64 first = row.first, from = row.from, to = row.to;
        const s64 step = StepOfWidth(row.width);
        const s64 dLight = ((right.light - left.light) * step) >> 12;
        const s64 du = ((right.u - left.u) * step) >> 12;
        const s64 dv = ((right.v - left.v) * step) >> 12;
        const s64 skipped = from - first, steps = to - from;
        s64 light = left.light, u = left.u, v = left.v;
        if (skipped != 0) {  // only a row cut by the clip's left side
            light += skipped * dLight;
            u += skipped * du;
            v += skipped * dv;
        }
        u16* dst = target.pixels + y * target.rowWidth + from;
        // The values move in straight lines, so when both ends of the row are inside the
        // texture and the shade range every pixel between them is too.
        // A value is inside [0, 2^k) when nothing is left of it shifted right by k (a negative
        // one keeps its sign bits), so the ends are tested together: the texture's side is
        // 2^rowShift, the shade range 2^5.
        const s64 texelEnds =
            (u >> 12) | ((u + steps * du) >> 12) | (v >> 12) | ((v + steps * dv) >> 12);
        const s64 lightEnds = (light >> 12) | ((light + steps * dLight) >> 12);
        const bool inside = (texelEnds >> rowShift) == 0 && (lightEnds >> 5) == 0;
        if (inside) {
            const s64 done = FillSpanByEights<kGrey>(dst, steps + 1, texture.texels, rowShift, grey,
                                                     light, u, v, dLight, du, dv);
            if (done <= steps) {
                FillSpan<kGrey, false>(dst + done, steps - done, texture.texels, rowShift, side,
                                       grey, light + done * dLight, u + done * du, v + done * dv,
                                       dLight, du, dv);
            }
        } else {
            FillSpan<kGrey, true>(dst, steps, texture.texels, rowShift, side, grey, light, u, v,
                                  dLight, du, dv);
        }
    };
    WalkRows<Edge>(walk, MakeEdge, drawRow);
}

#if defined(ZQ_LAND_AVX2)
// Whether the processor has 256-bit integer lanes and gathers: asked once.
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Whether every value of a triangle lit la, lb and lc fits the 32-bit lanes of
// FillTriangleLanesAvx2: the lights within 127 of each other (the texture's corners are
// within 127 too), so a row's change times its step per pixel (at most 4096) stays under 2^31.
bool LightsFitLanes(int la, int lb, int lc) {
    const int low = std::min({la, lb, lc}), high = std::max({la, lb, lc});
    return low > -(1 << 18) && high < (1 << 18) && s64{high} - low <= 127;
}

#define ZQ_AVX2 gnu::target("avx2"), gnu::always_inline
#define ZQ_AVX2_LAMBDA __attribute__((target("avx2")))

// The compiler would otherwise build a constant again wherever it is used (three
// instructions, in every group of eight); held opaque, it is made once and at worst read
// back from the stack as an operand.
[[ZQ_AVX2]] inline __m256i Opaque(__m256i lanes) {
    asm("" : "+x"(lanes));
    return lanes;
}

// What ShadeEight works with, made once for a triangle: the masks that keep the whole part
// of the u lanes and of the v lanes (which carry v times the texture's side), the texel
// pair's half bit, the light's whole part, the channels' bits in every 16-bit lane, plain and
// shifted left by one, and the low half of a 32-bit lane.
struct ShadeMasks {
    __m256i wholeU, wholeV, halfBit, keepBits, redBlue, green, redBlue2, green2, low16;
};
[[ZQ_AVX2]] inline ShadeMasks MakeShadeMasks(int rowShift) {
    const s32 whole = ~4095;
    return ShadeMasks{
        Opaque(_mm256_set1_epi32(whole)),
        Opaque(_mm256_set1_epi32(static_cast<s32>(static_cast<u32>(whole) << rowShift))),
        Opaque(_mm256_set1_epi32(16)),
        Opaque(_mm256_set1_epi32(~1023)),
        Opaque(_mm256_set1_epi16(0x7C1F)),
        Opaque(_mm256_set1_epi16(0x03E0)),
        Opaque(_mm256_set1_epi16(static_cast<s16>(0x7C1F << 1))),
        Opaque(_mm256_set1_epi16(0x03E0 << 1)),
        Opaque(_mm256_set1_epi32(0xFFFF))};
}

// ShadeEight: eight texels at the lanes' positions, shaded by the lanes' light exactly as
// ShadeTexel shades them, for lanes whose values are inside the texture and the shade range: `us`
// holds u, `vs` v times the texture's side (so the texel's index, times 4096, is the sum of the two
// lanes' whole parts, no shift needed) and `ds` the distance below the top of the shade range
// (see FillTriangleLanesAvx2). The gather reads the aligned pair of texels that holds each one
// (a texture has an even number of texels, so no pair reaches past its end) and shifts the one
// it wants to the low half of its lane; the masks then drop the other. Each lane is shaded in
// its low half (the high halves stay zero through the products) and the eight are packed at
// the end. The vector shifts and products share two of the processor's ports, which bound the
// fill: this takes five of them per group, plus the gather. FetchEight is its first part: the
// texels in the low halves of the lanes (with the pair's other texel above).
[[ZQ_AVX2]] inline __m256i FetchEight(const u16* texels, const ShadeMasks& masks, __m256i us,
                                      __m256i vs) {
    const __m256i index4096 =
        _mm256_add_epi32(_mm256_and_si256(vs, masks.wholeV), _mm256_and_si256(us, masks.wholeU));
    const __m256i pair = _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels),
                                                _mm256_srli_epi32(index4096, 13), 4);
    const __m256i half = _mm256_and_si256(_mm256_srli_epi32(index4096, 8), masks.halfBit);
    return _mm256_srlv_epi32(pair, half);
}

// 32 - level (1 to 32) times 1024, at most 0x8000, in the low half of each lane: the high half
// of its product with twice the channel bits is their product over 32, as ShadeTexel takes it.
[[ZQ_AVX2]] inline __m256i KeepOf(const ShadeMasks& masks, __m256i ds) {
    return _mm256_and_si256(_mm256_srli_epi32(ds, 2), masks.keepBits);
}

// The texels (in the low halves of 16-bit or 32-bit lanes whose other bits the masks drop)
// shaded by `keep` lane for lane.
[[ZQ_AVX2]] inline __m256i ShadeLanes(const ShadeMasks& masks, __m256i texels, __m256i keep) {
    const __m256i twice = _mm256_slli_epi16(texels, 1);
    const __m256i redBlue = _mm256_and_si256(
        _mm256_mulhi_epu16(_mm256_and_si256(twice, masks.redBlue2), keep), masks.redBlue);
    const __m256i green = _mm256_and_si256(
        _mm256_mulhi_epu16(_mm256_and_si256(twice, masks.green2), keep), masks.green);
    return _mm256_or_si256(redBlue, green);
}

[[ZQ_AVX2]] inline __m128i ShadeEight(const u16* texels, const ShadeMasks& masks, __m256i us,
                                      __m256i vs, __m256i ds) {
    const __m256i shaded = ShadeLanes(masks, FetchEight(texels, masks, us, vs), KeepOf(masks, ds));
    return _mm_packus_epi32(_mm256_castsi256_si128(shaded), _mm256_extracti128_si256(shaded, 1));
}

// Two groups of eight shaded together in 16-bit lanes, half the work of shading each: the
// first group's pixels in the low 128 bits of the answer, the second's in the high.
[[ZQ_AVX2]] inline __m256i ShadeSixteen(const u16* texels, const ShadeMasks& masks, __m256i us1,
                                        __m256i vs1, __m256i ds1, __m256i us2, __m256i vs2,
                                        __m256i ds2) {
    // Packing works within each 128-bit half, so both packs leave the pixels in the order
    // 0-3 of the first group, 0-3 of the second, 4-7 of the first, 4-7 of the second; the
    // shading goes lane for lane and the order is put right at the end.
    const __m256i t =
        _mm256_packus_epi32(_mm256_and_si256(FetchEight(texels, masks, us1, vs1), masks.low16),
                            _mm256_and_si256(FetchEight(texels, masks, us2, vs2), masks.low16));
    const __m256i keep = _mm256_packus_epi32(KeepOf(masks, ds1), KeepOf(masks, ds2));
    return _mm256_permute4x64_epi64(ShadeLanes(masks, t, keep), 0xD8);
}

// An edge whose light and texture position ride in the 32-bit lanes of one register, {light,
// u, v, 0}, each with its step per row in another: stepping is one add, and a row's set-up
// works on the three at once. Every value an edge takes lies between its corners' (the steps
// are rounded toward zero), so the lanes hold exactly what Edge holds in 64 bits.
struct LaneEdge {
    s64 x, dx;
    __m128i values, steps;
    [[gnu::target("avx2")]] void Step() {
        x += dx;
        values = _mm_add_epi32(values, steps);
    }
    // The products wrap in 32 bits, but the sums they reach fit, so they end exact.
    [[gnu::target("avx2")]] void Advance(s64 rows) {
        x += rows * dx;
        values =
            _mm_add_epi32(values, _mm_mullo_epi32(steps, _mm_set1_epi32(static_cast<s32>(rows))));
    }
};

[[gnu::target("avx2")]] inline LaneEdge MakeLaneEdge(const Corner& from, const Corner& to,
                                                     int shift) {
    const Edge e = MakeEdge(from, to, shift);
    auto lanes = [](s64 light, s64 u, s64 v) {
        return _mm_setr_epi32(static_cast<s32>(light), static_cast<s32>(u), static_cast<s32>(v), 0);
    };
    return LaneEdge{e.x, e.dx, lanes(e.light, e.u, e.v), lanes(e.dLight, e.du, e.dv)};
}

// A row of the lanes' fills ready to shade: where its first drawn pixel goes, how many it
// draws, and the lanes {dark, u, v times the side} at its first drawn pixel with their steps
// per pixel (see FillTriangleLanesAvx2).
struct LaneRow {
    u16* dst;
    s64 count;
    __m128i at, step;
};

// What the lanes' fills of a triangle share in setting up its rows.
struct LaneRowSetUp {
    const BlitTarget& target;
    const TriangleWalk& walk;
    const u16* texels;
    int rowShift;
    // A lane's value is inside its range when nothing is left of it shifted right by the
    // range's bits (a negative one keeps its sign bits): the shade range is 2^5, the texture's
    // side 2^rowShift, each below 12 bits of fraction.
    __m128i rangeBits = _mm_setr_epi32(17, 12 + rowShift, 12 + rowShift, 0);
    // The lanes the rows' pixels are shaded from: the light turned into its distance below
    // the top of the shade range, (32 << 12) + 4095 - light (shifted right by 12 that is
    // 32 - level, the factor a channel is scaled by), u as it is, and v times the side.
    __m128i darkSign = _mm_setr_epi32(-1, 1, 1, 0);
    __m128i darkTop = _mm_setr_epi32((32 << 12) + 4095, 0, 0, 0);
    __m128i sideBits = _mm_setr_epi32(0, 0, rowShift, 0);

    // The row at `y` between the edges; false when it draws nothing, or when its ends leave
    // the texture or the shade range, which the pixel-by-pixel fill then draws.
    [[ZQ_AVX2]] bool SetUp(s64 y, const LaneEdge& left, const LaneEdge& right, LaneRow& out) const {
        RowColumns row;
        if (!CutRow(left.x, right.x, walk.clip, row)) return false;
        const s64 first = row.first, from = row.from, width = row.width;
        const s64 steps = row.to - from;
        // {dLight, du, dv} of the row, then its values at the first drawn column and the last.
        const __m128i perPixel =
            _mm_srai_epi32(_mm_mullo_epi32(_mm_sub_epi32(right.values, left.values),
                                           _mm_set1_epi32(static_cast<s32>(StepOfWidth(width)))),
                           12);
        __m128i start = left.values;
        if (from != first)  // only a row cut by the clip's left side
            start = _mm_add_epi32(
                start, _mm_mullo_epi32(perPixel, _mm_set1_epi32(static_cast<s32>(from - first))));
        const __m128i end = _mm_add_epi32(
            start, _mm_mullo_epi32(perPixel, _mm_set1_epi32(static_cast<s32>(steps))));
        out.dst = target.pixels + y * target.rowWidth + from;
        // The values move in straight lines, so when both ends of the row are inside the
        // texture and the shade range every pixel between them is too.
        const __m128i outside = _mm_srlv_epi32(_mm_or_si128(start, end), rangeBits);
        if (!_mm_testz_si128(outside, outside)) {
            FillSpan<false, true>(out.dst, steps, texels, rowShift, walk.side, nullptr,
                                  _mm_cvtsi128_si32(start), _mm_extract_epi32(start, 1),
                                  _mm_extract_epi32(start, 2), _mm_cvtsi128_si32(perPixel),
                                  _mm_extract_epi32(perPixel, 1), _mm_extract_epi32(perPixel, 2));
            return false;
        }
        out.count = steps + 1;
        out.at = _mm_sllv_epi32(_mm_add_epi32(_mm_sign_epi32(start, darkSign), darkTop), sideBits);
        out.step = _mm_sllv_epi32(_mm_sign_epi32(perPixel, darkSign), sideBits);
        return true;
    }
};

// The pixels of a row of 1 to 8 pixels that the lanes shade (see FillTriangleLanesAvx2).
alignas(32) constexpr s32 kShortRowPixels[9][8] = {
    {},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 1, 0, 0, 0, 1},
    {0, 1, 2, 2, 0, 0, 1, 2},
    {0, 1, 2, 3, 0, 1, 2, 3},
    {0, 1, 2, 3, 1, 2, 3, 4},
    {0, 1, 2, 3, 2, 3, 4, 5},
    {0, 1, 2, 3, 3, 4, 5, 6},
    {0, 1, 2, 3, 4, 5, 6, 7},
};

// The plain fill where the processor has 256-bit lanes and the lights fit 32-bit lanes (every
// cell the game draws): the same pixels as FillTriangle<false>, with each row's set-up done
// on the light and texture position together, and its pixels shaded eight to a gather. The
// rare row whose ends leave the texture or the shade range takes the pixel-by-pixel fill.
[[gnu::target("avx2"), gnu::noinline, gnu::flatten]] void FillTriangleLanesAvx2(
    const BlitTarget& target, const LandTexture& texture, TriVertex va, TriVertex vb, TriVertex vc,
    int la, int lb, int lc, const ClipRect& clipIn) {
    TriangleWalk walk;
    if (!PrepareTriangle(target, texture, va, vb, vc, la, lb, lc, clipIn, walk)) return;
    const int rowShift = 6 + texture.sizeCode;
    const u16* texels = texture.texels;
    const ShadeMasks masks = MakeShadeMasks(rowShift);
    const LaneRowSetUp rows{target, walk, texels, rowShift};
    const __m256i ramp = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i lane0 = _mm256_set1_epi32(0), lane1 = Opaque(_mm256_set1_epi32(1)),
                  lane2 = Opaque(_mm256_set1_epi32(2));

    auto drawRow = [&](s64 y, const LaneEdge& left, const LaneEdge& right) ZQ_AVX2_LAMBDA {
        LaneRow row;
        if (!rows.SetUp(y, left, right, row)) return;
        u16* const dst = row.dst;
        const s64 count = row.count;
        const __m128i at = row.at, step = row.step;
        auto lane = [&](__m128i values, __m256i k) ZQ_AVX2_LAMBDA {
            return _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(values), k);
        };
        const __m256i dDark = lane(step, lane0), du = lane(step, lane1), dv = lane(step, lane2);
        const __m256i dark0 = lane(at, lane0), u0 = lane(at, lane1), v0 = lane(at, lane2);
        // The lanes of the pixels `pos` of the row.
        auto lanesAt = [&](__m256i pos, __m256i& us, __m256i& vs, __m256i& ds) ZQ_AVX2_LAMBDA {
            us = _mm256_add_epi32(u0, _mm256_mullo_epi32(pos, du));
            vs = _mm256_add_epi32(v0, _mm256_mullo_epi32(pos, dv));
            ds = _mm256_add_epi32(dark0, _mm256_mullo_epi32(pos, dDark));
        };
        __m256i us, vs, ds;
        if (count <= 8) {
            // One to eight pixels: lanes 0-3 hold the row's first four, lanes 4-7 its last
            // four, each cut to the row (a row of fewer than four repeats its last pixel).
            lanesAt(_mm256_load_si256(reinterpret_cast<const __m256i*>(kShortRowPixels[count])), us,
                    vs, ds);
            const __m128i shaded = ShadeEight(texels, masks, us, vs, ds);
            if (count >= 4) {
                // The two halves written where they belong, overlapping by the same values.
                _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), shaded);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + count - 4),
                                 _mm_unpackhi_epi64(shaded, shaded));
            } else {
                const u64 first4 = static_cast<u64>(_mm_cvtsi128_si64(shaded));
                if (count >= 2) {
                    const u32 pair = static_cast<u32>(first4);
                    std::memcpy(dst, &pair, sizeof pair);
                }
                const u16 last = static_cast<u16>(first4 >> (16 * (count - 1)));
                std::memcpy(dst + count - 1, &last, sizeof last);
            }
            return;
        }
        // The first group of eight and a last one ending at the row's end (over pixels
        // written with the same values when they overlap), shaded together; the last moved
        // from the first by a product of the three steps at once. Then the groups between
        // them, each the one before moved on by eight pixels.
        lanesAt(ramp, us, vs, ds);
        const __m128i back = _mm_mullo_epi32(step, _mm_set1_epi32(static_cast<s32>(count - 8)));
        const __m256i ends = ShadeSixteen(
            texels, masks, us, vs, ds, _mm256_add_epi32(us, lane(back, lane1)),
            _mm256_add_epi32(vs, lane(back, lane2)), _mm256_add_epi32(ds, lane(back, lane0)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm256_castsi256_si128(ends));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + count - 8),
                         _mm256_extracti128_si256(ends, 1));
        for (s64 group = 8; group < count - 8; group += 8) {
            us = _mm256_add_epi32(us, _mm256_slli_epi32(du, 3));
            vs = _mm256_add_epi32(vs, _mm256_slli_epi32(dv, 3));
            ds = _mm256_add_epi32(ds, _mm256_slli_epi32(dDark, 3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + group),
                             ShadeEight(texels, masks, us, vs, ds));
        }
    };
    WalkRows<LaneEdge>(walk, MakeLaneEdge, drawRow);
}
#undef ZQ_AVX2
#undef ZQ_AVX2_LAMBDA

// Whether the processor has 512-bit lanes with 16-bit elements and masked stores: asked once.
bool HasAvx512() {
    static const bool has = __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vl");
    return has;
}

// The compiler's 512-bit intrinsics start their results from a deliberately undefined value,
// which its flow analysis takes for an uninitialised read.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define ZQ_AVX512 gnu::target("avx2,avx512f,avx512bw,avx512vl"), gnu::always_inline
#define ZQ_AVX512_LAMBDA __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))

// Lane `k` of `values` in all sixteen 32-bit lanes.
template <int k>
[[ZQ_AVX512]] inline __m512i Lane16(__m128i values) {
    return _mm512_maskz_broadcastd_epi32(0xFFFF, _mm_shuffle_epi32(values, k));
}

// Sixteen pixels' lanes, as ShadeEight takes eight.
struct SixteenLanes {
    __m512i us, vs, ds;
};

// The 256-bit mask in both halves.
[[ZQ_AVX512]] inline __m512i Wide(__m256i mask) {
    return _mm512_inserti64x4(_mm512_castsi256_si512(mask), mask, 1);
}

// The masks ShadeLanes16 works with in 512-bit registers, made once for a triangle: made where
// they are used, they would be made again for the last group of every row.
struct WideMasks {
    __m512i wholeU, wholeV, halfBit, keepBits;
};
[[ZQ_AVX512]] inline WideMasks MakeWideMasks(const ShadeMasks& masks) {
    return WideMasks{Wide(masks.wholeU), Wide(masks.wholeV), Wide(masks.halfBit),
                     Wide(masks.keepBits)};
}

// The texels at the lanes' positions shaded by their light, as ShadeEight shades them: the
// texel pairs gathered, the wanted texel and the light's factor narrowed to 16-bit lanes and
// shaded there. For 16 lanes the answer fills a 256-bit register, for 8 a 128-bit one. Only
// the lanes in `rowLanes` are read: those past a row's end may lie outside the texture.
[[ZQ_AVX512]] inline __m256i ShadeLanes16(const u16* texels, const ShadeMasks& masks,
                                          const WideMasks& wide, const SixteenLanes& p,
                                          __mmask16 rowLanes) {
    const __m512i index4096 =
        _mm512_add_epi32(_mm512_and_si512(p.vs, wide.wholeV), _mm512_and_si512(p.us, wide.wholeU));
    const __m512i pair = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), rowLanes,
                                                     _mm512_srli_epi32(index4096, 13),
                                                     reinterpret_cast<const int*>(texels), 4);
    const __m512i half = _mm512_and_si512(_mm512_srli_epi32(index4096, 8), wide.halfBit);
    const __m256i t = _mm512_cvtepi32_epi16(_mm512_srlv_epi32(pair, half));
    const __m256i keep =
        _mm512_cvtepi32_epi16(_mm512_and_si512(_mm512_srli_epi32(p.ds, 2), wide.keepBits));
    return ShadeLanes(masks, t, keep);
}
[[ZQ_AVX512]] inline __m128i ShadeLanes8(const u16* texels, const ShadeMasks& masks, __m256i us,
                                         __m256i vs, __m256i ds, __mmask8 rowLanes) {
    const __m256i index4096 =
        _mm256_add_epi32(_mm256_and_si256(vs, masks.wholeV), _mm256_and_si256(us, masks.wholeU));
    const __m256i pair = _mm256_mmask_i32gather_epi32(_mm256_setzero_si256(), rowLanes,
                                                      _mm256_srli_epi32(index4096, 13),
                                                      reinterpret_cast<const int*>(texels), 4);
    const __m256i half = _mm256_and_si256(_mm256_srli_epi32(index4096, 8), masks.halfBit);
    const __m128i t = _mm256_cvtepi32_epi16(_mm256_srlv_epi32(pair, half));
    return _mm256_castsi256_si128(
        ShadeLanes(masks, _mm256_castsi128_si256(t),
                   _mm256_castsi128_si256(_mm256_cvtepi32_epi16(KeepOf(masks, ds)))));
}

// Whether the triangle's rows can be set up sixteen at once in 32-bit lanes: its corners lie
// within 2^17 pixels of the origin, so every edge's position (20.12 fixed point) and its step a
// row fit them.
inline bool RowsFitLanes(const TriangleWalk& w) {
    auto fits = [](s64 x) { return x > -(s64{1} << 17) && x < (s64{1} << 17); };
    return fits(w.t.x) && fits(w.m.x) && fits(w.b.x);
}

// The triangle's rows inside the clip as WalkRows walks them, handed to `batch(y, n, left,
// right)` up to sixteen at a time: the rows y to y + n - 1 of one part of the triangle, with
// the edges at row y.
template <typename Batch>
[[ZQ_AVX512]] inline void WalkRowBatches(const TriangleWalk& w, Batch batch) {
    LaneEdge longEdge = MakeLaneEdge(w.t, w.b, w.middleLeft ? 0 : 1);
    LaneEdge shortEdge = MakeLaneEdge(w.t, w.m, w.middleLeft ? 1 : 0);
    LaneEdge& left = w.middleLeft ? shortEdge : longEdge;
    LaneEdge& right = w.middleLeft ? longEdge : shortEdge;
    // The rows y to end along the long edge and the short one; false at the clip's bottom.
    auto part = [&](s64 y, s64 end) ZQ_AVX512_LAMBDA {
        if (y < w.clip.top) {
            const s64 rows = std::min<s64>(w.clip.top, end + 1) - y;
            left.Advance(rows);
            right.Advance(rows);
            y += rows;
        }
        while (y <= end) {
            if (y >= w.clip.bottom) return false;
            const s64 n = std::min<s64>({16, end + 1 - y, w.clip.bottom - y});
            batch(y, n, left, right);
            left.Advance(n);
            right.Advance(n);
            y += n;
        }
        return true;
    };
    if (!part(w.t.y, w.m.y) || w.m.y == w.b.y) return;
    shortEdge = MakeLaneEdge(w.m, w.b, w.middleLeft ? 1 : 0);
    shortEdge.Step();
    part(w.m.y + 1, w.b.y);
}

// The plain fill where the processor has 512-bit lanes and the lights fit 32-bit lanes: the
// same pixels as FillTriangleLanesAvx2, with the same row set-up done for sixteen rows at once
// (a row to a lane: a steep cell's rows are short, and set up one by one they cost as much as
// their pixels), for triangles whose corners are near enough. A gather costs by the lane,
// whether the lane's pixel is wanted or not, and on top of it the shading of a group costs
// little: so a row takes only the lanes it needs, eight for a row of up to eight pixels and
// sixteen a group otherwise, the last group eight where eight suffice, and masked stores
// write the pixels each group has, with no group written over another.
[[gnu::target("avx2,avx512f,avx512bw,avx512vl"), gnu::noinline, gnu::flatten]] void
FillTriangleLanesAvx512(const BlitTarget& target, const LandTexture& texture, TriVertex va,
                        TriVertex vb, TriVertex vc, int la, int lb, int lc,
                        const ClipRect& clipIn) {
    TriangleWalk walk;
    if (!PrepareTriangle(target, texture, va, vb, vc, la, lb, lc, clipIn, walk)) return;
    const int rowShift = 6 + texture.sizeCode;
    const u16* texels = texture.texels;
    const ShadeMasks masks = MakeShadeMasks(rowShift);
    const WideMasks wide = MakeWideMasks(masks);
    const LaneRowSetUp rows{target, walk, texels, rowShift};
    const __m512i ramp = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);

    // The row of `count` pixels at `dst` whose lanes {dark, u, v times the side} start at `p`
    // and move by `d` a pixel.
    auto drawLanes = [&](u16* dst, s64 count, SixteenLanes p,
                         const SixteenLanes& d) ZQ_AVX512_LAMBDA {
        s64 done = 0;
        for (; count - done > 16; done += 16) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + done),
                                ShadeLanes16(texels, masks, wide, p, 0xFFFF));
            p.us = _mm512_add_epi32(p.us, _mm512_slli_epi32(d.us, 4));
            p.vs = _mm512_add_epi32(p.vs, _mm512_slli_epi32(d.vs, 4));
            p.ds = _mm512_add_epi32(p.ds, _mm512_slli_epi32(d.ds, 4));
        }
        const s64 rest = count - done;  // 1 to 16
        if (rest <= 8) {
            const auto rowLanes = static_cast<__mmask8>((1u << rest) - 1);
            _mm_mask_storeu_epi16(
                dst + done, rowLanes,
                ShadeLanes8(texels, masks, _mm512_castsi512_si256(p.us),
                            _mm512_castsi512_si256(p.vs), _mm512_castsi512_si256(p.ds), rowLanes));
        } else {
            const auto rowLanes = static_cast<__mmask16>((1u << rest) - 1);
            _mm256_mask_storeu_epi16(dst + done, rowLanes,
                                     ShadeLanes16(texels, masks, wide, p, rowLanes));
        }
    };
    auto drawRow = [&](s64 y, const LaneEdge& left, const LaneEdge& right) ZQ_AVX512_LAMBDA {
        LaneRow row;
        if (!rows.SetUp(y, left, right, row)) return;
        const __m128i at = row.at, step = row.step;
        const SixteenLanes d{Lane16<1>(step), Lane16<2>(step), Lane16<0>(step)};
        drawLanes(row.dst, row.count,
                  SixteenLanes{_mm512_add_epi32(Lane16<1>(at), _mm512_mullo_epi32(ramp, d.us)),
                               _mm512_add_epi32(Lane16<2>(at), _mm512_mullo_epi32(ramp, d.vs)),
                               _mm512_add_epi32(Lane16<0>(at), _mm512_mullo_epi32(ramp, d.ds))},
                  d);
    };
    if (!RowsFitLanes(walk)) {
        WalkRows<LaneEdge>(walk, MakeLaneEdge, drawRow);
        return;
    }

    // Up to sixteen rows from `y` on between the edges, set up together, a row to a lane,
    // exactly as LaneRowSetUp sets up each, then drawn one by one. A row whose ends leave the
    // texture or the shade range is set up again alone and drawn pixel by pixel.
    const __m512i clipLeft = _mm512_set1_epi32(walk.clip.left);
    const __m512i clipLast = _mm512_set1_epi32(walk.clip.right - 1);
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i outsideLight = _mm512_set1_epi32(static_cast<s32>(~0u << 17));
    const __m512i outsideTexture = _mm512_set1_epi32(static_cast<s32>(~0u << (12 + rowShift)));
    const __m128i sideShift = _mm_cvtsi32_si128(rowShift);
    auto batch = [&](s64 y, s64 n, const LaneEdge& left, const LaneEdge& right) ZQ_AVX512_LAMBDA {
        auto along = [&](s64 value, s64 perRow) ZQ_AVX512_LAMBDA {
            return _mm512_add_epi32(
                _mm512_set1_epi32(static_cast<s32>(value)),
                _mm512_mullo_epi32(ramp, _mm512_set1_epi32(static_cast<s32>(perRow))));
        };
        const __m512i first = _mm512_srai_epi32(along(left.x, left.dx), 12);
        const __m512i last = _mm512_srai_epi32(along(right.x, right.dx), 12);
        const __m512i width = _mm512_add_epi32(_mm512_sub_epi32(last, first), one);
        const __m512i from = _mm512_max_epi32(first, clipLeft);
        const __m512i to = _mm512_min_epi32(_mm512_sub_epi32(last, one), clipLast);
        const __mmask16 drawn =
            static_cast<__mmask16>(_mm512_cmpgt_epi32_mask(width, _mm512_setzero_si512()) &
                                   _mm512_cmple_epi32_mask(from, to) & ((u32{1} << n) - 1));
        if (drawn == 0) return;
        // 4096 / width rounded down, as StepOfWidth gives it: the rounded quotient of two
        // exact floats lies at most 2^-12 / width from the true one, nearer than the nearest
        // whole number the true one is not. Only the drawn rows' lanes divide.
        const __m512i step = _mm512_cvttps_epi32(
            _mm512_maskz_div_ps(drawn, _mm512_set1_ps(4096.0f), _mm512_cvtepi32_ps(width)));
        const __m512i skipped = _mm512_sub_epi32(from, first), steps = _mm512_sub_epi32(to, from);
        // Each value at the row's first drawn pixel, its step a pixel, and whether the row's
        // ends leave `outside`'s range.
        struct Value {
            __m512i start, perPixel;
            __mmask16 leaves;
        };
        auto make = [&](__m512i l, __m512i r, __m512i outside) ZQ_AVX512_LAMBDA {
            Value v;
            v.perPixel = _mm512_srai_epi32(_mm512_mullo_epi32(_mm512_sub_epi32(r, l), step), 12);
            v.start = _mm512_add_epi32(l, _mm512_mullo_epi32(skipped, v.perPixel));
            const __m512i end = _mm512_add_epi32(v.start, _mm512_mullo_epi32(steps, v.perPixel));
            v.leaves = _mm512_test_epi32_mask(_mm512_or_si512(v.start, end), outside);
            return v;
        };
        const __m512i pickLight = _mm512_set1_epi32(0), pickU = _mm512_set1_epi32(1),
                      pickV = _mm512_set1_epi32(2);
        auto edgeLanes = [&](const LaneEdge& e, __m512i pick) ZQ_AVX512_LAMBDA {
            return _mm512_add_epi32(
                _mm512_permutexvar_epi32(pick, _mm512_castsi128_si512(e.values)),
                _mm512_mullo_epi32(
                    ramp, _mm512_permutexvar_epi32(pick, _mm512_castsi128_si512(e.steps))));
        };
        const Value light =
            make(edgeLanes(left, pickLight), edgeLanes(right, pickLight), outsideLight);
        const Value u = make(edgeLanes(left, pickU), edgeLanes(right, pickU), outsideTexture);
        const Value v = make(edgeLanes(left, pickV), edgeLanes(right, pickV), outsideTexture);
        const __mmask16 clamped = drawn & (light.leaves | u.leaves | v.leaves);
        const __mmask16 lanes = drawn & ~clamped;
        const __m512i darkTop = _mm512_set1_epi32((32 << 12) + 4095);
        alignas(64) s32 fromAt[16], countOf[16], dark[16], us[16], vs[16], dDark[16], du[16],
            dv[16];
        _mm512_store_si512(fromAt, from);
        _mm512_store_si512(countOf, _mm512_add_epi32(steps, one));
        _mm512_store_si512(dark, _mm512_sub_epi32(darkTop, light.start));
        _mm512_store_si512(us, u.start);
        _mm512_store_si512(vs, _mm512_sll_epi32(v.start, sideShift));
        _mm512_store_si512(dDark, _mm512_sub_epi32(_mm512_setzero_si512(), light.perPixel));
        _mm512_store_si512(du, u.perPixel);
        _mm512_store_si512(dv, _mm512_sll_epi32(v.perPixel, sideShift));
        u16* const rowStart = target.pixels + y * target.rowWidth;
        for (u32 left16 = lanes; left16 != 0; left16 &= left16 - 1) {
            const int k = __builtin_ctz(left16);
            const SixteenLanes d{_mm512_set1_epi32(du[k]), _mm512_set1_epi32(dv[k]),
                                 _mm512_set1_epi32(dDark[k])};
            drawLanes(
                rowStart + k * target.rowWidth + fromAt[k], countOf[k],
                SixteenLanes{
                    _mm512_add_epi32(_mm512_set1_epi32(us[k]), _mm512_mullo_epi32(ramp, d.us)),
                    _mm512_add_epi32(_mm512_set1_epi32(vs[k]), _mm512_mullo_epi32(ramp, d.vs)),
                    _mm512_add_epi32(_mm512_set1_epi32(dark[k]), _mm512_mullo_epi32(ramp, d.ds))},
                d);
        }
        for (u32 rest = clamped; rest != 0; rest &= rest - 1) {
            const int k = __builtin_ctz(rest);
            LaneEdge l = left, r = right;
            l.Advance(k);
            r.Advance(k);
            drawRow(y + k, l, r);
        }
    };
    WalkRowBatches(walk, batch);
}
#undef ZQ_AVX512
#undef ZQ_AVX512_LAMBDA
#pragma GCC diagnostic pop
#endif

}  // namespace

bool DrawLandPixels(const BlitTarget& target, const u16* tile, size_t tilePixels, int x, int y,
                    const ClipRect& clip) {
    return DrawLand<false>(target, tile, tilePixels, x, y, clip);
}

bool DrawLandPixelsGrey(const BlitTarget& target, const u16* tile, size_t tilePixels, int x, int y,
                        const ClipRect& clip) {
    return DrawLand<true>(target, tile, tilePixels, x, y, clip);
}

bool DrawLandTile(const BlitTarget& target, int graphic, int x, int y, const ClipRect& clip) {
    return DrawLandArt<false>(target, graphic, x, y, clip);
}

bool DrawLandTileGrey(const BlitTarget& target, int graphic, int x, int y, const ClipRect& clip) {
    return DrawLandArt<true>(target, graphic, x, y, clip);
}

void FillTexturedTriangle(const BlitTarget& target, const LandTexture& texture, TriVertex a,
                          TriVertex b, TriVertex c, int lightA, int lightB, int lightC,
                          const ClipRect& clip, int widestLanes) {
#if defined(ZQ_LAND_AVX2)
    const bool fit = LightsFitLanes(lightA, lightB, lightC);
    if (fit && widestLanes >= 512 && HasAvx512()) {
        FillTriangleLanesAvx512(target, texture, a, b, c, lightA, lightB, lightC, clip);
        return;
    }
    if (fit && widestLanes >= 256 && HasAvx2()) {
        FillTriangleLanesAvx2(target, texture, a, b, c, lightA, lightB, lightC, clip);
        return;
    }
#else
    (void)widestLanes;
#endif
    FillTriangle<false>(target, texture, a, b, c, lightA, lightB, lightC, clip);
}

void FillTexturedTriangleGrey(const BlitTarget& target, const LandTexture& texture, TriVertex a,
                              TriVertex b, TriVertex c, int lightA, int lightB, int lightC,
                              const ClipRect& clip) {
    FillTriangle<true>(target, texture, a, b, c, lightA, lightB, lightC, clip);
}
