// The admin queries (0x79) and the mobile overview (0x7E) as an editing client sees them: the
// replies' bytes, the bank deltas and the per-client buffers behind them, the overview's
// batches, and the places where a reply meets the end of its buffer.
#include "server/admin/editor_protocol.h"

#include <gtest/gtest.h>

#include "server/rules/npc/npc_behaviour.h"
#include "server/world/mobiles/guard.h"
#include "server/world/objects/object_manager.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/players/player_registry.h"
#include "tests/server/admin/editor_test_fixture.h"
#include "tests/server/net/packet_test_support.h"

namespace {

// ---------------------------------------------------------------- replies by hand

TEST_F(EditorTest, TheRepliesByHand) {
    AddResourceTypes(5);
    EXPECT_EQ(Hex(Send(AdminQuery(3))), "7A 00 06 03 05 00");
    // Nobody standing in the world: one empty overview with status 255.
    editor->RemoveFromWorld();
    EXPECT_EQ(Hex(Send({0x7E, 0x00})), "7F 00 06 FF 00 00");
    EXPECT_EQ(Hex(Send(ValueRequest(0x96, 8, 0))), "96 00 09 08 00 01 00 01 00");
}

TEST_F(EditorTest, OverviewOfOnePlayer) {
    g_sectorGrid.Build(0, 0, 1024, 1024);
    g_mobileTable.CreateGrid(0, 0, 1024, 1024);
    editor->RemoveFromWorld();
    editor->SetSerial(1);
    editor->PlaceInWorld(Location(512, 512, 0));
    Received(editor);
    EXPECT_EQ(Hex(Send({0x7E, 0x00})), "7F 00 10 00 00 01 01 00 00 00 00 02 00 02 FF 00");
    // Any other request byte: nothing.
    EXPECT_EQ(Hex(Send({0x7E, 0x01})), "");
}

// ---------------------------------------------------------------- bank deltas

TEST_F(EditorTest, ABankDeltaSendsChangesOnceAndWideValuesWide) {
    AddResourceTypes(5);
    CResourceBank* bank = AddBank("mine", 0, 0, 30, 30);
    ASSERT_NE(bank, nullptr);
    bank->SetAmount(2, 7);
    bank->AddCounterA(2, 3);
    bank->SetAmount(4, 40000);
    auto first = Send(AdminQuery(4, 0));
    ASSERT_EQ(first.size(), 1u);
    const std::vector<u8>& p = first[0];
    EXPECT_EQ(p[3], 4);
    EXPECT_EQ(Le16(p, 4), 0u);  // bank index
    EXPECT_EQ(Le16(p, 6), 2u);  // two types changed
    // Type 2: first counter and amount, narrow.
    EXPECT_EQ(Le16(p, 8), 2u | 0x4000 | 0x2000);
    EXPECT_EQ(Le16(p, 10), 3u);
    EXPECT_EQ(Le16(p, 12), 7u);
    // Type 4: amount 40000 lies outside s16: the index gets 0x8000 and the value is a u32.
    EXPECT_EQ(Le16(p, 14), 4u | 0x2000 | 0x8000);
    EXPECT_EQ(Le32(p, 16), 40000u);
    EXPECT_EQ(p.size(), 20u);
    // The same request again: nothing changed, no reply.
    EXPECT_TRUE(Send(AdminQuery(4, 0)).empty());
    // A change is sent alone.
    bank->SetAmount(2, 8);
    auto again = Send(AdminQuery(4, 0));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(Le16(again[0], 6), 1u);
    EXPECT_EQ(Le16(again[0], 8), 2u | 0x2000);
    // Sub-command 5 forgets what was sent: everything comes again.
    Send(AdminQuery(5));
    EXPECT_EQ(Le16(Send(AdminQuery(4, 0)).at(0), 6), 2u);
    // A bank index naming no bank: nothing.
    EXPECT_TRUE(Send(AdminQuery(4, 9)).empty());
}

TEST_F(EditorTest, SubCommandFourBeforeThreeWalksTheTypeTablesCount) {
    AddResourceTypes(3);
    CResourceBank* bank = AddBank("mine", 0, 0, 30, 30);
    bank->SetAmount(2, 5);
    auto reply = Send(AdminQuery(4, 0));
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(Le16(reply[0], 8), 2u | 0x2000);
}

TEST_F(EditorTest, ANinthEditorEvictsTheBufferUsedLongestAgo) {
    AddResourceTypes(2);
    CResourceBank* bank = AddBank("mine", 0, 0, 30, 30);
    bank->SetAmount(1, 9);
    std::vector<FakePlayer*> editors;
    for (int i = 0; i < 9; ++i)
        editors.push_back(OtherEditor(("Ed" + std::to_string(i)).c_str()));
    // Eight editors take the eight slots; each has seen the bank.
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(Direct(AdminQuery(4, 0), editors[size_t(i)]).size(), 1u) << i;
    // Editors 1-7 use their buffers again: editor 0's ages with each use.
    for (int i = 1; i < 8; ++i)
        EXPECT_TRUE(Direct(AdminQuery(4, 0), editors[size_t(i)]).empty()) << i;
    // The ninth takes editor 0's slot.
    EXPECT_EQ(Direct(AdminQuery(4, 0), editors[8]).size(), 1u);
    for (int slot = 0; slot < kEditBufferSlots; ++slot)
        EXPECT_NE(EditBufferSlot(slot)->owner, editors[0]->GetSerial()) << slot;
    // Editor 0 starts again from zeroed copies: everything is resent.
    EXPECT_EQ(Direct(AdminQuery(4, 0), editors[0]).size(), 1u);
}

TEST_F(EditorTest, TemplateCountDeltas) {
    CItem* a = PlacedItem(5, 5, 0);
    CItem* b = PlacedItem(6, 5, 0);
    a->SetTemplateId(12);
    b->SetTemplateId(12);
    auto first = Send(AdminQuery(18));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(Le16(first[0], 4), 1u);
    EXPECT_EQ(Le16(first[0], 6), 12u);
    EXPECT_EQ(Le16(first[0], 8), 2u);
    EXPECT_TRUE(Send(AdminQuery(18)).empty());
    b->DeleteSelf();
    auto second = Send(AdminQuery(18));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(Le16(second[0], 8), 1u);
}

// ---------------------------------------------------------------- other sub-commands

TEST_F(EditorTest, BankSettingsAndFlags) {
    AddResourceTypes(3);
    CResourceBank* bank = AddBank("mine", 0, 0, 30, 30);
    bank->SetAmount(1, 10);
    Send(AdminQuery(6, 0, 1, u32(-4)));
    EXPECT_EQ(bank->GetAmount(1), 6);
    Send(AdminQuery(8, 0, 5, 70));
    auto range = Send(AdminQuery(7, 0));
    ASSERT_EQ(range.size(), 1u);
    EXPECT_EQ(Le32(range[0], 4), 5u);
    EXPECT_EQ(Le32(range[0], 8), 70u);
    // Each flag keeps the value as sent and reads it back so.
    struct Flag {
        u8 set, read;
        u32 value;
    } const flags[] = {
        {11, 10, 0}, {11, 10, 0x102}, {11, 10, 0xFFFFFFFF}, {11, 10, 1}, {15, 14, 0x200}, {15, 14, 0},
    };
    for (const Flag& f : flags) {
        Send(AdminQuery(f.set, 0, 0, f.value));
        EXPECT_EQ(Le32(Send(AdminQuery(f.read)).at(0), 4), f.value) << int(f.set) << " " << f.value;
    }
    Send(AdminQuery(23, 0, 42));
    EXPECT_EQ(g_shelterUrgePeriod, 42);
    EXPECT_EQ(Le32(Send(AdminQuery(22)).at(0), 4), 42u);
    g_shelterUrgePeriod = 15;
    // An unlisted sub-command: nothing.
    EXPECT_TRUE(Send(AdminQuery(24)).empty());
    EXPECT_TRUE(Send(AdminQuery(0)).empty());
}

TEST_F(EditorTest, TheBankAtThePlayer) {
    auto outside = Send(AdminQuery(16, 0, 0, 1));
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&outside[0][4])), "No Region (-1)");
    AddBank("mine", 0, 0, 30, 30);
    auto inside = Send(AdminQuery(16, 0, 0, 1));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&inside.at(0)[4])), "mine (0)");
    // L = 0 asks the NPC editing hook, which answers nothing.
    EXPECT_TRUE(Send(AdminQuery(16, 0, 0, 0)).empty());
}

TEST_F(EditorTest, BankListAndWorldIdentity) {
    AddBank("north", 0, 0, 10, 10);
    AddBank("south", 0, 20, 10, 30);
    auto list = Send(AdminQuery(1));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(Le16(list[0], 4), 2u);
    EXPECT_EQ(list[0].size(), 4u + 2 + 2 * 144);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&list[0][6])), "north");
    EXPECT_EQ(Le32(list[0], 6 + 128 + 12), 10u);
    auto identity = Send(AdminQuery(2));
    EXPECT_EQ(identity.at(0).size(), 4u + 128 + 16);
}

TEST_F(EditorTest, LiveCountsAndDeletingEveryNpc) {
    PlacedNpc(5, 5);
    PlacedNpc(6, 6);
    auto counts = Send(AdminQuery(12));
    ASSERT_EQ(counts.size(), 1u);
    ASSERT_EQ(counts[0].size(), 4u + 40);
    EXPECT_EQ(Le32(counts[0], 4 + 4), 2u);       // NPCs
    EXPECT_EQ(Le32(counts[0], 4 + 8 * 4), 3u);   // mobiles: two NPCs and the editor
    Send(AdminQuery(13));
    EXPECT_EQ(Le32(Send(AdminQuery(12)).at(0), 4 + 4), 0u);
    EXPECT_FALSE(editor->IsDetached());
}

TEST_F(EditorTest, DebugWatchAndMessages) {
    EXPECT_TRUE(Send(AdminQuery(9, 0x1F, 1, 0)).empty());
    EXPECT_EQ(g_npcDebugWatch, 1u);
    Send(AdminQuery(9, 0x1F, 2, 0));
    EXPECT_EQ(g_npcDebugWatch, 0u);
    // Nothing in the game adds debug messages: an ask for them, of any level and category,
    // finds none and has no reply.
    for (u8 filter : {u8{0x13}, u8{0xFF}})
        EXPECT_TRUE(Send(AdminQuery(9, filter, 0, 0)).empty()) << int{filter};
    EXPECT_EQ(GetDebugMessages().nextSequence, 0u);
}

TEST_F(EditorTest, GoingToAndDeletingATemplatesObjects) {
    CItem* a = PlacedItem(30, 31, 0);
    a->SetTemplateId(1005);
    // Template 5 is empty: below 199, template 1005 is tried.
    Send(AdminQuery(19, 0, 5));
    EXPECT_EQ(editor->GetLocation().x, 31);
    EXPECT_EQ(editor->GetLocation().y, 32);
    PlacedItem(2, 2, 0)->SetTemplateId(1005);
    Send(AdminQuery(20, 0, 1005));
    EXPECT_EQ(g_objectManager.GetTemplateCount(1005), 0);
    PlacedItem(2, 2, 0)->SetTemplateId(77);
    Send(AdminQuery(21, 0, 77));
    EXPECT_EQ(g_objectManager.GetTemplateCount(77), 0);
}

// ---------------------------------------------------------------- the overview

TEST_F(EditorTest, TheOverviewComesInBatchesOf801) {
    struct Case {
        int npcs;
        std::vector<u32> counts;
    };
    // The editor stands in the world too.
    for (const Case& c : {Case{1699, {801, 801, 98}}, Case{800, {801, 0}}}) {
        std::vector<CNPC*> made;
        for (int i = 0; i < c.npcs; ++i)
            made.push_back(PlacedNpc(i % 60, (i / 60) % 60));
        auto packets = Send({0x7E, 0x00});
        std::vector<u32> counts;
        for (const auto& p : packets) {
            EXPECT_EQ(p[3], 0);
            counts.push_back(u32(p[4] << 8 | p[5]));
            EXPECT_EQ(p.size(), 6u + 10 * counts.back());
        }
        EXPECT_EQ(counts, c.counts) << c.npcs;
        for (CNPC* n : made)
            n->DeleteSelf();
    }
}

// The whole reply as the editing client reads it: cells in the grid's order, each cell's
// chain in its own order, items left out, and every kind (guard, player, the three body bands).
TEST_F(EditorTest, TheOverviewsBytesInCellAndChainOrder) {
    std::vector<CItem*> made;
    auto place = [&](CItem* o, u32 serial, int x, int y) {
        o->SetSerial(serial);
        o->PlaceInWorld(Location(x, y, 0));
        made.push_back(o);
    };
    g_sectorGrid.Build(0, 0, 1024, 1024);
    g_mobileTable.CreateGrid(0, 0, 1024, 1024);
    editor->RemoveFromWorld();
    editor->SetSerial(0x0A0B0C0D);
    editor->PlaceInWorld(Location(0x123, 0x145, 0));
    auto npc = [](u16 body) {
        auto* n = new CNPC;
        n->SetBodyType(body);
        return n;
    };
    place(npc(150), 0x101, 3, 3);
    place(new CGuard, 0x102, 5, 3);
    place(g_objectManager.CreateItem(100), 0x40000103, 4, 4);
    place(npc(300), 0x104, 9, 0);
    place(npc(199), 0x105, 0, 9);
    place(npc(400), 0x106, 6, 6);
    place(npc(200), 0x107, 0x2FF, 0x201);
    // Cells 15 and 16 of the first column of cells.
    place(npc(401), 0x108, 7, 127);
    place(npc(402), 0x109, 0, 128);
    EXPECT_EQ(Hex(Send({0x7E, 0x00})),
              "7F 00 60 00 00 09 "
              // serial, x, y, kind: the first cell's chain, newest first, without the item
              "06 01 00 00 06 00 06 00 03 00 "
              "02 01 00 00 05 00 03 00 FE 00 "
              "01 01 00 00 03 00 03 00 01 00 "
              "05 01 00 00 00 00 09 00 01 00 "
              "08 01 00 00 07 00 7F 00 03 00 "
              "09 01 00 00 00 00 80 00 03 00 "
              "04 01 00 00 09 00 00 00 02 00 "
              "0D 0C 0B 0A 23 01 45 01 FF 00 "
              "07 01 00 00 FF 02 01 02 02 00");
    for (CItem* o : made)
        o->DeleteSelf();
}

TEST_F(EditorTest, OverviewKinds) {
    CNPC* small = PlacedNpc(3, 3);
    small->SetBodyType(199);
    CNPC* middle = PlacedNpc(4, 3);
    middle->SetBodyType(200);
    PlacedNpc(5, 3);  // body 400
    auto p = Send({0x7E, 0x00}).at(0);
    std::vector<u32> kinds;
    for (size_t at = 6; at + 10 <= p.size(); at += 10)
        kinds.push_back(Le16(p, at + 8));
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<u32>{1, 2, 3, 255}));
}

}  // namespace
