// The desktop layout file: the bytes per kind, skipped and cut-short records, the clamped
// sizes, and saving and restoring the player's windows through the window factory.
#include "client/gumps/framework/desktop/desktop_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/data/client_settings.h"
#include "tests/client/gumps/framework/desktop/window_room.h"
#include "tests/client/gumps/framework/gump_fixture.h"

namespace {

// Windows the factory makes: a journal that takes its size, and the fighting bar.
class Journal : public CGump {
public:
    Journal() : CGump(0, 0, nullptr, 0, 1, 300, 250) { minimisedWidth = minimisedHeight = 40; }
    GumpKind Kind() const override { return GumpKind::kText; }
    // Takes the size as given, without limits, so the sizes a test reads back are those the caller
    // passed in.
    void OnResized(int w, int h, int) override {
        width = w;
        height = h;
    }
};
class FightingBar : public CGump {
public:
    FightingBar(int x, int y) : CGump(x, y, nullptr, 0, 1, 100, 30) {}
    GumpKind Kind() const override { return GumpKind::kFighting; }
};

class FactoryHost : public RecordingGumpHost {
public:
    // The requested w and h are not passed on to the journal. It starts at 300 by 250, so another
    // size on a restored journal must have been applied after it was made.
    CGump* MakeWindow(int artId, u32 object, int w, int h, bool container) override {
        if (artId == 7) return TheGumpDesktop().Make<Journal>();
        return RecordingGumpHost::MakeWindow(artId, object, w, h, container);
    }
    CGump* MakeFightingBar(int x, int y) override {
        return TheGumpDesktop().Make<FightingBar>(x, y);
    }
};

class DesktopFileTest : public GumpDesktopTest {
protected:
    void SetUp() override {
        GumpDesktopTest::SetUp();
        // The folder is named after the running test, so tests do not read each other's layout
        // file.
        directory = std::filesystem::temp_directory_path() /
                    ("zq_desktop_" +
                     std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(directory);
        factory.directory = directory.string();
        factory.slot = 2;
    }
    void TearDown() override {
        GumpDesktopTest::TearDown();
        std::filesystem::remove_all(directory);
    }
    // Replaces a layout file already there. The stream closes on return, so the bytes are on disk
    // before a following RestoreDesktop reads them.
    void WriteFile(const std::vector<u8>& bytes) {
        std::ofstream out(directory / "desktop.zq3", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path directory;
    FactoryHost factory;  // installed over the fixture's host
};

// The fields are kind, x, y, minimised, width, height and spell index. Kinds 2 and 4 take 14 bytes
// and the other kinds here 10, so the file is 4 + 5 * 10 + 2 * 14 = 82 bytes. Fields that a kind
// does not store must be 0 in this table to compare equal after the round trip. The x of -5 checks
// that positions keep their sign.
TEST_F(DesktopFileTest, RecordsRoundTripWithTheSizeOfTheirKind) {
    const std::vector<DesktopRecord> records = {
        {0, 10, 20, 1, 0, 0, 0},    {1, -5, 300, 0, 0, 0, 0}, {2, 100, 50, 1, 300, 260, 0},
        {4, 7, 8, 0, 250, 240, 0},  {6, 1, 2, 0, 0, 0, 0},    {7, 3, 4, 1, 0, 0, 0},
        {8, 600, 400, 0, 0, 0, 63},
    };
    const std::vector<u8> bytes = WriteDesktopFile(0xA1B2C3D4, records);
    EXPECT_EQ(bytes.size(), 4u + 10 + 10 + 14 + 14 + 10 + 10 + 10);
    // The serial leads the file with its low byte first: 0xA1B2C3D4 starts with 0xD4 and ends with
    // 0xA1.
    EXPECT_EQ(bytes[0], 0xD4);
    EXPECT_EQ(bytes[3], 0xA1);
    u32 serial = 0;
    std::vector<DesktopRecord> back;
    ASSERT_TRUE(ParseDesktopFile(bytes.data(), bytes.size(), serial, back));
    EXPECT_EQ(serial, 0xA1B2C3D4u);
    ASSERT_EQ(back.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(back[i].kind, records[i].kind);
        EXPECT_EQ(back[i].x, records[i].x);
        EXPECT_EQ(back[i].y, records[i].y);
        EXPECT_EQ(back[i].minimised, records[i].minimised);
        EXPECT_EQ(back[i].width, records[i].width);
        EXPECT_EQ(back[i].height, records[i].height);
        EXPECT_EQ(back[i].spellIndex, records[i].spellIndex);
    }
}

TEST_F(DesktopFileTest, UnknownKindsAreSkippedByteByByteAndACutRecordIsDropped) {
    std::vector<u8> bytes = WriteDesktopFile(1, {{6, 1, 2, 0, 0, 0, 0}});
    // Each stray kind is a lone byte with no record behind it, put in right after the four serial
    // bytes. The parser must step over one byte at a time: skipping a whole record's length would
    // run past the real record of kind 6.
    for (u8 kind : {3, 5, 9, 200})
        bytes.insert(bytes.begin() + 4, kind);
    // This file is 14 bytes long. Leaving out its serial and its last 3 bytes appends 7 of the
    // record's 10. Running out of bytes inside a record still counts as a successful parse, with
    // the earlier records kept.
    const std::vector<u8> tail = WriteDesktopFile(0, {{7, 9, 9, 0, 0, 0, 0}});
    bytes.insert(bytes.end(), tail.begin() + 4, tail.end() - 3);  // the fighting bar, cut short
    u32 serial = 0;
    std::vector<DesktopRecord> back;
    ASSERT_TRUE(ParseDesktopFile(bytes.data(), bytes.size(), serial, back));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].kind, 6);
    // Three bytes cannot hold the four-byte serial, and that does make the parse fail.
    EXPECT_FALSE(ParseDesktopFile(bytes.data(), 3, serial, back));
}

TEST_F(DesktopFileTest, JournalAndSkillSizesAreClampedToTheirResizeLimits) {
    struct Case {
        u8 kind;
        int y;
        u16 height, clamped;
    };
    // The cases fit a bottom edge of 460 and a least height of 220. At y 100 a height of 900
    // becomes 460 - 100 = 360; at y 300 only 160 is left, so the minimum of 220 wins. Kind 6 is
    // not clamped and keeps its 5. The two extreme y values guard the subtraction: 460 +
    // 2147483647 does not fit a 32-bit int, and a wrapped result would turn the expected 60000
    // into 220.
    for (const Case& c : {Case{2, 0, 100, 220}, Case{2, 100, 900, 360}, Case{4, 300, 250, 220},
                          Case{4, 10, 300, 300}, Case{6, 0, 5, 5},
                          Case{2, -2147483647, 60000, 60000}, Case{4, 2147483647, 900, 220}}) {
        DesktopRecord r{c.kind, 0, c.y, 0, 9000, c.height, 0};
        ClampDesktopSize(r);
        EXPECT_EQ(r.height, c.clamped) << int{c.kind} << " at y " << c.y;
        // The width of 9000 must come down to 640 or less for kinds 2 and 4; for kind 6 the bound
        // is the width it started with.
        EXPECT_LE(r.width, c.kind == 6 ? 9000 : 640);
    }
}

TEST_F(DesktopFileTest, AMinimisedJournalComesBackMinimisedAtItsPlaceWithItsSize) {
    auto* journal = TheGumpDesktop().Open<Journal>();
    // 280 differs from the height of 250 a new journal has, so the check at the end cannot pass on
    // the default size.
    journal->OnResized(300, 280, 0);
    journal->x = 40;
    journal->y = 60;
    // Minimising moves the journal from 40,60 to its slot at 16,16, and it is this position that
    // gets saved. Its full width and height must be saved as well, not the 40 by 40 of the
    // minimised form.
    journal->Minimize();
    Desktop().SaveDesktop();
    // Must follow the save, which needs the open window. With the desktop emptied, the head
    // afterwards can only be the restored journal.
    Desktop().DeleteAllGumps();
    Desktop().RestoreDesktop();
    ASSERT_NE(Desktop().head, nullptr);
    CGump* back = Desktop().head;
    EXPECT_TRUE(back->IsKind(GumpKind::kText));
    EXPECT_TRUE(back->minimised);
    EXPECT_EQ(back->x, 16);  // the auto-arranged slot it was saved at
    EXPECT_EQ(back->y, 16);
    EXPECT_EQ(back->width, 300);
    EXPECT_EQ(back->height, 280);
    EXPECT_FALSE(Desktop().restoring);
}

// The fighting bar (kind 7) is made at once, whereas the paperdoll (kind 0) and the skills (kind
// 4) are first requested, and their records wait in pending until a window claims them. The
// restoring flag stays up as long as a placement is waiting.
TEST_F(DesktopFileTest, APaperdollAndSkillsWaitAsPendingPlacementsButNotForAGhost) {
    WriteFile(WriteDesktopFile(
        factory.playerSerial,
        {{0, 5, 6, 1, 0, 0, 0}, {4, 7, 8, 0, 250, 240, 0}, {7, 30, 40, 0, 0, 0, 0}}));
    Desktop().RestoreDesktop();
    EXPECT_TRUE(Desktop().restoring);
    ASSERT_EQ(Desktop().pending.size(), 2u);
    EXPECT_NE(std::find(factory.calls.begin(), factory.calls.end(), "RequestUseObject 4660"),
              factory.calls.end());
    EXPECT_NE(std::find(factory.calls.begin(), factory.calls.end(), "RequestStatus 5 4660"),
              factory.calls.end());
    ASSERT_NE(Desktop().fightingGump, nullptr);
    EXPECT_EQ(Desktop().fightingGump->x, 30);
    PendingPlacement p;
    // Placements are looked up by kind, not by their order in the file: kind 4 is taken before
    // kind 0. Taking one removes it, so the second call empties the list and ends the restoring.
    EXPECT_TRUE(Desktop().TakePendingPlacement(4, p));
    EXPECT_EQ(p.width, 250);
    EXPECT_TRUE(Desktop().TakePendingPlacement(0, p));
    EXPECT_EQ(p.minimised, 1);
    EXPECT_FALSE(Desktop().restoring);

    // The second round reads the same file again. The recorded calls are cleared first, since the
    // paperdoll request of the first round would otherwise still be found below.
    Desktop().DeleteAllGumps();
    factory.calls.clear();
    factory.playerBody = 402;  // a ghost: the paperdoll record is skipped whole
    Desktop().RestoreDesktop();
    EXPECT_EQ(Desktop().pending.size(), 1u);
    EXPECT_EQ(Desktop().pending[0].kind, 4);
    EXPECT_EQ(std::find(factory.calls.begin(), factory.calls.end(), "RequestUseObject 4660"),
              factory.calls.end());
    // A ghost loses only the paperdoll: the skills still wait as pending and the fighting bar is
    // made as before.
    EXPECT_NE(Desktop().fightingGump, nullptr);
}

// A serial that is off by one is enough to have the whole file ignored. The second file has the
// right serial but no records; there the restoring flag must not stay up, as no window would ever
// come to lower it.
TEST_F(DesktopFileTest, AnotherCharactersFileOrAnEmptyOneRestoresNothing) {
    WriteFile(WriteDesktopFile(factory.playerSerial + 1, {{7, 30, 40, 0, 0, 0, 0}}));
    Desktop().RestoreDesktop();
    EXPECT_EQ(Desktop().head, nullptr);
    EXPECT_FALSE(Desktop().restoring);
    WriteFile(WriteDesktopFile(factory.playerSerial, {}));
    Desktop().RestoreDesktop();
    EXPECT_FALSE(Desktop().restoring);
    EXPECT_EQ(Desktop().head, nullptr);
}

// A journal is open, so there is something to save, but SaveDesktop must not even create the file
// while the player is outside the world.
TEST_F(DesktopFileTest, NothingIsSavedBeforeThePlayerEnteredTheWorld) {
    factory.enteredWorld = false;
    TheGumpDesktop().Open<Journal>();
    Desktop().SaveDesktop();
    EXPECT_FALSE(std::filesystem::exists(directory / "desktop.zq3"));
}

}  // namespace

namespace {

// Containers and radars made by the factory.
class Container : public CGump {
public:
    Container(u32 object, int w, int h) : CGump(0, 0, nullptr, object, 1, w, h) {}
    GumpKind Kind() const override { return GumpKind::kContainer; }
};
class Radar : public CGump {
public:
    explicit Radar(int art) : CGump(0, 0, nullptr, 0, 1, 10, 10) { artId = art; }
    GumpKind Kind() const override { return GumpKind::kRadar; }
};

class OpenGumpHost : public FactoryHost {
public:
    // The container flag is tested before the art id, so a container is made whatever its art. Art
    // 5010 and 5011 give a radar, and the rest falls through to FactoryHost, where 7 is the
    // journal.
    CGump* MakeWindow(int artId, u32 object, int w, int h, bool container) override {
        if (container) return TheGumpDesktop().Make<Container>(object, w, h);
        if (artId == 5010 || artId == 5011) return TheGumpDesktop().Make<Radar>(artId);
        return FactoryHost::MakeWindow(artId, object, w, h, container);
    }
    bool ObjectIsContainer(u32) override { return true; }
};

class OpenGumpTest : public GumpDesktopTest {
protected:
    OpenGumpHost factory;
};

TEST_F(OpenGumpTest, SingleInstancesAreRaisedAndRestoredInsteadOfOpenedTwice) {
    CGump* journal = Desktop().OpenGump(0, 7, nullptr, false);
    ASSERT_NE(journal, nullptr);
    journal->Minimize();
    // Another gump in front makes the raise visible: the second OpenGump must return the same
    // journal, bring it back to the head and undo the minimising, with the count staying at 2.
    CGump* other = MakeFilledGump(0, 0, 10, 10, 1);
    EXPECT_EQ(Desktop().OpenGump(0, 7, nullptr, false), journal);
    EXPECT_EQ(Desktop().head, journal);
    EXPECT_FALSE(journal->minimised);
    EXPECT_EQ(Desktop().TopLevelCount(), 2);

    art.Solid(70, 100, 100, 1);
    // A container is recognised by its object: opening 0x40000001 again raises the box already
    // open.
    CGump* box = Desktop().OpenGump(0x40000001, 70, nullptr, true);
    other->BringToFront(false);
    EXPECT_EQ(Desktop().OpenGump(0x40000001, 70, nullptr, true), box);
    EXPECT_EQ(Desktop().head, box);

    CGump* radar = Desktop().OpenGump(0, 5010, nullptr, false);
    ASSERT_NE(radar, nullptr);
    // The radar is the exception. Asking for 5010 while it is open yields a gump with art 5011,
    // and radarGump points to that one. The earlier radar pointer is not used again, as that gump
    // may be gone.
    CGump* again = Desktop().OpenGump(0, 5010, nullptr, false);
    EXPECT_EQ(again->artId, 5011);
    EXPECT_EQ(Desktop().radarGump, again);
}

// Containers the world opens, one after another, stand clear of the player always and clear
// of each other while the screen has room for them; once it has none, each takes the place
// the others cover least, still clear of the player.
TEST_F(OpenGumpTest, ContainersOpenClearOfThePlayerAndOfEachOtherWhileThereIsRoom) {
    art.Solid(70, 100, 100, 1);
    // Holds the places of the containers opened so far. Each is added after its own check, so it
    // is not compared with itself. From the seventeenth on an empty list is passed instead, which
    // leaves only the player to stand clear of.
    std::vector<ClipRect> open;
    for (u32 i = 0; i < 30; ++i) {
        // Each container needs its own object, because a repeated one would return the window
        // already open.
        CGump* g = Desktop().OpenGump(0x40000000 + i, 70, nullptr, true);
        ASSERT_NE(g, nullptr);
        // Four rows of two beside the player on either side: sixteen have room.
        EXPECT_TRUE(window_room::StandsClear(*g, i < 16 ? open : std::vector<ClipRect>{}))
            << "container " << i;
        open.push_back(window_room::RectOf(*g));
    }
}

// A container is first offered the spot the options give it: cascaded from the last one with
// OffsetGumps on, the top right corner with it off. It takes that spot while it leaves the
// player and the open windows in sight, and stands clear of them elsewhere when it does not.
TEST_F(OpenGumpTest, AContainerTakesTheOptionsSpotWhileThatLeavesTheWindowsInSight) {
    struct Case {
        bool offsetGumps;
        ClipRect first;  // where the first container of 100 x 100 opens
    };
    // A container of 100 x 100 with its right edge at 630 and its top at 10.
    const ClipRect kTopRight{530, 10, 630, 110};
    for (const Case& c : {Case{true, {32, 32, 132, 132}}, Case{false, kTopRight}}) {
        SCOPED_TRACE(c.offsetGumps ? "OffsetGumps on" : "OffsetGumps off");
        // The settings are shared state, so a copy is kept and written back at the end of the
        // round.
        const ClientSettings kept = TheClientSettings();
        EditClientSettings().options.offsetGumps = c.offsetGumps;
        Desktop().DeleteAllGumps();
        art.Solid(70, 100, 100, 1);
        CGump* first = Desktop().OpenGump(0x40000001, 70, nullptr, true);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(window_room::Where(window_room::RectOf(*first)), window_room::Where(c.first));
        // The next spot (48, 48 or the same corner) lies over the first: it goes clear of it.
        CGump* second = Desktop().OpenGump(0x40000002, 70, nullptr, true);
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(window_room::StandsClear(*second, {c.first}));
        // A window over the spot: the third goes clear of it as well.
        Desktop().DeleteAllGumps();
        // One of the windows is put exactly on the top right corner, the spot the third container
        // is offered when OffsetGumps is off.
        const std::vector<ClipRect> open =
            window_room::OpenWindowsAt({window_room::kStatus, kTopRight});
        CGump* third = Desktop().OpenGump(0x40000003, 70, nullptr, true);
        ASSERT_NE(third, nullptr);
        EXPECT_TRUE(window_room::StandsClear(*third, open));
        EditClientSettings() = kept;
    }
}

// Art 5000 is not registered here, so OpenGump returns null after the message box. The plain gump
// with art 123 takes its size from the picture, 40 wide, and opens at x 600, so its right edge is
// at 640. The point 610,10 therefore falls on it.
TEST_F(OpenGumpTest, OptionsWithoutTheirArtShowTheErrorAndOpenNothing) {
    EXPECT_EQ(Desktop().OpenGump(0, 5000, nullptr, false), nullptr);
    EXPECT_EQ(factory.calls.back(), "MessageBox Missing ClientCfg GUMP art!");
    art.Solid(123, 40, 30, 0x7FFF);
    CGump* plain = Desktop().OpenGump(0, 123, nullptr, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->x, 600);
    EXPECT_EQ(plain->width, 40);
    EXPECT_EQ(Desktop().GumpAt(610, 10, nullptr, true), plain);
}

}  // namespace
