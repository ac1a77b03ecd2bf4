#include "tools/content_builder/music_files.h"

#include <algorithm>
#include <string>

#include "client/sound/music_player.h"

namespace {

// What kind of piece a number is, by the player's list: general themes, towns, places,
// taverns, fights, and the three single pieces.
enum class Mood { kGeneral, kTown, kPlace, kTavern, kCombat, kApproach, kDeath, kVictory };

Mood MoodOf(int piece) {
    if (piece <= 8) return Mood::kGeneral;
    if (piece <= 24 || piece >= 44) return Mood::kTown;
    if (piece <= 33) return Mood::kPlace;
    if (piece <= 37) return Mood::kTavern;
    if (piece <= 40) return Mood::kCombat;
    if (piece == 41) return Mood::kApproach;
    return piece == 42 ? Mood::kDeath : Mood::kVictory;
}

class Seeded {
public:
    explicit Seeded(u32 seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
    int Below(int n) {
        state_ = state_ * 1103515245u + 12345u;
        return int((state_ >> 16) % u32(n));
    }

private:
    u32 state_;
};

struct Event {
    u32 tick;
    int order;  // at one tick: notes end before others start
    std::vector<u8> bytes;
};

class Track {
public:
    void Add(u32 tick, int order, std::vector<u8> bytes) {
        events_.push_back({tick, order, std::move(bytes)});
    }
    void Note(u32 tick, u32 length, int channel, int key, int velocity) {
        key = std::clamp(key, 0, 127);
        Add(tick, 1, {u8(0x90 | channel), u8(key), u8(velocity)});
        Add(tick + length, 0, {u8(0x80 | channel), u8(key), 0});
    }
    std::vector<u8> Bytes(u32 endTick) {
        Add(endTick, 2, {0xFF, 0x2F, 0x00});
        std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        // The header chunk (format 0, one track, the division), the track chunk's head with
        // its length filled in at the end, then the events.
        std::vector<u8> file = {'M',
                                'T',
                                'h',
                                'd',
                                0,
                                0,
                                0,
                                6,
                                0,
                                0,
                                0,
                                1,
                                u8(kMidiTicksPerQuarter >> 8),
                                u8(kMidiTicksPerQuarter & 0xFF),
                                'M',
                                'T',
                                'r',
                                'k',
                                0,
                                0,
                                0,
                                0};
        const size_t bodyStart = file.size();
        u32 last = 0;
        for (const Event& e : events_) {
            PutVarLength(file, e.tick - last);
            last = e.tick;
            for (u8 b : e.bytes)
                file.push_back(b);
        }
        const u32 n = u32(file.size() - bodyStart);
        for (int i = 0; i < 4; ++i)
            file[bodyStart - 4 + size_t(i)] = u8(n >> (24 - 8 * i));
        return file;
    }

private:
    static void PutVarLength(std::vector<u8>& out, u32 v) {
        u8 groups[5];
        int count = 0;
        do {
            groups[count++] = u8(v & 0x7F);
            v >>= 7;
        } while (v != 0);
        while (count-- > 0)
            out.push_back(u8(groups[count] | (count > 0 ? 0x80 : 0)));
    }
    std::vector<Event> events_;
};

constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
// Progressions as scale degrees, one chord per bar.
constexpr int kMajorProgressions[4][4] = {{0, 4, 5, 3}, {0, 3, 4, 0}, {0, 5, 3, 4}, {0, 3, 0, 4}};
constexpr int kMinorProgressions[4][4] = {{0, 5, 2, 6}, {0, 3, 4, 0}, {0, 6, 5, 4}, {0, 3, 6, 4}};

struct Voicing {
    int melody, pad, bass;  // General MIDI programs (0-based)
    int bpmLow, bpmHigh;
    bool minor, drums;
};

Voicing VoicingOf(Mood mood, Seeded& r) {
    static const int kLeads[] = {73, 71, 68, 40, 46, 24, 0, 79};
    const int lead = kLeads[r.Below(8)];
    switch (mood) {
        case Mood::kGeneral:
            return {lead, 48, 32, 72, 96, false, false};
        case Mood::kTown:
            return {lead, 0, 32, 92, 118, false, false};
        case Mood::kPlace:
            return {r.Below(2) ? 73 : 46, 49, 42, 60, 84, true, false};
        case Mood::kTavern:
            return {r.Below(2) ? 21 : 105, 24, 32, 112, 132, r.Below(2) != 0, true};
        case Mood::kCombat:
            return {56, 48, 33, 132, 152, true, true};
        case Mood::kApproach:
            return {42, 48, 42, 70, 80, true, false};
        case Mood::kDeath:
            return {52, 49, 42, 54, 62, true, false};
        case Mood::kVictory:
            return {56, 61, 32, 108, 120, false, true};
    }
    return {lead, 48, 32, 90, 100, false, false};
}

}  // namespace

std::vector<u8> ComposeMusicPiece(int piece) {
    Seeded r(u32(piece) + 1);
    const Mood mood = MoodOf(piece);
    const Voicing v = VoicingOf(mood, r);
    const int bpm = v.bpmLow + r.Below(v.bpmHigh - v.bpmLow + 1);
    // Whole bars of four beats, the closing bar and a beat of rest: 32 to 89 seconds.
    const int seconds = 32 + r.Below(52);
    const int bars = std::max(4, (seconds * bpm + 239) / 240 - 1);
    const int root = 48 + r.Below(12);  // the key's tonic, an octave below middle C and up
    const int* scale = v.minor ? kMinor : kMajor;
    const int(*progressions)[4] = v.minor ? kMinorProgressions : kMajorProgressions;
    const int(&progression)[4] = progressions[r.Below(4)];

    Track t;
    const u32 tempo = 60000000u / u32(bpm);
    t.Add(0, 2, {0xFF, 0x51, 0x03, u8(tempo >> 16), u8(tempo >> 8), u8(tempo)});
    t.Add(0, 2, {0xC0, u8(v.melody)});
    t.Add(0, 2, {0xC1, u8(v.pad)});
    t.Add(0, 2, {0xC2, u8(v.bass)});
    t.Add(0, 2, {0xB1, 7, 70});  // the pad quieter than the melody
    constexpr u32 kBeat = kMidiTicksPerQuarter;
    constexpr u32 kBar = 4 * kBeat;
    auto degreeKey = [&](int degree, int octave) {
        const int d = ((degree % 7) + 7) % 7;
        return root + scale[d] + 12 * (octave + (degree < 0 ? -1 : degree / 7));
    };
    int melodyDegree = 0;
    for (int bar = 0; bar < bars; ++bar) {
        const u32 at = u32(bar) * kBar;
        const int chord = progression[bar % 4];
        // The pad: the chord held over the bar.
        for (int third = 0; third < 3; ++third)
            t.Note(at, kBar - 10, 1, degreeKey(chord + 2 * third, 0), 50);
        // The bass: root on one and three, fifth on the last beat now and then.
        t.Note(at, kBeat * 2 - 20, 2, degreeKey(chord, -1), 80);
        t.Note(at + 2 * kBeat, kBeat - 20, 2, degreeKey(chord, -1), 72);
        t.Note(at + 3 * kBeat, kBeat - 20, 2, degreeKey(chord + (r.Below(2) ? 4 : 0), -1), 70);
        // The melody: a walk over the scale that leans on the chord's notes.
        for (u32 pos = 0; pos < kBar;) {
            const u32 length = r.Below(3) == 0 ? kBeat / 2 : kBeat * u32(1 + r.Below(2));
            const u32 len = std::min(length, kBar - pos);
            const int step = r.Below(5) - 2;
            melodyDegree = std::clamp(melodyDegree + step, -2, 9);
            if (pos == 0) melodyDegree = chord + 2 * r.Below(3);
            if (r.Below(8) != 0)
                t.Note(at + pos, len - 15, 0, degreeKey(melodyDegree, 1), 84 + r.Below(20));
            pos += len;
        }
        if (v.drums) {
            for (u32 beat = 0; beat < 4; ++beat) {
                t.Note(at + beat * kBeat, 60, 9, beat % 2 == 0 ? 36 : 38, 90);
                t.Note(at + beat * kBeat + kBeat / 2, 40, 9, 42, 60);
            }
        }
    }
    // The close: the tonic chord held over a bar, then everything off and a beat of rest.
    const u32 end = u32(bars) * kBar;
    for (int third = 0; third < 3; ++third) {
        t.Note(end, kBar, 1, degreeKey(2 * third, 0), 60);
        t.Note(end, kBar, 0, degreeKey(2 * third, 1), 70);
    }
    t.Note(end, kBar, 2, degreeKey(0, -1), 80);
    for (u8 channel : {0, 1, 2, 9})
        t.Add(end + kBar, 2, {u8(0xB0 | channel), 123, 0});
    return t.Bytes(end + kBar + kBeat);
}

void AddMusicFiles(ClientFiles& files) {
    for (int piece = 0; piece < kMusicPieces; ++piece)
        files[std::string("music/") + MusicPieceName(piece)] = ComposeMusicPiece(piece);
}
