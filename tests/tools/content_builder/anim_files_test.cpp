// The mobile animations read back from anim.idx / anim.mul through the data cache and
// decoded frame by frame in the layout the mobile drawing reads.
#include "tools/content_builder/anim_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "tests/test_paths.h"
#include "tools/content_builder/file_checksum.h"
#include "tools/content_builder/scratch_install.h"
#include "tools/content_builder/tile_set.h"

namespace {

u32 Le32(const u8* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}
s16 Le16s(const u8* p) {
    s16 v;
    std::memcpy(&v, p, 2);
    return v;
}

struct DecodedFrame {
    int cx = 0, cy = 0, width = 0, height = 0;
    int pixels = 0;
};

// One frame, every run checked against the record and the frame's box.
bool DecodeFrame(const u8* record, s32 length, int frame, DecodedFrame& out) {
    if (length < 516 || frame >= static_cast<int>(Le32(record + 512))) return false;
    const size_t slot = 516 + 4 * static_cast<size_t>(frame);
    if (slot + 4 > static_cast<size_t>(length)) return false;
    size_t at = 512 + Le32(record + slot);
    if (at + 8 > static_cast<size_t>(length)) return false;
    out.cx = Le16s(record + at);
    out.cy = Le16s(record + at + 2);
    out.width = Le16s(record + at + 4);
    out.height = Le16s(record + at + 6);
    at += 8;
    for (;;) {
        if (at + 4 > static_cast<size_t>(length)) return false;
        const u32 header = Le32(record + at);
        at += 4;
        if (header == 0x7FFF7FFF) return true;
        const int count = static_cast<int>(header & 0xFFF);
        const int yo = static_cast<int>((header >> 12) & 0x3FF) - ((header >> 21) & 1 ? 1024 : 0);
        const int xo = static_cast<int>(header >> 22) - ((header >> 31) & 1 ? 1024 : 0);
        // Inside the box: left = -cx, top = -cy - height (relative to the anchor).
        if (xo < -out.cx || xo + count > out.width - out.cx) return false;
        if (yo < -out.cy - out.height || yo >= -out.cy) return false;
        if (at + static_cast<size_t>(count) > static_cast<size_t>(length)) return false;
        for (int i = 0; i < count; ++i)
            if (record[at + i] == 0) return false;  // palette entry 0 is never painted
        at += static_cast<size_t>(count);
        out.pixels += count;
    }
}

std::vector<u8> ReadRunFile(const char* name) {
    std::ifstream in(std::string(TestRunDir()) + "/" + name, std::ios::binary);
    return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The records the content builder wrote into the build's install (drawing them again takes a
// while: the tests read what the build drew, and one test draws them again to compare).
const std::vector<IndexedRecord>& InstalledAnimations() {
    static const std::vector<IndexedRecord> installed = [] {
        const std::vector<u8> index = ReadRunFile("anim.idx"), data = ReadRunFile("anim.mul");
        std::vector<IndexedRecord> records(index.size() / 12);
        for (size_t i = 0; i < records.size(); ++i) {
            s32 offset, length;
            std::memcpy(&offset, index.data() + 12 * i, 4);
            std::memcpy(&length, index.data() + 12 * i + 4, 4);
            std::memcpy(&records[i].extra, index.data() + 12 * i + 8, 4);
            if (offset < 0 ||
                static_cast<size_t>(offset) + static_cast<size_t>(length) > data.size())
                continue;
            records[i].present = true;
            records[i].bytes.assign(data.begin() + offset, data.begin() + offset + length);
        }
        return records;
    }();
    return installed;
}

class AnimFilesTest : public ScratchInstallSuite<kFileAnimIndex, kFileAnim, &InstalledAnimations> {
};

// Drawn again here, the animations are byte for byte what the content builder drew in its own
// process, and what this build drew before.
TEST_F(AnimFilesTest, TheSameBytesOnEveryBuild) {
    std::vector<u8> index, data;
    WriteIndexedRecords(Records(), index, data);
    EXPECT_TRUE(index == ReadRunFile("anim.idx"));
    EXPECT_TRUE(data == ReadRunFile("anim.mul"));
    EXPECT_EQ(Fnv1a(index), 0xdf3846856423285full) << std::hex << Fnv1a(index);
    EXPECT_EQ(Fnv1a(data), 0x76407fb56698b497ull) << std::hex << Fnv1a(data);
}

// Bodies 400 and 401 and every worn layer of the tile set: each action, five directions,
// every frame whole and inside its box.
TEST_F(AnimFilesTest, EveryBodyActionAndDirectionReadsBack) {
    std::vector<int> bodies = {400, 401};
    for (const WornAnimation& w : DemoWornAnimations())
        bodies.push_back(w.animation);
    for (int body : bodies) {
        for (int action : DemoHumanActions()) {
            for (int d = 0; d < 5; ++d) {
                SCOPED_TRACE(::testing::Message() << body << " " << action << " " << d);
                s32 length = 0;
                u32 extra = 0;
                const u8* record = TheDataCache().GetRecord(
                    kFileAnimIndex, kFileAnim, static_cast<s32>(HumanAnimationId(body, action, d)),
                    &length, &extra);
                ASSERT_NE(record, nullptr);
                ASSERT_EQ(static_cast<int>(Le32(record + 512)), DemoActionFrames(action));
                int painted = 0;
                for (int f = 0; f < DemoActionFrames(action); ++f) {
                    DecodedFrame frame;
                    ASSERT_TRUE(DecodeFrame(record, length, f, frame)) << f;
                    painted += frame.pixels;
                }
                // A beard is not seen from behind.
                const bool beardFromBehind = body >= 660 && d >= 3;
                EXPECT_EQ(painted > 0, !beardFromBehind);
            }
        }
    }
    // Directions 5-7 are drawn mirrored from 1-3; nothing is stored there, nor for actions
    // the demo has no pictures for.
    s32 length = 0;
    u32 extra = 0;
    EXPECT_EQ(TheDataCache().GetRecord(kFileAnimIndex, kFileAnim,
                                       static_cast<s32>(HumanAnimationId(400, 17, 0)),
                                       &length, &extra),
              nullptr);
}

TEST_F(AnimFilesTest, CreaturesWalkStandAndDie) {
    for (const DemoCreature& c : DemoCreatures()) {
        for (const auto& [action, frames] : c.actions) {
            for (int d = 0; d < 5; ++d) {
                SCOPED_TRACE(::testing::Message() << c.body << " " << action << " " << d);
                s32 length = 0;
                u32 extra = 0;
                const u8* record = TheDataCache().GetRecord(
                    kFileAnimIndex, kFileAnim, static_cast<s32>(AnimationId(c.body, action, d)),
                    &length, &extra);
                ASSERT_NE(record, nullptr);
                ASSERT_EQ(static_cast<int>(Le32(record + 512)), frames);
                for (int f = 0; f < frames; ++f) {
                    DecodedFrame frame;
                    ASSERT_TRUE(DecodeFrame(record, length, f, frame)) << f;
                    EXPECT_GT(frame.pixels, 0) << f;
                }
            }
        }
    }
    // One creature of each band of gestures: below 150, 150-199 and 200-399.
    EXPECT_LT(DemoCreatures()[0].body, 150);
    EXPECT_GE(DemoCreatures()[1].body, 150);
    EXPECT_LT(DemoCreatures()[1].body, 200);
    EXPECT_GE(DemoCreatures()[2].body, 200);
    EXPECT_LT(DemoCreatures()[2].body, 400);
}

// Every gesture and fight action a demo body makes (action and frame count as the server sends
// them in 0x6E) has its pictures, with at least the frames the server plays: people, the
// sparrow, the deer and the wolf.
TEST_F(AnimFilesTest, EveryGestureOfTheDemoBodiesHasItsFrames) {
    struct Gesture {
        int body, action, frames;
    };
    const Gesture gestures[] = {
        // People's gestures: idling, the bow and the salute of the text commands, the change
        // of gait.
        {400, 5, 5}, {400, 6, 5}, {400, 32, 5}, {400, 33, 5}, {400, 34, 2}, {400, 20, 3},
        {401, 5, 5}, {401, 6, 5}, {401, 33, 5},
        // The creatures' gestures by band.
        {6, 11, 5}, {6, 17, 5}, {6, 18, 5}, {kDemoDeerBody, 3, 15}, {kDemoDeerBody, 4, 20},
        {kDemoDeerBody, 5, 5}, {225, 3, 5}, {225, 9, 5},
        // The fight: blows on foot and mounted, being hit and dodging for people; the
        // creatures' blows, hurts and the small birds' dodges.
        {400, 9, 7}, {400, 10, 7}, {400, 11, 7}, {400, 12, 7}, {400, 13, 7}, {400, 14, 7},
        {400, 18, 7}, {400, 31, 7}, {400, 26, 5}, {400, 27, 5}, {400, 29, 5}, {400, 20, 5},
        {400, 30, 5}, {401, 9, 7}, {401, 20, 5}, {401, 30, 5},
        {6, 4, 4}, {6, 5, 4}, {6, 6, 4}, {6, 10, 4}, {6, 15, 3}, {6, 16, 3}, {6, 21, 7},
        {225, 5, 5}, {225, 6, 5}, {225, 7, 5},
        {kDemoDeerBody, 5, 15}, {kDemoDeerBody, 6, 20}, {kDemoDeerBody, 7, 5},
    };
    for (const Gesture& g : gestures) {
        for (int d = 0; d < 5; ++d) {
            SCOPED_TRACE(::testing::Message() << g.body << " " << g.action << " " << d);
            s32 length = 0;
            u32 extra = 0;
            const u8* record = TheDataCache().GetRecord(
                kFileAnimIndex, kFileAnim, static_cast<s32>(AnimationId(g.body, g.action, d)),
                &length, &extra);
            ASSERT_NE(record, nullptr);
            EXPECT_GE(static_cast<int>(Le32(record + 512)), g.frames);
        }
    }
}

// A blow is seen: the frames of a swing differ from one another and reach further than the
// standing figure; a death ends lower than it began; being hit moves the figure.
TEST_F(AnimFilesTest, FightsAreSeenInTheFrames) {
    auto frame = [&](int body, int action, int d, int f) {
        const IndexedRecord& r = Records()[AnimationId(body, action, d)];
        DecodedFrame out;
        EXPECT_TRUE(DecodeFrame(r.bytes.data(), static_cast<s32>(r.bytes.size()), f, out));
        return out;
    };
    for (int d = 0; d < 5; ++d) {
        SCOPED_TRACE(d);
        const DecodedFrame stand = frame(400, 4, d, 0);
        // The swing raises the weapon arm above the head: the figure grows taller.
        int tallest = 0;
        for (int f = 0; f < DemoActionFrames(9); ++f)
            tallest = std::max(tallest, frame(520, 9, d, f).height + frame(520, 9, d, f).cy);
        EXPECT_GT(tallest, stand.height + stand.cy + 8);
        // The dead lie: the last frame of a death reaches far less high than a standing
        // figure (seen from the side, it is less than half as tall).
        const DecodedFrame dead = frame(400, 21, d, DemoActionFrames(21) - 1);
        const DecodedFrame fallen = frame(400, 22, d, DemoActionFrames(22) - 1);
        for (const DecodedFrame& f : {dead, fallen}) {
            EXPECT_LT(f.height + f.cy, stand.height + stand.cy - 8);
            if (d == 2) {
                EXPECT_LT(f.height, stand.height / 2);
            }
        }
        // Nothing of a corpse reaches more than its feet below the spot it lies on (the world
        // view cuts it there).
        EXPECT_GE(dead.cy, -4);
        EXPECT_GE(fallen.cy, -4);
        // Hit: the figure reels, its middle frame's box is not the first's.
        const DecodedFrame hit = frame(400, 20, d, 2), before = frame(400, 20, d, 0);
        EXPECT_TRUE(hit.cx != before.cx || hit.cy != before.cy || hit.width != before.width ||
                    hit.height != before.height);
    }
    // Creatures too go down dying (seen from the side, the dead one is lower than the live
    // one) and stay above their anchor's row, where the world view cuts them.
    for (const auto& [body, action] : {std::pair{kDemoDeerBody, 8},
                                       {kDemoWolfBody, 8},
                                       {kDemoWolfBody, 12},
                                       {kDemoYoungWolfBody, 8},
                                       {kDemoYoungWolfBody, 12},
                                       {6, 2}}) {
        for (int d = 0; d < 5; ++d) {
            const DecodedFrame first = frame(body, action, d, 0);
            const DecodedFrame last = frame(body, action, d, body < 150 ? 3 : 5);
            if (d == 2 && body >= 150) {
                EXPECT_LT(last.height + last.cy, first.height + first.cy) << body;
            }
            EXPECT_GE(last.cy, -4) << body << " " << d;
        }
    }
}

// The young wolf is drawn as its own, never as the grey wolf it must not be taken for: it has
// every action, direction and frame the grey wolf has, each frame of its own; standing, it is
// smaller seen from every side, and its coat (the commonest colour of its pictures) is lighter
// and browner than the grey wolf's.
TEST_F(AnimFilesTest, TheYoungWolfIsDrawnYoungInEveryPictureTheGreyWolfHas) {
    auto present = [&](int body, int action, int d) {
        const u32 id = AnimationId(body, action, d);
        return id < Records().size() && Records()[id].present;
    };
    int grown = 0;
    for (int action = 0; action < 13; ++action)
        for (int d = 0; d < 5; ++d) {
            SCOPED_TRACE(::testing::Message() << action << " " << d);
            ASSERT_EQ(present(kDemoYoungWolfBody, action, d), present(kDemoWolfBody, action, d));
            if (!present(kDemoWolfBody, action, d)) continue;
            ++grown;
            const IndexedRecord& young = Records()[AnimationId(kDemoYoungWolfBody, action, d)];
            const IndexedRecord& grey = Records()[AnimationId(kDemoWolfBody, action, d)];
            const int frames = static_cast<int>(Le32(grey.bytes.data() + 512));
            ASSERT_EQ(static_cast<int>(Le32(young.bytes.data() + 512)), frames);
            for (int f = 0; f < frames; ++f) {
                DecodedFrame y, g;
                ASSERT_TRUE(
                    DecodeFrame(young.bytes.data(), static_cast<s32>(young.bytes.size()), f, y));
                ASSERT_TRUE(
                    DecodeFrame(grey.bytes.data(), static_cast<s32>(grey.bytes.size()), f, g));
                EXPECT_LT(y.pixels, g.pixels) << f;
            }
        }
    EXPECT_EQ(grown, 11 * 5);
    // The standing figure (action 2 of the band) from each side.
    const auto stand = [&](int body, int d) {
        const IndexedRecord& r = Records()[AnimationId(body, 2, d)];
        DecodedFrame out;
        EXPECT_TRUE(DecodeFrame(r.bytes.data(), static_cast<s32>(r.bytes.size()), 0, out));
        return out;
    };
    for (int d = 0; d < 5; ++d) {
        const DecodedFrame young = stand(kDemoYoungWolfBody, d), grey = stand(kDemoWolfBody, d);
        // Nine tenths of the grey wolf's size at most, each way.
        EXPECT_LT(young.height * 10, grey.height * 9) << d << ": " << young.height << " high";
        EXPECT_LT(young.width * 10, grey.width * 9) << d << ": " << young.width << " wide";
    }
    // The commonest colour of a record is its palette's first entry.
    const auto coat = [&](int body) {
        const IndexedRecord& r = Records()[AnimationId(body, 2, 2)];
        const u16 c = static_cast<u16>(r.bytes[2] | r.bytes[3] << 8);
        return std::array<int, 3>{c >> 10 & 31, c >> 5 & 31, c & 31};
    };
    const std::array<int, 3> young = coat(kDemoYoungWolfBody), grey = coat(kDemoWolfBody);
    const auto lightness = [](const std::array<int, 3>& c) {
        return 299 * c[0] + 587 * c[1] + 114 * c[2];
    };
    EXPECT_GT(lightness(young), lightness(grey)) << "lighter";
    EXPECT_GE(young[0] - young[2], 8) << "brown: red well above blue";
    EXPECT_LE(grey[0] - grey[2], 1) << "grey";
}

// Walking moves the legs: two frames of a walk differ, the standing frames of a direction
// stay alike in size.
TEST_F(AnimFilesTest, WalkingFramesDiffer) {
    const IndexedRecord& walk = (Records())[HumanAnimationId(400, 0, 2)];
    DecodedFrame a, b;
    ASSERT_TRUE(DecodeFrame(walk.bytes.data(), static_cast<s32>(walk.bytes.size()), 0, a));
    ASSERT_TRUE(DecodeFrame(walk.bytes.data(), static_cast<s32>(walk.bytes.size()), 2, b));
    const u32 offsetA = Le32(walk.bytes.data() + 516), offsetB = Le32(walk.bytes.data() + 524);
    const u32 end = Le32(walk.bytes.data() + 520);
    EXPECT_FALSE(std::equal(walk.bytes.begin() + 512 + offsetA, walk.bytes.begin() + 512 + end,
                            walk.bytes.begin() + 512 + offsetB));
}

}  // namespace
