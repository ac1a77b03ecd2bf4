/*
 * Checks the window layer without a real display: unrolling a ring-shaped frame buffer, packing
 * key data and naming keys, cursor calls, event polling, and frame presentation. The back ends
 * under test are a headless one, timed by a manual clock, and a scripted one that takes injected
 * events and keeps the last frame. Tests that replace the installed back end or the first-frame
 * observer put back the old one or clear it at their end, since that state outlives a test.
 */
#include "platform/window_backend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/keys.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/doubles/platform/scripted_backend.h"
#include "tests/support/scoped_env.h"

namespace platform {
namespace {

// Neighbouring pixels get different values, so a copy shifted by a pixel or a row shows up. The
// cast wraps at 16 bits, and as 7 is odd a value first repeats after 65536 pixels.
std::vector<u16> NumberedFrame() {
    std::vector<u16> f(kFramePixels);
    for (u32 i = 0; i < kFramePixels; ++i)
        f[i] = static_cast<u16>(i * 7 + 3);
    return f;
}

TEST(CopyRingFrame, UndoesTheRingForEveryOffsetShape) {
    auto src = NumberedFrame();
    // Offsets: none, columns only, rows only, both, the last element.
    for (u32 offset : {0u, 10u, 640u * 3, 640u * 7 + 25, kFramePixels - 1}) {
        std::vector<u16> out(kFramePixels);
        CopyRingFrame(src.data(), offset, out.data(), kClientWidth, false);
        for (u32 p = 0; p < kFramePixels; ++p) {
            // The offset names the source element shown at the top left, and reading past the last
            // element continues at the first.
            ASSERT_EQ(out[p], src[(p + offset) % kFramePixels]) << offset << " " << p;
        }
    }
}

TEST(CopyRingFrame, ColumnPastTheRightEdgeComesFromTheNextRow) {
    auto src = NumberedFrame();
    std::vector<u16> out(kFramePixels);
    CopyRingFrame(src.data(), 10, out.data(), kClientWidth, false);
    // Row 5, column 630 plus the offset of 10 is 5 * 640 + 640, the first element of row 6.
    EXPECT_EQ(out[5 * 640 + 630], src[6 * 640 + 0]);
    // The bottom-right corner wraps to the top of the buffer.
    EXPECT_EQ(out[479 * 640 + 639], src[9]);
}

TEST(CopyRingFrame, HonoursPitchAndWidens555To565) {
    // Widening moves red and green up one bit and leaves blue, with green's new low bit zero:
    // 0x7FFF becomes 0xFFDF and 0x03E0 becomes 0x07C0.
    std::vector<u16> src(kFramePixels, 0x7FFF);
    src[1] = 0x001F;
    src[2] = 0x03E0;
    // The pitch counts pixels, so each output row has 60 spare ones after its 640.
    const u32 pitch = 700;
    std::vector<u16> out(pitch * kClientHeight, 0xAAAA);
    CopyRingFrame(src.data(), 0, out.data(), pitch, true);
    EXPECT_EQ(out[0], 0xFFDF);
    EXPECT_EQ(out[1], 0x001F);
    EXPECT_EQ(out[2], 0x07C0);
    EXPECT_EQ(out[640], 0xAAAA);  // padding untouched
    EXPECT_EQ(out[pitch], 0xFFDF);
}

TEST(Keys, KeyDataCarriesScanCodeRepeatAndExtendedBits) {
    u32 a = MakeKeyData('A', false, false, false);
    // The low bits hold a repeat count of 1, and the scan code of A, 0x1E, starts at bit 16.
    EXPECT_EQ(a, 1u | (0x1Eu << 16));
    u32 rep = MakeKeyData('A', true, false, false);
    EXPECT_NE(rep & kKeyDataWasDown, 0u);
    u32 up = MakeKeyData(kVkUp, false, true, true);
    EXPECT_NE(up & kKeyDataExtended, 0u);
    EXPECT_NE(up & kKeyDataReleased, 0u);
    EXPECT_NE(up & kKeyDataAltDown, 0u);
}

TEST(Keys, NamesTellKeypadFromRightHandBlock) {
    struct Case {
        u32 vk;
        const char* name;
    };
    // Keypad 8 and Up share a scan code, as do the keypad's decimal key and Delete, so the
    // extended bit must tell their names apart.
    for (Case c : {Case{'A', "A"}, Case{kVkEscape, "Esc"}, Case{kVkF1 + 11, "F12"},
                   Case{kVkNumpad0 + 8, "Num 8"}, Case{kVkUp, "Up"}, Case{kVkNext, "Page Down"},
                   Case{kVkDelete, "Delete"}, Case{kVkDecimal, "Num Del"}}) {
        EXPECT_EQ(KeyNameFromKeyData(MakeKeyData(c.vk, false, false, false)), c.name);
    }
    // A scan code with no known key gives an empty name.
    EXPECT_EQ(KeyNameFromKeyData(0x7F << 16), "");
}

TEST(SystemCursor, BackEndIsCalledOnlyOnAChange) {
    auto* headless = new ScriptedBackend;
    // The installed pointer owns the back end, and the raw one is kept only to read its counters,
    // so it must not be used once the old back end is restored.
    auto old = InstallBackend(std::unique_ptr<WindowBackend>(headless));
    ShowSystemCursor(true);
    // The cursor counts as shown at the start, so showing it again makes no call.
    EXPECT_EQ(headless->SystemCursorCalls(), 0);
    ShowSystemCursor(false);
    ShowSystemCursor(false);
    EXPECT_EQ(headless->SystemCursorCalls(), 1);
    EXPECT_FALSE(headless->SystemCursorVisible());
    ShowSystemCursor(true);
    EXPECT_EQ(headless->SystemCursorCalls(), 2);
    InstallBackend(std::move(old));
}

TEST(ScriptedBackend, InjectedEventsUpdateKeyAndPointerState) {
    ScriptedBackend b;
    ASSERT_TRUE(b.OpenWindow("T"));
    b.InjectKey(kVkControl, true);
    InputEvent move;
    move.type = EventType::kMouseMove;
    move.x = 12;
    move.y = 34;
    b.Inject(move);
    InputEvent e;
    ASSERT_TRUE(b.PollEvent(e));
    EXPECT_EQ(e.type, EventType::kKeyDown);
    EXPECT_TRUE(b.IsKeyDown(kVkControl));
    ASSERT_TRUE(b.PollEvent(e));
    int x = 0, y = 0;
    b.PointerPosition(x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    EXPECT_FALSE(b.PollEvent(e));
}

// The game run headless with ZQ_HEADLESS_CLOSE_AFTER_MS is asked to close once, that long
// after its window opened; nothing else comes.
TEST(HeadlessBackend, ScriptedCloseArrivesOnceAfterTheGivenTime) {
    // The clock starts at 500 rather than 0, so the delay must be counted from the window's
    // opening: nothing at 799, the close at 800.
    ManualClock clock(500);
    ScopedEnv closeAfter("ZQ_HEADLESS_CLOSE_AFTER_MS", "300");
    HeadlessBackend b;
    InputEvent e;
    EXPECT_FALSE(b.PollEvent(e)) << "no window yet";
    ASSERT_TRUE(b.OpenWindow("T"));
    clock.Advance(299);
    EXPECT_FALSE(b.PollEvent(e));
    clock.Advance(1);
    ASSERT_TRUE(b.PollEvent(e));
    EXPECT_EQ(e.type, EventType::kClose);
    EXPECT_FALSE(b.PollEvent(e));
}

// The start of a game is followed from outside by its first frame: whoever set the observer
// hears of the first frame presented after that, once.
int g_firstFramesHeard = 0;

TEST(HeadlessBackend, TheFirstFramePresentedAfterTheObserverIsSetIsToldOnce) {
    HeadlessBackend backend;
    const std::vector<u16> frame = NumberedFrame();
    SetFirstFrameObserver([] { ++g_firstFramesHeard; });
    EXPECT_EQ(g_firstFramesHeard, 0) << "nothing presented yet";
    backend.Present(frame.data(), 0, PixelFormat::k555);
    backend.Present(frame.data(), 0, PixelFormat::k555);
    EXPECT_EQ(g_firstFramesHeard, 1);
    // Setting an observer arms the notice again, and adding 10 tells this one from the first: 1
    // becomes 11.
    SetFirstFrameObserver([] { g_firstFramesHeard += 10; });
    backend.Present(frame.data(), 0, PixelFormat::k555);
    EXPECT_EQ(g_firstFramesHeard, 11);
    SetFirstFrameObserver(nullptr);
    backend.Present(frame.data(), 0, PixelFormat::k555);
    EXPECT_EQ(g_firstFramesHeard, 11);
}

TEST(ScriptedBackend, KeepsThePresentedFrameAndDumpsItAsPng) {
    ScriptedBackend b;
    ASSERT_TRUE(b.OpenWindow("T"));
    // There is no frame to write before the first Present, so the dump fails.
    EXPECT_FALSE(b.DumpFramePng(::testing::TempDir() + "/none.png"));
    auto src = NumberedFrame();
    // An offset of one row and one column makes source element 641 the kept frame's first pixel,
    // so the frame is stored already unrolled.
    b.Present(src.data(), 640 + 1, PixelFormat::k565);
    ASSERT_EQ(b.Frame().size(), kFramePixels);
    EXPECT_EQ(b.Frame()[0], src[641]);
    EXPECT_EQ(b.FrameFormat(), PixelFormat::k565);
    std::string path = ::testing::TempDir() + "/frame.png";
    ASSERT_TRUE(b.DumpFramePng(path));
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    // A PNG file starts with a non-text byte followed by these three letters, hence the skip of
    // one.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    std::remove(path.c_str());
    EXPECT_FALSE(b.DumpFramePng("/nonexistent-dir/x.png"));
}

}  // namespace
}  // namespace platform
