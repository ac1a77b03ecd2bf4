/*
 * Builds a table that pairs packet ids with closures that write such a packet and with the length
 * to expect of it. SetUp makes the few world objects that some builders read, and the members
 * below hold the remaining arguments that are too large or too long-lived to write in a row.
 * Samples() then returns the rows without building anything; bytes appear when a test hands a
 * PacketWriter to a row's build. The closures reach the fixture through its this pointer, so they
 * have to run after SetUp and before TearDown, within the same test.
 */
#pragma once
// One packet from every server builder, with typical values, for the tests that check them all
// at once (the server's own table, and the client's). The builders take world objects, so the
// samples live in a fixture with a small world.
#include <functional>
#include <string>
#include <vector>

#include "core/packet_writer.h"
#include "platform/types.h"
#include "server/net/packets/board_packets.h"
#include "server/net/packets/container_packets.h"
#include "server/net/packets/data_packets.h"
#include "server/net/packets/effect_packets.h"
#include "server/net/packets/map_packets.h"
#include "server/net/packets/object_packets.h"
#include "server/net/packets/text_packets.h"
#include "server/net/speech/unicode_speech.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/world/world_test_support.h"

// One row of the table: which packet, how to write it, and how long it should be. A test can loop
// over rows without knowing the arguments of any builder, because each closure hides them behind
// the same signature.
struct ServerPacketSample {
    // The packet's id, not a key of the table: 0x11, 0x1C, 0x36, 0x3A and 0x71 stand in several
    // rows, so a map by id would lose forms.
    u8 id;
    // Writes the packet into the caller's writer and passes on the builder's own bool, so a caller
    // should check the result before it looks at the bytes. The writer's buffer is the caller's
    // and must have room for the largest row tested.
    std::function<bool(PacketWriter&)> build;
    // Zero is a marker and not a length, so a check of written size against this field has to pass
    // such rows by.
    size_t stated;  // the builder's length constant; 0 when it has only a maximum
};

// The world objects are shared by the rows: one item is at once a worn item, a corpse's slot and a
// board message. A change to an object for the sake of one row therefore changes the bytes of the
// others that read it.
class ServerPacketSamplesTest : public WorldTest {
protected:
    // The order matters: the base makes the world, then the objects are created in it, and the
    // player must exist before the item can be put on him.
    void SetUp() override {
        WorldTest::SetUp();
        item = PlacedItem(5, 6, 0);
        // 0x21 is 33, a hue other than 0, so a builder that writes the item's hue has a value that
        // differs from an untouched field.
        item->SetHue(0x21);
        bag = g_objectManager.CreateContainer(kBag)->AsContainer();
        // The 0x25 row dereferences the bag's first child, so the bag may not stay empty. Two
        // items at different places also make the rows that list the bag's contents go round more
        // than once.
        NewItem()->AddToContainer(bag, Location(1, 1, 0));
        NewItem()->AddToContainer(bag, Location(2, 2, 0));
        player = new CPlayer;
        player->SetBodyType(400);
        player->PlaceInWorld(Location(8, 8, 0));
        // The item goes from the ground to the player here, on layer 5, the same number the 0x2E
        // row passes to BuildWornItemPacket. Change both together, or the packet will state
        // another layer than the item is worn on.
        item->EquipOn(player, 5);
        // One slot filled and the rest null gives the corpse equipment row both cases in one
        // packet. The index 3 is a place in this array and has no tie to layer 5 above.
        slots[3] = item;
        // The cast is unchecked: it holds only while the item made for kMapGraphic really is a
        // CMapItem. With a graphic that makes a plain item, the next line would be undefined
        // behaviour.
        map = static_cast<CMapItem*>(NewItem(kMapGraphic));
        // Six different numbers, so that two extents written in the wrong order would show in the
        // bytes.
        map->SetExtents({1, 2, 3, 4, 5, 6});
        // Assigns over the one default entry the member was created with; index 0 exists only
        // because layout starts with a size of 1.
        layout[0] = {GumpEntry::Kind::kNarrow, "{page 0}", {}};
    }
    // Prepares the shared item for the end of the world, then lets the base take the world down.
    void TearDown() override {
        // The OR keeps the status bits the item already has and adds the no-triggers one. It has
        // to come before the base's TearDown, since the item may no longer exist after it.
        item->SetStatus(item->GetStatus() | kStatusNoTriggers);
        WorldTest::TearDown();
    }

    // Every builder once (a few twice, in their other forms).
    std::vector<ServerPacketSample> Samples() {
        // In a member function [&] captures the this pointer, not copies of the members, so a
        // closure reads item, bag, status and the rest at the moment it is called. A test may
        // change a member between two calls and see it in the second packet, but the returned
        // vector must not outlive the fixture.
        return {
            // Objects and mobiles.
            {0x1A, [&](PacketWriter& w) { return BuildObjectInfoPacket(w, *item, values); }, 0},
            {0x1B, [&](PacketWriter& w) { return BuildLoginConfirmPacket(w, *player, 2); },
             kLoginConfirmLength},
            {0x1D, [&](PacketWriter& w) { return BuildDeleteObjectPacket(w, 1); },
             kDeleteObjectLength},
            {0x20, [&](PacketWriter& w) { return BuildPlayerUpdatePacket(w, *player, 2); },
             kPlayerUpdateLength},
            {0x21, [&](PacketWriter& w) { return BuildMoveRejectPacket(w, 1, 2, 3, 4, 5); },
             kMoveRejectLength},
            {0x22, [&](PacketWriter& w) { return BuildMoveAckPacket(w, 1, 1); }, kMoveAckLength},
            {0x77, [&](PacketWriter& w) { return BuildMobileUpdatePacket(w, *player, 2, 1); },
             kMobileUpdateLength},
            {0x78, [&](PacketWriter& w) { return BuildMobileIncomingPacket(w, *player, 2, 1); }, 0},
            {0x2E, [&](PacketWriter& w) { return BuildWornItemPacket(w, *item, *player, 5); },
             kWornItemLength},
            {0x89, [&](PacketWriter& w) { return BuildCorpseEquipmentPacket(w, 9, slots); }, 0},
            {0xAF, [&](PacketWriter& w) { return BuildMobileDeathPacket(w, 1, 2, 0); },
             kMobileDeathLength},
            {0x11, [&](PacketWriter& w) { return BuildStatusPacket(w, *player, true, status); },
             kMaxStatusLength},
            {0x11, [&](PacketWriter& w) { return BuildStatusPacket(w, *player, false, status); },
             0},
            {0x2D, [&](PacketWriter& w) { return BuildFullStatsPacket(w, 1, status.vitals); },
             kFullStatsLength},
            {0xA1, [&](PacketWriter& w) { return BuildHitsPacket(w, 1, 2, 3); }, kStatBarLength},
            {0xA2, [&](PacketWriter& w) { return BuildManaPacket(w, 1, 2, 3); }, kStatBarLength},
            {0xA3, [&](PacketWriter& w) { return BuildFatiguePacket(w, 1, 2, 3); }, kStatBarLength},
            {0x3A, [&](PacketWriter& w) { return BuildSkillNamesPacket(w, 1, skills); }, 0},
            {0x3A,
             [&](PacketWriter& w) {
                 // The braced list is a temporary that lives until the call ends, long enough for
                 // the builder to read it. The same holds for the other lists written in place in
                 // these rows.
                 return BuildSkillListPacket(w, 0, {1, 2});
             },
             0},
            {0x3A, [&](PacketWriter& w) { return BuildSkillUpdatePacket(w, 1, 2); },
             kSkillUpdateLength},
            {0x88, [&](PacketWriter& w) { return BuildPaperdollPacket(w, 1, "the Brave", 0); },
             kPaperdollLength},
            // Containers, items, trade, shops, maps.
            {0x24, [&](PacketWriter& w) { return BuildOpenGumpPacket(w, 1, 0x3C); },
             kOpenGumpLength},
            {0x25,
             [&](PacketWriter& w) {
                 // Takes the item and its container separately, so the pair must match: the child
                 // comes from the same bag that is passed after it.
                 return BuildContainerItemPacket(w, *bag->GetFirstChild(), *bag, values);
             },
             kContainerItemLength},
            {0x3C,
             [&](PacketWriter& w) {
                 // The same bag as the row above, now as a whole, so the length depends on how
                 // many items SetUp put in it.
                 return BuildContainerContentsPacket(w, *bag, false, false, values);
             },
             0},
            {0x23, [&](PacketWriter& w) { return BuildDragEffectPacket(w, DragEffect{}); },
             kDragEffectLength},
            {0x27, [&](PacketWriter& w) { return BuildPickUpRejectPacket(w, 1); },
             kPickUpRejectLength},
            {0x28, [&](PacketWriter& w) { return BuildDropRejectPacket(w, 1, 2); },
             kDropRejectLength},
            {0x29, [&](PacketWriter& w) { return BuildDropAcceptPacket(w); }, kDropAcceptLength},
            {0x2A, [&](PacketWriter& w) { return BuildObjectSignalPacket(w, 1); },
             kObjectSignalLength},
            {0x6F, [&](PacketWriter& w) { return BuildSecureTradePacket(w, 0, 1, 2, 3, "Ayla"); },
             kMaxSecureTradeLength},
            {0x74,
             [&](PacketWriter& w) {
                 // The callback answers 5 for whichever item it is asked about, so both items of
                 // the bag get the same figure and no shop is needed.
                 return BuildShopListPacket(
                     w, *bag, 100, false, [](const CItem&) { return 5; }, values);
             },
             0},
            {0x9E,
             [&](PacketWriter& w) {
                 // The outer braces are the list and the inner ones its single entry, with a
                 // different number in each field so that swapped fields can be told apart.
                 return BuildSellListPacket(w, 1, {{2, 3, 4, 5, 6, "ore"}});
             },
             0},
            {0x3B, [&](PacketWriter& w) { return BuildShopClosePacket(w, 1, 0); },
             kShopCloseLength},
            {0x90, [&](PacketWriter& w) { return BuildMapDisplayPacket(w, *map); },
             kMapDetailsLength},
            {0x56, [&](PacketWriter& w) { return BuildMapPinPacket(w, 1, 5, 0, 0, 0); },
             kCoursePinLength},
            // Bulletin boards.
            {0x71, [&](PacketWriter& w) { return BuildBoardOpenPacket(w, *bag); },
             kBoardOpenLength},
            {0x71,
             [&](PacketWriter& w) {
                 // An ordinary item serves as the message. This row and the next differ only in
                 // the form asked for, and both share id 0x71 with the board's opening.
                 return BuildBoardMessagePacket(w, *item, BoardMessageForm::kSummary);
             },
             0},
            {0x71,
             [&](PacketWriter& w) {
                 // The full form of the same message, kept as a row of its own because one builder
                 // writes both forms.
                 return BuildBoardMessagePacket(w, *item, BoardMessageForm::kFull);
             },
             0},
            // Text, dialogs, menus, targets, gumps.
            {0x1C,
             [&](PacketWriter& w) {
                 // Here the speaker is a world object, handed over as a pointer.
                 return BuildTextMessagePacket(w, player, 0, "hi", 0, 3, false);
             },
             0},
            {0x1C,
             [&](PacketWriter& w) {
                 // The same packet id with the speaker given as bare values, a serial, a name and
                 // so on, so this row needs no object in the world.
                 return BuildTextMessageFromPacket(w, 1, 2, "n", 0, "hi", 0, 3);
             },
             0},
            {0xAB,
             [&](PacketWriter& w) { return BuildStringQueryPacket(w, 1, 2, "p", 0, 0, 9, "d"); },
             0},
            {0x9A, [&](PacketWriter& w) { return BuildTextEntryPacket(w, 1, 2, 3, "p"); }, 0},
            {0xA5, [&](PacketWriter& w) { return BuildWebBrowsePacket(w, "http://x"); }, 0},
            {0xA6, [&](PacketWriter& w) { return BuildNoticePacket(w, kNoticeUpdate, 0, &update); },
             0},
            {0x7C, [&](PacketWriter& w) { return BuildMenuPacket(w, 1, 2, "t", menu); }, 0},
            {0x6C, [&](PacketWriter& w) { return BuildTargetCursorPacket(w, 1, 2, 0); },
             kTargetCursorLength},
            {0x99, [&](PacketWriter& w) { return BuildMultiTargetPacket(w, 1, four); },
             kMultiTargetLength},
            {0xB4,
             [&](PacketWriter& w) {
                 // Two listed values after four single ones; the length is left at 0 because the
                 // packet carries a list.
                 return BuildObjectListTargetPacket(w, 1, 2, 3, 4, {5, 6});
             },
             0},
            {0x95, [&](PacketWriter& w) { return BuildHuePickerPacket(w, 1, 2, 3); },
             kHuePickerLength},
            {0xB0,
             [&](PacketWriter& w) { return BuildGenericGumpPacket(w, 1, 2, 3, 4, layout, layout); },
             0},
            {0x98, [&](PacketWriter& w) { return BuildNameAnswerPacket(w, *player, 1); },
             kNameAnswerLength},
            {0x8B, [&](PacketWriter& w) { return BuildSignGumpPacket(w, 1, 2, "a", "b"); }, 0},
            {0x7B, [&](PacketWriter& w) { return BuildSequencePacket(w, 1); }, kSequenceLength},
            {0x9C, [&](PacketWriter& w) { return BuildGmRequestPacket(w, 1, 2, 3, "n", "f", "t"); },
             kGmRequestLength},
            // Effects, sound, light, weather, combat, connection.
            {0x70, [&](PacketWriter& w) { return BuildGraphicEffectPacket(w, GraphicEffect{}); },
             kGraphicEffectLength},
            {0x6E, [&](PacketWriter& w) { return BuildAnimationPacket(w, 1, 2, 3, 4, 5, 6, 7); },
             kAnimationLength},
            {0x54, [&](PacketWriter& w) { return BuildSoundPacket(w, 1, 2, 0, Location(1, 2, 3)); },
             kSoundLength},
            {0x6D, [&](PacketWriter& w) { return BuildMusicPacket(w, 3); }, kMusicLength},
            {0x4E, [&](PacketWriter& w) { return BuildPersonalLightPacket(w, 1, 2); },
             kPersonalLightLength},
            {0x4F, [&](PacketWriter& w) { return BuildGlobalLightPacket(w, 2); },
             kGlobalLightLength},
            {0x65, [&](PacketWriter& w) { return BuildWeatherPacket(w, 254, 0, 20); },
             kWeatherLength},
            {0x5B, [&](PacketWriter& w) { return BuildTimePacket(w, 1, 2, 3); }, kTimeLength},
            {0x63, [&](PacketWriter& w) { return BuildServerStatusPacket(w, 1, 1, 5, 0); },
             kServerStatusLength},
            {0x2F, [&](PacketWriter& w) { return BuildSwingPacket(w, 0, 1, 2); }, kSwingLength},
            {0x30, [&](PacketWriter& w) { return BuildAttackOkPacket(w, 1); }, kAttackOkLength},
            {0x31, [&](PacketWriter& w) { return BuildAttackEndedPacket(w); }, kAttackEndedLength},
            {0xAA, [&](PacketWriter& w) { return BuildCombatTargetPacket(w, 1); },
             kCombatTargetLength},
            {0x72, [&](PacketWriter& w) { return BuildWarModePacket(w, 1, 0, 0x32, 0); },
             kWarModeLength},
            {0x2C, [&](PacketWriter& w) { return BuildDeathStatusPacket(w, 0); },
             kDeathStatusLength},
            {0x2B, [&](PacketWriter& w) { return BuildGodModePacket(w, true); }, kGodModeLength},
            {0x55, [&](PacketWriter& w) { return BuildLoginCompletePacket(w); },
             kLoginCompleteLength},
            {0x33, [&](PacketWriter& w) { return BuildPausePacket(w, 1); }, kOneByteSignalLength},
            {0x73, [&](PacketWriter& w) { return BuildPingPacket(w, 1); }, kOneByteSignalLength},
            {0x97, [&](PacketWriter& w) { return BuildSignal97Packet(w, 1); },
             kOneByteSignalLength},
            {0x32, [&](PacketWriter& w) { return BuildPlayerSignalPacket(w, 1); },
             kOneByteSignalLength},
            {0x45, [&](PacketWriter& w) { return BuildWeaponSignalPacket(w, 1); },
             kWeaponSignalLength},
            {0x5C, [&](PacketWriter& w) { return BuildEditRefreshPacket(w); }, kEditRefreshLength},
            {0x39, [&](PacketWriter& w) { return BuildGroupNoticePacket(w, 1, 2); },
             kGroupNoticeLength},
            {0x6A, [&](PacketWriter& w) { return BuildFriendStatusPacket(w, 1, false); },
             kFriendStatusLength},
            {0x69,
             [&](PacketWriter& w) {
                 // One friend inside a list: the inner braces are the entry, the outer ones the
                 // list.
                 return BuildFriendListPacket(w, 2, {{true, "a", 1, true}});
             },
             0},
            // Data updates, resources, account answers.
            {0x3F, [&](PacketWriter& w) { return BuildStaticsBlockPacket(w, 0); }, 0},
            {0x40, [&](PacketWriter& w) { return BuildTerrainBlockPacket(w, 0); },
             kTerrainBlockLength},
            {0x41, [&](PacketWriter& w) { return BuildTileDataPacket(w, 600); },
             kMaxTileDataLength},
            {0x42, [&](PacketWriter& w) { return BuildRawDataPacket(w, 1, 2, block, 10); }, 0},
            {0x43, [&](PacketWriter& w) { return BuildAnimDataPacket(w, 1, 0, 1); },
             kAnimDataLength},
            {0x44, [&](PacketWriter& w) { return BuildHueBlockPacket(w, 1); }, kHueBlockLength},
            {0x57, [&](PacketWriter& w) { return BuildRegionPacket(w, RegionFields{}); },
             kRegionLength},
            {0x92,
             [&](PacketWriter& w) {
                 // Passes a bare pointer with its size, so the two must come from the same vector;
                 // multi holds bytes, so size() is 24 bytes.
                 return BuildMultiDataPacket(w, 1, multi.data(), multi.size());
             },
             0},
            {0x14, [&](PacketWriter& w) { return BuildTerrainCellPacket(w, 1, 2, 3); },
             kTerrainCellLength},
            {0x35, [&](PacketWriter& w) { return BuildResourceTypePacket(w, &resourceType); },
             kResourceTypeLength},
            {0x36, [&](PacketWriter& w) { return BuildResourceEntryPacket(w, 1, true, 1, entry); },
             kResourceEntryLength},
            {0x36, [&](PacketWriter& w) { return BuildGraphicResourcePacket(w, 1, 0, nullptr); },
             kGraphicResourceHeaderLength},
            {0x36, [&](PacketWriter& w) { return BuildGraphicResourcePacket(w, 1, 1, &entry); },
             kGraphicResourceEntryLength},
            {0x3E, [&](PacketWriter& w) { return BuildNineValuesPacket(w, nine); },
             kNineValuesLength},
            {0x50, [&](PacketWriter& w) { return BuildValueBlockPacket(w, 1, block); },
             kValueBlockLength},
            {0x51, [&](PacketWriter& w) { return BuildTextPacket51(w, "t"); }, 0},
            {0x94, [&](PacketWriter& w) { return BuildRecordTextPacket(w, 1, true, "t"); }, 0},
            {0x15, [&](PacketWriter& w) { return BuildTwoValuesPacket(w, 1, 2); },
             kTwoValuesLength},
            {0x38, [&](PacketWriter& w) { return BuildThreeWordsPacket(w, 1, 2, 3); },
             kThreeWordsLength},
            {0x1E, [&](PacketWriter& w) { return BuildWordAndBytePacket(w, 1, 2); },
             kWordAndByteLength},
            {0x3D, [&](PacketWriter& w) { return BuildOneByte3DPacket(w, 1); }, kOneByte3DLength},
            {0x82, [&](PacketWriter& w) { return BuildAccountRefusedPacket(w, 1); },
             kAccountRefusedLength},
            {0x85, [&](PacketWriter& w) { return BuildDeleteResultPacket(w, 1); },
             kDeleteResultLength},
            {0x86,
             [&](PacketWriter& w) {
                 // Unlike the friend list, this row passes a list and still states a fixed length,
                 // so it also checks that one entry does not shorten the packet.
                 return BuildAccountCharactersPacket(w, {{"a", "b"}});
             },
             kAccountCharactersLength},
            {0x8C, [&](PacketWriter& w) { return BuildServerAddressPacket(w, 2593, 7); },
             kServerAddressLength},
            // Unicode speech.
            {0xAE,
             [&](PacketWriter& w) {
                 // The u prefix makes a UTF-16 literal, unlike the plain "hi" of the 0x1C rows.
                 return BuildUnicodeSpeechPacket(w, player, 0, u"hi", 0, 3, 0, false);
             },
             0},
        };
    }

    // Set in SetUp; read by the 0x1A, 0x2E and 0x71 message rows directly and by the 0x89 row
    // through slots.
    CItem* item = nullptr;
    // Never placed on the ground; it serves as container, shop stock and bulletin board in turn.
    CContainer* bag = nullptr;
    CMapItem* map = nullptr;  // its extents 1 to 6
    // Wears item, and is the mobile of the status, update and name rows as well as the speaker of
    // the text rows.
    CPlayer* player = nullptr;
    // Stands in for the lookups that the item and container builders make about an item, so those
    // rows do not depend on real item data.
    FakeItemValues values;
    // Left at its defaults. Both status rows take it whole, while the 0x2D row takes only its
    // vitals.
    MobileStatusValues status;
    // Null means an empty slot. The array borrows its pointers from the world and owns nothing.
    CItem* slots[kCorpseSlotCount] = {};
    const std::vector<SkillNameEntry> skills = {{true, true, "Alchemy"}};
    // The second entry has a null text on purpose of coverage: the menu builder meets an entry
    // without a name as well as one with it.
    const std::vector<MenuEntry> menu = {{1, 2, "a"}, {3, 4, nullptr}};
    // The parentheses ask for a count, one default entry, which SetUp fills in. The 0xB0 row
    // passes this vector for both of its list arguments.
    std::vector<GumpEntry> layout = std::vector<GumpEntry>(1);
    // A member and not a literal in the row, because the notice builder takes the address of a
    // string.
    const std::string update = "3\nnews\n";
    // Count and value: 24 bytes, each 1. Written with braces, {24, 1} would be a vector of just
    // two bytes.
    const std::vector<u8> multi = std::vector<u8>(24, 1);
    const ResourceTypeFields resourceType{};
    // Serves two of the 0x36 forms, by reference for the resource entry and by address for the
    // graphic resource; the header form passes a null pointer and a count of 0 instead.
    const ResourceEntryFields entry{};
    const u32 nine[9] = {};
    // Shared by two rows: the 0x50 row hands over the block alone, the 0x42 row adds 10 as its
    // last argument, which stays within the 76 bytes.
    const u8 block[76] = {};
    const int six[6] = {};
    const int four[4] = {};
};
