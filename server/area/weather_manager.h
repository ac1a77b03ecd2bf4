#pragma once
// The world's weather: one season for the whole world and the weather regions of
// `weather.txt`, circles with an average temperature and a chance of precipitation. Every
// 128th pulse each region may start a storm that swells and fades in steps of 5; while it
// lasts the players within the circle receive the weather packet (0x65) with the storm's
// particle count and the region's temperature. The season turns at every change of month; a
// player entering the world is sent it with the temperature of the player's place (0x65 of
// type 254, server/net/login/world_entry.cpp).
//
// `weather.txt`: a line with the number of regions, then per region nine lines
//   Name: <one word>             CenterX: <n>        CenterY: <n>
//   Radius: <n>                  MoveSpeed: <n>      Average Temperature: <n>
//   Chance of precipitation: <n> Chance of extreme temperature: <n>
//   Chance of extreme weather: <n>
// (one per line, in that order). Lines are read up to 511 characters; names keep 255.
#include <string>
#include <string_view>
#include <vector>

#include "core/location.h"
#include "platform/types.h"

class CPlayer;

// The data file of `weather.txt`.
inline constexpr int kWeatherFileId = 45;
// Weather packet types the server sends.
inline constexpr int kWeatherStormType = 2;
inline constexpr int kWeatherSeasonType = 254;
// The most particles a storm shows, and its steps.
inline constexpr int kWeatherMaxParticles = 70;
inline constexpr int kWeatherStep = 5;

enum Season : s32 { kWinter = 0, kSpring = 1, kSummer = 2, kFall = 3 };

inline constexpr int kWeatherNameCapacity = 256;

// What a region's block in `weather.txt` says.
struct WeatherRegionDef {
    std::string name;
    s16 centerX = 0, centerY = 0;
    s32 radius = 0;
    s32 moveSpeed = 0;  // read, not used
    s32 averageTemperature = 0;
    s32 chanceOfPrecipitation = 0;
    s32 chanceOfExtremeTemperature = 0;  // read, not used
    s32 chanceOfExtremeWeather = 0;      // read, not used
};

// A region's definition with the values that matter to the weather (the others 0).
WeatherRegionDef MakeWeatherRegion(const char* name, int x, int y, int radius, int temperature,
                                   int chance);

class WeatherManager;

class WeatherRegion {
public:
    // A region of the manager, whose season it reads.
    WeatherRegion(const WeatherManager& owner, const WeatherRegionDef& def);

    // One weather step: maybe start a storm, swell or fade it, and tell the players under it.
    void Update();
    // Average temperature + the season's offset + the latitude offset of the centre.
    s32 GetTemperature() const;

    const char* GetName() const { return name_; }
    Location GetCentre() const { return Location(centerX_, centerY_, 0); }
    s32 GetRadius() const { return radius_; }
    bool IsStorming() const { return storming_; }
    s32 GetIntensity() const { return intensity_; }
    // The intensity sent with the last update.
    s32 GetCurrentIntensity() const { return currentIntensity_; }
    WeatherRegionDef Definition() const;

private:
    const WeatherManager* owner_;
    char name_[kWeatherNameCapacity] = {};
    s16 centerX_ = 0, centerY_ = 0;
    s32 radius_ = 0;
    s32 averageTemperature_ = 0;
    s32 currentIntensity_ = 0;
    s32 stormChance_ = 0;  // the chance noted when the storm began
    s32 chanceOfPrecipitation_ = 0;
    s32 chanceOfExtremeTemperature_ = 0;
    s32 chanceOfExtremeWeather_ = 0;
    s32 intensity_ = 0;
    s32 peak_ = 0;
    bool storming_ = false;
    bool waning_ = false;
    s32 moveSpeed_ = 0;
    // The pause after a storm: its length and how far it has run. They start no storm and
    // stop none; they only count.
    s32 pauseLength_ = 0;
    s32 pauseCount_ = 0;
};

class WeatherManager {
public:
    WeatherManager() = default;
    WeatherManager(const WeatherManager&) = delete;
    WeatherManager& operator=(const WeatherManager&) = delete;

    // Reads `weather.txt` from the data archive in place of every region held (the season
    // back to winter); false when the file is missing or unreadable (logged; the world has no
    // weather regions then).
    bool Load();
    // Appends the regions of a file's text. A file that ends inside a block, or holds fewer
    // blocks than its count says, keeps the whole blocks read; a line without its key leaves
    // that value 0. Each shortfall is logged. Answers the number of regions appended.
    int LoadText(std::string_view text);
    void AddRegion(const WeatherRegionDef& def);
    // Removes every region and puts the season back to winter.
    void Clear();

    // One weather step of every region, in file order (every 128th pulse).
    void Update();
    // The next season: winter, spring, summer, fall, then winter again.
    void AdvanceSeason();
    s32 GetSeason() const { return season_; }
    s32 GetSeasonOffset() const;
    static s32 GetLatitudeOffset(int y);
    static const char* GetSeasonName(s32 season);

    // The mean of the season and latitude offsets of the place and the temperature of every
    // region whose centre lies closer (Chebyshev) than its radius; rounded toward zero.
    s32 GetTemperatureAt(const Location& at) const;

    const std::vector<WeatherRegion>& Regions() const { return regions_; }
    std::vector<WeatherRegion>& Regions() { return regions_; }

private:
    s32 season_ = kWinter;
    std::vector<WeatherRegion> regions_;
};

extern WeatherManager g_weatherManager;

// The text of `weather.txt` for the regions (the reader's twin).
std::string FormatWeatherText(const std::vector<WeatherRegionDef>& regions);
