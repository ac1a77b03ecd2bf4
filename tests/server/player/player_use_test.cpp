// A player using objects: reach, ghosts, the action delay, mobiles and their paperdolls,
// riding, spellbooks, game boards, the "objaccess" vetoes, snooping, and the 0x06 request
// reaching it.
#include "server/player/player_use.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/packet_reader.h"
#include "script/language/script_value.h"
#include "script/runtime/triggers.h"
#include "server/net/connection/socket.h"
#include "server/net/requests/client_dispatcher.h"
#include "server/world/items/container.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/npc.h"
#include "server/world/players/player.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"
#include "server/world/rules_services.h"
#include "tests/doubles/server/witnessless_rules.h"
#include "tests/server/net/net_test_support.h"
#include "tests/server/world/world_test_support.h"

namespace {

constexpr int kSpellbookGraphic = 3834;

struct AnsweringRules : WitnesslessRules {
    // The snooping test below treats -1 as a failed skill check and 0 as a passed one, so failure
    // is the default.
    int answer = -1;
    std::vector<int> skills;
    int TestSkill(CMobile&, int skill, CItem*, int) override {
        // Recording the number lets a test check which skill was asked for, and how often.
        skills.push_back(skill);
        return answer;
    }
    int WitnessCrime(const Location&, CMobile&, CItem*, const char*, int, int, int) override {
        return 0;
    }
};

// Tests watch Ann from three sides: packets logs messages as text, triggers records the script
// triggers sent to objects, and her socket's wire holds the raw bytes sent to her. The rules
// object decides skill checks, so no outcome hangs on chance.
class PlayerUseTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The tile data is shared between tests, so the flag set here for the spellbook graphic is
        // cleared again in TearDown.
        GetTileData().MutableStatic(kSpellbookGraphic)->flags = kTileContainer;
        savedRules_ = SetRulesServices(&rules);
        ann = new CPlayer;
        ann->SetSerial(g_objectManager.NewSerial());
        ann->SetName("Ann");
        ann->SetBodyType(400);
        ann->PlaceInWorldQuiet(Location(10, 10, 0));
        ThrottledSock* s = new ThrottledSock;
        // A large budget keeps the throttled socket from holding back packets, so that one flush
        // brings out what is queued.
        s->budget = 1 << 20;
        s->loggedIn = 1;
        LinkPlayerToSocket(ann, s);
    }
    void TearDown() override {
        DeleteAllSockets();
        // The global services point at the member rules, so the former ones must be back before
        // this fixture is destroyed.
        SetRulesServices(savedRules_);
        GetTileData().MutableStatic(kSpellbookGraphic)->flags = 0;
        GetResourceTypes().Clear();
        WorldTest::TearDown();
    }
    // The ids of the packets Ann's connection received since the last look, as hex.
    std::string ReceivedIds() {
        // The cast holds because SetUp links Ann to a ThrottledSock.
        ThrottledSock* s = static_cast<ThrottledSock*>(ann->GetConnection());
        s->FlushSendQueue();
        std::string out;
        for (const auto& p : SplitPackets(s->wire))
            out += (out.empty() ? "" : " ") + ToHex({p[0]});
        s->wire.clear();
        return out;
    }
    std::vector<std::vector<u8>> Received() {
        ThrottledSock* s = static_cast<ThrottledSock*>(ann->GetConnection());
        s->FlushSendQueue();
        std::vector<u8> wire;
        // Swapping takes the bytes and leaves the wire empty. Tests also call this and ignore the
        // result, to drop packets caused by their own setup.
        wire.swap(s->wire);
        return SplitPackets(wire);
    }
    bool Used(const CItem* object) const {
        // Use is judged by the recorded trigger, not by any effect on the object. The record is
        // not reset here, so an object used once stays used until the log is cleared.
        for (int t : triggers.TriggersFor(object->GetSerial()))
            if (t == kTriggerUse) return true;
        return false;
    }
    void Use(CItem* object, int flag = 0) {
        // Goes straight to the routine, past UseObjectRequest. A pending action delay therefore
        // does not stop it, and tests can use several objects in a row.
        UseObject(ann, ann->GetSerial(), ann->GetWorldLocation(), object, flag);
    }
    CNPC* Npc(int x, int y, int body) {
        CNPC* npc = new CNPC;
        npc->SetSerial(g_objectManager.NewSerial());
        npc->SetBodyType(body);
        npc->PlaceInWorld(Location(x, y, 0));
        return npc;
    }
    CNPC* Horse(int x, int y) {
        CResourceType* type = new CResourceType;
        type->SetNumber(GetResourceTypes().AllocNumber());
        type->SetInternalName("horse");
        type->SetFoodName("ridable");
        // The number is copied out before the table is handed the type, and the horse refers to
        // its type by that number. Each call registers another type named horse; TearDown clears
        // them.
        const int number = type->GetNumber();
        GetResourceTypes().Add(type);
        CNPC* horse = Npc(x, y, 200);
        horse->AddResource(number, kResourceHeld, 1, 0, 1);
        return horse;
    }
    CItem* Backpack(CMobile* owner) {
        CItem* pack = g_objectManager.CreateContainer(kBag);
        // EXPECT_TRUE is needed because gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(pack->EquipOn(owner, 21));
        return pack;
    }
    // Speech is logged under "1C" and other messages under "msg", so a test must look in the list
    // that fits the refusal it expects.
    std::vector<std::string> Told() const { return packets.With("1C"); }

    CPlayer* ann = nullptr;
    AnsweringRules rules;

private:
    RulesServices* savedRules_ = nullptr;
};

TEST_F(PlayerUseTest, ReachIsTwoTilesAndSixteenUpOrEightDown) {
    // Ann hovers at z 20 (what she stands on would stand in the line of sight); the items'
    // height is 1.
    ann->RemoveFromWorldQuiet();
    ann->PlaceInWorldQuiet(Location(10, 10, 20));
    struct Case {
        const char* what;
        int dx, z;
        bool used;
    };
    // Upward, the item's own z counts: 36 - 20 is 16 and passes, 37 gives 17 and fails. Downward,
    // its top counts: z 11 plus height 1 is 12, which is 8 below 20 and passes, while z 10 has its
    // top at 11, 9 below, and fails.
    const Case cases[] = {
        {"1 tile", 1, 20, true},       {"2 tiles", 2, 20, true},   {"3 tiles", 3, 20, false},
        {"16 above", 1, 36, true},     {"17 above", 1, 37, false}, {"top 8 below", 1, 11, true},
        {"top 9 below", 1, 10, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Told() is compared as a whole list, so the refusals of earlier rows must go first.
        packets.log.clear();
        CItem* item = PlacedItem(10 + k.dx, 10, k.z);
        Use(item);
        EXPECT_EQ(Used(item), k.used);
        EXPECT_EQ(Told(), k.used
                              ? std::vector<std::string>{}
                              : std::vector<std::string>{"1C " + std::to_string(ann->GetSerial()) +
                                                         " I can't reach that."});
    }
}

TEST_F(PlayerUseTest, AHorseTenTilesAwayPassesTheRangeButIsTooFarToRide) {
    CNPC* far = Horse(20, 10);
    Use(far);
    // The use trigger fires before the riding distance is checked, so the horse counts as used
    // although the ride is refused.
    EXPECT_TRUE(Used(far));
    EXPECT_EQ(packets.With("msg"),
              std::vector<std::string>{"msg " + std::to_string(ann->GetSerial()) +
                                       " That is too far away to ride."});
    EXPECT_FALSE(ann->IsMounted());

    CNPC* fighting = Horse(11, 10);
    // This horse stands next to Ann, so the refusal comes from its having an aggressor and not
    // from the distance.
    fighting->AddAggressor(999);
    packets.log.clear();
    Use(fighting);
    EXPECT_EQ(packets.With("msg").size(), 1u);
    EXPECT_FALSE(ann->IsMounted());

    // The rideable horse comes last, since the checks above need Ann to be on foot.
    CNPC* near = Horse(10, 11);
    Use(near);
    EXPECT_TRUE(ann->IsMounted());
}

TEST_F(PlayerUseTest, AGhostUsesNoItemButStillSeesPaperdolls) {
    ann->SetBodyType(402);
    CItem* item = PlacedItem(11, 10, 0);
    Use(item);
    EXPECT_FALSE(Used(item));
    EXPECT_EQ(Told(), std::vector<std::string>{"1C " + std::to_string(ann->GetSerial()) +
                                               " I am dead and cannot do that."});
    // Five tiles is beyond the two-tile reach for items but within the range for mobiles, so the
    // paperdoll packet 88 is sent.
    CNPC* human = Npc(15, 10, 400);
    Received();
    Use(human);
    EXPECT_EQ(ReceivedIds(), "88");
    CNPC* far = Npc(29, 10, 400);
    Use(far);
    EXPECT_EQ(ReceivedIds(), "") << "19 tiles: out of reach";
}

TEST_F(PlayerUseTest, TheActionDelayOfFourPulsesRefusesTheSecondDoubleClick) {
    CItem* item = PlacedItem(11, 10, 0);
    // The first request goes through and starts the delay of 4 that the following clicks run into.
    UseObjectRequest(*ann, item, 0);
    EXPECT_EQ(triggers.TriggersFor(item->GetSerial()).size(), 2u) << "ooruse, use";
    EXPECT_EQ(ann->GetActionDelay(), kUseActionDelay);
    for (int click = 0; click < 3; ++click)
        UseObjectRequest(*ann, item, 0);
    EXPECT_EQ(packets.With("msg").size(), 2u) << "the third wait message is not sent";
    // Three pulses bring the delay from 4 to 1, and a request after each one is still refused.
    // Refused clicks must not restart the delay, or the single pulse after this loop would not be
    // enough to free the item.
    for (int pulse = 0; pulse < 3; ++pulse) {
        ann->Tick();
        UseObjectRequest(*ann, item, 0);
    }
    EXPECT_EQ(triggers.TriggersFor(item->GetSerial()).size(), 2u);
    ann->Tick();
    UseObjectRequest(*ann, item, 0);
    EXPECT_EQ(triggers.TriggersFor(item->GetSerial()).size(), 4u);
}

TEST_F(PlayerUseTest, ASpellbookOpensFromTheBackpackButNotFromAPouchInIt) {
    CItem* pack = Backpack(ann);
    CItem* pouch = g_objectManager.CreateContainer(kBag);
    // The pouch lies inside the backpack, so inPouch is carried by Ann but is not a direct child
    // of her pack, which is what opening requires.
    ASSERT_TRUE(pouch->AddToContainer(pack, Location(1, 1, 0)));
    CItem* inPouch = g_objectManager.CreateContainer(kSpellbookGraphic);
    ASSERT_TRUE(inPouch->AddToContainer(pouch, Location(1, 1, 0)));
    CItem* inPack = g_objectManager.CreateContainer(kSpellbookGraphic);
    ASSERT_TRUE(inPack->AddToContainer(pack, Location(2, 2, 0)));
    Received();

    Use(inPouch);
    EXPECT_EQ(ReceivedIds(), "");
    EXPECT_EQ(packets.With("msg"),
              std::vector<std::string>{"msg " + std::to_string(ann->GetSerial()) +
                                       " The spellbook must be in your backpack (and not in a "
                                       "container within) to open."});
    Use(inPack);
    const auto got = Received();
    // The order matters to the indices below: the pack's gump and contents come first, then the
    // book as an item in the pack, then the book's own gump and contents.
    ASSERT_EQ(got.size(), 5u) << "the pack, the book, its gump and contents";
    EXPECT_EQ(got[0][0], 0x24);
    EXPECT_EQ(got[2][0], 0x25) << "the book itself, in the pack";
    EXPECT_EQ(got[3][0], 0x24);
    // Bytes 1 to 4 hold the serial, and the gump number follows with its high byte first.
    EXPECT_EQ((got[3][5] << 8 | got[3][6]), 0xFFFF) << "the spellbook gump";
}

TEST_F(PlayerUseTest, AGameBoardIsFilledWithItsPiecesOnceAndOpens) {
    using Pieces = std::map<int, int>;  // graphic -> count
    // Chess and checkers both come to 32 pieces, while the other board gets 15 of each kind, 30 in
    // all.
    const Pieces chess = {{13705, 8}, {13712, 8}, {13702, 2}, {13709, 2},
                          {13704, 2}, {13711, 2}, {13701, 2}, {13708, 2},
                          {13706, 1}, {13703, 1}, {13713, 1}, {13710, 1}};
    const Pieces checkers = {{13700, 16}, {13707, 16}};
    const Pieces other = {{13700, 15}, {13707, 15}};
    struct Case {
        const char* what;
        int graphic;
        bool container;  // the tile data makes it a container already
        bool isCheckers;
        Pieces pieces;
        int gump;
    };
    const Case cases[] = {
        {"a plain chess board", 0xFA6, false, false, chess, 2330},
        {"a plain checkers board keeps its mark", 0xFA6, false, true, checkers, 2330},
        {"a chess board that is a container", 0xFA6, true, false, chess, 2330},
        {"the other board", 0xFAD, false, false, other, 2350},
        {"the other board's second graphic", 0xE1C, true, false, other, 2350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flags are set before the item is created, because they decide whether it starts out
        // as a container or has to be turned into one on first use.
        GetTileData().MutableStatic(c.graphic)->flags = c.container ? u32{kTileContainer} : u32{0};
        CItem* item = PlacedItem(11, 10, 0, c.graphic);
        const u32 serial = item->GetSerial();
        // The mark is stored with the value 0 and the board still gets checkers pieces, so it is
        // the variable's presence that counts.
        if (c.isCheckers) SetObjectVariable(item, "isCheckers", kTypeInt, ScriptListValue::Int(0));
        Received();
        packets.log.clear();

        // The second use must open the board again without adding a second set of pieces.
        for (int use = 0; use < 2; ++use) {
            // Looked up by serial because the first use may put a different object in place of a
            // plain item; the item pointer is not to be relied on from here.
            Use(g_objectManager.FindBySerial(serial));
            CItem* found = g_objectManager.FindBySerial(serial);
            ASSERT_NE(found, nullptr);
            CContainer* board = found->AsContainer();
            ASSERT_NE(board, nullptr) << "the board is a container under its own serial";
            EXPECT_EQ(board->GetLocation(), Location(11, 10, 0));
            Pieces got;
            for (CItem* piece = board->GetFirstChild(); piece; piece = piece->GetNextSibling()) {
                ++got[piece->GetType()];
                s32 locked = 0;
                EXPECT_TRUE(piece->GetObjVarIntChecked("lockedContainer", locked));
                // Each piece carries the serial of its board, which ties it to this one container.
                EXPECT_EQ(static_cast<u32>(locked), serial);
            }
            EXPECT_EQ(got, c.pieces) << "use " << use + 1;
            const auto sent = Received();
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent[0][0], 0x24);
            EXPECT_EQ((sent[0][1] << 24 | sent[0][2] << 16 | sent[0][3] << 8 | sent[0][4]),
                      static_cast<int>(serial));
            EXPECT_EQ((sent[0][5] << 8 | sent[0][6]), c.gump);
        }
        EXPECT_TRUE(packets.With("1D").empty()) << "the players never see the board go";
        // The next row places its board on the same tile, and may use the same graphic with other
        // flags, so both the board and the flags are cleared.
        g_objectManager.FindBySerial(serial)->DeleteSelf();
        GetTileData().MutableStatic(c.graphic)->flags = 0;
    }
}

// Answers "objaccess" by its question: 9 for an item on another mobile, 8 for the holder.
struct QuestionTriggers : RecordingTriggers {
    // The two answers read in opposite ways. For question 9, 1 refuses and 0 allows; for question
    // 8, 1 allows and 0 refuses. The defaults therefore keep others' items closed and one's own
    // open.
    int answer9 = 1;
    int answer8 = 1;
    int SendTrigger(CItem* object, int trigger, const TriggerArgs& args) override {
        // The base class is called first so that the question is recorded even when its answer is
        // replaced.
        const int answer = RecordingTriggers::SendTrigger(object, trigger, args);
        if (trigger != kTriggerObjAccess) return answer;
        return args.value == 9 ? answer9 : answer8;
    }
};

TEST_F(PlayerUseTest, ObjaccessVetoesUseOfWhatOthersAndOneselfHold) {
    QuestionTriggers questions;
    SetTriggerServices(&questions);
    CNPC* bob = Npc(11, 10, 400);
    CItem* bobsPebble = NewItem();
    ASSERT_TRUE(bobsPebble->AddToContainer(Backpack(bob), Location(1, 1, 0)));
    CItem* pack = Backpack(ann);
    CItem* mine = NewItem();
    ASSERT_TRUE(mine->AddToContainer(pack, Location(1, 1, 0)));
    struct Case {
        const char* what;
        CItem* object;
        u32 owner;
        int answer9, answer8;
        // For another's item, 9 is asked first, and 8 follows just when 9 allowed it. Ann's own
        // item skips 9 and goes straight to 8.
        std::vector<int> questions;  // asked of the owner, in order
        bool used;
    };
    const Case cases[] = {
        {"another's item, no handler", bobsPebble, bob->GetSerial(), 1, 1, {9}, false},
        {"another's item, handler allows", bobsPebble, bob->GetSerial(), 0, 1, {9, 8}, true},
        {"another's item, holder refuses", bobsPebble, bob->GetSerial(), 0, 0, {9, 8}, false},
        {"own item", mine, ann->GetSerial(), 1, 1, {8}, true},
        {"own item, holder refuses", mine, ann->GetSerial(), 1, 0, {8}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        questions.calls.clear();
        questions.answer9 = k.answer9;
        questions.answer8 = k.answer8;
        Use(k.object);
        std::vector<int> asked;
        bool used = false;
        for (const auto& call : questions.calls) {
            if (call.trigger == kTriggerObjAccess) {
                // The trigger goes to the mobile that holds the item, not to the item. Its
                // arguments are the question, the user's serial and the object's serial.
                EXPECT_EQ(call.serial, k.owner);
                EXPECT_EQ(call.ints,
                          (std::vector<int>{call.args.value, static_cast<int>(ann->GetSerial()),
                                            static_cast<int>(k.object->GetSerial())}));
                asked.push_back(call.args.value);
            }
            used |= call.serial == k.object->GetSerial() && call.trigger == kTriggerUse;
        }
        EXPECT_EQ(asked, k.questions);
        EXPECT_EQ(used, k.used);
    }
    // The local questions object is about to go out of scope, so the fixture's recorder is put
    // back first.
    SetTriggerServices(&triggers);
}

TEST_F(PlayerUseTest, SnoopingTestsTheSkillAndCostsKarma) {
    CNPC* bob = Npc(11, 10, 400);
    CItem* bobsPack = Backpack(bob);
    CItem* bobsBag = g_objectManager.CreateContainer(kBag);
    ASSERT_TRUE(bobsBag->AddToContainer(bobsPack, Location(1, 1, 0)));
    ann->SetKarma(1000);
    Received();
    Use(bobsBag);
    EXPECT_EQ(rules.skills, std::vector<int>{kSnoopingSkill});
    ASSERT_FALSE(packets.With("msg").empty());
    // The last message is compared, so others sent before it do not matter.
    EXPECT_EQ(packets.With("msg").back(), "msg " + std::to_string(ann->GetSerial()) +
                                              " You failed to peek into the container.");
    EXPECT_EQ(ReceivedIds(), "");
    // Karma drops although the attempt failed.
    EXPECT_LT(ann->GetKarma(), 1000);

    // From here the skill check passes, and the bag opens with its gump, 24, and its contents, 3C.
    rules.answer = 0;
    Use(bobsBag);
    EXPECT_EQ(ReceivedIds(), "24 3C");
    EXPECT_EQ(ann->GetActionDelay(), kLookActionDelay);

    // A game master in edit mode keeps its pack closed to everyone.
    CPlayer* gm = new CPlayer;
    gm->SetSerial(g_objectManager.NewSerial());
    gm->PlaceInWorldQuiet(Location(10, 11, 0));
    CItem* gmBag = g_objectManager.CreateContainer(kBag);
    ASSERT_TRUE(gmBag->AddToContainer(Backpack(gm), Location(1, 1, 0)));
    gm->SetFlag(kPlayerEditing | kPlayerGameMaster, true);
    packets.log.clear();
    // The rules still answer 0, so a skill check would succeed. The refusal must come from the
    // owner's flags.
    Use(gmBag);
    EXPECT_EQ(packets.With("msg"),
              std::vector<std::string>{"msg " + std::to_string(ann->GetSerial()) +
                                       " You can not peek into the "
                                       "container."});
    EXPECT_EQ(ReceivedIds(), "");
}

TEST_F(PlayerUseTest, ACounselorOnlyLooksAtPaperdolls) {
    ann->SetFlag(kPlayerNonCombatant | kPlayerCounselor, true);
    // Bob is 15 tiles away with a body other than 400, and the counselor still gets his paperdoll.
    // The refused item before him must not start a delay, or this second request would be turned
    // away.
    CNPC* bob = Npc(25, 10, 30);
    CItem* item = PlacedItem(11, 10, 0);
    Received();
    UseObjectRequest(*ann, item, 0);
    EXPECT_FALSE(Used(item));
    UseObjectRequest(*ann, bob, 0);
    EXPECT_EQ(ReceivedIds(), "88");
    EXPECT_EQ(ann->GetActionDelay(), kLookActionDelay);
}

TEST_F(PlayerUseTest, TheUseRequestReachesTheRoutine) {
    CItem* item = PlacedItem(11, 10, 0);
    // The client may set the top bit of the serial. It has to be masked off for the item to be
    // found under its real number.
    const u32 serial = item->GetSerial() | 0x80000000u;
    u8 packet[5] = {0x06, u8(serial >> 24), u8(serial >> 16), u8(serial >> 8), u8(serial)};
    // Reading starts at offset 1, past the packet id.
    PacketReader reader(packet, sizeof packet, 1);
    DispatchClientPacket(*ann, 0x06, reader);
    EXPECT_TRUE(Used(item));
    CItem* far = PlacedItem(40, 40, 0);
    const u32 farSerial = far->GetSerial();
    u8 farPacket[5] = {0x06, u8(farSerial >> 24), u8(farSerial >> 16), u8(farSerial >> 8),
                       u8(farSerial)};
    PacketReader farReader(farPacket, sizeof farPacket, 1);
    // The first use left a delay running. Resetting it makes sure that the missing triggers are
    // due to the distance of 30 tiles and not to the wait.
    ann->SetActionDelay(0);
    DispatchClientPacket(*ann, 0x06, farReader);
    EXPECT_TRUE(triggers.TriggersFor(farSerial).empty()) << "beyond 18 tiles nothing is found";
}

}  // namespace
