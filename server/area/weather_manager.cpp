/*
 * Keeps the regions of weather.txt in g_weatherManager and runs their storms. Load clears the
 * manager and hands the file's text to LoadText, which fills a WeatherRegionDef line by line
 * through ReadBlockLine and turns it into a WeatherRegion with AddRegion; FormatWeatherText writes
 * the same format back from definitions. Update then steps each region, which keeps its own storm
 * state and sends packets to the players in range while it storms. The season is the one state the
 * regions share: each holds a pointer to its manager and reads the season's offset through it, so
 * the manager must outlive them.
 */
#include "server/area/weather_manager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/file_layer.h"
#include "core/log_sink.h"
#include "core/random_numbers.h"
#include "core/text_utils.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

WeatherManager g_weatherManager;

namespace {

constexpr size_t kMaxLine = 511;
constexpr int kStormPauseFactor = 50;
constexpr int kPeakBase = 100;

void Log(const std::string& text) {
    GetLogSink().Log(0, 0, 0, "", "weather", "error", text.c_str());
}

// Sums and parsed numbers are made in 64 bits and pass through here, so a value out of range stops
// at the nearest 32-bit limit and does not wrap: 3000000000 becomes 2147483647.
s32 ClampToS32(s64 value) {
    return static_cast<s32>(
        std::clamp<s64>(value, std::numeric_limits<s32>::min(), std::numeric_limits<s32>::max()));
}

// The decimal number at the start of `text` after blanks, kept to 32 bits; false when there
// is none.
bool ReadNumber(const char* text, s32& out) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text) return false;
    out = ClampToS32(value);
    return true;
}

// A block line "<key>: <value>": the text after the key, or null when the line does not
// begin with the key.
const char* AfterKey(const std::string& line, const char* key) {
    const size_t n = std::strlen(key);
    if (line.compare(0, n, key) != 0) return nullptr;
    return line.c_str() + n;
}

// The position in this table is the line's position in a block. The cases of ReadBlockLine and the
// values array of FormatWeatherText follow the same order, so a change here must be made in both,
// and in kBlockLines.
const char* const kKeys[] = {"Name:",
                             "CenterX:",
                             "CenterY:",
                             "Radius:",
                             "MoveSpeed:",
                             "Average Temperature:",
                             "Chance of precipitation:",
                             "Chance of extreme temperature:",
                             "Chance of extreme weather:"};
constexpr int kBlockLines = 9;

// A region's name is one word: it ends at the first white space (a carriage return too,
// which a line's end would drop) or zero byte. The reader takes no more and the writer
// writes no more, so a name reads back byte for byte as it was written.
constexpr char kNameEnds[] = " \t\n\v\f\r";

std::string NameWord(const char* text, size_t length) {
    const std::string_view rest(text, length);
    const size_t start = std::min(rest.find_first_not_of(kNameEnds), rest.size());
    const std::string_view word = rest.substr(start);
    // The length sizeof kNameEnds counts the array's closing zero byte, so here a zero byte ends
    // the word too, while the search for the start above skips white space only. When no end is
    // found, n is 255 and the min below brings it down to the word's length.
    const size_t n = std::min(word.find_first_of(std::string_view(kNameEnds, sizeof kNameEnds)),
                              static_cast<size_t>(kWeatherNameCapacity - 1));
    return std::string(word.substr(0, std::min(n, word.size())));
}

// The value of one block line into its field of the definition.
bool ReadBlockLine(int index, const std::string& line, WeatherRegionDef& def) {
    const char* rest = AfterKey(line, kKeys[index]);
    if (!rest) return false;
    if (index == 0) {
        def.name = NameWord(rest, line.size() - static_cast<size_t>(rest - line.c_str()));
        return !def.name.empty();
    }
    s32 value = 0;
    if (!ReadNumber(rest, value)) return false;
    switch (index) {
        case 1:
            def.centerX = static_cast<s16>(value);
            break;
        case 2:
            def.centerY = static_cast<s16>(value);
            break;
        case 3:
            def.radius = value;
            break;
        case 4:
            def.moveSpeed = value;
            break;
        case 5:
            def.averageTemperature = value;
            break;
        case 6:
            def.chanceOfPrecipitation = value;
            break;
        case 7:
            def.chanceOfExtremeTemperature = value;
            break;
        default:
            def.chanceOfExtremeWeather = value;
            break;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- WeatherRegion

WeatherRegionDef MakeWeatherRegion(const char* name, int x, int y, int radius, int temperature,
                                   int chance) {
    WeatherRegionDef def;
    def.name = name;
    def.centerX = static_cast<s16>(x);
    def.centerY = static_cast<s16>(y);
    def.radius = radius;
    def.averageTemperature = temperature;
    def.chanceOfPrecipitation = chance;
    return def;
}

WeatherRegion::WeatherRegion(const WeatherManager& owner, const WeatherRegionDef& def)
    : owner_(&owner),
      centerX_(def.centerX),
      centerY_(def.centerY),
      radius_(def.radius),
      averageTemperature_(def.averageTemperature),
      chanceOfPrecipitation_(def.chanceOfPrecipitation),
      chanceOfExtremeTemperature_(def.chanceOfExtremeTemperature),
      chanceOfExtremeWeather_(def.chanceOfExtremeWeather),
      moveSpeed_(def.moveSpeed) {
    // name_ starts as all zeros and at most 255 bytes are copied, so it stays zero-terminated, as
    // Definition needs to read it back.
    const size_t n = std::min(def.name.size(), sizeof name_ - 1);
    std::memcpy(name_, def.name.data(), n);
}

WeatherRegionDef WeatherRegion::Definition() const {
    WeatherRegionDef def;
    def.name = name_;
    def.centerX = centerX_;
    def.centerY = centerY_;
    def.radius = radius_;
    def.moveSpeed = moveSpeed_;
    def.averageTemperature = averageTemperature_;
    def.chanceOfPrecipitation = chanceOfPrecipitation_;
    def.chanceOfExtremeTemperature = chanceOfExtremeTemperature_;
    def.chanceOfExtremeWeather = chanceOfExtremeWeather_;
    return def;
}

s32 WeatherRegion::GetTemperature() const {
    return ClampToS32(static_cast<s64>(averageTemperature_) + owner_->GetSeasonOffset() +
                      WeatherManager::GetLatitudeOffset(centerY_));
}

// A storm of peak 70 takes 30 updates. The update that starts it sends 0 particles and leaves
// intensity_ at 5; the sent value climbs to 70 as intensity_ reaches 75, which is above the peak
// and starts the waning. The next update has 75 in currentIntensity_ and sends 70 by the cap, and
// from there the values fall by 5. The thirtieth update brings intensity_ to 0, ends the storm and
// returns without sending, so the last packet carries 10 particles.
void WeatherRegion::Update() {
    if (!storming_) {
        if (pauseLength_ > 0 && ++pauseCount_ >= pauseLength_) pauseLength_ = pauseCount_ = 0;
        // The draw starts at 1, so a chance of 1 or less never starts a storm.
        if (RandomRange(1, 100) < chanceOfPrecipitation_) {
            intensity_ = 0;
            // A storm needs a chance of at least 2, so this sum is at least 103 and the cap below
            // sets peak_ to 70 whatever was drawn. It is made in 64 bits because the chance from
            // the file may be near the 32-bit limit.
            const s64 peak =
                static_cast<s64>(chanceOfPrecipitation_) + RandomRange(1, 100) + kPeakBase;
            peak_ = static_cast<s32>(std::min<s64>(peak, kWeatherMaxParticles));
            storming_ = true;
            waning_ = false;
            currentIntensity_ = 0;
            stormChance_ = chanceOfPrecipitation_;
        }
    }
    if (!storming_) return;
    currentIntensity_ = intensity_;
    if (!waning_) {
        intensity_ += kWeatherStep;
        if (intensity_ > peak_) waning_ = true;
    } else {
        intensity_ -= kWeatherStep;
        if (intensity_ < 1) {
            storming_ = false;
            // After a peak of 70 intensity_ is 0 here, which gives (100 - 0) * 50 = 5000 updates.
            pauseLength_ = (100 - intensity_) * kStormPauseFactor;
            pauseCount_ = 0;
            return;
        }
    }
    const int particles = std::min(currentIntensity_, kWeatherMaxParticles);
    const int temperature = GetTemperature();
    std::vector<CPlayer*> players;
    GetPlayerRegistry().CollectInRange(players, GetCentre(), radius_);
    for (CPlayer* player : players)
        GetPacketServices().SendWeather(player, kWeatherStormType, particles, temperature);
}

// ---------------------------------------------------------------- WeatherManager

bool WeatherManager::Load() {
    // A world loaded again in the same process (a restart) starts from the file alone, as a
    // new process would: its regions are not added to the last world's.
    Clear();
    ArchiveHandle file = net_openfile(kWeatherFileId, nullptr, "r");
    std::vector<u8> bytes;
    // A null handle skips the read, and an open file is closed after a failed read too. The
    // regions were cleared above, so a failure leaves none from an earlier world.
    const bool read = file && ReadWholeArchiveFile(file, bytes);
    if (file) ArchiveClose(file);
    if (!read) {
        Log("weather.txt is missing or unreadable: the world has no weather regions");
        return false;
    }
    LoadText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return true;
}

int WeatherManager::LoadText(std::string_view text) {
    size_t pos = 0;
    int lineNumber = 0;
    std::string line;
    const auto next = [&] {
        ++lineNumber;
        return NextCutLine(text, pos, kMaxLine, line);
    };
    s32 count = 0;
    if (!next() || !ReadNumber(line.c_str(), count)) {
        Log("weather.txt: the first line holds no region count; no regions read");
        return 0;
    }
    int added = 0;
    for (s32 i = 0; i < count; ++i) {
        WeatherRegionDef def;
        int read = 0;
        // Lines are matched by position, not searched by key. A line that fails is logged and used
        // up, so if a block lacks its CenterY line, the Radius line is taken in its place, the
        // later ones fail as well, and the ninth line taken is the next region's Name.
        for (; read < kBlockLines && next(); ++read) {
            if (!ReadBlockLine(read, line, def)) {
                Log("weather.txt line " + std::to_string(lineNumber) + ": expected \"" +
                    kKeys[read] + " ...\"; the value is 0");
            }
        }
        if (read < kBlockLines) {
            Log("weather.txt ends inside region " + std::to_string(i + 1) + " of " +
                std::to_string(count) + "; the " + std::to_string(added) +
                " whole regions before it are kept");
            break;
        }
        AddRegion(def);
        ++added;
    }
    return added;
}

void WeatherManager::AddRegion(const WeatherRegionDef& def) {
    // The region stores the address of this manager, which cannot be copied, so that pointer stays
    // good when the vector grows. References to regions may not survive the growth.
    regions_.emplace_back(*this, def);
}

void WeatherManager::Clear() {
    regions_.clear();
    season_ = kWinter;
}

void WeatherManager::Update() {
    for (WeatherRegion& region : regions_)
        region.Update();
}

void WeatherManager::AdvanceSeason() {
    season_ = season_ >= kFall || season_ < kWinter ? kWinter : season_ + 1;
}

s32 WeatherManager::GetSeasonOffset() const {
    switch (season_) {
        case kWinter:
            return -30;
        case kSpring:
            return 5;
        case kSummer:
            return 30;
        case kFall:
            return -5;
        default:
            return 0;
    }
}

s32 WeatherManager::GetLatitudeOffset(int y) {
    if (y >= 0 && y < 32) return -30;
    if (y > 96) return 30;
    return 0;
}

const char* WeatherManager::GetSeasonName(s32 season) {
    switch (season) {
        case kWinter:
            return "winter";
        case kSpring:
            return "spring";
        case kSummer:
            return "summer";
        case kFall:
            return "fall";
        default:
            return "bad season";
    }
}

s32 WeatherManager::GetTemperatureAt(const Location& at) const {
    // The place's own offsets are the first member of the mean, so count is never 0. In winter at
    // y 10 they make -60; one covering region at -10 gives (-60 - 10) / 2 = -35.
    s64 sum = static_cast<s64>(GetSeasonOffset()) + GetLatitudeOffset(at.y);
    s64 count = 1;
    for (const WeatherRegion& region : regions_) {
        const Location c = region.GetCentre();
        const s64 distance = std::max(std::abs(static_cast<s64>(c.x) - at.x),
                                      std::abs(static_cast<s64>(c.y) - at.y));
        // The comparison is strict: a region of radius 0 covers no place, not even its own centre.
        if (distance < region.GetRadius()) {
            sum += region.GetTemperature();
            ++count;
        }
    }
    return ClampToS32(sum / count);
}

std::string FormatWeatherText(const std::vector<WeatherRegionDef>& regions) {
    std::string text = std::to_string(regions.size()) + "\n";
    for (const WeatherRegionDef& r : regions) {
        // Holds the eight numbers that follow the name, so values[i - 1] belongs to kKeys[i].
        const s64 values[kBlockLines - 1] = {r.centerX,
                                             r.centerY,
                                             r.radius,
                                             r.moveSpeed,
                                             r.averageTemperature,
                                             r.chanceOfPrecipitation,
                                             r.chanceOfExtremeTemperature,
                                             r.chanceOfExtremeWeather};
        text += std::string(kKeys[0]) + " " + NameWord(r.name.data(), r.name.size()) + "\n";
        for (int i = 1; i < kBlockLines; ++i)
            text += std::string(kKeys[i]) + " " + std::to_string(values[i - 1]) + "\n";
    }
    return text;
}
