// A player's life cycle: regeneration by pulses, the vital setters, options, the delayed and
// the immediate log-out, entering again, logged-out characters kept out of the serial hash,
// watchers told of a log-out, war mode for ghosts, the action delay's messages, the place's
// light and music, the storm and the play age.
#include "server/player/player_life.h"
#include "server/player/player_titles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log_sink.h"
#include "platform/clock.h"
#include "script/language/script_value.h"
#include "server/net/connection/socket.h"
#include "server/world/effect_reports.h"
#include "server/world/map/map_queries.h"
#include "server/world/persistence/autosave.h"
#include "server/world/players/gm_list.h"
#include "server/world/players/logged_out_list.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/doubles/server/staffless_player_life.h"
#include "tests/server/net/net_test_support.h"
#include "tests/server/net/unlogged_protocol_packets.h"
#include "tests/server/world/world_test_support.h"

namespace {

// Records what the player life cycle asks of the other parts of the server.
struct RecordingLife : PlayerLifeServices {
    // Shared log of the calls below, in the order they arrive. Tests compare it whole, so an
    // unexpected extra call fails them too.
    std::vector<std::string> calls;
    // The world light handed back by GlobalLightLevel. A test changes it to make night fall, and
    // the player picks it up on a later Tick or on entry.
    int light = 0;
    void AttachLoginScripts(CPlayer& p) override { calls.push_back(Name("scripts", p)); }
    int ApplyTemplate(CPlayer& p, int id) override {
        calls.push_back(Name("template " + std::to_string(id), p));
        return 0;
    }
    void CounselorEntered(CPlayer& p) override { calls.push_back(Name("counselor in", p)); }
    void CounselorLeft(CPlayer& p) override { calls.push_back(Name("counselor out", p)); }
    void RelinquishCurrent(CPlayer& p) override { calls.push_back(Name("relinquish", p)); }
    // Leaves no entry, so the expected call lists don't have to mention help requests at log-out.
    void WithdrawHelpRequest(CPlayer&) override {}
    int GlobalLightLevel() override { return light; }
    void StrikeWithLightning(CPlayer& p) override { calls.push_back(Name("strike", p)); }
    // Joins the action and the player's real name, so an expectation reads like "strike Bo".
    static std::string Name(const std::string& what, const CPlayer& p) {
        return what + " " + p.GetRealName();
    }
};

class PlayerLifeTest : public WorldTest {
protected:
    // The base set-up comes first. The services that were installed before are kept, so that
    // TearDown can put them back.
    void SetUp() override {
        WorldTest::SetUp();
        saved_ = SetPlayerLifeServices(&life);
    }
    // Sockets go first, while the players and the recorder are still there. The old services must
    // be back before this fixture ends, because the installed pointer refers to its own member.
    void TearDown() override {
        DeleteAllSockets();
        SetPlayerLifeServices(saved_);
        WorldTest::TearDown();
    }
    CPlayer* Placed(const char* name, int x = 10, int y = 10) { return PlacedPlayer(name, x, y); }
    // Gives the player a logged-in test socket with a send budget of 1 MiB, far more than these
    // tests send, so the budget doesn't hold packets back. The socket isn't deleted here: TearDown
    // clears all sockets.
    static void Connect(CPlayer* p) {
        ThrottledSock* s = new ThrottledSock;
        s->budget = 1 << 20;
        s->loggedIn = 1;
        LinkPlayerToSocket(p, s);
    }
    // The ids and bytes of the packets the player's connection received since the last look.
    static std::vector<std::vector<u8>> Received(CPlayer* p) {
        // The cast relies on the connection having been made by Connect. Call this for connected
        // players only, since the pointer is used without a null check.
        ThrottledSock* s = static_cast<ThrottledSock*>(p->GetConnection());
        s->FlushSendQueue();
        std::vector<u8> wire;
        // Swapping with an empty buffer takes the bytes and clears the socket in one step, so the
        // next call sees newer packets only. Tests also call this and drop the result to discard
        // earlier traffic.
        wire.swap(s->wire);
        return SplitPackets(wire);
    }
    // Runs the scheduled callbacks n times, which is what counts a delayed log-out down. Tests
    // that need one player's regeneration call Tick on it directly instead.
    static void Pulses(int n) {
        for (int i = 0; i < n; ++i)
            RunAllCallbacks();
    }
    // Compares pointers without touching the player, and asks by a serial the caller saved
    // beforehand.
    static bool IsLive(CPlayer* p, u32 serial) { return FindLivePlayerBySerial(serial) == p; }

    RecordingLife life;
    CPlayerRegistry registry;

private:
    PlayerLifeServices* saved_ = nullptr;
};

TEST_F(PlayerLifeTest, VitalsReturnAfterTheirIntervals) {
    struct Case {
        const char* what;
        int satiety;
        bool mana;
        int interval;  // pulses between two returns
    };
    const Case cases[] = {
        {"hits at satiety 25", 25, false, 31},
        {"hits at satiety 30 (capped to 25)", 30, false, 31},
        {"hits at satiety 0", 0, false, 81},
        {"mana", 0, true, 21},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CPlayer* p = Placed("Ann");
        // Mana needs a maximum above its current value to have room to return. Hits already have
        // that room once they are set to 1.
        p->SetMaxMana(50);
        p->SetCurHits(1);
        p->SetCurMana(1);
        p->SetSatiety(k.satiety);
        std::vector<int> returns;
        int last = 1;
        // The slowest case returns at pulses 1 and 82, so the limit of 200 leaves room while still
        // ending the loop if nothing ever returns.
        for (int pulse = 1; pulse <= 200 && returns.size() < 2; ++pulse) {
            p->Tick();
            // Hits may rise during the mana case too, so just the vital under test is followed.
            const int now = k.mana ? p->GetCurMana() : p->GetCurHits();
            if (now > last) returns.push_back(pulse);
            last = now;
        }
        ASSERT_EQ(returns.size(), 2u);
        EXPECT_EQ(returns[0], 1) << "a fresh countdown runs out at once";
        // At satiety 25 the hits rise at pulses 1 and 32, a gap of 31. With an empty stomach they
        // rise at 1 and 82, a gap of 81.
        EXPECT_EQ(returns[1] - returns[0], k.interval);
        // Checks the cap as well: the case that starts with satiety 30 must have come down to 25
        // or less.
        EXPECT_LE(p->GetSatiety(), 25);
        delete p;
    }
}

TEST_F(PlayerLifeTest, AGhostRegeneratesNothingButItsDelaysRunOut) {
    CPlayer* ghost = Placed("Ghost");
    // Hits are set while the body is still living, because the setter leaves a ghost's hits alone.
    ghost->SetCurHits(10);
    ghost->SetBodyType(402);
    ghost->SetActionDelay(3);
    // A hundred ticks are more than the longest hit interval of 81, so a living player would have
    // gained hits by now.
    for (int i = 0; i < 100; ++i)
        ghost->Tick();
    EXPECT_EQ(ghost->GetCurHits(), 10);
    EXPECT_EQ(ghost->GetActionDelay(), 0);
    // The life clock counts the ticks of a ghost as well, one for one.
    EXPECT_EQ(ghost->GetLifeClock(), 100);
}

TEST_F(PlayerLifeTest, VitalSettersKeepGhostHitsAndIgnoreHugeMaxima) {
    struct Case {
        const char* what;
        bool ghost;
        // Setters are members of CPlayer and getters of CMobile. Holding them as member pointers
        // lets one loop cover all the vitals.
        int (CPlayer::*set)(int);
        int (CMobile::*get)() const;
        int value;
        int stored;
    };
    // A new player has 50 hit points; mana and fatigue start at 0.
    const Case cases[] = {
        {"ghost hits fixed", true, &CPlayer::SetCurHits, &CMobile::GetCurHits, 5, 50},
        {"living hits", false, &CPlayer::SetCurHits, &CMobile::GetCurHits, 5, 5},
        {"max hits 59999", false, &CPlayer::SetMaxHits, &CMobile::GetMaxHits, 59999, 59999},
        {"max hits 60000 ignored", false, &CPlayer::SetMaxHits, &CMobile::GetMaxHits, 60000, 50},
        {"max hits negative", false, &CPlayer::SetMaxHits, &CMobile::GetMaxHits, -4, 0},
        {"max mana 60000 ignored", false, &CPlayer::SetMaxMana, &CMobile::GetMaxMana, 60000, 0},
        {"max mana 59999", false, &CPlayer::SetMaxMana, &CMobile::GetMaxMana, 59999, 59999},
        {"max fatigue has no limit", false, &CPlayer::SetMaxFatigue, &CMobile::GetMaxFatigue, 70000,
         70000},
    };
    for (const Case& k : cases) {
        CPlayer* p = Placed("Ann");
        // The body changes before the setter runs, so the setter already sees a ghost and keeps
        // the initial 50 hits.
        if (k.ghost) p->SetBodyType(403);
        (p->*k.set)(k.value);
        // A refused maximum leaves the old value: 60000 keeps 50 hits, while 59999 is stored. A
        // negative maximum is not refused but becomes 0.
        EXPECT_EQ((p->*k.get)(), k.stored) << k.what;
        delete p;
    }
}

TEST_F(PlayerLifeTest, OptionsOutsideTheSeventyTwoBitsAreRefused) {
    CPlayer* p = Placed("Ann");
    // The ends of the range and the two sides of the first byte boundary: 0 and 71, then 7 and 8.
    for (int option : {0, 7, 8, 71})
        EXPECT_TRUE(p->ToggleOption(option)) << option;
    for (int option : {72, 255, -1, 1000})
        EXPECT_FALSE(p->ToggleOption(option)) << option;
    // The scan runs past both ends of the range. It shows that a refused option reads as off and
    // that refusing it didn't disturb a bit in range.
    for (int option = -2; option < 300; ++option) {
        const bool on = option == 0 || option == 7 || option == 8 || option == 71;
        EXPECT_EQ(p->TestOption(option), on) << option;
    }
    // The result says that the option was accepted, not its new state: this second toggle returns
    // true and turns option 7 off.
    EXPECT_TRUE(p->ToggleOption(7));
    EXPECT_FALSE(p->TestOption(7));
}

TEST_F(PlayerLifeTest, TheWatchListGrowsAsNeeded) {
    CPlayer* p = Placed("Ann");
    for (u32 s = 1; s <= 100; ++s)
        p->AddWatched(s);
    EXPECT_EQ(p->GetWatchList().size(), 100u) << "the lists grow as needed";
}

TEST_F(PlayerLifeTest, LogOutWaitsTwelveHundredPulsesOutsideASafePlace) {
    CPlayer* ann = Placed("Ann");
    const u32 serial = ann->GetSerial();
    triggers.scripted.insert(serial);
    ann->LogOut(1);
    // The logged-in state ends at once, although the character stays in the world for the whole
    // wait.
    EXPECT_FALSE(ann->IsLoggedIn());
    // The boundary is exact: after 1200 pulses the character is still there, and pulse 1201
    // removes it.
    Pulses(kDelayedLogOutPulses);
    EXPECT_TRUE(IsLive(ann, serial)) << "still in the world after 1200 pulses";
    EXPECT_FALSE(ann->IsDetached());
    Pulses(1);
    EXPECT_FALSE(IsLive(ann, serial));
    // The same object is found, so the list holds the character itself and not a copy.
    EXPECT_EQ(g_loggedOutList.FindBySerial(serial), ann);
    // The log-out trigger fires exactly once over the request and the wait together.
    EXPECT_EQ(triggers.TriggersFor(serial), (std::vector<int>{kTriggerLogout}));
}

// Leaving the game asks for a save of the world, whether the player leaves at once or after
// the wait; nothing is due before the player is gone.
TEST_F(PlayerLifeTest, ALogOutAsksForAWorldSave) {
    // Time stands still at 5000, so a save that falls due must come from the log-out and not from
    // the clock.
    ManualClock clock(5000);
    for (int wait : {0, 1}) {
        SCOPED_TRACE(wait);
        // Restarting the clock for each case clears the save that the previous log-out asked for.
        StartAutosaveClock(platform::NowMs());
        CPlayer* ann = Placed("Ann");
        const u32 serial = ann->GetSerial();
        ann->LogOut(wait);
        if (wait) {
            Pulses(kDelayedLogOutPulses);
            EXPECT_FALSE(IsWorldSaveDue(platform::NowMs())) << "still in the world";
            Pulses(1);
        }
        EXPECT_FALSE(IsLive(ann, serial));
        EXPECT_TRUE(IsWorldSaveDue(platform::NowMs()));
    }
    // The autosave state outlives this test, so the request made by the last case is cleared
    // again.
    StartAutosaveClock(platform::NowMs());
}

TEST_F(PlayerLifeTest, EnteringAgainCancelsTheDelayedLogOut) {
    CPlayer* ann = Placed("Ann");
    const u32 serial = ann->GetSerial();
    ann->LogOut(1);
    // Half of the wait passes before the player returns.
    Pulses(600);
    ann->EnterWorld(nullptr);
    // This makes 1810 pulses since the log-out. That is past the end of the first wait, and past a
    // full wait counted from the return too.
    Pulses(kDelayedLogOutPulses + 10);
    EXPECT_TRUE(IsLive(ann, serial));
    EXPECT_TRUE(ann->IsLoggedIn());
    EXPECT_EQ(g_loggedOutList.Size(), 0);
}

TEST_F(PlayerLifeTest, WhoLeavesAtOnce) {
    ManualClock clock(1000);
    struct Case {
        const char* what;
        int wait;
        u32 campStart;  // 0: not camping
        u32 flags;
        bool atOnce;
    };
    // The clock reads 1000, so a camp begun at 984 has lasted 16 ms and lets the player go at
    // once, while one begun at 985 has lasted 15 ms and does not.
    const Case cases[] = {
        {"safe log-out", 0, 0, 0, true},
        {"log-out outside", 1, 0, 0, false},
        {"camping 16 ms", 1, 984, 0, true},
        {"camping 15 ms", 1, 985, 0, false},
        {"game master", 1, 0, kPlayerGameMaster, true},
        {"counselor", 1, 0, kPlayerCounselor, true},
        {"in edit mode", 1, 0, kPlayerEditing, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CPlayer* p = Placed("Ann");
        const u32 serial = p->GetSerial();
        p->SetCampStartTime(k.campStart);
        // The game master flag is masked out here because SetGameMaster below sets it and also
        // enters the player in the list of game masters.
        p->SetFlag(k.flags & ~kPlayerGameMaster, true);
        if (k.flags & kPlayerGameMaster) {
            p->SetGameMaster();
            EXPECT_TRUE(GetGmList().Contains(*p));
        }
        p->LogOut(k.wait);
        EXPECT_EQ(!IsLive(p, serial), k.atOnce);
        // Checked whether or not the player has left the world, so it also holds for the two cases
        // that are still waiting.
        EXPECT_FALSE(p->IsGameMaster() || p->IsEditing()) << "staff roles end with the log-out";
        EXPECT_FALSE(GetGmList().Contains(*p)) << "a game master off duty leaves the list";
        // Called in every case, including the waiting ones whose player never reached the
        // logged-out list.
        g_loggedOutList.Restore(p);
        delete p;
    }
    // Over all seven cases just the game master and the counselor cause a call. Leaving edit mode
    // causes none.
    EXPECT_EQ(life.calls, (std::vector<std::string>{"relinquish Ann", "counselor out Ann"}));
}

TEST_F(PlayerLifeTest, LoggedOutCharactersLeaveTheSerialHashAndComeBack) {
    CPlayer* ann = Placed("Ann");
    CPlayer* bo = Placed("Bo");
    CItem* pack = g_objectManager.CreateContainer(kBag);
    // The pack is worn and the pebble lies inside it, so the test covers the character, its
    // equipment and the contents of that equipment.
    ASSERT_TRUE(pack->EquipOn(ann, 21));
    CItem* pebble = NewItem();
    ASSERT_TRUE(pebble->AddToContainer(pack, Location(1, 1, 0)));
    const u32 serials[] = {ann->GetSerial(), pack->GetSerial(), pebble->GetSerial()};
    // Later counts are compared with this one, so Bo, who stays online, doesn't matter to them.
    const u16 online = registry.CountOnline();

    ann->LogOut(0);
    EXPECT_EQ(registry.CountOnline(), online - 1);
    EXPECT_TRUE(ann->IsDetached());
    for (u32 s : serials) {
        // A serial is found in one of the two places, never in both. The loop after the return
        // checks the opposite.
        EXPECT_EQ(g_objectManager.FindBySerial(s), nullptr) << s;
        EXPECT_NE(g_loggedOutList.FindObject(s), nullptr) << s;
    }
    // The name lookup ignores case and still reaches a character that is logged out.
    EXPECT_EQ(registry.FindByNameAny("ANN"), ann);

    ann->EnterWorld(nullptr);
    EXPECT_EQ(registry.CountOnline(), online);
    EXPECT_FALSE(ann->IsDetached());
    // The pebble is still in its pack: the contents survive the round trip, not just their
    // serials.
    EXPECT_EQ(pebble->GetContainer(), pack);
    for (u32 s : serials) {
        EXPECT_NE(g_objectManager.FindBySerial(s), nullptr) << s;
        EXPECT_EQ(g_loggedOutList.FindObject(s), nullptr) << s;
    }
    EXPECT_EQ(bo->IsLoggedIn(), true);
}

TEST_F(PlayerLifeTest, WhatThePlayerHoldsGoesBackAtLogOut) {
    CItem* chest = PlacedItem(5, 5, 0, kBag);
    struct Case {
        const char* what;
        u32 home;
        bool intoChest;
    };
    const Case cases[] = {
        {"into the container it came from", chest->GetSerial(), true},
        {"to the ground when that is gone", 12345, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CPlayer* p = Placed("Ann", 20, 20);
        // The item remembers its home in the variable "lockedContainer", which holds the serial of
        // the container it was taken from. Log-out reads that to decide where the item goes.
        CItem* held = NewItem();
        ObjVars::Set(held->ScriptAttachments(), "lockedContainer", kTypeInt,
                     ScriptListValue::Int(static_cast<s32>(k.home)));
        ASSERT_TRUE(held->EquipOn(p, 0));
        p->LogOut(0);
        EXPECT_EQ(held->GetContainer(), k.intoChest ? chest : nullptr);
        if (!k.intoChest) {
            EXPECT_FALSE(held->IsDetached());
            // The item lands where the player stood, at x 20, and not near the chest at x 5.
            EXPECT_EQ(held->GetLocation().x, 20);
        }
        g_loggedOutList.Restore(p);
        delete p;
    }
}

TEST_F(PlayerLifeTest, APurgeDeletesOnlyTheCharactersStillMarked) {
    CPlayer* ann = Placed("Ann");
    CPlayer* bo = Placed("Bo");
    // Serials are saved first because the purge destroys Ann, after which her pointer must not be
    // used.
    const u32 annSerial = ann->GetSerial();
    const u32 boSerial = bo->GetSerial();
    ann->LogOut(0);
    bo->LogOut(0);
    g_loggedOutList.MarkAll();
    bo->EnterWorld(nullptr);  // entering clears the mark
    bo->LogOut(0);
    // The log-outs above left their own records. Clearing both logs makes the later checks speak
    // of the purge alone.
    triggers.calls.clear();
    packets.log.clear();
    // An unmarked character is refused with false and stays in the list, which the last check
    // confirms.
    EXPECT_FALSE(g_loggedOutList.DeleteMarked(boSerial));
    EXPECT_TRUE(g_loggedOutList.DeleteMarked(annSerial));
    EXPECT_EQ(g_loggedOutList.FindBySerial(annSerial), nullptr);
    EXPECT_EQ(g_objectManager.FindBySerial(annSerial), nullptr);
    EXPECT_EQ(FindLivePlayerBySerial(annSerial), nullptr);
    EXPECT_TRUE(triggers.calls.empty()) << "no destroyed trigger for a purged character";
    EXPECT_TRUE(packets.With("1D").empty());
    EXPECT_EQ(g_loggedOutList.FindBySerial(boSerial), bo);
}

TEST_F(PlayerLifeTest, ATriggerThatDeletesThePlayerEndsEntryAndLogOutCleanly) {
    struct Case {
        const char* what;
        int trigger;
    };
    const Case cases[] = {{"online", kTriggerOnline}, {"logout", kTriggerLogout}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CPlayer* p = Placed("Ann");
        const u32 serial = p->GetSerial();
        triggers.scripted.insert(serial);
        // The handler acts on the trigger of this case only, so any other trigger during entry or
        // log-out passes untouched.
        triggers.onTrigger = [&](CItem* object, int trigger) {
            if (trigger != k.trigger) return;
            // Deleting a player needs this switch. The guard holds it on until the handler
            // returns, so it covers just this one deletion.
            ObjectSwitchGuard allow(ObjectSwitch::kPlayerDeleteAllowed, true);
            object->DeleteSelf();
        };
        if (k.trigger == kTriggerOnline) {
            p->EnterWorld(nullptr);
        } else {
            p->LogOut(0);
        }
        // The handler refers to this case by reference, so it is removed before the case goes out
        // of scope. After the deletion p dangles, which is why the checks use the serial.
        triggers.onTrigger = nullptr;
        EXPECT_EQ(FindLivePlayerBySerial(serial), nullptr);
        EXPECT_EQ(g_loggedOutList.FindBySerial(serial), nullptr);
    }
}

TEST_F(PlayerLifeTest, EntryWithoutAStandingPlaceGoesToTheLastValidGround) {
    CPlayer* ann = Placed("Ann", 12, 12);  // records (12, 12, 0) as valid ground
    ann->RemoveFromWorldQuiet();
    // Writes the location field alone while the player is out of the world, so the valid ground
    // recorded at (12, 12, 0) is left as it was.
    ann->SetLocationField(Location(30, 30, 0));
    PlacedItem(30, 30, 0, kWall);  // nowhere to stand from z -8 to 8
    ann->EnterWorld(nullptr);
    EXPECT_EQ(ann->GetLocation().x, 12);
    EXPECT_EQ(ann->GetLocation().y, 12);
    EXPECT_TRUE(ann->IsLoggedIn());
    // The online trigger still fires, once, even though the player was moved elsewhere.
    EXPECT_EQ(triggers.TriggersFor(ann->GetSerial()), (std::vector<int>{kTriggerOnline}));
    EXPECT_EQ(life.calls, std::vector<std::string>{}) << "login scripts only on standing ground";

    // The counterpart: Bo has standing ground, so he stays where he is and gets his login scripts.
    CPlayer* bo = Placed("Bo", 20, 20);
    bo->EnterWorld(nullptr);
    EXPECT_EQ(bo->GetLocation().x, 20);
    EXPECT_EQ(life.calls, std::vector<std::string>{"scripts Bo"});
}

TEST_F(PlayerLifeTest, WatchersAllowedToWatchAreToldOfTheLogOut) {
    CPlayer* ann = Placed("Ann");
    CPlayer* bo = Placed("Bo");
    CPlayer* cy = Placed("Cy");
    Connect(bo);
    Connect(cy);
    // An unrelated serial takes index 0, so the packet must carry Ann's true index of 1. An index
    // left at zero would show up.
    bo->AddWatched(12345);
    bo->AddWatched(ann->GetSerial());  // index 1
    cy->AddWatched(ann->GetSerial());  // not allowed
    ann->AddAllowed(bo->GetSerial());
    // Drops what was queued before, so just the packets of the log-out are counted.
    Received(bo);
    Received(cy);
    ann->LogOut(0);
    const auto toBo = Received(bo);
    ASSERT_EQ(toBo.size(), 1u);
    EXPECT_EQ(ToHex(toBo[0]), "6A 01 00");
    EXPECT_TRUE(Received(cy).empty());
}

TEST_F(PlayerLifeTest, WarModeMakesAGhostManifest) {
    struct Case {
        const char* what;
        int body;
        bool manifestsInWar;
    };
    const Case cases[] = {{"living", 400, false}, {"ghost", 402, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CPlayer* p = Placed("Ann");
        p->SetBodyType(k.body);
        // A made-up opponent, there to show that returning to peace empties the combat list.
        p->AddOpponent(77);
        EXPECT_EQ(p->SetWarMode(1), 1);
        EXPECT_TRUE(p->HasStatusFlag(kMobileFighting));
        // A living player goes to war without this flag. For a ghost it is set with war mode and
        // cleared again with peace.
        EXPECT_EQ(p->HasFlag(kPlayerGhostHeard), k.manifestsInWar);
        EXPECT_FALSE(p->IsDetached()) << "placed again where it was";
        EXPECT_EQ(p->SetWarMode(0), 0);
        EXPECT_FALSE(p->HasStatusFlag(kMobileFighting));
        EXPECT_FALSE(p->HasFlag(kPlayerGhostHeard));
        EXPECT_TRUE(p->GetCombatList().IsEmpty());
        delete p;
    }
}

TEST_F(PlayerLifeTest, TheThirdWaitMessageOfOneDelayIsNotSent) {
    CPlayer* p = Placed("Ann");
    p->SetActionDelay(4);
    // All four attempts are refused, but the message goes out for the first two alone.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(p->IsActionDelayed());
    EXPECT_EQ(packets.With("msg").size(), 2u);
    for (int i = 0; i < 4; ++i)
        p->Tick();
    EXPECT_FALSE(p->IsActionDelayed());
}

TEST_F(PlayerLifeTest, LightAndMusicOfThePlaceAreSentOncePerChange) {
    CPlayer* p = Placed("Ann");
    Connect(p);
    SectorCell* cell = g_sectorGrid.CellAt(10, 10);
    cell->music = 5;
    // The cell has no light of its own yet, so the world's light of 9 applies in the first tick.
    life.light = 9;
    p->Tick();
    std::string ids;
    // Keeps only the first byte of each packet. The light packet 4F must come before the music
    // packet 6D, and nothing else may be sent.
    for (const auto& packet : Received(p))
        ids += ToHex({packet[0]}) + " ";
    EXPECT_EQ(ids, "4F 6D ");
    p->Tick();
    EXPECT_TRUE(Received(p).empty());
    cell->light = 3;  // the place's own light beats the world's
    p->Tick();
    const auto packets = Received(p);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(ToHex(packets[0]), "4F 03");
    // The cell belongs to a global grid, so the test's light and music are not left behind in it.
    cell->light = 0;
    cell->music = 0xFFFF;
}

// A client that enters (again) starts in daylight without a light of its own: the entry tells it
// the night it enters into and the light the player carries, which a player leaving and
// entering again would otherwise miss until the light next changed. In daylight nothing is
// told that the client does not already take.
TEST_F(PlayerLifeTest, EnteringTellsTheClientTheNightAndThePlayersOwnLight) {
    UnloggedProtocolPackets packets;
    // The local services hide the fixture's member of the same name. The previous ones are put
    // back at the end, before the local object goes away.
    PacketServices* savedPackets = SetPacketServices(&packets);
    CPlayer* p = Placed("Ann");
    Connect(p);
    struct Case {
        const char* what;
        int night, own;
        std::vector<std::string> told;
    } cases[] = {
        {"by day", 0, 0, {}},
        {"at night", 20, 0, {"4F 14"}},
        {"at night, lit", 20, 12, {"4F 14", "4E " + ToHex({u8(p->GetSerial() >> 24),
                                                            u8(p->GetSerial() >> 16),
                                                            u8(p->GetSerial() >> 8),
                                                            u8(p->GetSerial())}) +
                                                   " 0C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        life.light = c.night;
        // The player takes up the new night here. The packets this tick and the own light cause
        // are dropped below, so what is read later comes from the entry itself.
        p->Tick();
        p->SetLightLevel(2, c.own);
        Received(p);
        p->EnterWorld(nullptr);
        std::vector<std::string> told;
        // Entry sends other packets as well. Only world light and own light are compared, in the
        // order they arrive.
        for (const auto& packet : Received(p))
            if (packet[0] == 0x4F || packet[0] == 0x4E) told.push_back(ToHex(packet));
        EXPECT_EQ(told, c.told);
        p->SetLightLevel(0, 0);
    }
    SetPacketServices(savedPackets);
}

TEST_F(PlayerLifeTest, APlayerOffTheGridSeesTheWorldsLight) {
    CPlayer* p = Placed("Ann");
    Connect(p);
    p->SetLocationField(Location(500, 500, 0));  // beyond the 64-tile grid
    life.light = 9;
    p->Tick();
    const auto packets = Received(p);
    ASSERT_EQ(packets.size(), 1u) << "the light, and no music or ambience of a place";
    EXPECT_EQ(ToHex(packets[0]), "4F 09");
    p->Tick();
    EXPECT_TRUE(Received(p).empty());
    // Brings the player back onto the grid, so that the clean-up finds it at a place that exists.
    p->SetLocationField(Location(10, 10, 0));
}

TEST_F(PlayerLifeTest, TheStormStrikesEachPlayerAtMostOncePerEightPulses) {
    CPlayer* ann = Placed("Ann");
    Placed("Bo");
    CPlayer* god = Placed("God");
    god->SetFlag(kPlayerEditing, true);
    // Ann is logged out and God is editing, so neither can be struck. Bo and Cy remain.
    ann->LogOut(0);
    Placed("Cy");
    registry.StrikeRandomPlayers(1);
    EXPECT_EQ(life.calls.size(), 1u);
    // Five strikes are asked for, but whoever was struck first is still cooling down, so one new
    // strike brings the total to 2.
    registry.StrikeRandomPlayers(5);
    EXPECT_EQ(life.calls.size(), 2u) << "only Bo and Cy qualify, one of them is struck already";
    registry.StrikeRandomPlayers(5);
    EXPECT_EQ(life.calls.size(), 2u);
    // One pulse beyond the cooldown makes both players eligible again, and the next storm raises
    // the total from 2 to 4.
    Pulses(kStrikeCooldownPulses + 1);
    registry.StrikeRandomPlayers(5);
    EXPECT_EQ(life.calls.size(), 4u);
    // The choice is random, so the test checks who may be struck and not in which order.
    for (const std::string& call : life.calls)
        EXPECT_TRUE(call == "strike Bo" || call == "strike Cy") << call;
}

// The storm's strike is the lightning of the effect routines: a bolt (effect type 1) on the
// struck player, where it stands.
TEST_F(PlayerLifeTest, TheStormStrikesWithLightning) {
    // Keeps the recorder's other behaviour and replaces just the sending of effects, so the whole
    // effect can be examined.
    struct Bolts : RecordingPackets {
        std::vector<GraphicEffect> effects;
        void SendGraphicEffect(const GraphicEffect& e, const std::vector<Location>&) override {
            effects.push_back(e);
        }
    } bolts;
    SetPacketServices(&bolts);
    StafflessPlayerLife ownLightning;  // the game's own strike
    SetPlayerLifeServices(&ownLightning);
    CPlayer* bo = Placed("Bo", 12, 14);
    LogCapture log;
    // Bo is the only player here, so the random choice must fall on him.
    registry.StrikeRandomPlayers(1);
    ASSERT_EQ(bolts.effects.size(), 1u);
    EXPECT_EQ(bolts.effects[0].type, 1);
    EXPECT_EQ(bolts.effects[0].sourceSerial, bo->GetSerial());
    EXPECT_EQ(bolts.effects[0].source, Location(12, 14, 0));
    // The strike must not end in a log message saying that something is "not built".
    for (const LogRecord& r : log.Entries())
        EXPECT_EQ(r.message.find("not built"), std::string::npos) << r.message;
    // Both services point at objects local to this test, so the fixture's own are installed again
    // before those objects are destroyed.
    SetPlayerLifeServices(&life);
    SetPacketServices(&packets);
}

TEST_F(PlayerLifeTest, PlayAgeGrowsForPlayersInTheWorldOnly) {
    CPlayer* ann = Placed("Ann");
    CPlayer* bo = Placed("Bo");
    bo->LogOut(0);
    // The amounts add up: 1 and then 2 give Ann an age of 3. Bo left before the first call and
    // stays at 0.
    registry.AddPlayAgeToAll(1);
    registry.AddPlayAgeToAll(2);
    EXPECT_EQ(ann->GetPlayAge(), 3u);
    EXPECT_EQ(bo->GetPlayAge(), 0u);
}

}  // namespace
