/*
 * Raises target cursors by sending server packets through the handlers, ends them through
 * TargetCursor, and compares the exact bytes that go back. A cursor lives from its packet until a
 * pick, a cancel or a replacement, and its end must also clear the flag byte, hide the pointer and
 * drop any placement preview. The name request kept in the same object has its own life: a cancel
 * drops it, a pick does not.
 */
#include "client/net/input/target_cursor.h"

#include <gtest/gtest.h>

#include <functional>

#include "client/world/map/land_objects.h"
#include "client/world/multis/multi_placement.h"
#include "tests/client/net/handlers/object_handlers_fixture.h"

namespace {

class TargetCursorTest : public ObjectHandlersTest {
protected:
    TargetCursor& Target() { return net.link.Target(); }
    // A cursor of type 1, id 0x01020304 and flag byte 2.
    void CursorUp() {
        Send(Fixed(0x6C).B(1).L(0x01020304).B(2).L(0).W(0).W(0).W(0).W(0).b);
        // A failed ASSERT leaves only this helper, not the test that called it, so the test would
        // run on without a cursor.
        ASSERT_TRUE(TheClientWorld().targeting);
    }
};

TEST_F(TargetCursorTest, TheCursorIsKeptAndShown) {
    CursorUp();
    EXPECT_EQ(Target().cursorType, 1);
    EXPECT_EQ(Target().cursorId, 0x01020304u);
    EXPECT_EQ(Target().cursorFlag, 2);
    EXPECT_EQ(windows.calls, std::vector<std::string>{"TargetCursor on"});
}

TEST_F(TargetCursorTest, AnswersAreGoldenBytes) {
    CClientObject* pebble = Item(0x40000011, 0x0EED, 14, 12);
    LandTile* land = LandTile::Allocate(3, ClientLocation{20, 21, -5});
    CClientObject* rock = CClientObject::AllocateStatic(0x1363);
    rock->loc = ClientLocation{22, 23, 7};
    // The answer is 19 bytes: id, kind, cursor id, flag, object id, x, y, z and graphic, high
    // bytes first. The kind follows what was picked and not the cursor's type, so the server
    // object answers 0 to a cursor of type 1. The land's height of -5 goes out as 0xFFFB in 16
    // bits, and its graphic as 0.
    struct Case {
        const char* what;
        const CDisplayObject* picked;
        Bytes sent;
    } cases[] = {
        {"land tile",
         land,
         {0x6C, 1, 1, 2, 3, 4, 2, 0, 0, 0, 0, 0, 20, 0, 21, 0xFF, 0xFB, 0, 0}},
        {"server object",
         pebble,
         {0x6C, 0, 1, 2, 3, 4, 2, 0x40, 0, 0, 0x11, 0, 14, 0, 12, 0, 0, 0x0E, 0xED}},
        {"map static", rock, {0x6C, 1, 1, 2, 3, 4, 2, 0, 0, 0, 0, 0, 22, 0, 23, 0, 7, 0x13, 0x63}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A pick takes the cursor down, so every case has to raise a new one. The "on" call this
        // records is cleared to leave just the "off".
        CursorUp();
        windows.calls.clear();
        Target().TargetPicked(c.picked);
        EXPECT_EQ(net.ClientSent(), c.sent);
        EXPECT_FALSE(TheClientWorld().targeting);
        EXPECT_EQ(Target().cursorFlag, 0);
        EXPECT_EQ(windows.calls, std::vector<std::string>{"TargetCursor off"});
        // The cursor is down: a second pick sends nothing.
        Target().TargetPicked(c.picked);
        EXPECT_TRUE(net.ClientSent().empty());
    }
    // The tile and the static were allocated by this test and are released here, after the loop,
    // because each case picks its object twice.
    land->Destroy();
    rock->Destroy();
}

TEST_F(TargetCursorTest, CancelNamesNothingAndEndsTheCursor) {
    CursorUp();
    Target().CancelTarget();
    // A cancel keeps the cursor id and flag but carries kind 0, no object, and 0xFFFF for both x
    // and y.
    EXPECT_EQ(net.ClientSent(),
              (Bytes{0x6C, 0, 1, 2, 3, 4, 2, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    EXPECT_FALSE(TheClientWorld().targeting);
    EXPECT_EQ(Target().cursorFlag, 0);
    // No cursor up, no object: nothing is sent.
    Target().CancelTarget();
    CursorUp();
    // Picking nothing differs from cancelling: no bytes are sent and the cursor stays up for
    // another try.
    Target().TargetPicked(nullptr);
    EXPECT_TRUE(net.ClientSent().empty());
    EXPECT_TRUE(TheClientWorld().targeting);
}

// A placement cursor (0xB4 here: two objects to place, cursor id 0x0A0B0C0D) loads the
// preview; however the cursor ends, the structure stops following the pointer: a cancel
// (Escape), a pick, or a plain cursor that replaces it.
TEST_F(TargetCursorTest, ThePlacementPreviewEndsWithItsCursor) {
    MultiPlacement placement;
    const std::vector<u8> placing = Var(0xB4)
                                        .B(1)
                                        .L(0x0A0B0C0D)
                                        .W(10)
                                        .W(10)
                                        .W(0)
                                        .W(2)
                                        .W(0x0E75)
                                        .W(0)
                                        .W(10)
                                        .W(10)
                                        .W(0)
                                        .W(0x0E76)
                                        .W(0)
                                        .W(11)
                                        .W(10)
                                        .W(0)
                                        .Variable();
    // A replaced cursor is not answered, so only the first two endings send something. The lambdas
    // capture the fixture to reach its link and player.
    struct Case {
        const char* what;
        std::function<void()> end;
        bool sends;
    } cases[] = {
        {"cancelled", [this] { Target().CancelTarget(); }, true},
        {"answered", [this] { Target().TargetPicked(player); }, true},
        {"replaced", [this] { CursorUp(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Send(placing);
        ASSERT_TRUE(placement.Active());
        ASSERT_TRUE(TheClientWorld().targeting);
        // Takes away whatever was sent so far, so that the check below counts only what the ending
        // itself sends.
        net.ClientSent();
        c.end();
        EXPECT_FALSE(placement.Active()) << "the preview still follows the pointer";
        EXPECT_FALSE(placement.loaded);
        EXPECT_EQ(!net.ClientSent().empty(), c.sends);
        // The replacing case leaves a plain cursor up. Cancelling it and discarding its answer
        // keeps the cases independent of their order.
        if (TheClientWorld().targeting) Target().CancelTarget();
        net.ClientSent();
    }
}

// The server's answer to a field's name request: a 30-byte name, with or without its zero.
std::vector<u8> NameAnswer(const std::string& name) {
    // "Ann" gets 27 zeros and a 30-character name none. A longer name must not be passed: the
    // unsigned subtraction would wrap round to a huge padding.
    return Var(0x98).L(0x20).Text(name, 30 - name.size()).Variable();
}

TEST_F(TargetCursorTest, ANameAnswerFillsTheWaitingFieldOnce) {
    struct Case {
        const char* what;
        bool waiting;
        std::string name;
        std::vector<std::string> calls;
    } cases[] = {
        {"a field waits", true, "Ann", {"FillNameField Ann"}},
        {"a name of the full width", true, std::string(30, 'n'),
         {"FillNameField " + std::string(30, 'n')}},
        {"no field waits", false, "Ann", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        windows.calls.clear();
        // Cleared by hand so that a request left by the case before cannot pass for this one's.
        Target().nameRequested = false;
        if (c.waiting) Target().AwaitName();
        Send(NameAnswer(c.name));
        EXPECT_EQ(windows.calls, c.calls);
        EXPECT_FALSE(Target().nameRequested);
        // The field stopped waiting: a second answer fills nothing.
        windows.calls.clear();
        Send(NameAnswer(c.name));
        EXPECT_TRUE(windows.calls.empty());
    }
    // An answer cut short is refused, with one line, and the field keeps waiting.
    Target().AwaitName();
    net.reports.Clear();
    // Here the name field is only 3 + 2 = 5 bytes long instead of 30. The refusal must not use up
    // the request, or the proper answer could no longer fill the field.
    Send(Var(0x98).L(0x20).Text("Ann", 2).Variable());
    EXPECT_TRUE(windows.calls.empty());
    EXPECT_TRUE(Target().nameRequested);
    EXPECT_EQ(net.reports.Lines().size(), 1u);
}

TEST_F(TargetCursorTest, CancellingTheCursorDropsTheNameRequest) {
    CursorUp();
    Target().AwaitName();
    Target().CancelTarget();
    EXPECT_FALSE(Target().nameRequested);
    windows.calls.clear();
    // The late answer finds no one waiting and must not reach the windows.
    Send(NameAnswer("Ann"));
    EXPECT_TRUE(windows.calls.empty());
    // A pick keeps it: the name is asked for after the pick.
    CursorUp();
    Target().AwaitName();
    Target().TargetPicked(player);
    EXPECT_TRUE(Target().nameRequested);
}

}  // namespace
