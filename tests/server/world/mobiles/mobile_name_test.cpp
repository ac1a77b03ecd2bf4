// A mobile's name is text a client can show, at most 30 bytes: a name that is none is refused
// and the mobile keeps the one it had; a longer name is cut before it is judged.
#include "server/world/mobiles/mobile_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/world/mobiles/npc.h"
#include "tests/server/world/mobiles/refused_names.h"
#include "tests/server/world/world_test_support.h"

namespace {

class MobileNameTest : public WorldTest {
protected:
    static CNPC& PlacedNpc() {
        auto* npc = new CNPC;
        npc->PlaceInWorld(Location(10, 10, 0));
        return *npc;
    }
};

TEST_F(MobileNameTest, ARefusedNameLeavesTheNameAsItWas) {
    CNPC& npc = PlacedNpc();
    ASSERT_TRUE(SetMobileName(npc, "Rex"));
    for (const RefusedName& r : RefusedNames()) {
        EXPECT_FALSE(IsShowableName(r.name)) << r.why;
        EXPECT_FALSE(SetMobileName(npc, r.name.c_str())) << r.why;
        EXPECT_STREQ(npc.GetRealName(), "Rex") << r.why;
    }
    EXPECT_FALSE(SetMobileName(npc, nullptr));
    EXPECT_STREQ(npc.GetRealName(), "Rex");
}

TEST_F(MobileNameTest, LettersDigitsPunctuationAndBlanksMakeANameCutAt30Bytes) {
    CNPC& npc = PlacedNpc();
    for (const std::string& name :
         std::vector<std::string>{"A", " Ann ", "O'Neil-Smythe the 2nd.", "~!@#$%^&*()_+{}|:<>?",
                                  std::string(30, 'z')}) {
        EXPECT_TRUE(SetMobileName(npc, name.c_str())) << name;
        EXPECT_EQ(npc.GetRealName(), name);
    }
    // Cut first: what lies past the 30th byte is no part of the name.
    EXPECT_TRUE(SetMobileName(npc, (std::string(30, 'W') + "\x01\xE9").c_str()));
    EXPECT_EQ(npc.GetRealName(), std::string(30, 'W'));
    EXPECT_FALSE(SetMobileName(npc, (std::string(29, 'W') + "\x01").c_str()));
    EXPECT_EQ(npc.GetRealName(), std::string(30, 'W'));
}

}  // namespace
