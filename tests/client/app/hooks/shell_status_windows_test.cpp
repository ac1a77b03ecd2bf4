// The running client's connections of the player's own windows, driven by the server's
// packets: status packets fill the status windows (and give a pet's bar its rename field),
// the paperdoll packet opens or raises the paperdoll, equipment and war mode redraw it, taking
// up a stack opens the amount chooser on the pointer, and a mobile that leaves the world takes
// its paperdoll and status windows with it.
#include "client/app/hooks/shell_status_windows.h"

#include <gtest/gtest.h>

#include "client/app/hooks/shell_object_windows.h"
#include "client/app/hooks/shell_world_hooks.h"
#include "client/app/main/client_services.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/ingame/world/paperdoll_gump.h"
#include "client/gumps/ingame/world/stack_gump.h"
#include "client/gumps/ingame/world/status_gump.h"
#include "tests/client/app/no_running_sound.h"
#include "tests/client/gumps/ingame/player/player_windows_fixture.h"

namespace {

// The packets sent as raw bytes below spell this serial out as {0, 0, 0, 0x50}, so a new value has
// to be changed there too.
constexpr u32 kPet = 0x50;

// A speech bubble's stand-in: a gump of the bubble kind over an object.
class BubbleStandIn : public CGump {
public:
    // The serial ties the bubble to its object just as the status and paperdoll windows are tied
    // to theirs, so the leaving test can tell whether windows are picked by kind or merely by
    // object.
    explicit BubbleStandIn(u32 serial) : CGump(0, 0, nullptr, serial, 1, 10, 10) {}
    GumpKind Kind() const override { return GumpKind::kBark; }
};

class ShellStatusWindowsTest : public PlayerWindowsTest {
protected:
    // Each setter returns the hooks it replaces, and these are kept so that the destructor can put
    // them back.
    ShellStatusWindowsTest()
        : previousText_(SetTextWindowHooks(&textWindows)),
          previousObjects_(SetObjectWindowHooks(&objectWindows)),
          previousWorld_(SetWorldHooks(&worldHooks)) {}
    // The windows go first, while the shell's hooks are still installed, so whatever closing them
    // asks for reaches live objects. The earlier hooks must be back before the members die, or the
    // globals would point at destroyed objects.
    ~ShellStatusWindowsTest() override {
        TheGumpDesktop().DeleteAllGumps();
        SetWorldHooks(previousWorld_);
        SetObjectWindowHooks(previousObjects_);
        SetTextWindowHooks(previousText_);
        LeaveNoRunningSound();
    }
    // 0x11 with the short form: name, hits, the rename flag.
    void ServerSendsStatus(u32 serial, const std::string& name, u16 hits, u16 maxHits,
                           bool renamable) {
        // The hits go before the maximum here, the reverse of the 0xA1 packet used in the test
        // below.
        Bytes body;
        PutLong(body, serial);
        PutText(body, name, 30);
        PutShort(body, hits);
        PutShort(body, maxHits);
        body.push_back(renamable ? 1 : 0);
        body.push_back(0);
        net.ServerSends(ServerPacket(0x11, body, true));
    }
    void ServerSendsPaperdoll(u32 serial, const std::string& text, u8 flags) {
        Bytes body;
        PutLong(body, serial);
        PutText(body, text, 60);
        body.push_back(flags);
        net.ServerSends(ServerPacket(0x88, body, false));
    }
    // Walks only the desktop's own windows through their sibling links; gumps nested inside a
    // window are not counted.
    int Count(GumpKind kind) const {
        int n = 0;
        for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
            n += g->IsKind(kind) ? 1 : 0;
        return n;
    }

    // These three must stay declared before the saved pointers: members are built in declaration
    // order, and the initialisers of those pointers already hand these objects out.
    ShellStatusWindows textWindows;
    ShellObjectWindows objectWindows;
    ShellWorldHooks worldHooks;

private:
    TextWindowHooks* previousText_;
    ObjectWindowHooks* previousObjects_;
    WorldHooks* previousWorld_;
};

TEST_F(ShellStatusWindowsTest, StatusPacketsFillTheWindowsOfTheirMobile) {
    Mobile(kPet, 400);
    // Both windows are open before any packet arrives, so the test sees them being filled and not
    // created. The second belongs to the player and shows that the serial decides which window is
    // filled.
    CStatusGump* bar = TheGumpDesktop().Open<CStatusGump>(kPet, true);
    CStatusGump* own = TheGumpDesktop().Open<CStatusGump>(player->serial, false);
    ServerSendsStatus(kPet, "a dog", 7, 14, true);
    EXPECT_EQ(bar->record.hits, 7);
    ASSERT_NE(bar->NameField(), nullptr);
    EXPECT_EQ(own->record.hits, 0) << "another mobile's status";
    // After the serial come the maximum and then the present hits: 0, 20 is a maximum of 20 and 0,
    // 9 is 9 hits.
    net.ServerSends(ServerPacket(0xA1, {0, 0, 0, 0x50, 0, 20, 0, 9}, false));
    EXPECT_EQ(bar->record.hits, 9);
    EXPECT_EQ(bar->record.maxHits, 20);
}

TEST_F(ShellStatusWindowsTest, ThePaperdollPacketOpensOnceAndRaisesAfterwards) {
    ServerSendsPaperdoll(player->serial, "Varnok the Brave", 1);
    ASSERT_EQ(Count(GumpKind::kPaperdoll), 1);
    CPaperdollGump* doll = TheGumpDesktop().head->As<CPaperdollGump>();
    ASSERT_NE(doll, nullptr);
    EXPECT_EQ(doll->Text(), "Varnok the Brave");
    EXPECT_EQ(doll->WarButton()->artId, CPaperdollGump::kWarArt);
    doll->Minimize();
    // The same pointer is checked afterwards: the count stays at one and the window is restored
    // from its minimised state, so the second packet reused it.
    ServerSendsPaperdoll(player->serial, "Varnok the Brave", 1);
    EXPECT_EQ(Count(GumpKind::kPaperdoll), 1);
    EXPECT_FALSE(doll->minimised);
    // No mobile with this serial was made, and the packet then opens nothing.
    ServerSendsPaperdoll(0x7777, "nobody", 0);
    EXPECT_EQ(Count(GumpKind::kPaperdoll), 1);

    // Peace from the server switches the button without reopening.
    net.ServerSends(ServerPacket(0x72, {0, 0, 0x32, 0}, false));
    EXPECT_EQ(doll->WarButton()->artId, CPaperdollGump::kPeaceArt);
    // The first byte carries the mode: 0 gave the peace picture above and 1 brings the war picture
    // back, both on the window that was already open.
    net.ServerSends(ServerPacket(0x72, {1, 0, 0x32, 0}, false));
    EXPECT_EQ(doll->WarButton()->artId, CPaperdollGump::kWarArt);
}

TEST_F(ShellStatusWindowsTest, EquipmentFromTheServerRedrawsThePaperdoll) {
    CPaperdollGump* doll = TheGumpDesktop().Open<CPaperdollGump>(0, 0, player->serial, "", 0);
    // The sampled point must show bare body first; otherwise finding the shirt's colour there
    // later would prove nothing.
    const u16 before = doll->Frame(0)->At(WindowX(60), WindowY(120));
    EXPECT_EQ(before, kMaleBodyColour);
    Bytes body;
    PutLong(body, 0x40000500);
    PutShort(body, fixture_wear::kShirt.graphic);
    body.push_back(0);
    body.push_back(fixture_wear::kShirt.layer);
    // The wearer's serial is what links the new item to the open paperdoll.
    PutLong(body, player->serial);
    PutShort(body, 0);
    net.ServerSends(ServerPacket(0x2E, body, false));
    EXPECT_EQ(doll->Frame(0)->At(WindowX(60), WindowY(120)), fixture_wear::kShirt.colour);
}

TEST_F(ShellStatusWindowsTest, AMobileLeavingTheWorldTakesItsWindows) {
    // Dressed, so that its clothes leave while its paperdoll may still be asked to redraw.
    CClientMobile* pet = Mobile(kPet, 400);
    Wear(pet, fixture_wear::kShirt, 0x40000700);
    Wear(pet, fixture_wear::kRobe, 0x40000701);
    TheGumpDesktop().Open<CStatusGump>(kPet, true);
    TheGumpDesktop().Open<CPaperdollGump>(0, 0, kPet, "a dog", 0);
    // The player's own paperdoll is the control: it must survive when the pet's is closed.
    CPaperdollGump* own = TheGumpDesktop().Open<CPaperdollGump>(300, 0, player->serial, "", 0);
    CGump* bubble = TheGumpDesktop().Open<BubbleStandIn>(kPet);
    net.ServerSends(ServerPacket(0x1D, {0, 0, 0, 0x50}, false));
    EXPECT_TRUE(IsGumpAlive(bubble)) << "bubbles go with the object's texts";
    // The bubble outlives the packet, so the test closes it by hand.
    TheGumpDesktop().Close(bubble);
    EXPECT_EQ(TheClientWorld().FindBySerial(kPet), nullptr);
    EXPECT_EQ(Count(GumpKind::kStatus), 0);
    EXPECT_EQ(Count(GumpKind::kPaperdoll), 1);
    EXPECT_TRUE(IsGumpAlive(own));
    // The list of other mobiles' status windows is kept apart from the desktop, so it is checked
    // as well; an entry left there would point at a closed window.
    EXPECT_TRUE(OtherStatusWindows().empty());
}

TEST_F(ShellStatusWindowsTest, TakingUpAStackOpensTheChooserOnThePointer) {
    SetStatic(0x0EED, kClientTileStackable, 0, "coin");
    CClientObject* coins = TheClientWorld().UpdateObject(0x40000600, 0x0EED, 0, 20, 11, 10, 0, 0, 0, 0);
    MoveTo(300, 200);
    // False means the stack was not taken up yet: the amount has to be chosen first, which is why
    // nothing has been sent to the server at the end.
    EXPECT_FALSE(TheClientWorld().PickUpObject(coins, 0));
    ASSERT_EQ(Count(GumpKind::kStack), 1);
    CStackGump* chooser = TheGumpDesktop().head->As<CStackGump>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->Maximum(), 20);
    // The chooser holds the pointer from the moment it opens, without a press on it.
    EXPECT_EQ(TheCursorManager().Captured(), chooser);
    EXPECT_TRUE(net.ClientSent().empty());
}

TEST_F(ShellStatusWindowsTest, TheRunningFactoryMakesThePlayersWindowsAndSendsTheirRequests) {
    SetStatic(0x0EED, kClientTileStackable, 0, "coin");
    TheClientWorld().UpdateObject(0x40000600, 0x0EED, 0, 20, 11, 10, 0, 0, 0, 0);
    Mobile(kPet, 400);
    GumpHostServices* fixtureHost = &GetGumpHostServices();
    InstallClientServices();
    // Has to follow the installation, so that the windows made below draw from the fixture's art
    // whatever services were just put in place.
    SetGumpArtServices(&art);
    GumpHostServices& running = GetGumpHostServices();
    EXPECT_TRUE(running.ObjectIsMobile(kPet));
    EXPECT_FALSE(running.ObjectIsMobile(0x40000600));
    struct Case {
        int artId;
        u32 object;
        GumpKind kind;
    };
    // The art number selects the kind of window, and each is paired with an object that suits it:
    // the player, another mobile and a stack of 20.
    const Case cases[] = {{10, player->serial, GumpKind::kPaperdoll},
                          {8, kPet, GumpKind::kStatus},
                          {49, 0x40000600, GumpKind::kStack}};
    for (const Case& c : cases) {
        CGump* made = running.MakeWindow(c.artId, c.object, 0, 0, false);
        ASSERT_NE(made, nullptr) << c.artId;
        EXPECT_TRUE(made->IsKind(c.kind)) << c.artId;
        EXPECT_EQ(made->object, c.object);
        TheGumpDesktop().Close(made);
    }
    CGump* bar = running.MakeStatusWindow(player->serial, true);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->minimised);
    TheGumpDesktop().Close(bar);
    running.RequestUseObject(player->serial);
    running.RequestStatus(4, player->serial);
    // Two requests back to back: 0x06 with serial 1 in five bytes, then 0x34, four 0xED bytes, the
    // type 4 and serial 1 again in ten. The comparison is exact, so a packet sent by making or
    // closing the windows above would fail it.
    EXPECT_EQ(net.ClientSent(), (Bytes{0x06, 0, 0, 0, 1, 0x34, 0xED, 0xED, 0xED, 0xED, 4, 0, 0,
                                       0, 1}));
    // The fixture's host and this test's own hook objects go back in, so that teardown runs
    // against them and not against the running client's services.
    SetGumpHostServices(fixtureHost);
    SetTextWindowHooks(&textWindows);
    SetObjectWindowHooks(&objectWindows);
    SetWorldHooks(&worldHooks);
}

}  // namespace
