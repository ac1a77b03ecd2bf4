// A plain item turned into a container where it stands: everything the item carried and its
// place go over, and the container answers to the item's serial.
#include <gtest/gtest.h>

#include <vector>

#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/triggers.h"
#include "server/world/items/container.h"
#include "server/world/multis/placement_record.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/time/timed_callbacks.h"
#include "server/world/world_scripts_fixture.h"

namespace {

// Converts an item in three situations: inside a bag, on the ground and worn. Each test gives the
// item its state, calls ConvertToContainer and examines the result. On success a different object
// takes over the serial, so the tests go on with the returned pointer or the serial and leave the
// old item pointer alone. The last test covers the two calls that convert nothing: a container
// gives itself back, and a worn item gives null.
class ContainerConversion : public WorldScriptsTest {};

// Lists the children in sibling order by serial, which stays comparable across a conversion
// although the object behind it changes.
std::vector<u32> ChildSerials(const CContainer& holder) {
    std::vector<u32> out;
    for (CItem* c = holder.GetFirstChild(); c; c = c->GetNextSibling())
        out.push_back(c->GetSerial());
    return out;
}

TEST_F(ContainerConversion, TheContainerTakesTheItemsSerialPlaceAndEverythingItCarried) {
    Compile({{"tally", R"(
member int count;
trigger use {
    count++;
    return 1;
}
)"}});
    CContainer* bag = g_objectManager.CreateContainer(kBag)->AsContainer();
    bag->PlaceInWorld(Location(10, 10, 0));
    CItem* before = NewItem();
    CItem* board = NewItem();
    CItem* after = NewItem();
    ASSERT_TRUE(after->AddToContainer(bag, Location(5, 5, 0)));
    // Added between the two others, so it has a sibling on each side and a container relinked at
    // either end of the list would show.
    ASSERT_TRUE(board->AddToContainer(bag, Location(30, 40, 0)));
    ASSERT_TRUE(before->AddToContainer(bag, Location(7, 7, 0)));
    const std::vector<u32> order = ChildSerials(*bag);
    // Taken before the conversion, so a weight dropped or counted twice during the exchange shows
    // up.
    const int bagWeight = bag->GetContentWeight();

    const u32 serial = board->GetSerial();
    board->SetHue(33);
    board->SetStatus(kStatusHidden);
    board->SetDecayCount(2);
    board->AddResource(7, kResourceHeld, 4, 0, 4);
    board->SetPlacementContainer(1234);
    SetObjectVariable(board, "isCheckers", kTypeInt, ScriptListValue::Int(1));
    SetObjectVariable(board, "owner", kTypeInt, ScriptListValue::Int(77));
    ASSERT_EQ(AttachScript(board, "tally", 0), nullptr);
    // A value other than the initial 0: the count of 6 after one trigger below shows that the
    // running script moved over, whereas a freshly attached one would reach 1.
    Member(First(board), "count").i = 5;
    // Scheduled against the serial, and expected on the new object's own callback list afterwards.
    ASSERT_NE(ScheduleCallback(40, serial, 9, 1, nullptr), nullptr);

    CContainer* made = ConvertToContainer(*board);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(g_objectManager.FindBySerial(serial), made);
    EXPECT_EQ(made->GetSerial(), serial);
    EXPECT_EQ(made->GetType(), kPlainItem);
    EXPECT_EQ(made->GetHue(), 33);
    EXPECT_EQ(made->GetStatus(), kStatusHidden);
    EXPECT_EQ(made->GetDecayCount(), 2);
    EXPECT_EQ(made->GetResourceAmount(7), 4);
    ASSERT_NE(made->GetPlacement(), nullptr);
    EXPECT_EQ(made->GetPlacement()->lastContainer, 1234u);

    EXPECT_EQ(made->GetContainer(), bag);
    EXPECT_EQ(made->GetLocation(), Location(30, 40, 0));
    EXPECT_EQ(ChildSerials(*bag), order) << "the same place among its siblings";
    EXPECT_EQ(bag->GetContentWeight(), bagWeight);

    s32 value = 0;
    EXPECT_TRUE(ObjVars::GetInt(made->ScriptAttachments(), "isCheckers", value));
    EXPECT_TRUE(ObjVars::GetInt(made->ScriptAttachments(), "owner", value));
    EXPECT_EQ(value, 77);
    EXPECT_TRUE(HasCallback(made->TimedCallbacks(), 9, 1));
    // The script kept its member and still answers the object's triggers.
    TriggerArgs args;
    args.serial = 1;
    GetTriggerServices().SendTrigger(made, kTriggerUse, args);
    EXPECT_EQ(MemberInt(First(made), "count"), 6);
    // The script's link to its object must also lead to the container, or it would act on an item
    // that has been replaced.
    EXPECT_EQ(First(made)->GetObjectSerial(), serial);
}

TEST_F(ContainerConversion, InTheWorldItStandsWhereTheItemStood) {
    CItem* item = PlacedItem(12, 14, 3);
    const u32 serial = item->GetSerial();
    CContainer* made = ConvertToContainer(*item);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(g_objectManager.FindBySerial(serial), made);
    EXPECT_FALSE(made->IsDetached());
    EXPECT_EQ(made->GetContainer(), nullptr);
    EXPECT_EQ(made->GetLocation(), Location(12, 14, 3));
    std::vector<CItem*> there;
    g_sectorGrid.CollectObjectsAt(there, Location(12, 14, 3));
    // The cell must hold the container and nothing else; a leftover sector entry would still point
    // at the old item.
    EXPECT_EQ(there, std::vector<CItem*>{made}) << "the item is gone from the cell";
}

TEST_F(ContainerConversion, AContainerStaysAndAWornItemIsLeftAsItWas) {
    CItem* bag = g_objectManager.CreateContainer(kBag);
    EXPECT_EQ(ConvertToContainer(*bag), bag->AsContainer());
    CMobile* wearer = new CMobile;
    wearer->PlaceInWorld(Location(5, 5, 0));
    CItem* ring = NewItem();
    ASSERT_TRUE(ring->EquipOn(wearer, 3));
    // Null means the conversion was refused and nothing was touched: the ring is still on layer 3
    // and still a plain item.
    EXPECT_EQ(ConvertToContainer(*ring), nullptr);
    EXPECT_EQ(wearer->GetLayer(3), ring);
    EXPECT_FALSE(ring->IsContainer());
}

}  // namespace
