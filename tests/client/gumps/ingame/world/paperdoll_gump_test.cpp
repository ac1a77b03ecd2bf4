// The paperdoll: layers drawn in their order with covered layers left out, hits that do not
// skip covered layers, the body and its female fallback, the press that moves the window or
// takes an item off, the single and double click actions, the buttons of the player's own
// paperdoll, the place a desktop restore gives it, and a mobile that leaves the world while
// its paperdoll is open.
#include "client/gumps/ingame/world/paperdoll_gump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/ingame/world/status_gump.h"
#include "client/net/handlers/server_feature_flag.h"
#include "client/world/bark_views.h"
#include "tests/client/gumps/ingame/player/player_windows_fixture.h"

namespace {

using namespace fixture_wear;

// Serial of a second mobile, for tests about someone else's paperdoll. Its four bytes 00 00 00 20
// show up again in the status request.
constexpr u32 kOther = 0x20;
// Worn items get serials counting up from here, well apart from kOther, so that a lookup by serial
// cannot mix up an item and a mobile.
constexpr u32 kFirstItem = 0x40000100;

// Three coordinate systems meet here: figure points, window points (WindowX and WindowY convert
// from figure points) and screen points (the window's own x and y added). Frame and LayerAt take
// window points, while the mouse helpers take screen points. Mixing them up makes a test probe the
// wrong spot.
class PaperdollTest : public PlayerWindowsTest {
protected:
    CPaperdollGump* Open(u32 mobile, int x = 300, int y = 100, u8 war = 0) {
        return TheGumpDesktop().Open<CPaperdollGump>(x, y, mobile, "Varnok the Brave", war);
    }
    // The composed picture's pixel at a point of the figure.
    static u16 FigurePixel(CPaperdollGump* doll, int fx, int fy) {
        // Reads the composed frame in window coordinates, so the result does not depend on where
        // the window stands or on what lies over it.
        return doll->Frame(0)->At(WindowX(fx), WindowY(fy));
    }
    // Screen point of a figure point of a window.
    static int ScreenX(const CGump* g, int fx) { return g->x + WindowX(fx); }
    static int ScreenY(const CGump* g, int fy) { return g->y + WindowY(fy); }
    u32 NextSerial() { return kFirstItem + serials_++; }
    // Hides the fixture's three-argument Wear and supplies a fresh serial, so the same FixtureWear
    // can be worn again in a later pass without reusing a serial.
    CClientItem* Wear(CClientMobile* m, const FixtureWear& w) {
        return PlayerWindowsTest::Wear(m, w, NextSerial());
    }
    // The ids of the packets the client sent since the last call.
    std::vector<int> SentIds() {
        // Taking the bytes also empties the record, so a later ClientSent call sees just what was
        // sent after this point.
        const Bytes bytes = net.ClientSent();
        std::vector<int> ids;
        for (size_t i = 0; i < bytes.size();) {
            ids.push_back(bytes[i]);
            // The stream is split by known lengths: 7 bytes for 0x07, 10 for 0x34 and 5 for
            // whatever else comes. A different packet needs its length added here first. The ten
            // bytes of a 0x13, for instance, would be read as two packets, which is why tests that
            // let an item go compare the raw bytes instead.
            const size_t n = bytes[i] == 0x07 ? 7 : (bytes[i] == 0x34 ? 10 : 5);
            i += n;
        }
        return ids;
    }

private:
    // Not set back when a test resets the world, so serials keep counting up through the passes of
    // a loop.
    u32 serials_ = 0;
};

// Probes one pixel per outfit. The belt at figure point (12, 165) is the telling one: it shows
// beside a shirt, but under a robe the bare body shows there although the robe does not reach that
// point. Covering therefore leaves out the whole layer, not just the overlapped pixels.
TEST_F(PaperdollTest, CoveredLayersAreLeftOutAndEveryOtherLayerDrawsInOrder) {
    struct Case {
        const char* what;
        std::vector<FixtureWear> worn;
        int fx, fy;  // a figure point
        u16 expected;
    };
    const Case cases[] = {
        {"the belt shows beside a shirt", {kShirt, kBelt}, 12, 165, kBelt.colour},
        {"a robe covers the belt where both are", {kRobe, kBelt}, 60, 165, kRobe.colour},
        {"a robe hides the belt outside it too", {kRobe, kBelt}, 12, 165, kMaleBodyColour},
        {"hair stays over an ordinary robe", {kRobe, kHair}, 70, 50, kHair.colour},
        {"the shroud hides the hair", {kShroud, kHair}, 70, 50, kShroud.colour},
        {"boots show without a cloak", {kBoots}, 60, 210, kBoots.colour},
        {"a cloak hides the boots", {kCloak, kBoots}, 60, 210, kMaleBodyColour},
        {"the backpack is drawn", {kBackpack}, 140, 120, kBackpack.colour},
        {"a shirt lies over the body", {kShirt}, 60, 120, kShirt.colour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CClientMobile* m = Mobile(kOther, 400);
        // In the rows where one piece hides another, the covering piece comes first. Putting the
        // covered piece on later must not bring it back.
        for (const FixtureWear& w : c.worn)
            Wear(m, w);
        CPaperdollGump* doll = Open(kOther);
        EXPECT_EQ(FigurePixel(doll, c.fx, c.fy), c.expected);
        // The window goes before the world it shows, and the fixture's player is fetched again
        // after the reset so that the next row does not work with the old pointer.
        TheGumpDesktop().Close(doll);
        ResetWorld();
        player = PlayerInStillWorld();
    }
}

// Graphic 1 is not a human body. The shirt is worn but the doll's own colour shows at its point,
// while the backpack is still drawn.
TEST_F(PaperdollTest, ABodyOtherThanAHumanShowsOnlyTheBackpack) {
    CClientMobile* m = Mobile(kOther, 1);
    Wear(m, kShirt);
    Wear(m, kBackpack);
    CPaperdollGump* doll = Open(kOther);
    EXPECT_EQ(FigurePixel(doll, 60, 120), kOtherDollColour);
    EXPECT_EQ(FigurePixel(doll, 140, 120), kBackpack.colour);
    // Hair and beards are never hit; the backpack only where it is allowed.
    EXPECT_EQ(doll->LayerAt(WindowX(140), WindowY(120), true), kBackpack.layer);
    // The last argument of LayerAt decides whether the backpack may be hit; without it the same
    // pixel gives -1, the value for no layer.
    EXPECT_EQ(doll->LayerAt(WindowX(140), WindowY(120), false), -1);
}

// Hit testing and drawing follow different rules. At (12, 165) the picture shows the body, because
// the robe leaves the belt out, and yet LayerAt answers with the belt. Whoever shares code between
// the two must keep that difference.
TEST_F(PaperdollTest, HitsCountCoveredLayersButNeverHair) {
    CClientMobile* m = Mobile(kOther, 400);
    Wear(m, kRobe);
    Wear(m, kBelt);
    Wear(m, kHair);
    CPaperdollGump* doll = Open(kOther);
    EXPECT_EQ(doll->LayerAt(WindowX(12), WindowY(165), false), kBelt.layer);  // covered, yet hit
    EXPECT_EQ(doll->LayerAt(WindowX(60), WindowY(165), false), kRobe.layer);  // the robe is above
    EXPECT_EQ(doll->LayerAt(WindowX(70), WindowY(50), false), -1);            // hair
    // This point is given in window coordinates directly, without WindowX and WindowY.
    EXPECT_EQ(doll->LayerAt(7, 100, false), -1);                              // left of the figure
    // The robe was hit at this same point a moment ago; once minimised, the window has no figure
    // to hit.
    doll->Minimize();
    EXPECT_EQ(doll->LayerAt(WindowX(60), WindowY(165), false), -1);
}

// Body 401 picks the female picture of a garment if there is one and falls back to the common
// picture otherwise. The tunic covers the first case and the shirt the second; the point (60, 200)
// lies below the tunic and shows the female body itself.
TEST_F(PaperdollTest, AWomanWearsTheFemaleCutWhereOneExists) {
    CClientMobile* woman = Mobile(kOther, 401);
    Wear(woman, kTunic);
    CPaperdollGump* doll = Open(kOther);
    EXPECT_EQ(FigurePixel(doll, 60, 120), kFemaleTunicColour);
    EXPECT_EQ(FigurePixel(doll, 60, 200), kFemaleBodyColour);
    TheGumpDesktop().Close(doll);
    ResetWorld();
    player = PlayerInStillWorld();
    woman = Mobile(kOther, 401);
    Wear(woman, kShirt);  // no female cut: the common picture
    doll = Open(kOther);
    EXPECT_EQ(FigurePixel(doll, 60, 120), kShirt.colour);
}

// A small drag on the player's own item does neither thing: at 3 pixels the window stays put and
// the shirt stays on, and at 5 the shirt comes off. On an empty spot 3 pixels already move the
// window by 3. Another mobile's item holds the window still too, but is not taken.
TEST_F(PaperdollTest, APressMovesTheWindowOrTakesTheItemOff) {
    struct Case {
        const char* what;
        bool own;
        bool onItem;
        int move;
        int movedBy;
        bool takenOff;
    };
    const Case cases[] = {
        {"empty spot, 3 pixels", true, false, 3, 3, false},
        {"own item, 3 pixels", true, true, 3, 0, false},
        {"own item, 5 pixels", true, true, 5, 0, true},
        {"another's item, 5 pixels", false, true, 5, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The player serves in three of the rows, so whatever a row leaves on the player must be
        // cleared before the next one.
        CClientMobile* m = c.own ? static_cast<CClientMobile*>(player) : Mobile(kOther, 400);
        CClientItem* shirt = Wear(m, kShirt);
        const u32 shirtSerial = shirt->serial;
        CPaperdollGump* doll = Open(m->serial);
        const int startX = doll->x;
        const int px = c.onItem ? ScreenX(doll, 60) : ScreenX(doll, 150);
        const int py = c.onItem ? ScreenY(doll, 120) : ScreenY(doll, 250);
        LeftDown(px, py);
        // The tick at the new position is what lets the window see the drag before the button is
        // released.
        Tick(px + c.move, py);
        LeftUp(px + c.move, py);
        EXPECT_EQ(doll->x - startX, c.movedBy);
        // The layer stays empty even after the wear request below, because no server answer
        // arrives in this test to put the shirt back.
        EXPECT_EQ(m->layers[kShirt.layer] == nullptr, c.takenOff);
        const Bytes sent = net.ClientSent();
        // Two packets are expected back to back: 0x07 with the serial and an amount of 1, then
        // 0x13 with the serial, layer 5 and the wearer's serial 1.
        if (c.takenOff) {
            // Taken up, then let go over the same paperdoll: worn again.
            const Bytes pickUpAndWear = {0x07,
                                         u8(shirtSerial >> 24),
                                         u8(shirtSerial >> 16),
                                         u8(shirtSerial >> 8),
                                         u8(shirtSerial),
                                         0x00,
                                         0x01,
                                         0x13,
                                         u8(shirtSerial >> 24),
                                         u8(shirtSerial >> 16),
                                         u8(shirtSerial >> 8),
                                         u8(shirtSerial),
                                         5,
                                         0,
                                         0,
                                         0,
                                         1};
            EXPECT_EQ(sent, pickUpAndWear);
        } else {
            EXPECT_TRUE(sent.empty());
        }
        TheGumpDesktop().DeleteAllGumps();
        // The drag state belongs to the world and not to the window, so deleting the gumps is not
        // relied on to end it. The shirt is destroyed just in the rows where it is still worn.
        TheClientWorld().dragging = 0;
        if (!c.takenOff) shirt->Destroy();
    }
}

// The pointer does not move here, so time alone takes the item off: at 400 after the press it is
// still worn, at 600 it is gone.
TEST_F(PaperdollTest, HoldingPastTheDoubleClickTimeTakesTheItemOff) {
    const u32 serial = Wear(player, kShirt)->serial;
    CPaperdollGump* doll = Open(player->serial);
    const int px = ScreenX(doll, 60), py = ScreenY(doll, 120);
    LeftDown(px, py);
    Clock().Advance(400);
    Tick(px, py);
    EXPECT_NE(player->layers[kShirt.layer], nullptr) << "not yet";
    Clock().Advance(200);
    Tick(px, py);
    EXPECT_EQ(player->layers[kShirt.layer], nullptr);
    // Reading the ids empties the record, so the comparison after the release sees the 0x13
    // without the 0x07 before it.
    EXPECT_EQ(SentIds(), std::vector<int>{0x07});
    // Let go over the same paperdoll: worn again.
    LeftUp(px, py);
    EXPECT_EQ(net.ClientSent(), (Bytes{0x13, u8(serial >> 24), u8(serial >> 16), u8(serial >> 8),
                                       u8(serial), 5, 0, 0, 0, 1}));
}

// Graphic 402 marks the player as dead. The drag of 6 pixels is longer than the 5 that take an
// item off a living player, so the distance cannot be the reason that nothing happens.
TEST_F(PaperdollTest, DeadPlayersKeepTheirClothes) {
    player->graphic = 402;
    Wear(player, kShirt);
    CPaperdollGump* doll = Open(player->serial);
    const int px = ScreenX(doll, 60), py = ScreenY(doll, 120);
    LeftDown(px, py);
    Tick(px + 6, py);
    LeftUp(px + 6, py);
    EXPECT_NE(player->layers[kShirt.layer], nullptr);
    EXPECT_TRUE(SentIds().empty());
}

// The single click sends 0x09 and the double click 0x06, each with the shirt's serial. Comparing
// the whole record also shows that the double click does not send a look request along with the
// use.
TEST_F(PaperdollTest, AClickNamesTheItemAndADoubleClickUsesIt) {
    CClientItem* shirt = Wear(player, kShirt);
    CPaperdollGump* doll = Open(player->serial);
    const int px = ScreenX(doll, 60), py = ScreenY(doll, 120);
    SingleClick(px, py);
    const u32 s = shirt->serial;
    const Bytes look = {0x09, u8(s >> 24), u8(s >> 16), u8(s >> 8), u8(s)};
    EXPECT_EQ(net.ClientSent(), look);
    DoubleClick(px, py);
    const Bytes use = {0x06, u8(s >> 24), u8(s >> 16), u8(s >> 8), u8(s)};
    EXPECT_EQ(net.ClientSent(), use);
    // A click on nothing asks nothing.
    SingleClick(ScreenX(doll, 150), ScreenY(doll, 250));
    EXPECT_TRUE(net.ClientSent().empty());
}

// With graphic 403 a double click on the shirt sends nothing and puts a line over the player
// instead. The torch, hit at figure point (5, 5), is still used as for the living.
TEST_F(PaperdollTest, TheDeadUseOnlyTheirTorch) {
    player->graphic = 403;
    Wear(player, kShirt);
    CClientItem* torch = Wear(player, kTorch);
    CPaperdollGump* doll = Open(player->serial);
    DoubleClick(ScreenX(doll, 60), ScreenY(doll, 120));
    EXPECT_TRUE(net.ClientSent().empty());
    ASSERT_NE(player->firstBark, nullptr);
    EXPECT_EQ(player->firstBark->text, "I am dead and cannot do that.");
    // Lets time pass so that the next two clicks count as a double click of their own.
    Clock().Advance(1000);
    DoubleClick(ScreenX(doll, 5), ScreenY(doll, 5));
    const u32 s = torch->serial;
    EXPECT_EQ(net.ClientSent(), (Bytes{0x06, u8(s >> 24), u8(s >> 16), u8(s >> 8), u8(s)}));
}

// The shirt is worn so that there would be something to use; the empty record shows that restoring
// the window used up the double click.
TEST_F(PaperdollTest, ADoubleClickOnTheMinimisedPaperdollOnlyRestoresIt) {
    Wear(player, kShirt);
    CPaperdollGump* doll = Open(player->serial);
    doll->Minimize();
    DoubleClick(doll->x + 10, doll->y + 10);
    EXPECT_FALSE(doll->minimised);
    EXPECT_TRUE(net.ClientSent().empty());
}

TEST_F(PaperdollTest, OnlyThePlayersOwnPaperdollCarriesTheButtons) {
    Mobile(kOther, 400);
    CPaperdollGump* other = Open(kOther);
    // Counts the direct children of whatever kind, so a new child control on another mobile's
    // paperdoll changes this number even if it is no button.
    int buttons = 0;
    for (CGump* c = other->firstChild; c != nullptr; c = c->nextSibling)
        ++buttons;
    EXPECT_EQ(buttons, 1) << "the status button";
    EXPECT_EQ(other->WarButton(), nullptr);
    // The last argument opens the paperdoll in war mode, which selects kWarArt at once. SetWarArts
    // later swaps the art, and the hover art has to move with it: it is the art's number plus 2.
    CPaperdollGump* own = Open(player->serial, 0, 0, 1);
    EXPECT_EQ(own->WarButton()->artId, CPaperdollGump::kWarArt);
    own->SetWarArts(false);
    EXPECT_EQ(own->WarButton()->artId, CPaperdollGump::kPeaceArt);
    EXPECT_EQ(own->WarButton()->hoverArt, CPaperdollGump::kPeaceArt + 2);
}

TEST_F(PaperdollTest, TheOwnButtonsAskTheServerOrOpenTheirWindows) {
    struct Case {
        const char* what;
        int y;             // the button's top; every button stands at x = 185
        int packet;        // the id of the one packet sent, or -1
        const char* call;  // the host call made, or ""
        bool journal;      // the journal opens
    };
    // Status and skills both send 0x34, so the id alone does not tell them apart; the host call
    // does that for the skills row.
    const Case cases[] = {
        {"status", 233, 0x34, "", false}, {"war mode", 205, 0x72, "", false},
        {"journal", 124, -1, "", true},   {"skills", 151, 0x34, "SetOpenSkillsOnList", false},
        {"help", 44, 0x9B, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.calls.clear();
        CPaperdollGump* own = Open(player->serial, 300, 100);
        // Presses 5 pixels right of and 4 below the button's top left corner, for example at
        // window point (190, 237) for the status button.
        LeftDown(own->x + 190, own->y + c.y + 4);
        LeftUp(own->x + 190, own->y + c.y + 4);
        const Bytes sent = net.ClientSent();
        if (c.packet < 0) {
            EXPECT_TRUE(sent.empty());
        } else {
            // Stops here on an empty record, since the next line reads its first byte.
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent[0], c.packet);
        }
        if (c.call[0] != 0) {
            EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), c.call), host.calls.end());
        }
        // Walks the top-level windows and counts the text windows, so the other rows also prove
        // that no journal opened by mistake.
        int journals = 0;
        for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
            journals += g->IsKind(GumpKind::kText) ? 1 : 0;
        EXPECT_EQ(journals, c.journal ? 1 : 0);
        TheGumpDesktop().DeleteAllGumps();
        Clock().Advance(1000);
    }
    // War mode asks for the opposite of the player's mode, with the last style.
    player->warMode = 1;
    // The last argument matches the warMode set on the player. The second byte of the packet is
    // then 0, a request for peace, and a press at y = 209 lands 4 pixels below the war button's
    // top at 205.
    CPaperdollGump* own = Open(player->serial, 300, 100, 1);
    LeftDown(own->x + 190, own->y + 209);
    LeftUp(own->x + 190, own->y + 209);
    EXPECT_EQ(net.ClientSent(), (Bytes{0x72, 0, 0, 0, 0}));
}

TEST_F(PaperdollTest, TheChatButtonIsGreyedWithoutTheServersChatFeature) {
    for (int flag : {0, 1}) {
        // Set before the paperdoll opens, and a new one is opened for each value, so the test does
        // not depend on an open window following a change of the flag.
        SetServerFeatureFlag(static_cast<u16>(flag));
        CPaperdollGump* own = Open(player->serial);
        EXPECT_EQ(own->ChatButton()->disabled, flag == 0);
        TheGumpDesktop().Close(own);
    }
    // The flag outlives the window and the test; putting it back keeps later tests from starting
    // with chat allowed.
    SetServerFeatureFlag(0);
}

TEST_F(PaperdollTest, TheChatButtonAsksTheChatServiceOrRaisesTheChatWindow) {
    SetServerFeatureFlag(1);
    CPaperdollGump* own = Open(player->serial);
    CButtonGump* chat = own->ChatButton();
    // Works out the point anew at each press from the window's and the button's current positions,
    // instead of repeating the button's place in numbers.
    auto press = [&] {
        LeftDown(own->x + chat->x + 4, own->y + chat->y + 4);
        LeftUp(own->x + chat->x + 4, own->y + chat->y + 4);
    };
    // No chat window: the chat-open request with an empty name (64 bytes, all zero but the id).
    press();
    Bytes open(64, 0);
    open[0] = 0xB5;
    EXPECT_EQ(net.ClientSent(), open);
    // A chat window: it comes to the front and nothing is sent.
    CGump* window = MakeFilledGump(0, 0, 40, 40, 0x1234);
    TheGumpDesktop().chatGump = window;
    // The paperdoll goes to the front first. Otherwise the new window might already be the head,
    // and the check after the press would prove nothing.
    own->BringToFront(false);
    press();
    EXPECT_EQ(TheGumpDesktop().head, window);
    EXPECT_TRUE(net.ClientSent().empty());
    // The desktop keeps this pointer apart from its list of windows, so it is cleared by hand
    // before the next test.
    TheGumpDesktop().chatGump = nullptr;
    SetServerFeatureFlag(0);
}

TEST_F(PaperdollTest, TheQuitQuestionEndsTheClientOnlyOnYes) {
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        // Forgets the calls of the pass before, so a PostQuit found below belongs to this answer.
        host.calls.clear();
        CPaperdollGump* own = Open(player->serial, 300, 100);
        // The quit button at (185, 98).
        LeftDown(own->x + 190, own->y + 102);
        LeftUp(own->x + 190, own->y + 102);
        CGump* question = TheGumpDesktop().modalGump;
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(question->IsKind(GumpKind::kYesNo));
        // The answers are told apart by their art: 2074 is yes and 2071 is no. If neither is found
        // the test stops before using the pointer.
        CGump* answer = nullptr;
        for (CGump* c = question->firstChild; c != nullptr; c = c->nextSibling)
            if (c->artId == (yes ? 2074 : 2071)) answer = c;
        ASSERT_NE(answer, nullptr);
        // A child's position is relative to its window, so both are added, plus 2 pixels to land
        // inside the button.
        const int ax = question->x + answer->x + 2, ay = question->y + answer->y + 2;
        LeftDown(ax, ay);
        LeftUp(ax, ay);
        const bool quit =
            std::find(host.calls.begin(), host.calls.end(), "PostQuit") != host.calls.end();
        EXPECT_EQ(quit, yes);
        // Yes posts the quit request and leaves the question standing, which is why it is still
        // alive in that pass.
        EXPECT_EQ(IsGumpAlive(question), yes) << "no closes the question";
        TheGumpDesktop().DeleteAllGumps();
    }
}

TEST_F(PaperdollTest, TheStatusButtonOpensTheMobilesStatusAndAsksForIt) {
    Mobile(kOther, 400);
    CPaperdollGump* doll = Open(kOther, 300, 100);
    // The status button's top is at y = 233, so 238 is 5 pixels inside it.
    LeftDown(doll->x + 190, doll->y + 238);
    LeftUp(doll->x + 190, doll->y + 238);
    CGump* found = TheGumpDesktop().FindGumpForObject(kOther, false, false, TheGumpDesktop().head);
    ASSERT_NE(found, nullptr);
    CStatusGump* status = found->As<CStatusGump>();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->minimised) << "another mobile's status opens as a bar";
    // The request is ten bytes long: the id 0x34, four bytes of 0xED, the type 4 and the mobile's
    // serial 0x20.
    EXPECT_EQ(net.ClientSent(), (Bytes{0x34, 0xED, 0xED, 0xED, 0xED, 0x04, 0, 0, 0, 0x20}));
}

TEST_F(PaperdollTest, ThePacketsPaperdollOpensAtTheRightEdgeOnceAndOnlyForMobiles) {
    // An item that does exist in the world, so the first refusal below comes from its not being a
    // mobile; 0x4444 then tries a serial that nothing has.
    CClientObject* item =
        TheClientWorld().UpdateObject(kFirstItem, kShirt.graphic, 0, 1, 11, 10, 0, 0, 0, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(OpenPaperdoll(kFirstItem, "", 0), nullptr);
    EXPECT_EQ(OpenPaperdoll(0x4444, "", 0), nullptr);
    CPaperdollGump* doll = OpenPaperdoll(player->serial, "Varnok", 0);
    ASSERT_NE(doll, nullptr);
    EXPECT_EQ(doll->x, kScreenWidth - 262);
    EXPECT_EQ(doll->y, 0);
    doll->Minimize();
    // A second packet for the same mobile gives back the window already open and restores it from
    // its minimised state, so the desktop still holds a single window.
    EXPECT_EQ(OpenPaperdoll(player->serial, "Varnok", 0), doll);
    EXPECT_FALSE(doll->minimised);
    EXPECT_EQ(TheGumpDesktop().TopLevelCount(), 1);
}

TEST_F(PaperdollTest, ARestoreGivesThePlacementAndWithoutOneTheGivenPosition) {
    CGumpDesktop& desktop = TheGumpDesktop();
    desktop.restoring = true;
    // The paperdoll must skip the first entry and take the second. In that one the second field is
    // the minimised state and the last two are the position, which gives (33, 44) instead of the
    // (300, 100) passed to Open.
    desktop.pending = {{4, 0, 100, 100, 7, 8}, {0, 1, 0, 0, 33, 44}};
    CPaperdollGump* placed = Open(player->serial, 300, 100);
    EXPECT_EQ(placed->x, 33);
    EXPECT_EQ(placed->y, 44);
    EXPECT_TRUE(placed->minimised);
    Mobile(kOther, 400);
    // Still restoring (the skill window's placement waits), but no paperdoll placement left.
    ASSERT_TRUE(desktop.restoring);
    CPaperdollGump* unplaced = Open(kOther, 250, 60);
    EXPECT_EQ(unplaced->x, 250);
    EXPECT_EQ(unplaced->y, 60);
    // The skill window's entry is never taken in this test, so the restore does not finish by
    // itself and is ended by hand.
    desktop.restoring = false;
    desktop.pending.clear();
}

TEST_F(PaperdollTest, AMobileThatLeftTheWorldLeavesAPaperdollThatHitsNothing) {
    CClientMobile* m = Mobile(kOther, 400);
    Wear(m, kShirt);
    CPaperdollGump* doll = Open(kOther);
    // The screen point is worked out while the mobile is still there; the clicks below then land
    // where its shirt was drawn.
    const int px = ScreenX(doll, 60), py = ScreenY(doll, 120);
    m->Destroy();
    ASSERT_EQ(TheClientWorld().FindBySerial(kOther), nullptr);
    // Drawing and hit testing both have to look the mobile up again and cope with finding none.
    // The clicks and the drag of 8 pixels that follow must send nothing for the same reason.
    doll->Redraw();
    EXPECT_EQ(doll->LayerAt(WindowX(60), WindowY(120), true), -1);
    SingleClick(px, py);
    DoubleClick(px, py);
    LeftDown(px, py);
    Tick(px + 8, py);
    LeftUp(px + 8, py);
    DrawFrame();
    EXPECT_TRUE(net.ClientSent().empty());
}

// A click on the profile area of any paperdoll shows "Character Profile" over the player's
// own backpack, or in the system corner when the player carries none.
TEST_F(PaperdollTest, TheProfileAreaShowsItsLabelOverThePlayersBackpack) {
    // The pass with the backpack comes first and destroys it at its end, so the second pass finds
    // the player without one.
    for (const bool withPack : {true, false}) {
        CClientItem* pack = withPack ? Wear(player, kBackpack) : nullptr;
        // A reference to the head of the chain, so it shows lines added later, while systemBefore
        // keeps the old head to compare with.
        OverheadText*& systemLines = BarkChainOf(nullptr);
        const OverheadText* systemBefore = systemLines;
        CPaperdollGump* doll = Open(player->serial);
        // A point 5 pixels inside the profile area, whose corner is at (27, 196) in the window.
        SingleClick(doll->x + 27 + 5, doll->y + 196 + 5);
        if (withPack) {
            ASSERT_NE(pack->firstBark, nullptr);
            EXPECT_EQ(pack->firstBark->text, "Character Profile");
            EXPECT_EQ(pack->firstBark->hue, 946);
            EXPECT_EQ(systemLines, systemBefore) << "no system line beside it";
        } else {
            ASSERT_NE(systemLines, nullptr);
            EXPECT_NE(systemLines, systemBefore);
            EXPECT_EQ(systemLines->text, "Character Profile");
        }
        EXPECT_TRUE(net.ClientSent().empty()) << "the label asks the server nothing";
        TheGumpDesktop().Close(doll);
        if (pack != nullptr) pack->Destroy();
    }
}

// Composes the same figure twice, without and with a name. The pixels that differ are then the
// name's own, whatever the robe or the background has at that place.
TEST_F(PaperdollTest, TheFigureEndsAboveTheNamePlateAndANameTooLongEndsInsideIt) {
    // A robe reaching far below the figure's niche, and a name with a long title.
    CClientMobile* m = Mobile(kOther, 400);
    Wear(m, kRobe);
    CPaperdollGump* bare = TheGumpDesktop().Open<CPaperdollGump>(0, 0, kOther, "", 0);
    // Copies the pixels out, because the window that owns them is closed before the comparison.
    const std::vector<u16> without(bare->Frame(0)->Pixels(),
                                   bare->Frame(0)->Pixels() + bare->width * bare->height);
    TheGumpDesktop().Close(bare);
    const std::string name =
        "Tamsin Ashwood the Wanderer, Neophyte Warrior of the Southern Meadows and the Old Mine";
    CPaperdollGump* doll = TheGumpDesktop().Open<CPaperdollGump>(0, 0, kOther, name, 0);
    const u16* with = doll->Frame(0)->Pixels();
    int textPixels = 0;
    for (int y = 0; y < doll->height; ++y)
        for (int x = 0; x < doll->width; ++x) {
            const size_t i = static_cast<size_t>(y) * doll->width + x;
            // From row 258 down no pixel may have the robe's colour, which shows that the figure
            // is cut off above the plate.
            if (y >= 258) {
                EXPECT_NE(with[i], kRobe.colour)
                    << "the robe runs over the name at " << x << "," << y;
            }
            // A pixel that is the same in both pictures says nothing about the name. The others
            // must lie in columns 39 to 220 and rows 259 to 288, so a long name is cut at the
            // plate's edge.
            if (with[i] == without[i]) continue;
            ++textPixels;
            EXPECT_TRUE(x >= 39 && x < 221 && y >= 259 && y < 289)
                << "the name leaves its plate at " << x << "," << y;
        }
    // Without this the test would also pass if no name were drawn at all.
    EXPECT_GT(textPixels, 0);
}

}  // namespace
