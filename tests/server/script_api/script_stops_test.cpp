// A script thread stopped in the running world: a builtin that refuses its arguments and ends
// the handler says so in one line naming the builtin, the class, the trigger and the
// statement (an object that went ends its handler without a word), and an effect sequence
// a handler opened is ended for it when it is stopped or returns, so that it never holds back
// the world's effects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log_sink.h"
#include "script/runtime/script_thread.h"
#include "server/rules/effect_sequence.h"
#include "server/world/mobiles/npc.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/script_api/probe_script_fixture.h"

namespace {

// `after` is set only by a handler that ran on past the case's statement.
constexpr const char* kStops = R"(
member int after;
trigger use {
    obj npc = getObjVar(this, "npc");
    loc here = getLocation(this);
    list empty;
    int kind = getObjVar(this, "kind");
    switch (kind) {
        case 0: doDamage(this, NULL(), 5); break;
        case 1: scriptTrig(this, 9999, this); break;
        case 2: walkTo(this, here, 1); break;
        case 3: deleteObject(this); break;
        case 4: walkTo(npc, here, 1); break;
    }
    after = 1;
    return 1;
}
)";

// Opens the sequence, adds lightning on the NPC, then is stopped by the case's statement before
// its endSequence; kind 9 opens it and returns, kind 8 has the item in "other" run its own use
// handler inside (which finds the sequence open) and adds lightning again before it returns.
// Kind 10 opens nothing: a sound and lightning at the NPC.
constexpr const char* kSequences = R"(
trigger use {
    obj npc = getObjVar(this, "npc");
    obj other;
    list empty;
    int kind = getObjVar(this, "kind");
    int i = 0;
    if (kind == 10) {
        sfx(getLocation(npc), 5, 0);
        doLightning(npc);
        return 1;
    }
    beginSequence();
    doLightning(npc);
    switch (kind) {
        case 0: while (1) { i++; } break;
        case 1: i = empty[3]; break;
        case 2: deleteObject(this); break;
        case 3: doDamage(this, NULL(), 5); break;
        case 8:
            other = getObjVar(this, "other");
            scriptTrig(other, 23, this);
            doLightning(npc);
            return 1;
        case 9: return 1;
    }
    endSequence(7);
    return 1;
}
)";

class ScriptStops : public ProbeScriptTest {
protected:
    void SetUp() override {
        ProbeScriptTest::SetUp();
        Compile({{"stops", kStops}, {"sequences", kSequences}});
        ann = Player("Ann", 20, 20);
        npc = new CNPC;
        npc->SetBodyType(401);
        npc->PlaceInWorld(Location(22, 23, 0));
        Received(ann);
    }
    void TearDown() override {
        g_effectSequence.Clear();
        ProbeScriptTest::TearDown();
    }
    // A new item with the class, the NPC and the kind as its variables (and `other` when
    // given); its use handler's answer.
    int Run(const char* cls, int kind, CItem** made = nullptr, CItem* other = nullptr) {
        CItem* item = Scripted(cls, 21, 21);
        SetObjectVar(item, "npc", npc);
        SetIntVar(item, "kind", kind);
        if (other) SetObjectVar(item, "other", other);
        if (made) *made = item;
        return Use(item);
    }
    // The effect packets (0x70), sequence markers (0x7B, with their value) and sounds (0x54)
    // Ann received, in order.
    std::string Effects() {
        std::string out;
        for (const auto& p : Received(ann)) {
            if (p[0] == 0x70) out += "effect ";
            if (p[0] == 0x7B) out += "marker " + std::to_string(p.back()) + " ";
            if (p[0] == 0x54) out += "sound ";
        }
        return out;
    }

    FakePlayer* ann = nullptr;
    CNPC* npc = nullptr;
};

TEST_F(ScriptStops, ABuiltinThatRefusesItsArgumentsAndEndsTheHandlerSaysWhereOnce) {
    struct Case {
        int kind;
        const char* builtin;  // null: the handler ends without a line
    };
    const Case cases[] = {
        {0, "doDamage"},  // no defender
        {1, "scriptTrig"},  // a trigger outside the list
        {2, "walkTo"},  // not an NPC
        {3, nullptr},  // its own object went
    };
    for (const Case& c : cases) {
        LogCapture log;
        CItem* item = nullptr;
        Run("stops", c.kind, &item);
        const std::vector<LogRecord> lines = log.FromSource("script");
        if (!c.builtin) {
            EXPECT_TRUE(lines.empty()) << c.kind << ": " << lines.front().message;
            continue;
        }
        EXPECT_EQ(MemberInt(First(item), "after"), 0) << c.kind;
        ASSERT_EQ(lines.size(), 1u) << c.kind;
        const std::string& line = lines[0].message;
        for (const std::string& part :
             {std::string("script builtin '") + c.builtin + "' refused its arguments",
              std::string("of trigger use (") + c.builtin, std::string("[stops]"),
              std::string("; the script thread is stopped")})
            EXPECT_NE(line.find(part), std::string::npos) << c.kind << ": " << line;
    }
    // An NPC walks: the handler goes on.
    CItem* item = nullptr;
    LogCapture log;
    Run("stops", 4, &item);
    EXPECT_EQ(MemberInt(First(item), "after"), 1);
    EXPECT_TRUE(log.FromSource("script").empty());
}

TEST_F(ScriptStops, AStoppedHandlerEndsTheSequenceItOpened) {
    for (int kind : {0, 1, 2, 3}) {
        Run("sequences", kind);
        EXPECT_FALSE(g_effectSequence.IsOpen()) << kind;
        // What it held goes out framed, the end marker 1 (an end value of 0).
        EXPECT_EQ(Effects(), "marker 0 effect marker 1 ") << kind;
    }
}

TEST_F(ScriptStops, AHandlerThatReturnsEndsTheSequenceItOpened) {
    // `beginSequence(); return 1;`: what it held goes out framed as it returns, and what the
    // world shows after it (a sound, lightning) reaches Ann at once, as does another's sequence.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Run("sequences", 9), 1) << round;
        EXPECT_FALSE(g_effectSequence.IsOpen()) << round;
        EXPECT_EQ(Effects(), "marker 0 effect marker 1 ") << round;
        EXPECT_EQ(Run("sequences", 10), 1) << round;
        EXPECT_EQ(Effects(), "sound effect ") << round;
        Run("sequences", 1);  // stopped: its sequence is sent for it
        EXPECT_EQ(Effects(), "marker 0 effect marker 1 ") << round;
    }
}

TEST_F(ScriptStops, AHandlerLeavesASequenceAnotherOpenedToItsOpener) {
    // The outer handler opens the sequence; the inner one, run from it, finds it open, adds its
    // lightning and is stopped: the sequence stays with the outer one, which adds more and
    // returns, and only then does it go out, all three records in one.
    CItem* inner = Scripted("sequences", 22, 22);
    SetObjectVar(inner, "npc", npc);
    SetIntVar(inner, "kind", 1);
    EXPECT_EQ(Run("sequences", 8, nullptr, inner), 1);
    EXPECT_FALSE(g_effectSequence.IsOpen());
    EXPECT_EQ(Effects(), "marker 0 effect effect effect marker 1 ");
}

}  // namespace
