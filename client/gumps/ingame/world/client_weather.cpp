/*
 * Keeps a pool of small falling gumps for rain or snow. Set records how many particles are wanted,
 * and Tick moves the live ones and adjusts their number by at most one per call, so the counts
 * alive and target drive most of the flow. The desktop owns the gumps and may close one at any
 * time, so a stored pointer is checked through IsGumpAlive before it is used. One gust is shared
 * by all flakes.
 */
#include "client/gumps/ingame/world/client_weather.h"

#include <algorithm>

#include "client/data/client_utils.h"
#include "client/data/pictures/gump_art.h"
#include "client/data/pictures/pixel_spans.h"
#include "client/gumps/framework/controls/dumb_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/world/journal/system_message.h"

namespace {

constexpr u16 kRainPicture[9] = {0x01A5, 0x001E, 0x001E, 0x01A5, 0x001E,
                                 0x01A5, 0x001E, 0x001E, 0x01A5};
constexpr u16 kSnowPicture[9] = {0x001E, 0x7FFF, 0x001E, 0x7FFF, 0x7FFF,
                                 0x7FFF, 0x001E, 0x7FFF, 0x001E};
// Both tables above hold 3 x 3 = 9 pixels, so a new size needs new tables too.
constexpr int kParticleSize = 3;

// Art that is found but has no area counts as missing.
bool SnowArtExists() {
    int w = 0, h = 0;
    return GetGumpArtSize(kSnowArt, w, h) && w * h != 0;
}

}  // namespace

void ClientWeather::Set(int newType, int count, int value) {
    // Each setting restarts the fade delay, even one that only brings season and temperature.
    ticks = 0;
    if (newType == kWeatherSeason) {
        temperature = value;
        season = count;
        // Only a privileged client would show the two: none exists here.
        if (IsPrivilegedClient())
            ShowSystemMessage(0, 3,
                              "Season: " + std::to_string(season) +
                                  "   Temperature: " + std::to_string(temperature));
        return;
    }
    if (type != 0) {
        if (newType == kWeatherQuiet) return;
        if (newType == 0) Stop();
        // While weather is running, only the difference is made up: going from 30 to 50 adds 20
        // particles, going from 30 to 10 removes 20. The old target bounds both loops, so it is
        // replaced after them.
        for (int i = target; i < count; ++i)
            AddParticle(newType != kWeatherRain);
        for (int i = count; i < target; ++i)
            RemoveParticle();
        target = count;
        return;
    }
    if (newType != kWeatherRain && newType != kWeatherSnow) return;
    ShowSystemMessage(0, 3, newType == kWeatherRain ? "It begins to rain." : "It begins to snow.");
    type = newType;
    // This must be set before the loop, because AddParticle checks target: a count of 71 exceeds
    // the 70 slots and adds nothing.
    target = count;
    for (int i = 0; i < count; ++i)
        AddParticle(newType == kWeatherSnow);
}

void ClientWeather::AddParticle(bool snow) {
    if (target > kWeatherSlots) return;
    auto free = std::find_if(particles.begin(), particles.end(),
                             [](const WeatherParticle& p) { return p.gump == nullptr; });
    if (free == particles.end()) return;
    if (snow && !SnowArtExists()) return;
    const int px = ClientRandomBelow(640);
    const int py = ClientRandomBelow(480);
    WeatherParticle& p = *free;
    if (snow) {
        p.dx = 2 + ClientRandomBelow(4);
        p.dy = 2 + ClientRandomBelow(4);
        p.life = 40 + ClientRandomBelow(40);
    } else {
        p.dx = p.dy = 16;
        p.life = 10 + ClientRandomBelow(10);
    }
    p.gump = TheGumpDesktop().Make<CDumbGump>(px, py, nullptr, kParticleSize, kParticleSize, 0,
                                              snow ? kSnowPicture : kRainPicture, -1);
    // IsAlive accepts a particle only while it has no parent.
    p.gump->AttachTo(nullptr);
    ++alive;
}

void ClientWeather::RemoveParticle() {
    for (int i = 0; i < kWeatherSlots; ++i) {
        if (!particles[i].gump) continue;
        // IsAlive also empties the slot of a gump that is already gone, so Close gets live ones
        // only.
        if (IsAlive(i)) TheGumpDesktop().Close(particles[i].gump);
        particles[i].gump = nullptr;
        --alive;
        return;
    }
}

void ClientWeather::Stop() {
    type = 0;
    DeleteAll();
    // DeleteAll empties the slots but leaves the count alone, so it is zeroed here.
    alive = 0;
}

void ClientWeather::DeleteAll() {
    for (int i = 0; i < kWeatherSlots; ++i) {
        if (particles[i].gump && IsAlive(i)) TheGumpDesktop().Close(particles[i].gump);
        particles[i].gump = nullptr;
    }
}

bool ClientWeather::IsAlive(int slot) {
    CGump* g = particles[slot].gump;
    // The pointer may be stale, so IsGumpAlive has to be asked before parent is read.
    if (g && IsGumpAlive(g) && g->parent == nullptr) return true;
    particles[slot].gump = nullptr;
    return false;
}

void ClientWeather::Shift(int dx, int dy) {
    for (WeatherParticle& p : particles)
        if (p.gump && IsGumpAlive(p.gump)) {
            p.gump->x += dx;
            p.gump->y += dy;
        }
}

void ClientWeather::Tick() {
    if (type == 0) return;
    if (alive < target)
        AddParticle(true);
    else if (alive > target)
        RemoveParticle();
    // The target drops by 2 a tick while one particle leaves per tick: from 70, the target is 0
    // after 35 ticks and the last gumps follow later.
    if (++ticks > kWeatherFadeAfter) target = std::max(0, target - 2);
    for (int i = 0; i < kWeatherSlots; ++i) {
        if (!particles[i].gump || !IsAlive(i)) continue;
        WeatherParticle& p = particles[i];
        // Each flake rolls on each tick, so 70 flakes start a gust about once in 357 ticks. A new
        // gust replaces one still blowing.
        if (type == kWeatherSnow && ClientRandomBelow(25000) == 10) {
            gust.active = true;
            gust.maximum = ClientRandomBelow(10);
            gust.wind = 0;
            gust.step = 2;
            gust.duration = 15000 + ClientRandomBelow(500);
            gust.elapsed = 0;
        }
        if (gust.active) {
            // This counts once per live particle, not per tick: with 70 flakes, a duration of
            // 15000 lasts about 214 ticks.
            ++gust.elapsed;
            if (gust.elapsed % 100 == 0)
                gust.wind = std::clamp(gust.wind + gust.step, 0, gust.maximum);
            // Past the halfway point the step turns negative once, and the clamp lets the wind
            // sink to 0. With a maximum of 7 it climbs 2, 4, 6, 7 and then falls.
            if (gust.elapsed > gust.duration / 2 && gust.step > 0) gust.step = -gust.step;
            if (gust.elapsed > gust.duration) {
                gust.active = false;
                gust.elapsed = gust.duration = 0;
            }
        } else {
            gust.wind = gust.step = 0;
        }
        --p.life;
        p.gump->x -= p.dx + gust.wind;
        p.gump->y += p.dy;
        if (type == kWeatherSnow && ClientRandomBelow(10) == 2) p.dx += ClientRandomBelow(2) - 1;
        if (p.life >= 1) continue;
        p.dx = 2 + ClientRandomBelow(4);
        p.dy = 2 + ClientRandomBelow(4);
        p.gump->x = ClientRandomBelow(640);
        p.gump->y = ClientRandomBelow(480);
        if (type == kWeatherRain) {
            p.life = 10 + ClientRandomBelow(10);
        } else {
            p.life = 40 + ClientRandomBelow(40);
            Bitmap16& frame = p.gump->MakeFrame(0);
            CopyGumpToBuf(SpanCopy, kSnowFlakeArt, 0, 0, frame.Pixels(), kParticleSize,
                          kParticleSize);
        }
    }
}

ClientWeather& TheClientWeather() {
    static ClientWeather weather;
    return weather;
}
