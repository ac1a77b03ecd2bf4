// The server's answers to windows and text commands with both halves real, on the demo
// archive: the greeting at entry, a skill used and the wait before the next one, a bow, a spell
// cast from the starting spellbook, the door ahead opened, a post on the inn's board read back,
// and the post still on the board after the server saved and started again on its save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/net/link/client_packets.h"
#include "core/packet_writer.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "server/world/items/bulletin_board.h"
#include "server/world/items/item.h"
#include "server/world/objects/object_manager.h"
#include "tests/protocol/demo_world_play_fixture.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr int kBoardGraphic = 7774;
constexpr int kClosedDoor = 1653;

class RepliesRoundTripTest : public DemoWorldPlayFixture {
protected:
    void Command(u8 type, const std::string& text) {
        SendBuilt([&](PacketWriter& w) { BuildTextCommandPacket(w, type, text); });
    }
    // Whether a 0x1C with this text (from byte 44) has come.
    bool Told(const std::string& text) const {
        for (const auto& p : got)
            if (p[0] == 0x1C && p.size() > 44 &&
                std::string(reinterpret_cast<const char*>(&p[44])) == text)
                return true;
        return false;
    }
    bool Came(u8 id, size_t at, u8 value) const {
        for (const auto& p : got)
            if (p[0] == id && p.size() > at && p[at] == value) return true;
        return false;
    }
    // The serial of the first object of the graphic lying in the world, and its place.
    static u32 Lying(int graphic, Location* where = nullptr) {
        std::vector<u32> serials;
        g_objectManager.CollectAllSerials(serials);
        for (u32 serial : serials) {
            CItem* item = g_objectManager.FindBySerial(serial);
            if (item && item->GetType() == graphic && !item->IsContained()) {
                if (where) *where = item->GetLocation();
                return serial;
            }
        }
        return 0;
    }
    // The serial of the board's post with that subject (0 for none).
    static u32 PostOn(u32 board, const std::string& subject) {
        CItem* b = g_objectManager.FindBySerial(board);
        if (!b || !b->IsBulletinBoard()) return 0;
        for (CItem* m = static_cast<CBulletinBoard*>(b)->GetFirstChild(); m;
             m = m->GetNextSibling()) {
            const CScriptList* text = ObjVars::GetList(m->ScriptAttachments(), "postText");
            if (text && text->Head() && text->Head()->tag == kTypeString &&
                subject == text->Head()->value.s->CText())
                return m->GetSerial();
        }
        return 0;
    }
};

TEST_F(RepliesRoundTripTest, GreetingSkillBowSpellDoorAndABoardPostThatOutlivesARestart) {
    Record({0x1C, 0x6E, 0x71});
    EnterTheWorld("Replier");
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& p : got)
            if (p[0] == 0x1C && p.size() > 44 &&
                std::string(reinterpret_cast<const char*>(&p[44])).rfind("Welcome to Varnok", 0) == 0)
                return true;
        return false;
    })) << "the greeting of login.txt";

    Command(36, "0 0");
    ASSERT_TRUE(WaitFor([&] { return Told("You practise brewing."); }));
    Command(36, "1 0");
    ASSERT_TRUE(WaitFor([&] { return Told("You must wait a few moments to use another skill."); }));

    Command(199, "bow");
    ASSERT_TRUE(WaitFor([&] { return Came(0x6E, 6, 32); })) << "the bow's animation";

    Command(86, "1");
    ASSERT_TRUE(WaitFor([&] { return Told("Let there be light!"); })) << "the scroll speaks";

    Location door;
    ASSERT_TRUE(OnServer([&] { Lying(kClosedDoor, &door); }));
    bool placed = false;
    ASSERT_TRUE(OnServer([&] {
        placed = MoveServerPlayer("Replier", door.x - 1, door.y, door.z) &&
                 TurnServerPlayer("Replier", 2);
    }));
    ASSERT_TRUE(placed);
    Command(88, "");
    ASSERT_TRUE(WaitFor([&] { return Told("Opening door..."); }));

    Location at;
    u32 board = 0;
    ASSERT_TRUE(OnServer([&] { board = Lying(kBoardGraphic, &at); }));
    ASSERT_NE(board, 0u);
    ASSERT_TRUE(OnServer([&] { placed = MoveServerPlayer("Replier", at.x + 1, at.y + 1, at.z); }));
    ASSERT_TRUE(placed);
    SendBuilt([&](PacketWriter& w) {
        BuildBulletinPostPacket(w, board, 0, "Round trip", {"Posted by the client."});
    });
    u32 post = 0;
    ASSERT_TRUE(WaitFor([&] {
        OnServer([&] { post = PostOn(board, "Round trip"); });
        return post != 0;
    }));
    got.clear();
    SendBuilt([&](PacketWriter& w) { BuildBulletinBoardPacket(w, 3, board, post); });
    ASSERT_TRUE(WaitFor([&] { return Came(0x71, 3, 2); })) << "the whole message";

    const std::string error = server_.Restart();
    ASSERT_TRUE(error.empty()) << error;
    u32 kept = 0;
    ASSERT_TRUE(server_.RunOnServer([&] { kept = PostOn(board, "Round trip"); },
                                    [&] { Clock().Advance(10); }));
    EXPECT_EQ(kept, post);
}

}  // namespace
