// The editing lock, the editor requests (0x96) and the bank edits (0x87) as an editing client
// sees them, on the real world with a stepped clock.
#include "server/admin/editor_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/archive.h"
#include "core/archive_builder.h"
#include "core/log_sink.h"
#include "platform/clock.h"
#include "server/net/services/net_services.h"
#include "server/world/items/decay.h"
#include "server/world/persistence/world_data_files.h"
#include "server/world/resources/resource_entry.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/admin/editor_test_fixture.h"
#include "tests/server/net/packet_test_support.h"

namespace {

class EditorCommandTest : public EditorTest {
protected:
    std::vector<std::vector<u8>> Acquire(FakePlayer* who = nullptr) {
        return Send(ValueRequest(0x96, 8, 0), who);
    }
    std::vector<std::vector<u8>> Release(FakePlayer* who = nullptr) {
        return Send(ValueRequest(0x96, 8, 255), who);
    }
    static std::string LockReply(bool held) {
        return held ? "96 00 09 08 00 01 00 01 00" : "96 00 09 08 00 00 00 01 00";
    }
    void SetUp() override {
        EditorTest::SetUp();
        clock.Set(5000);
    }
};

// ---------------------------------------------------------------- the lock

TEST_F(EditorCommandTest, AcquireAndReleaseAndASecondEditor) {
    EXPECT_EQ(Hex(Acquire()), LockReply(true));
    EXPECT_EQ(EditLockState(), 1);
    EXPECT_EQ(EditLockOwner(), editor);
    // A second editor's acquire releases the lock: both hear it.
    FakePlayer* eve = OtherEditor("Eve");
    EXPECT_EQ(Hex(Direct(ValueRequest(0x96, 8, 0), eve)), LockReply(false));
    EXPECT_EQ(Hex(EditingReplies(editor)), LockReply(false));
    EXPECT_EQ(EditLockState(), 0);
    EXPECT_EQ(EditLockOwner(), nullptr);
    // A release while free still answers the one who asked.
    EXPECT_EQ(Hex(Release()), LockReply(false));
}

TEST_F(EditorCommandTest, TheWorldTickAsksTheLock) {
    // The tick stands still while the net services say the lock is held (WorldTick tests).
    NetServices& net = GetNetServices();
    EXPECT_FALSE(net.IsEditLockHeld());
    Acquire();
    EXPECT_TRUE(net.IsEditLockHeld());
    clock.Advance(kEditLockTimeoutMs + 1);
    net.CheckEditLockIdle();
    EXPECT_FALSE(net.IsEditLockHeld());
}

TEST_F(EditorCommandTest, TimeoutAfterTenMinutesOfSilenceOrABackwardClock) {
    struct Case {
        const char* name;
        s64 step;
        bool released;
    };
    for (const Case c : {Case{"600,000 ms", 600000, false}, Case{"600,001 ms", 600001, true},
                         Case{"backwards", -1, true}}) {
        ResetEditLock();
        clock.Set(700000);
        Acquire();
        // A request keeps the lock alive.
        clock.Advance(300000);
        Send(ValueRequest(0x96, 10, 0));
        clock.Set(static_cast<u32>(clock.Now() + c.step));
        CheckEditLockTimeout();
        EXPECT_EQ(EditLockState() == 0, c.released) << c.name;
        EXPECT_EQ(Hex(EditingReplies(editor)), c.released ? LockReply(false) : "") << c.name;
    }
}

TEST_F(EditorCommandTest, ABankDownloadWithoutTheLockFreezesTheWorldUntilAnAcquire) {
    AddResourceTypes(2);
    AddBank("mine", 0, 0, 30, 30)->SetAmount(1, 12);
    auto replies = Send(ValueRequest(0x96, 9, 0));
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(EditLockState(), 2);
    // State 2 never times out.
    clock.Advance(10000000);
    CheckEditLockTimeout();
    EXPECT_EQ(EditLockState(), 2);
    // The bank record: "<area>+<bank>", rectangle, flag, counts, amounts, targets.
    const std::vector<u8> data = ReplyData(replies[0]);
    EXPECT_EQ(replies[0][3], 9);
    const std::string label(reinterpret_cast<const char*>(&data[1]));
    EXPECT_EQ(label, std::string(ServerAreaName()).substr(0, 6) + "+mine");
    EXPECT_EQ(data[0], label.size() + 1);
    const size_t at = 1 + data[0];
    EXPECT_EQ(Le32(data, at + 8), 30u);  // x2
    EXPECT_EQ(Le32(data, at + 20), 2u);  // type count
    EXPECT_EQ(Le32(data, at + 32 + 4), 12u);  // amount of type 1
    EXPECT_EQ(replies[1][3], 10);
    // Anyone's acquire releases it.
    EXPECT_EQ(Hex(Acquire()), LockReply(false));
    EXPECT_EQ(EditLockState(), 0);
}

// ---------------------------------------------------------------- status and uploads

TEST_F(EditorCommandTest, StatusThenUploadWithTheKey) {
    AddResourceTypes(3);
    CResourceBank* bank = AddBank("mine", 0, 0, 30, 30);
    auto upload = [&](u32 key, u32 index, u32 n, u32 values) {
        LeData d;
        d.U32(0).U32(0).U32(0).U32(key).U32(index).U32(n);
        for (u32 i = 0; i < 2 * values; ++i)
            d.U32(100 + i);
        return Send(ValueRequest(0x96, 13, 0, d.bytes));
    };
    // Key 0 before any status request: the key is still -1.
    EXPECT_TRUE(upload(0, 0, 2, 2).empty());
    EXPECT_EQ(bank->GetAmount(0), 0);
    EXPECT_EQ(UploadKey(), -1);
    auto status = Send(ValueRequest(0x96, 1, 0));
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(UploadKey(), 0);
    const std::vector<u8> s = ReplyData(status[0]);
    EXPECT_EQ(status[0][3], 0);
    EXPECT_EQ(ReplyValue(status[0]), 1u);
    EXPECT_EQ(s[0], 0);  // key
    EXPECT_EQ(s[1], 1);  // spawning
    const size_t m = s[3];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&s[4])), ServerAreaName());
    EXPECT_EQ(Le16(s, 4 + m), 1u);  // the editor in the world
    EXPECT_EQ(s.size(), 4 + m + 18);
    // Now key 0 is accepted.
    auto done = upload(0, 0, 2, 2);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0][3], 14);
    EXPECT_EQ(Le32(ReplyData(done[0]), 0), 0u);
    EXPECT_EQ(bank->GetAmount(0), 100);
    EXPECT_EQ(bank->GetAmount(1), 101);
    EXPECT_EQ(bank->GetCapacity(1), 103);
    EXPECT_EQ(bank->scaling, 1);
    // Refused: a wrong key, a bank past the table, more values than types can hold, values
    // past the data (the last two logged).
    LogCapture log;
    EXPECT_TRUE(upload(7, 0, 1, 1).empty());
    EXPECT_TRUE(upload(0, 256, 1, 1).empty());
    EXPECT_TRUE(upload(0, 0, 103, 103).empty());
    EXPECT_TRUE(upload(0, 0, 5, 2).empty());
    EXPECT_EQ(log.FromSource("godcommand").size(), 2u);
    EXPECT_EQ(bank->GetAmount(0), 100);
}

TEST_F(EditorCommandTest, FlagRequestsAndMovingTheEditor) {
    Send(ValueRequest(0x96, 4, 0));
    EXPECT_FALSE(g_resourceBankManager.spawningEnabled);
    Send(ValueRequest(0x96, 3, 0));
    EXPECT_TRUE(g_resourceBankManager.spawningEnabled);
    Send(ValueRequest(0x96, 6, 0));
    EXPECT_TRUE(g_resourceBankManager.fastSpawning);
    Send(ValueRequest(0x96, 5, 0));
    EXPECT_FALSE(g_resourceBankManager.fastSpawning);
    Send(ValueRequest(0x96, 2, 0, LeData().U16(40).U16(41).bytes));
    EXPECT_EQ(editor->GetLocation().x, 40);
    EXPECT_EQ(editor->GetLocation().y, 41);
    // Off the map, or fewer than 4 data bytes: the editor stays.
    Send(ValueRequest(0x96, 2, 0, LeData().U16(400).U16(41).bytes));
    Send(ValueRequest(0x96, 2, 0, LeData().U16(10).bytes));
    EXPECT_EQ(editor->GetLocation().x, 40);
    // Sub-command 7 deletes every NPC.
    PlacedNpc(3, 3);
    Send(ValueRequest(0x96, 7, 0));
    EXPECT_EQ(GetNpcCounters().live, 0);
}

TEST_F(EditorCommandTest, TheResourceDumpQueuesItsPieces) {
    CItem* bag = PlacedItem(5, 5, 0, kBag);
    for (int i = 0; i < 600; ++i)
        bag->AddResource(1 + i % 50, kResourceHeld, 0, 0, i);
    bag->AddResource(0, kResourceHeld, 0, 0, 9);   // type 0: skipped
    bag->AddResource(3, 1, 0, 0, 9);               // not held: skipped
    const u32 before = clock.Now();
    auto replies = Send(ValueRequest(0x96, 11, 0));
    EXPECT_EQ(clock.Now(), before);
    std::vector<u32> values;
    for (const auto& p : replies)
        values.push_back(p[3] << 16 | ReplyValue(p));
    // Entries fold by type: 50 entries, then the two closing replies.
    EXPECT_EQ(values, (std::vector<u32>{11 << 16 | 50, 12 << 16 | 0, 12 << 16 | 0xFFFF}));
    EXPECT_EQ(ReplyData(replies[0]).size(), 50u * 12);
}

TEST_F(EditorCommandTest, DecayCountersRestartFull) {
    CItem* item = PlacedItem(5, 5, 0);
    CItem* held = NewItem();
    held->AddToContainer(PlacedItem(6, 6, 0, kBag), Location(1, 1, 0));
    const DecaySettings saved = g_decay;
    SetDecayMode(2);  // decay stopped: the limit is 255, "never"
    Send(ValueRequest(0x96, 16, 0));
    // A full counter is never "never decays".
    EXPECT_EQ(item->GetDecayCount(), 254);
    g_decay = saved;
}

// ---------------------------------------------------------------- bank definitions

TEST_F(EditorCommandTest, BankDefinitionsInPieces) {
    struct Case {
        size_t length;
        std::vector<std::pair<u32, size_t>> pieces;  // value, data length
    };
    const Case cases[] = {
        {20000, {{1, 8001}, {1, 8001}, {2, 4001}}},
        {7999, {{2, 8000}}},
        {8000, {{1, 8001}, {2, 1}}},
        {0, {{0, 1}}},
    };
    for (const Case& c : cases) {
        char pattern[] = "/tmp/zq-bankdefs-XXXXXX";
        close(mkstemp(pattern));
        ArchiveBuilder builder;
        if (c.length) builder.Add(kBankDefinitionsPath, std::string(c.length, 'x'));
        builder.Add("../.rundir/other.txt", std::string_view("y"));
        ASSERT_TRUE(builder.Write(pattern)) << builder.Error();
        ASSERT_TRUE(InitDataArchive(pattern));
        auto replies = Send(ValueRequest(0x96, 17, 0));
        ShutdownDataArchive();
        std::filesystem::remove(pattern);
        std::vector<std::pair<u32, size_t>> got;
        for (const auto& p : replies)
            got.push_back({ReplyValue(p), ReplyData(p).size()});
        EXPECT_EQ(got, c.pieces) << c.length;
        for (const auto& p : replies)
            EXPECT_EQ(p.back(), 0) << c.length;
    }
}

// ---------------------------------------------------------------- 0x87

TEST_F(EditorCommandTest, BankEdits) {
    // The name's bytes as present (the length byte may claim more).
    auto bankData = [](u32 x1, u32 y1, u32 x2, u32 y2, const std::string& bytes, int length) {
        LeData d;
        d.U32(x1).U32(y1).U32(x2).U32(y2).U8(u32(length));
        for (char ch : bytes)
            d.U8(u8(ch));
        return d.bytes;
    };
    Send(ValueRequest(0x87, 1, 0, bankData(1, 2, 10, 12, std::string("well\0", 5), 5)));
    ASSERT_EQ(g_resourceBankManager.BankCount(), 1);
    CResourceBank* bank = g_resourceBankManager.IndexAt(0);
    EXPECT_STREQ(bank->GetName(), "well");
    EXPECT_EQ(bank->x2, 10);
    // Rename and move; length byte 0 gives an empty name.
    Send(ValueRequest(0x87, 0, 0, bankData(3, 4, 20, 22, "", 0)));
    EXPECT_STREQ(bank->GetName(), "");
    EXPECT_EQ(bank->x1, 3);
    // The length counts the name's terminator: without a NUL among its bytes the last one
    // gives way to it, and bytes past the length are not the name's.
    struct Named {
        std::string bytes;
        int length;
        const char* kept;
    } const names[] = {{"Hill", 4, "Hil"},
                       {"Hillside", 4, "Hil"},
                       {"H", 1, ""},
                       {std::string("Hi\0ll", 5), 5, "Hi"}};
    for (const Named& c : names) {
        Send(ValueRequest(0x87, 0, 0, bankData(3, 4, 20, 22, c.bytes, c.length)));
        EXPECT_STREQ(bank->GetName(), c.kept) << c.bytes << " " << c.length;
    }
    // Refused and logged: data shorter than the rectangle or than its name.
    LogCapture log;
    Send(ValueRequest(0x87, 0, 0, LeData().U32(1).U32(2).bytes));
    Send(ValueRequest(0x87, 0, 0, bankData(5, 5, 6, 6, "ab", 9)));
    EXPECT_EQ(log.FromSource("godcommand").size(), 2u);
    EXPECT_EQ(bank->x1, 3);
    // A corner off the 64 x 64 map is refused and logged, for a new bank as for a moved one:
    // corners near the ends of the 32-bit range never reach the split of overlapping banks.
    const std::string named("far\0", 4);
    struct Corners {
        u32 x1, y1, x2, y2;
    } const offMap[] = {{0x80000001u, 2, 0x7FFFFFFFu, 12},
                        {1, 0x80000000u, 10, 0x7FFFFFFEu},
                        {0xFFFFFFFFu, 2, 10, 12},
                        {1, 2, 64, 12},
                        {1, 2, 10, 64},
                        {64, 64, 64, 64}};
    for (const Corners& c : offMap) {
        SCOPED_TRACE(c.x1);
        log.Clear();
        Send(ValueRequest(0x87, 1, 0, bankData(c.x1, c.y1, c.x2, c.y2, named, 4)));
        Send(ValueRequest(0x87, 0, 0, bankData(c.x1, c.y1, c.x2, c.y2, named, 4)));
        const std::vector<LogRecord> said = log.FromSource("godcommand");
        ASSERT_EQ(said.size(), 2u);
        EXPECT_EQ(said[0].message, "bank edit refused: a corner of its rectangle lies off the map");
        EXPECT_EQ(g_resourceBankManager.BankCount(), 1);
        EXPECT_EQ(bank->x1, 3);
        EXPECT_STREQ(bank->GetName(), "Hi");
    }
    // The map's own corners are taken.
    Send(ValueRequest(0x87, 0, 0, bankData(0, 0, 63, 63, named, 4)));
    EXPECT_EQ(bank->x2, 63);
    EXPECT_STREQ(bank->GetName(), "far");
    // An index naming no bank does nothing; removal of bank 0.
    Send(ValueRequest(0x87, 0, 7, bankData(5, 5, 6, 6, std::string("zz\0", 3), 3)));
    Send(ValueRequest(0x87, 2, 7));
    EXPECT_EQ(g_resourceBankManager.BankCount(), 1);
    Send(ValueRequest(0x87, 2, 0));
    EXPECT_EQ(g_resourceBankManager.BankCount(), 0);
}

// ---------------------------------------------------------------- the gate

TEST_F(EditorCommandTest, TheFiveRequestsPassTheStaffGateOnly) {
    AddResourceTypes(2);
    AddBank("mine", 0, 0, 30, 30);
    FakePlayer* net = Player("Net", 24, 24);
    net->SetFlagWord(kPlayerGodRights | kPlayerEditing | kPlayerGameMaster);
    const std::vector<std::vector<u8>> requests = {
        AdminQuery(3), {0x7E, 0x00}, ValueRequest(0x87, 2, 0), ValueRequest(0x96, 8, 0),
        ValueRequest(0x8A, 12, 1, LeData().U32(0).bytes)};
    struct Who {
        const char* name;
        FakePlayer* player;
        u32 flags;
    };
    for (const Who& w : {Who{"in-process, god mode off", editor, kPlayerGodRights},
                         Who{"network player in god mode", net, net->GetFlagWord()}}) {
        w.player->SetFlagWord(w.flags);
        for (const auto& r : requests) {
            ResetStaffGateLog();
            LogCapture log;
            EXPECT_TRUE(Send(r, w.player).empty()) << w.name << " " << int(r[0]);
            EXPECT_EQ(log.FromSource("godcommand").size(), 1u) << w.name << " " << int(r[0]);
        }
        EXPECT_EQ(EditLockState(), 0) << w.name;
        EXPECT_EQ(g_resourceBankManager.BankCount(), 1) << w.name;
    }
}

// ---------------------------------------------------------------- naming

TEST(ServerAreaName, CutAtTheFirstUnderscoreAndTheIdentityLogged) {
    LogCapture log;
    ComputeServerAreaName("demo_town");
    EXPECT_STREQ(ServerAreaName(), "demo");
    ASSERT_EQ(log.FromSource("name").size(), 1u);
    EXPECT_EQ(log.FromSource("name")[0].message.rfind("I am Unknown? ", 0), 0u);
    ComputeServerAreaName(std::string(300, 'a').c_str());
    EXPECT_EQ(std::string(ServerAreaName()).size(), 127u);
    ComputeServerAreaName(nullptr);
    EXPECT_STREQ(ServerAreaName(), "Unknown?");
}

}  // namespace
