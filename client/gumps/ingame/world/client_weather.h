#pragma once
// Rain and snow: up to 70 tiny gumps falling across the 640 x 480 view. The server sets the
// weather (type, particle count, temperature); each client tick moves the particles,
// respawns those whose life ran out, fades the weather a while after it was last set and,
// for snow, blows an occasional gust. The particles move with the view when it scrolls.
// Season and temperature are only stored.
#include <array>

#include "platform/types.h"

class CDumbGump;

constexpr int kWeatherSlots = 70;
constexpr int kWeatherRain = 1;
constexpr int kWeatherSnow = 2;
constexpr int kWeatherQuiet = 4;
constexpr int kWeatherSeason = 254;
// Ticks after the last setting before the weather starts to fade.
constexpr int kWeatherFadeAfter = 360;
// Snow needs this art; respawned flakes are drawn from the other.
constexpr u32 kSnowArt = 6001;
constexpr u32 kSnowFlakeArt = 6000;

struct WeatherParticle {
    CDumbGump* gump = nullptr;
    int life = 0;
    int dx = 0;  // pixels to the left per tick
    int dy = 0;  // pixels down per tick
};

struct WeatherGust {
    bool active = false;
    int elapsed = 0;
    int duration = 0;
    int wind = 0;
    int step = 0;
    int maximum = 0;
};

class ClientWeather {
public:
    // The server's setting: type 0 stops, 1 rain, 2 snow, 4 nothing, 254 season and
    // temperature; the count is what the weather wants (71 and more: no particle).
    void Set(int type, int count, int value);
    void Stop();
    void Tick();
    void Shift(int dx, int dy);
    void DeleteAll();
    // The slot's particle is still a top-level gump; else the slot is cleared.
    bool IsAlive(int slot);

    std::array<WeatherParticle, kWeatherSlots> particles{};
    int type = 0;
    int target = 0;
    int temperature = 72;
    int season = 0;
    WeatherGust gust;
    int alive = 0;
    int ticks = 0;

private:
    void AddParticle(bool snow);
    void RemoveParticle();
};

ClientWeather& TheClientWeather();
