// The normalisation sweep (0x8A sub-command 15): classes made to agree with the tiles,
// outdated graphics renewed, plain furnishings stripped of variables, held resources made to
// agree with the graphic's prototype.
#include "server/admin/world_normalisation.h"

#include <gtest/gtest.h>

#include "server/world/resources/resource_entry.h"
#include "tests/server/admin/editor_test_fixture.h"

namespace {

using NormalisationTest = EditorTest;

TEST_F(NormalisationTest, ClassesFollowTheirTilesAndOutdatedGraphicsAreRenewed) {
    CItem* bag = PlacedItem(5, 5, 0, kBag);
    CItem* sword = PlacedItem(6, 5, 0, kSword);
    CItem* plainBag = PlacedItem(7, 5, 0);
    plainBag->SetType(kBag);
    plainBag->SetHue(44);
    const u32 plainSerial = plainBag->GetSerial();
    CItem* old = PlacedItem(8, 5, 0);
    old->SetType(3578);
    Send(ValueRequest(0x8A, 15, 0));
    EXPECT_EQ(g_objectManager.FindBySerial(bag->GetSerial()), bag);
    EXPECT_EQ(g_objectManager.FindBySerial(sword->GetSerial()), sword);
    // The plain item of a container's tile is made again as a container.
    EXPECT_EQ(g_objectManager.FindBySerial(plainSerial), nullptr);
    CItem* made = nullptr;
    for (CItem* o = g_sectorGrid.CellAt(7, 5)->objects; o; o = o->GetNextSibling())
        if (o->GetLocation() == Location(7, 5, 0)) made = o;
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsContainer());
    EXPECT_EQ(made->GetType(), kBag);
    EXPECT_EQ(made->GetHue(), 44);
    EXPECT_EQ(old->GetType(), 7121);
    EXPECT_EQ(old->GetLocation(), Location(8, 5, 0));
}

TEST_F(NormalisationTest, AContainerHoldingSomethingIsNotMadeAgain) {
    CItem* box = PlacedItem(5, 6, 0, kBag);
    CItem* inside = NewItem();
    ASSERT_TRUE(inside->AddToContainer(box, Location(1, 1, 0)));
    box->SetType(kPlainItem);
    NormalizeWorldObjects();
    EXPECT_EQ(g_objectManager.FindBySerial(box->GetSerial()), box);
    EXPECT_EQ(inside->GetContainer(), box);
}

TEST_F(NormalisationTest, FurnishingsLoseVariablesAndResourcesFollowThePrototype) {
    EXPECT_TRUE(IsAttachmentFreeGraphic(2416));
    EXPECT_TRUE(IsAttachmentFreeGraphic(8094));
    EXPECT_FALSE(IsAttachmentFreeGraphic(2420));
    EXPECT_FALSE(IsAttachmentFreeGraphic(kPlainItem));
    CItem* chair = PlacedItem(5, 7, 0);
    chair->SetType(2416);
    ObjVars::Set(chair->ScriptAttachments(), "mark", kTypeInt, ScriptListValue::Int(1));
    CItem* item = PlacedItem(6, 7, 0);
    item->AddResource(4, kResourceHeld, 5, 5, 5);
    NormalizeWorldObjects();
    EXPECT_EQ(VarInt(chair, "mark"), -12345);
    // The plain item's prototype holds nothing: its entries go.
    EXPECT_EQ(item->GetResources(), nullptr);
}

}  // namespace
