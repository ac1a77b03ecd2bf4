// How fast the world view draws the demo town from the generated install, in 555 and 565: a
// full redraw, a one-tile scrolled redraw (the picture moved 44 pixels across, or 22 across
// and 22 down, then refreshed), the same at night with lamps, moving effects, seated figures
// and the see-through circle, a 150-part placement preview following the pointer, and the pixel routines under them (spans, the art blitter,
// textured triangles, a lit tile, turned art, a seated figure, the circle's blend). Every figure
// carries `x_memcpy`: its time over the time of one memcpy of the 640 x 480 frame, timed in the
// same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_services.h"
#include "bench/bench_goal.h"
#include "bench/machine_marks.h"
#include "bench/thread_cpu.h"
#include "client/data/cache/client_data_start.h"
#include "client/data/client_settings.h"
#include "client/data/cache/data_file_cache.h"
#include "client/data/pictures/pixel_format.h"
#include "client/render/dirty_rects.h"
#include "client/render/land_draw.h"
#include "client/render/light_shade.h"
#include "client/render/rotated_sprite.h"
#include "client/render/see_through_circle.h"
#include "client/render/span_blit.h"
#include "client/world/effects/graphic_effect.h"
#include "client/world/map/client_map.h"
#include "client/world/multis/multi_placement.h"
#include "client/world/objects/cell_grid.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_object.h"
#include "client/world/objects/client_world.h"
#include "client/world/view/world_view_frame.h"
#include "client/world/world_hooks.h"
#include "tests/client/render/back_buffer_screen.h"
#include "tests/client/world/pointer_hooks.h"
#include "tools/content_builder/terrain.h"

namespace {

using Clock = std::chrono::steady_clock;

static_assert(FrameBuffers::kPixels == kWorldViewPixels, "the probe copies one world view frame");

// The wall time of each of the runs since `t0`, as a ratio to the frame memcpy.
void CountMemcpyRatio(benchmark::State& state, Clock::time_point t0) {
    const double each = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                        static_cast<double>(state.iterations());
    state.counters["x_memcpy"] = each / MemcpyFrameNs();
}

// Times the loop body and reports its ratio to the frame memcpy.
template <typename Body>
void Timed(benchmark::State& state, Body body) {
    const auto t0 = Clock::now();
    for (auto _ : state)
        body();
    CountMemcpyRatio(state, t0);
}

// The drawing thread's processor time per frame, in milliseconds: the median frame, the mean
// and the fastest. On a shared virtual machine the thread's processor time also takes in the
// spells the host gives its processor to something else (the guest is told of no steal): a
// fixed count of register-only work then reads up to several times its cost now and then, and
// more often the busier the host, and every frame's pixels wait longer on a memory that
// others share. The mean takes in each such frame whole, so it moves with the load of the
// machine; the goals judge the median frame, which the interrupted frames move least. The
// mean and the fastest are shown beside it: a fastest frame far below the median tells of a
// busy run.
//
// A redraw that reaches far into memory (the night town: its figures, art and light maps)
// also waits on the caches and the memory bus that every process of the machine shares, where a
// redraw that works within its own cache (steep land's one texture) does not: the frame memcpy
// is timed just before the frames and just after them, and a run whose memory was busy is
// marked unfit (bench/machine_marks.h).
struct FrameCpu {
    double median = 0, mean = 0, fastest = 0;
    double memoryBefore = 0, memoryAfter = 0;  // the frame memcpy over its best
};

// As Timed, noting each frame's processor time.
template <typename Body>
FrameCpu TimedFrames(benchmark::State& state, Body body) {
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(state.max_iterations));
    FrameCpu f;
    f.memoryBefore = FrameMemcpyOverBest();
    body();  // the frame after the memcpy finds the caches as each frame leaves them
    const auto t0 = Clock::now();
    double before = ThreadCpuSeconds();
    for (auto _ : state) {
        body();
        const double after = ThreadCpuSeconds();
        ms.push_back((after - before) * 1e3);
        before = after;
    }
    CountMemcpyRatio(state, t0);
    f.memoryAfter = FrameMemcpyOverBest();
    if (ms.empty()) return f;
    for (const double m : ms)
        f.mean += m;
    f.mean /= static_cast<double>(ms.size());
    std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(ms.size() / 2), ms.end());
    f.median = ms[ms.size() / 2];
    f.fastest = *std::min_element(ms.begin(), ms.end());
    return f;
}

// Judges the median frame against the goal, with the mean and the fastest frame as counters
// and on the line after the verdict.
void ReportFrames(benchmark::State& state, const std::string& name, const FrameCpu& f,
                  double goal) {
    ReportAgainstGoal(state, name, f.median, goal, "ms");
    state.counters[name + "_mean"] = f.mean;
    state.counters[name + "_fastest"] = f.fastest;
    const double busy = std::max(f.memoryBefore, f.memoryAfter);
    state.counters[name + "_busy_memory"] = busy;
    if (IsColdProbe(state, Runs::kSizedByLibrary)) return;
    std::fprintf(stderr,
                 "%s: median frame; mean %.3f ms, fastest %.3f ms; the frame memcpy took %.2f "
                 "and %.2f times its best before and after the frames\n",
                 name.c_str(), f.mean, f.fastest, f.memoryBefore, f.memoryAfter);
    MarkUnfitWhenMemoryBusy(name.c_str(), f.memoryBefore, f.memoryAfter);
}

// The static art of graphic 0x0E75 as the blitters read it: little-endian words (empty when
// the install has none).
std::vector<u16> ShelfArtWords() {
    s32 length = 0;
    const u8* record = GetArtRecord(0x4000 + 0x0E75, &length);
    std::vector<u16> words(record != nullptr ? static_cast<size_t>(length) / 2 : 0);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<u16>(record[2 * i] | record[2 * i + 1] << 8);
    return words;
}

// The world view of the town from the run directory's install: land, statics, a few items and
// thirty mobiles around the street in front of the first house.
class Town {
public:
    Town() {
        // The client's data layer started as the game starts it, over the run directory's
        // install.
        ClientSettings settings;
        settings.SetInstallDir(std::string(ZQ_RUN_DIR) + "/");
        settings.options.hdUsageMax = true;
        InitDataCache(settings);
        LoadClientDataTables(settings);
        const Location door = BuildDemoWorld(0, 0, 1024, 1024).places.houseDoor;
        const int x = door.x + 2, y = door.y + 3, z = door.z;
        player_ = new CClientPlayer(1, 400, 0);
        TheClientWorld().playerSerial = 1;
        player_->PlaceInWorld(ClientLocation{s16(x), s16(y), s16(z)});
        TheClientMap().Recenter(x, y, z, 0);
        for (int i = 0; i < 30; ++i) {
            auto* m = new CClientMobile(0x100 + i, i % 3 == 0 ? 401 : 400, 0);
            m->direction = u8(i % 8);
            m->PlaceInWorld(ClientLocation{s16(x - 6 + i % 10), s16(y - 4 + i / 10 * 3), s16(z)});
        }
        for (int i = 0; i < 12; ++i) {
            CClientItem* item = CClientItem::Allocate(0x40000100 + i, 0x0E75 + i, 0);
            item->hue = u16(i % 3 == 0 ? 38 : 0);
            item->PlaceInWorld(ClientLocation{s16(x - 3 + i % 6), s16(y + 2 + i / 6), s16(z)});
        }
        player_->UpdateStep();
    }

    // The world view draws into the client's back buffer, as in the game.
    BackBufferScreen screen_;

private:
    CClientPlayer* player_ = nullptr;
};

Town& TheTown() {
    static Town town;
    return town;
}

void FullRedraw(benchmark::State& state, bool is565) {
    TheTown();
    SetPixelFormat565(is565);
    Timed(state, [] {
        InvalidateWorldView();
        RefreshDirtyRects();
    });
    SetPixelFormat565(false);
}

// The picture moves by (dx, dy) and back, each move followed by a refresh.
void ScrolledRedraw(benchmark::State& state, bool is565, int dx, int dy) {
    TheTown();
    SetPixelFormat565(is565);
    InvalidateWorldView();
    RefreshDirtyRects();
    int sign = 1;
    Timed(state, [&] {
        ViewScrollX -= sign * dx;
        ViewScrollY -= sign * dy;
        ScrollWorldView(sign * dx, sign * dy);
        RefreshDirtyRects();
        sign = -sign;
    });
    SetPixelFormat565(false);
}

void BM_FullRedraw555(benchmark::State& state) {
    InstallGameServicesOnce();
    FullRedraw(state, false);
}
BENCHMARK(BM_FullRedraw555);
void BM_FullRedraw565(benchmark::State& state) {
    InstallGameServicesOnce();
    FullRedraw(state, true);
}
BENCHMARK(BM_FullRedraw565);
void BM_ScrolledRedrawAcross555(benchmark::State& state) {
    InstallGameServicesOnce();
    ScrolledRedraw(state, false, -44, 0);
}
BENCHMARK(BM_ScrolledRedrawAcross555);
void BM_ScrolledRedrawAcross565(benchmark::State& state) {
    InstallGameServicesOnce();
    ScrolledRedraw(state, true, -44, 0);
}
BENCHMARK(BM_ScrolledRedrawAcross565);
void BM_ScrolledRedrawDiagonal555(benchmark::State& state) {
    InstallGameServicesOnce();
    ScrolledRedraw(state, false, -22, -22);
}
BENCHMARK(BM_ScrolledRedrawDiagonal555);
void BM_ScrolledRedrawDiagonal565(benchmark::State& state) {
    InstallGameServicesOnce();
    ScrolledRedraw(state, true, -22, -22);
}
BENCHMARK(BM_ScrolledRedrawDiagonal565);

// --- The placement preview ----------------------------------------------------------------------
// A 150-part structure following the pointer one tile per frame: each refresh places the parts
// around the pointer's tile, draws what they and their last place cover, and removes them
// again. Goal: at most 0.5 ms a refresh.

void BM_PreviewFollowingThePointer(benchmark::State& state) {
    InstallGameServicesOnce();
    TheTown();
    const ClientLocation& at = ThePlayer()->loc;
    std::vector<PlacementObject> objects;
    for (int i = 0; i < 150; ++i)
        objects.push_back({u16(0x0E75 + i % 12), 0, s16(i % 15 - 7), s16(i / 15 - 5), 0});
    MultiPlacement placement;
    placement.LoadObjectList(objects, 0, 0, 0);
    PointerHooks hooks;
    WorldHooks* old = SetWorldHooks(&hooks);
    InvalidateWorldView();
    RefreshDirtyRects();
    int step = 0;
    const auto t0 = Clock::now();
    Timed(state, [&] {
        step = (step + 1) % 4;
        hooks.tileX = at.x + 3 + step;
        hooks.tileY = at.y - 2;
        RefreshDirtyRects();
    });
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() /
                      static_cast<double>(state.iterations());
    SetWorldHooks(old);
    placement.ClearList();
    ReportAgainstGoal(state, "preview_refresh_ms", ms, 0.5, "ms");
}
BENCHMARK(BM_PreviewFollowingThePointer);

// --- The town at night ------------------------------------------------------------------------
// Global light 20, ten lamps and the player's own lamp, five moving effects (two turned), three
// figures seated and the see-through circle: a full redraw against the world view's 1 ms
// budget and a one-tile scrolled redraw against 0.2 ms, in 555 and 565. The night lasts as
// long as the value NightTown answers: the benchmarks after it draw by day, as they do when
// run alone.
struct Night {
    Night() = default;
    Night(const Night&) = delete;
    Night& operator=(const Night&) = delete;
    ~Night() {
        TheClientWorld().globalLight = 0;
        TheSeeThroughCircle().enabled = false;
    }
};
[[nodiscard]] Night NightTown() {
    static bool built = false;
    TheTown();
    TheClientWorld().globalLight = 20;
    TheSeeThroughCircle().enabled = true;
    if (built) return {};
    built = true;
    const Location door = BuildDemoWorld(0, 0, 1024, 1024).places.houseDoor;
    const int x = door.x + 2, y = door.y + 3, z = door.z;
    for (int i = 0; i < 11; ++i) {
        CClientItem* lamp = CClientItem::Allocate(0x40000200 + i, 2850, 0);
        lamp->direction = u8(4 + i);
        // The eleventh lies at the player's feet: the player's own light.
        const int lx = i < 10 ? x - 8 + (i % 5) * 4 : x, ly = i < 10 ? y - 6 + (i / 5) * 8 : y;
        lamp->PlaceInWorld(ClientLocation{s16(lx), s16(ly), s16(z)});
        lamp->AddToLightList();
    }
    for (int i = 0; i < 3; ++i) {
        CClientObject* chair = CClientObject::AllocateStatic(2894 + i);
        chair->PlaceInWorld(ClientLocation{s16(x + 3 + i), s16(y - 2), s16(z)});
        auto* m = new CClientMobile(0x300 + i, 400, 0);
        m->direction = u8(2 * i);
        m->PlaceInWorld(ClientLocation{s16(x + 3 + i), s16(y - 2), s16(z)});
    }
    return {};
}

// Five effects in flight, started anew whenever fewer remain.
void KeepEffectsMoving() {
    static const Location door = BuildDemoWorld(0, 0, 1024, 1024).places.houseDoor;
    static const ClientLocation from{s16(door.x), s16(door.y + 6), s16(door.z)};
    static const ClientLocation to{s16(door.x + 7), s16(door.y - 1), s16(door.z)};
    GraphicEffects& effects = TheGraphicEffects();
    while (effects.Count() < 5) {
        const int n = effects.Count();
        effects.Add(GraphicEffect::Missile(0x0E75 + n, from, nullptr, to, nullptr, 1, n < 3, 0));
    }
    effects.Tick();
}

void NightFullRedraw(benchmark::State& state, bool is565) {
    const Night night = NightTown();
    SetPixelFormat565(is565);
    KeepEffectsMoving();  // its first call finds its places
    InvalidateWorldView();
    RefreshDirtyRects();  // and the first frame fills the data cache
    const FrameCpu frames = TimedFrames(state, [] {
        KeepEffectsMoving();
        InvalidateWorldView();
        RefreshDirtyRects();
    });
    ReportFrames(state, is565 ? "night_full_redraw_565_cpu_ms" : "night_full_redraw_cpu_ms",
                 frames, 1.0);
    SetPixelFormat565(false);
}
void NightScrolledRedraw(benchmark::State& state, bool is565) {
    const Night night = NightTown();
    SetPixelFormat565(is565);
    KeepEffectsMoving();
    InvalidateWorldView();
    RefreshDirtyRects();
    int sign = 1;
    const FrameCpu frames = TimedFrames(state, [&] {
        ViewScrollX -= sign * -44;
        ScrollWorldView(sign * -44, 0);
        TheGraphicEffects().Shift(sign * -44, 0);
        KeepEffectsMoving();
        RefreshDirtyRects();
        sign = -sign;
    });
    ReportFrames(state,
                 is565 ? "night_scrolled_redraw_565_cpu_ms" : "night_scrolled_redraw_cpu_ms",
                 frames, 0.2);
    SetPixelFormat565(false);
}
void BM_NightFullRedraw555(benchmark::State& state) {
    InstallGameServicesOnce();
    NightFullRedraw(state, false);
}
BENCHMARK(BM_NightFullRedraw555);
void BM_NightFullRedraw565(benchmark::State& state) {
    InstallGameServicesOnce();
    NightFullRedraw(state, true);
}
BENCHMARK(BM_NightFullRedraw565);
void BM_NightScrolledRedraw555(benchmark::State& state) {
    InstallGameServicesOnce();
    NightScrolledRedraw(state, false);
}
BENCHMARK(BM_NightScrolledRedraw555);
void BM_NightScrolledRedraw565(benchmark::State& state) {
    InstallGameServicesOnce();
    NightScrolledRedraw(state, true);
}
BENCHMARK(BM_NightScrolledRedraw565);

// One 64 x 48 tile lit by three lights.
void BM_LightTile(benchmark::State& state) {
    InstallGameServicesOnce();
    std::vector<u16> frame(kWorldViewPixels, 0x5AD6);
    std::vector<s8> image(40 * 40);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<s8>(i % 31);
    const LightSpot spots[3] = {{100, 100, 40, 40, image.data()},
                                {130, 110, 40, 40, image.data()},
                                {90, 120, 40, 40, image.data()}};
    Timed(state, [&] {
        LightPixels(frame.data(), ScreenRect{96, 96, 160, 144}, 20, spots, 3, false);
        benchmark::DoNotOptimize(frame.data());
    });
}
BENCHMARK(BM_LightTile);

// A static image turned a little, 300 times over the frame.
void BM_DrawRotatedArt(benchmark::State& state) {
    InstallGameServicesOnce();
    TheTown();
    const std::vector<u16> words = ShelfArtWords();
    const ArtRecord art{words.data(), words.size()};
    int w = 0, h = 0;
    ArtRecordSize(art, w, h);
    std::vector<u16> frame(kWorldViewPixels, 0x1234);
    const BlitTarget target{frame.data(), kWorldViewWidth, kWorldViewHeight};
    Timed(state, [&] {
        for (int i = 0; i < 300; ++i)
            DrawRotatedArt(target, art, ScreenRect{0, 0, w, h}, (i * 37) % 600, (i * 53) % 440,
                           20 + i % 200, ClipRect{0, 0, kWorldViewWidth, kWorldViewHeight});
        benchmark::DoNotOptimize(frame.data());
    });
}
BENCHMARK(BM_DrawRotatedArt);

// One seated figure composed and bent into the frame.
void BM_SeatedFigure(benchmark::State& state) {
    InstallGameServicesOnce();
    const Night night = NightTown();
    std::vector<u16> frame(kWorldViewPixels, 0);
    const BlitTarget target{frame.data(), kWorldViewWidth, kWorldViewHeight};
    CClientObject* m = TheClientWorld().FindBySerial(0x300);
    Timed(state, [&] {
        if (m != nullptr) m->Draw(target, ScreenRect{0, 0, kWorldViewWidth, kWorldViewHeight});
        benchmark::DoNotOptimize(frame.data());
    });
}
BENCHMARK(BM_SeatedFigure);

// A frame of rows blended through the see-through circle (radius 64 at the default centre).
void BM_BlendSpan(benchmark::State& state) {
    InstallGameServicesOnce();
    std::vector<u16> src(kWorldViewPixels, 0x7FFF), dst(kWorldViewPixels, 0x1234);
    const SeeThroughCircle& circle = TheSeeThroughCircle();
    Timed(state, [&] {
        for (int y = 160; y < 320; ++y)
            circle.BlendSpan(BlitSpan(SpanCopy), dst.data() + y * kWorldViewWidth,
                             src.data() + y * kWorldViewWidth, kWorldViewWidth, 0, y);
        benchmark::DoNotOptimize(dst.data());
    });
}
BENCHMARK(BM_BlendSpan);

// A whole frame of 640-pixel rows through one span routine.
void Spans(benchmark::State& state, SpanFn span) {
    TheTown();
    std::vector<u16> src(kWorldViewPixels), dst(kWorldViewPixels, 0x1234);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<u16>((i * 2654435761u) >> 17);
    Timed(state, [&] {
        for (int y = 0; y < kWorldViewHeight; ++y)
            span(dst.data() + y * kWorldViewWidth, src.data() + y * kWorldViewWidth,
                 kWorldViewWidth, 37);
        benchmark::DoNotOptimize(dst.data());
    });
}
void BM_SpanCopy(benchmark::State& state) {
    InstallGameServicesOnce();
    Spans(state, SpanCopy);
}
BENCHMARK(BM_SpanCopy);
void BM_SpanHue(benchmark::State& state) {
    InstallGameServicesOnce();
    Spans(state, SpanHue);
}
BENCHMARK(BM_SpanHue);
void BM_SpanBlendOver(benchmark::State& state) {
    InstallGameServicesOnce();
    Spans(state, SpanBlendOver);
}
BENCHMARK(BM_SpanBlendOver);
void BM_SpanHueGreyBlendOverKeyed(benchmark::State& state) {
    InstallGameServicesOnce();
    Spans(state, SpanHueGreyBlendOverKeyed);
}
BENCHMARK(BM_SpanHueGreyBlendOverKeyed);

// 300 static images over the frame, clipped to a rectangle inside it.
void BM_ArtBlitter(benchmark::State& state) {
    InstallGameServicesOnce();
    TheTown();
    const std::vector<u16> words = ShelfArtWords();
    std::vector<u16> frame(kWorldViewPixels, 0x1234);
    const BlitTarget target{frame.data(), kWorldViewWidth, kWorldViewHeight};
    const ClipRect clip{10, 10, 630, 470};
    Timed(state, [&] {
        for (int i = 0; i < 300; ++i)
            DrawArtClipped(target, SpanCopy, ArtRecord{words.data(), words.size()}, clip,
                           (i * 37) % 660 - 20, (i * 53) % 500 - 20);
        benchmark::DoNotOptimize(frame.data());
    });
}
BENCHMARK(BM_ArtBlitter);

// A frame's worth of sloped cells: 15 x 22 diamonds of two textured triangles each.
void BM_TexturedTriangles(benchmark::State& state) {
    InstallGameServicesOnce();
    TheTown();
    std::vector<u16> texels(64 * 64);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<u16>(i * 40503u);
    const LandTexture texture{texels.data(), texels.size(), 0};
    std::vector<u16> frame(kWorldViewPixels, 0);
    const BlitTarget target{frame.data(), kWorldViewWidth, kWorldViewHeight};
    const ClipRect clip{0, 0, kWorldViewWidth, kWorldViewHeight};
    Timed(state, [&] {
        for (int row = 0; row < 22; ++row)
            for (int col = 0; col < 15; ++col) {
                const int a = col * 44 + (row & 1) * 22 - 22, b = row * 22;
                const TriVertex v0{a + 22, b - 1 - 4, 1}, v1{a + 46, b + 22, 2},
                    v2{a + 23, b + 45 + 4, 3}, v3{a, b + 22 - 8, 4};
                FillTexturedTriangle(target, texture, v0, v1, v2, 3, 7, 11, clip);
                FillTexturedTriangle(target, texture, v2, v3, v0, 11, 5, 3, clip);
            }
        benchmark::DoNotOptimize(frame.data());
    });
}
BENCHMARK(BM_TexturedTriangles);

// The steepest ground of the island, every cell a pair of textured triangles: a full redraw,
// judged against 0.4 ms of the frame's one-millisecond drawing budget, in 555 and in 565 (where
// the drawn pieces are converted afterwards), with its ratio to a memcpy of the frame (the floor
// of any redraw of every pixel) printed beside it.
// Runs last: recentring there sweeps the town's objects away.
void FullRedrawSteepLand(benchmark::State& state, bool is565) {
    TheTown();
    SetPixelFormat565(is565);
    TheClientMap().Recenter(558, 930, 5, 0);
    ViewScrollX = (558 + 6144 - 930) * 22 - 319;
    ViewScrollY = (558 + 930) * 22 - 5 * 4 - 217;
    // Judged by the drawing thread's processor time per frame (see FrameCpu).
    const FrameCpu frames = TimedFrames(state, [] {
        InvalidateWorldView();
        RefreshDirtyRects();
    });
    const char* name = is565 ? "steep_full_redraw_565_cpu_ms" : "steep_full_redraw_cpu_ms";
    ReportFrames(state, name, frames, 0.4);
    if (!IsColdProbe(state, Runs::kSizedByLibrary)) {
        std::fprintf(stderr, "%s: %.1f times a memcpy of the frame (%.1f us)\n", name,
                     frames.median * 1e6 / MemcpyFrameNs(), MemcpyFrameNs() / 1e3);
    }
    SetPixelFormat565(false);
}
void BM_FullRedrawSteepLand555(benchmark::State& state) {
    InstallGameServicesOnce();
    FullRedrawSteepLand(state, false);
}
BENCHMARK(BM_FullRedrawSteepLand555);
void BM_FullRedrawSteepLand565(benchmark::State& state) {
    InstallGameServicesOnce();
    FullRedrawSteepLand(state, true);
}
BENCHMARK(BM_FullRedrawSteepLand565);

void BM_MemcpyFrame(benchmark::State& state) {
    InstallGameServicesOnce();
    std::vector<u16> a(kWorldViewPixels, 0x1234), b(kWorldViewPixels);
    Timed(state, [&] {
        std::memcpy(b.data(), a.data(), a.size() * sizeof(u16));
        benchmark::DoNotOptimize(b.data());
    });
}
BENCHMARK(BM_MemcpyFrame);

}  // namespace
