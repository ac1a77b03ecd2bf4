/*
 * Composes the demo's music and checks it as MIDI data, without playing it. Summarise walks the
 * bytes of a piece once, using ReadVar for the variable-length numbers, and collects length,
 * notes, programs and the way the piece ends into a MidiSummary. The tests then hold those figures
 * to limits, pin some checksums so that a build gives the same bytes, and look the pieces up by
 * file name.
 */
#include "tools/content_builder/music_files.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "client/sound/music_player.h"
#include "tests/tools/content_builder/file_checksum.h"

namespace {

// The defaults describe a file that failed: valid turns true only at an end-of-track event that
// closes the file exactly, so check it before trusting the other fields.
struct MidiSummary {
    bool valid = false;
    double seconds = 0;
    int notesOn = 0;
    int openNotesAtEnd = 0;
    std::vector<int> programs;  // one change per channel
    bool drums = false;
    bool endsWithAllNotesOff = false;
};

// Reads a MIDI variable-length number of up to four bytes, seven bits a byte with the high bit
// meaning that more follow, and moves `at` past it. For example 0x81 0x48 gives 1 * 128 + 72 =
// 200.
u32 ReadVar(const std::vector<u8>& b, size_t& at) {
    u32 v = 0;
    for (int i = 0; i < 4 && at < b.size(); ++i) {
        const u8 c = b[at++];
        v = (v << 7) | (c & 0x7F);
        if (!(c & 0x80)) break;
    }
    return v;
}

// Reads a format-0 file written by the sequencer: every event, with time in seconds.
MidiSummary Summarise(const std::vector<u8>& b) {
    MidiSummary s;
    // The file header takes 14 bytes and the track header 8, so the events start at byte 22.
    if (b.size() < 22 || std::string(b.begin(), b.begin() + 4) != "MThd") return s;
    const int division = b[12] << 8 | b[13];
    if (std::string(b.begin() + 14, b.begin() + 18) != "MTrk") return s;
    const size_t length = size_t(b[18]) << 24 | size_t(b[19]) << 16 | size_t(b[20]) << 8 | b[21];
    if (22 + length != b.size()) return s;
    size_t at = 22;
    // MIDI's default tempo, 500000 microseconds a quarter note, holds until a tempo event replaces
    // it.
    double tempo = 500000, seconds = 0;
    std::set<int> open;
    u8 last = 0;
    while (at < b.size()) {
        // Delta ticks times microseconds a quarter, over ticks a quarter. With a division of 480,
        // a delta of 480 at the default tempo adds 0.5 seconds. It is added before the event is
        // read, so a tempo change affects later deltas only.
        seconds += ReadVar(b, at) * tempo / 1e6 / division;
        // Expects a status byte on every event. Running status, where it is left out, would land
        // in the default case and leave the summary invalid.
        const u8 status = b[at++];
        last = status;
        if (status == 0xFF) {
            const u8 type = b[at++];
            const u32 n = ReadVar(b, at);
            if (type == 0x51) tempo = b[at] << 16 | b[at + 1] << 8 | b[at + 2];
            at += n;
            if (type == 0x2F) {
                s.valid = at == b.size();
                break;
            }
            continue;
        }
        const int channel = status & 0x0F;
        switch (status & 0xF0) {
            case 0x90:
                ++s.notesOn;
                // Channel and note share one key, so the same note on two channels stays apart:
                // note 36 on channel 9 is 9 * 256 + 36 = 2340.
                open.insert(channel << 8 | b[at]);
                if (channel == 9) s.drums = true;
                at += 2;
                break;
            case 0x80:
                open.erase(channel << 8 | b[at]);
                at += 2;
                break;
            case 0xB0:
                // Overwritten by each controller event, so the final value tells whether the last
                // one was controller 123, all notes off.
                s.endsWithAllNotesOff = b[at] == 123;
                at += 2;
                break;
            case 0xC0:
                s.programs.push_back(b[at]);
                at += 1;
                break;
            default:
                return s;
        }
    }
    (void)last;
    s.seconds = seconds;
    s.openNotesAtEnd = int(open.size());
    return s;
}

TEST(MusicFiles, EveryPieceIsAWholeMidiFileOfThirtyToNinetySeconds) {
    for (int piece = 0; piece < kMusicPieces; ++piece) {
        const MidiSummary s = Summarise(ComposeMusicPiece(piece));
        ASSERT_TRUE(s.valid) << piece;
        EXPECT_GE(s.seconds, 30.0) << piece;
        EXPECT_LE(s.seconds, 90.0) << piece;
        EXPECT_GT(s.notesOn, 50) << piece;
        EXPECT_EQ(s.openNotesAtEnd, 0) << piece << ": every note ends";
        EXPECT_TRUE(s.endsWithAllNotesOff) << piece;
        EXPECT_EQ(s.programs.size(), 3u) << piece;
        for (int p : s.programs)
            EXPECT_LT(p, 128);
    }
    EXPECT_TRUE(Summarise(ComposeMusicPiece(kFirstCombatPiece)).drums);
    EXPECT_FALSE(Summarise(ComposeMusicPiece(kDeathPiece)).drums);
}

TEST(MusicFiles, TheSameBytesOnEveryBuildAndNoTwoPiecesAlike) {
    std::set<u64> sums;
    for (int piece = 0; piece < kMusicPieces; ++piece) {
        const auto bytes = ComposeMusicPiece(piece);
        EXPECT_TRUE(bytes == ComposeMusicPiece(piece));
        sums.insert(Fnv1a(bytes));
    }
    // Equal pieces would share a sum and leave the set smaller than the number of pieces.
    EXPECT_EQ(sums.size(), size_t(kMusicPieces));
    const std::pair<int, u64> pinned[] = {{0, 0xaf63947b720c6097ull},
                                          {8, 0xc7596e4b09564ea3ull},
                                          {38, 0x15b1dda1b106463dull},
                                          {42, 0x32a334fcc5466d84ull}};
    for (const auto& [piece, sum] : pinned)
        EXPECT_EQ(Fnv1a(ComposeMusicPiece(piece)), sum) << piece;
}

TEST(MusicFiles, TheClientFilesHoldEveryPieceUnderItsName) {
    ClientFiles files;
    AddMusicFiles(files);
    EXPECT_EQ(files.size(), size_t(kMusicPieces));
    for (const char* name : {"music/combat1.mid", "music/cave01.mid", "music/forest_a.mid",
                             "music/tavern04.mid", "music/death.mid", "music/opening.mid"})
        EXPECT_EQ(files.count(name), 1u) << name;
}

}  // namespace
