// The generated intro movie: its chunk layout and sound, the same bytes on every build, and
// played by the real player (every frame decoder) on the manual sound device: frame n at
// sound clock n + 5, pictures that match what was encoded, golden checksums at fixed frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "movie/movie_audio.h"
#include "movie/movie_chunk.h"
#include "movie/movie_player.h"
#include "platform/audio_output.h"
#include "platform/clock.h"
#include "tests/doubles/movie/memory_movie_source.h"
#include "tests/doubles/platform/manual_audio_output.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/tools/content_builder/file_checksum.h"
#include "tools/content_builder/font_files.h"
#include "tools/content_builder/intro_movie_builder.h"
#include "tools/content_builder/terrain.h"

namespace {

using namespace movie;

// Assembles four bytes lowest first, so the pointer need not be aligned and the host's byte order
// does not matter: 0A 01 00 00 gives 266.
u32 Le32(const u8* p) {
    return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
}

struct Chunk {
    std::string tag;
    std::vector<u8> payload;
};

// Walks the file from chunk to chunk: a four-byte tag, then a size that counts these eight header
// bytes too, so a size of 20 leaves a payload of 12.
std::vector<Chunk> SplitChunks(const std::vector<u8>& file) {
    std::vector<Chunk> chunks;
    size_t at = 0;
    while (at + 8 <= file.size()) {
        const u32 size = Le32(&file[at + 4]);
        // A size below 8 cannot cover its own header, and 0 would hold the walk in place for ever;
        // a size past the end would copy bytes outside the file. Either one stops the walk short
        // of the end, and the check after the loop reports it.
        if (size < 8 || at + size > file.size()) break;
        chunks.push_back(
            Chunk{std::string(reinterpret_cast<const char*>(&file[at]), 4),
                  std::vector<u8>(file.begin() + long(at + 8), file.begin() + long(at + size))});
        at += size;
    }
    EXPECT_EQ(at, file.size()) << "the chunks do not cover the file";
    return chunks;
}

constexpr size_t kPitch = size_t(intro_movie::kWidth) * 4;  // pixel pairs
constexpr size_t kFrameBytes = kPitch * intro_movie::kHeight;

// What the callback notes for one shown frame. Whole pictures are kept apart in kept_, for a few
// chosen frames.
struct Played {
    s32 frameCounter;
    s32 clock;
    u64 checksum;
};

// The movie is built and played once for the whole suite and the tests only read the results, so
// they may run alone or in any order. The members are static because googletest makes a new
// fixture object for each test.
class GeneratedIntro : public ::testing::Test {
protected:
    // The order matters: the movie is built from the terrain and the filled font, and Play() reads
    // file_ and fills played_ and kept_. A failed glyph build leaves here at once with the later
    // pointers still null, which the deletes at the end accept.
    static void SetUpTestSuite() {
        terrain_ = new TerrainGrid(BuildDemoWorld(0, 0, 256, 256).terrain);
        font_ = new std::vector<FontGlyphRecord>;
        std::string error;
        ASSERT_TRUE(BuildTitleGlyphs(*font_, &error)) << error;
        file_ = new std::vector<u8>(intro_movie::BuildIntroMovie(*terrain_, *font_));
        played_ = new std::vector<Played>;
        kept_ = new std::map<int, std::vector<u8>>;
        Play();
    }
    static void TearDownTestSuite() {
        delete terrain_;
        delete font_;
        delete file_;
        delete played_;
        delete kept_;
    }

    // Plays the movie in memory as the client would show it (5-6-5 pixel pairs) on the
    // manual sound device, stepped a little on every pass of the playback loop.
    static void Play() {
        ManualClock clock;
        // A ring of 32768 bytes holds 8192 stereo frames of 16 bits, about five and a half
        // pictures' worth of sound at 1470 frames each.
        ManualAudioOutput device(32768);
        MemoryMovieSource source(file_->data(), file_->size());
        std::vector<u8> a(kFrameBytes), b(kFrameBytes);
        MovieControl control;
        control.flags = MOVIE_OWN_FILE | MOVIE_SOUND | MOVIE_FRAME_CALLBACK | MOVIE_MEMORY_TARGET |
                        MOVIE_PIXEL_DOUBLE;
        control.format = DisplayFormat565();
        control.file = &source;
        control.audio = &device;
        // The refill passes come from the onYield handler below, in step with the device, so the
        // sound clock does not depend on real time.
        control.refillByCaller = true;
        control.targetBuffer = a.data();
        control.referenceBuffer = b.data();
        control.memoryBufferBytes = kFrameBytes;
        control.frameCallback = [&] {
            // Two buffers serve the whole movie, so a picture has to be copied while it is on
            // show. The callback goes through control.targetBuffer, not a, and so takes the buffer
            // the control names at that moment.
            const std::vector<u8> frame(control.targetBuffer, control.targetBuffer + kFrameBytes);
            played_->push_back(
                Played{control.frameCounter, control.context->stream.clock.load(), Fnv1a(frame)});
            // The last title frame, one pan frame and the last frame of all are the ones the
            // picture tests compare pixel by pixel; for the others the checksum is enough.
            if (control.frameCounter == intro_movie::kTitleFrames - 1 ||
                control.frameCounter == intro_movie::kTitleFrames + 20 ||
                control.frameCounter == intro_movie::kFrames - 1)
                (*kept_)[control.frameCounter] = frame;
            // Overwritten at each frame, so the value of the last callback remains.
            refused_ = control.context->framesRefused;
            return 0;
        };
        clock.onYield = [&] {
            // 1000 bytes are 250 stereo frames, so the 5880 bytes of one picture's sound take
            // about six yields.
            device.Step(1000);
            // A yield can find no context in the control; then only the device moves on.
            if (control.context) SoundRefillPass(control.context->stream);
        };
        EXPECT_EQ(MoviePlayer("", &control), nullptr);
        EXPECT_EQ(control.state.load(), kMovieReleased);
    }

    static TerrainGrid* terrain_;
    static std::vector<FontGlyphRecord>* font_;
    static std::vector<u8>* file_;
    static std::vector<Played>* played_;
    static std::map<int, std::vector<u8>>* kept_;
    static s32 refused_;
};
TerrainGrid* GeneratedIntro::terrain_ = nullptr;
std::vector<FontGlyphRecord>* GeneratedIntro::font_ = nullptr;
std::vector<u8>* GeneratedIntro::file_ = nullptr;
std::vector<Played>* GeneratedIntro::played_ = nullptr;
std::map<int, std::vector<u8>>* GeneratedIntro::kept_ = nullptr;
// Starts at -1 so that a run without a single callback cannot pass for one with no refused frames.
s32 GeneratedIntro::refused_ = -1;

TEST_F(GeneratedIntro, HeaderThenPictureAndSoundInTurnThenTheEnd) {
    const std::vector<Chunk> chunks = SplitChunks(*file_);
    // One header, a picture and a sound chunk per frame, one end chunk. This must be asserted
    // first, as the loop indexes the chunks unchecked: frame 3 has its picture at 7 and its sound
    // at 8.
    ASSERT_EQ(chunks.size(), 1u + 2u * intro_movie::kFrames + 1u);
    ASSERT_EQ(chunks.front().tag, "SCHl");
    MovieSoundFormat format;
    ParseSoundHeader(chunks.front().payload.data(), chunks.front().payload.size(), format);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.sampleRate, 22050);
    EXPECT_EQ(format.compression, kCompressionIma);
    EXPECT_EQ(chunks.back().tag, "SCEl");

    // One decoder serves all the chunks, because the IMA state runs on from one chunk to the next.
    MovieSoundDecoder sound;
    sound.format = format;
    std::map<int, int> types;
    int loudest = 0;
    for (int i = 0; i < intro_movie::kFrames; ++i) {
        SCOPED_TRACE(i);
        const Chunk& video = chunks[size_t(1 + 2 * i)];
        const Chunk& audio = chunks[size_t(2 + 2 * i)];
        u8 tag[4];
        std::memcpy(tag, video.tag.data(), 4);
        const ChunkTag kind = ClassifyChunkTag(tag);
        ASSERT_EQ(kind.kind, ChunkKind::kVideo);
        ++types[kind.frameType];
        const int planned = intro_movie::PlannedFrameType(i);
        // A delta frame may fall back to a key frame; every other type is as planned.
        if (planned == kPaletteDeltaFrame)
            EXPECT_TRUE(kind.frameType == kPaletteDeltaFrame || kind.frameType == kPaletteKeyFrame);
        else
            EXPECT_EQ(kind.frameType, planned);
        ASSERT_EQ(audio.tag, "SCDl");
        // One picture's time of sound per chunk: 1470 stereo frames of 16 bits.
        ASSERT_EQ(sound.DecodedSize(audio.payload.data(), audio.payload.size()),
                  s64(intro_movie::kSoundFramesPerFrame) * 4);
        std::vector<u8> pcm(size_t(intro_movie::kSoundFramesPerFrame) * 4);
        ASSERT_TRUE(sound.Decode(audio.payload.data(), audio.payload.size(), pcm.data()));
        // Two bytes, low one first, make a sample. The cast to s16 must come before abs, so that
        // FF FF counts as 1 and not as 65535.
        for (size_t s = 0; s + 1 < pcm.size(); s += 2)
            loudest = std::max(loudest, std::abs(int(s16(u16(pcm[s] | pcm[s + 1] << 8)))));
    }
    // The loop lets a delta frame fall back to a key frame, but these totals leave room for just
    // one key frame in all.
    EXPECT_EQ(types[kPaletteKeyFrame], 1) << "the title changes little: deltas carry it";
    EXPECT_EQ(types[kPaletteDeltaFrame], intro_movie::kTitleFrames - 1);
    EXPECT_EQ(types[kQualityCodedFrame], 3);
    EXPECT_EQ(types[kVariableLengthCodedFrame], intro_movie::kPanFrames - 3);
    EXPECT_GT(loudest, 4000) << "the music is heard";
}

TEST_F(GeneratedIntro, TheSameBytesOnEveryBuild) {
    // The fixed sum catches a change between builds of the program, the second build below one
    // within a single process. An intended change to the art or the encoders needs a new sum here.
    EXPECT_EQ(Fnv1a(*file_), 0x64b7e5b6ea8722dbull);
    EXPECT_TRUE(intro_movie::BuildIntroMovie(*terrain_, *font_) == *file_);
}

TEST_F(GeneratedIntro, EveryFrameIsShownAtSoundClockItsNumberPlusFive) {
    ASSERT_EQ(played_->size(), size_t(intro_movie::kFrames));
    EXPECT_EQ(refused_, 0);
    for (const Played& p : *played_) {
        if (p.frameCounter == 0) continue;
        EXPECT_GE(p.clock, p.frameCounter + kSoundClockLead) << "frame " << p.frameCounter;
        // One tick of slack: with a lead of 5, frame 10 may appear at clock 15 or 16.
        EXPECT_LE(p.clock, p.frameCounter + kSoundClockLead + 1) << "frame " << p.frameCounter;
    }
}

TEST_F(GeneratedIntro, FramesAtFixedIndicesMatchTheirGoldenChecksums) {
    // The entries are looked up by position, which matches the frame number only if no frame is
    // missing.
    ASSERT_EQ(played_->size(), size_t(intro_movie::kFrames));
    const std::map<int, u64> golden = {
        {0, 0xbd637d1fd4daeacdull},  {12, 0x1fef94e0ee6c06a5ull}, {44, 0x044e42d9630e87c5ull},
        {45, 0xc0066d1126a1c025ull}, {52, 0x40a82c89da41262dull}, {60, 0x3084612f9378a69dull},
        {80, 0x03be5d4abe974f0eull}, {89, 0x077537187ae4410cull},
    };
    for (const auto& [index, sum] : golden)
        EXPECT_EQ((*played_)[size_t(index)].checksum, sum) << "frame " << index;
}

// Takes the last title frame because it stands at the end of the chain of delta frames: an earlier
// error that was not painted over would still be visible. The coding is lossless here, so no pixel
// may differ.
TEST_F(GeneratedIntro, TitleFramesShowTheirPicturesExactly) {
    const int index = intro_movie::kTitleFrames - 1;
    ASSERT_TRUE(kept_->count(index));
    const std::vector<u8>& shown = kept_->at(index);
    std::vector<u8> palette = intro_movie::IntroPalette();
    // Fills up with black to 256 entries of three bytes, so that every possible byte index has a
    // colour.
    palette.resize(256 * 3, 0);
    MovieColourTables tables;
    BuildPalettePixels(tables, palette.data(), DisplayFormat565(), true);
    const std::vector<u8> picture = intro_movie::TitlePicture(index, *font_);
    int wrong = 0;
    for (size_t i = 0; i < picture.size(); ++i) {
        // Four bytes are one movie pixel, that is both shown pixels of the pair, so a fault in the
        // doubling counts as well.
        u32 pair;
        std::memcpy(&pair, &shown[4 * i], 4);
        if (pair != tables.palettePixels[picture[i]]) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

// Peak signal-to-noise ratio of the shown 5-6-5 pixels (first of each pair) against the art.
double PanPsnr(const std::vector<u8>& shown, const std::vector<u8>& art, int artWidth, int x0) {
    double error = 0;
    for (int y = 0; y < intro_movie::kHeight; ++y) {
        for (int x = 0; x < intro_movie::kWidth; ++x) {
            u16 pixel;
            std::memcpy(&pixel, &shown[size_t(y) * kPitch + size_t(x) * 4], 2);
            // Widens 5, 6 and 5 bits to the range 0 to 255: 31 and 63 both become 255, and a red
            // of 16 becomes 131.
            const int rgb[3] = {(pixel >> 11) * 255 / 31, (pixel >> 5 & 63) * 255 / 63,
                                (pixel & 31) * 255 / 31};
            // The art has rows of its own width, and the screen is a window on it from column x0;
            // x0 + x must stay below artWidth.
            const u8* want = &art[(size_t(y) * artWidth + size_t(x0 + x)) * 3];
            for (int c = 0; c < 3; ++c)
                error += double(rgb[c] - want[c]) * double(rgb[c] - want[c]);
        }
    }
    const double mse = error / (3.0 * intro_movie::kWidth * intro_movie::kHeight);
    // Equal pictures would divide by zero; the floor limits the result to about 138 dB.
    return 10.0 * std::log10(255.0 * 255.0 / std::max(mse, 1e-9));
}

TEST_F(GeneratedIntro, PanFramesShowTheIslandArtClosely) {
    int artWidth = 0;
    const std::vector<u8> art = intro_movie::IslandArt(*terrain_, artWidth);
    // Full range (a type 4 frame among copies) and studio range (the last frame).
    for (int index : {intro_movie::kTitleFrames + 20, intro_movie::kFrames - 1}) {
        ASSERT_TRUE(kept_->count(index));
        // The window moves two art columns per frame, so the frame 20 after the title starts at
        // column 40.
        const int pan = index - intro_movie::kTitleFrames;
        // 26 dB is a mean squared error of about 163, or nearly 13 levels out of 255, which leaves
        // room for the lossy coding and the 5-6-5 rounding.
        EXPECT_GE(PanPsnr(kept_->at(index), art, artWidth, 2 * pan), 26.0) << "frame " << index;
    }
}

}  // namespace
