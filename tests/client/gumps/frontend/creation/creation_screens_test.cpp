// The character-creation screens driven with the mouse and the keyboard: professions and the
// attribute and skill sliders, the skill choosers, the appearance screen's sex, styles and
// hues, the city choice, and the create request they send.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "client/data/pictures/gump_art.h"
#include "client/data/skills/client_skill_table.h"
#include "client/data/tables/hue_table.h"
#include "client/data/tables/tile_data.h"
#include "client/gumps/framework/controls/dumb_gump.h"
#include "client/gumps/framework/controls/scroll_choice_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/frontend/creation/char_creation_gump.h"
#include "client/gumps/frontend/creation/char_stat_gump.h"
#include "client/gumps/frontend/creation/city_choice_gump.h"
#include "client/gumps/frontend/creation/creation_parts.h"
#include "client/gumps/frontend/creation/init_skill_gump.h"
#include "client/gumps/frontend/creation/profession_presets.h"
#include "client/gumps/frontend/flow/link_login_actions.h"
#include "client/gumps/frontend/flow/screen_flow.h"
#include "core/process_link.h"
#include "golden_frame.h"
#include "screen_rects.h"
#include "tests/client/data/pictures/pixel_format_scope.h"
#include "tests/client/data/skills/skill_files.h"
#include "tests/client/gumps/frontend/login_screens_fixture.h"
#include "tests/client/net/link_fixture.h"
#include "tests/client/render/world_view_ring.h"
#include "tools/content_builder/map_files.h"
#include "tools/content_builder/skill_names.h"
#include "tools/content_builder/tile_set.h"

namespace {


// The demo's hair and beard graphics with their animation numbers in the tile data, as the
// demo's tiledata.mul holds them.
void PutWornAnimations() {
    // A patch replaces a whole group of tiles, so each pass rebuilds the group from the records
    // now in the table and changes one animation number. The neighbours in the group are written
    // back as they were.
    for (const WornAnimation& w : DemoWornAnimations()) {
        const int block = w.graphic / kTileGroupSize;
        std::vector<u8> bytes(kStaticBlockBytes, 0);
        for (int i = 0; i < kTileGroupSize; ++i) {
            StaticTileRecord tile = TheClientTileData().Static(block * kTileGroupSize + i);
            if (block * kTileGroupSize + i == w.graphic) tile.animation = w.animation;
            // The four bytes before the records are the group's header, left at zero.
            WriteStaticTileRecord(tile, bytes.data() + 4 + i * kStaticRecordSize);
        }
        // Static groups are numbered after the 512 land groups, so static group 0 is block 512.
        TheClientTileData().ApplyPatchBlock(static_cast<u32>(512 + block), bytes.data(),
                                            bytes.size());
    }
}

// Skin groups starting at these offsets of the skin list.
const std::vector<int> kSkinStarts = {0, 8, 20, 33, 41};

// Walks the creation screens as a player would. StartCreation opens the stat screen, ToAppearance
// goes on through the skills, and ToCityChoice reaches the last screen. The skin groups and the
// server address belong to the whole process, so they are saved in SetUp and put back in TearDown.
class CreationScreensTest : public LoginScreensTest {
protected:
    // The base runs first: the fonts, skin groups and address set here must come after whatever it
    // sets up.
    void SetUp() override {
        LoginScreensTest::SetUp();
        // The generated fonts, so the goldens show the texts the player reads.
        const std::vector<u8>& fonts = BuiltFontAndGumpFiles().at("fonts.mul");
        // Text sizes depend on the loaded font, so the fit checks and the golden frames both rest
        // on this load.
        GetFontTable().LoadBytes(fonts.data(), fonts.size());
        savedSkin_ = TheHueTable().skinGroups;
        TheHueTable().skinGroups.starts = kSkinStarts;
        savedAddress_ = ClientServerAddress.load();
        // With no address the city screen does not take the server for the standalone one; tests
        // that want that name store 0x7F000001 before the screen opens.
        ClientServerAddress.store(0);
    }
    // Undone in the reverse order of SetUp, with the base last.
    void TearDown() override {
        ClientServerAddress.store(savedAddress_);
        TheHueTable().skinGroups = savedSkin_;
        LoginScreensTest::TearDown();
    }

    // These four accessors read the desktop's own pointers at each call. A cast of null stays
    // null, so a test can tell a deleted screen (null) from a hidden one (not null, visible
    // false).
    static CCharStatGump* Stat() { return static_cast<CCharStatGump*>(D().charStatGump); }
    static CInitSkillGump* Skills() { return static_cast<CInitSkillGump*>(D().initialSkillGump); }
    static CCharCreationGump* Look() {
        return static_cast<CCharCreationGump*>(D().charCreationGump);
    }
    static CCityChoiceGump* City() { return static_cast<CCityChoiceGump*>(D().cityChoiceGump); }

    // The list with these characters, then New with the random draw picking `startIndex` of
    // the five start professions.
    CCharStatGump* StartCreation(int startIndex = 0,
                                 const std::vector<std::pair<std::string, int>>& chars = {}) {
        // The draw is scripted before the click, because pressing New is what uses it. The index
        // runs from 0 to 4.
        host.scripted = {startIndex};
        CLoginGump* list = ShowList(chars);
        // Buttons are found by their art number, so a test does not depend on where a button
        // stands.
        ClickOn(ButtonWithArt(list, 1107));
        return Stat();
    }
    // Through the name check to the skill screen, then on to the appearance screen.
    CCharCreationGump* ToAppearance(const std::string& name = "Tamsin") {
        // A stat screen that is already open is kept, so a test can call StartCreation first with
        // its own profession or characters and then walk on from there.
        if (Stat() == nullptr) StartCreation();
        ClickOn(Stat()->nameField);
        Type(name);
        // Return in the name field acts as Next: it runs the name check and, if the name passes,
        // brings up the skill screen that the following click needs.
        Type("\r");
        ClickOn(ButtonWithArt(Skills(), 1232));
        return Look();
    }
    // Goes by way of ToAppearance with its default name, so a request sent from here carries
    // "Tamsin".
    CCityChoiceGump* ToCityChoice() {
        ToAppearance();
        ClickOn(ButtonWithArt(Look(), 1268));
        return City();
    }
    // The fraction says where along the track to press: 0/1 is the left end, 1/2 the middle and
    // 1/1 the right end.
    static void PressTrack(CThumbGump* thumb, int numerator, int denominator) {
        screen_input::PressTrack(thumb, numerator, denominator);
    }
    static std::array<int, 3> Numbers(CInputControlGump* const fields[3]) {
        return {fields[0]->number, fields[1]->number, fields[2]->number};
    }
    static CScrollChoiceGump* Chooser() { return screen_input::Chooser(); }
    // ASSERT_TRUE leaves the function it stands in, so a row that cannot be picked records a fatal
    // failure but the calling test runs on to its own checks.
    static void PickRow(int row) { ASSERT_TRUE(screen_input::PickRow(row)); }
    // A new creation up to the city choice; the server field's text.
    std::string ToCityChoiceAgain() {
        StartCreation();
        ToCityChoice();
        return City() != nullptr ? City()->serverField->Text() : "<none>";
    }

    // Built with the fixture object, before SetUp runs, from the same demo skills that the tests
    // compare names and numbers with.
    SkillFiles skills{BuildDemoSkillRecords()};

private:
    HueGroups savedSkin_;
    u32 savedAddress_ = 0;
};

TEST(ProfessionPresets, WeightsScaleToTheListedAttributes) {
    // Indexed by profession id less one, as ids start at 1: id 5 is the fifth row, 32/16/17. Every
    // row adds up to 65.
    const std::array<int, 3> expected[kProfessionCount] = {
        {13, 19, 33}, {16, 16, 33}, {13, 22, 30}, {13, 29, 23}, {32, 16, 17},
        {16, 32, 17}, {13, 19, 33}, {21, 21, 23}, {13, 26, 26}, {13, 32, 20},
        {13, 26, 26}, {13, 19, 33}, {24, 25, 16}, {16, 16, 33},
    };
    for (const ProfessionPreset& p : ProfessionPresets()) {
        // Names the profession in the failure message, since all of them share the same two
        // checks.
        SCOPED_TRACE(p.name);
        const std::array<int, 3> a = ScaleProfessionWeights(p.weights);
        EXPECT_EQ(a, expected[p.id - 1]);
        EXPECT_EQ(a[0] + a[1] + a[2], kAttributeTotal);
    }
    // Weights within 65 stand as they are; heavy weights never leave an attribute below 10.
    const int light[3] = {20, 20, 20}, lopsided[3] = {100, 1, 1};
    // 20/20/20 adds up to 60 and is not raised to 65. For 100/1/1, two attributes at the floor of
    // 10 leave 45 for the first, which is also the most one attribute may hold.
    EXPECT_EQ(ScaleProfessionWeights(light), (std::array<int, 3>{20, 20, 20}));
    EXPECT_EQ(ScaleProfessionWeights(lopsided), (std::array<int, 3>{45, 10, 10}));
}

TEST(CreationSliders, MovedValueIsSpreadOverTheOtherTwo) {
    // One slider move: the three values before it, the index of the moved slider, the value it is
    // moved to and all three values after it. Attributes share 65 points within 10 to 45 each;
    // skills share 100 points within 0 to 50.
    struct Case {
        bool skills;
        std::array<int, 3> start;
        int moved, value;
        std::array<int, 3> result;
    };
    // The other two sliders take or give half each, and an odd point goes to the later one. What
    // one of them cannot take or give falls to the other: raising 13/19/33 to 45 needs 32 points,
    // of which dexterity has 9 to give and intelligence gives the other 23.
    const Case cases[] = {
        {false, {21, 21, 23}, 0, 10, {10, 26, 29}},  // 11 points: 5 and 6
        {false, {13, 19, 33}, 0, 45, {45, 10, 10}},  // dexterity stops at 10
        {false, {13, 19, 33}, 2, 10, {24, 31, 10}},  // 23 points: 11 and 12
        {false, {45, 10, 10}, 1, 10, {45, 10, 10}},  // nothing to spread
        {false, {10, 45, 10}, 0, 45, {45, 10, 10}},  // dexterity gives all 35
        {true, {34, 33, 33}, 0, 50, {50, 25, 25}},
        {true, {50, 50, 0}, 2, 0, {50, 50, 0}},
        {true, {50, 25, 25}, 0, 0, {0, 50, 50}},
        {true, {0, 50, 50}, 1, 20, {30, 20, 50}},  // skill 3 is full: skill 1 takes all 30
    };
    for (const Case& c : cases) {
        // A copy, because the balancing changes the array in place and the trace message still
        // needs the start values.
        std::array<int, 3> v = c.start;
        if (c.skills)
            BalanceSkillValues(v, c.moved, c.value);
        else
            BalanceAttributes(v, c.moved, c.value);
        SCOPED_TRACE(std::to_string(c.start[0]) + "/" + std::to_string(c.start[1]) + "/" +
                     std::to_string(c.start[2]) + " moved " + std::to_string(c.moved));
        EXPECT_EQ(v, c.result);
    }
    // Every move from every start keeps the totals and the limits.
    for (int s = 10; s <= 45; ++s)
        for (int d = 10; d <= 45; ++d) {
            // The third attribute follows from the other two; starts that would put it outside 10
            // to 45 cannot occur and are skipped.
            const int i = 65 - s - d;
            if (i < 10 || i > 45) continue;
            for (int moved = 0; moved < 3; ++moved)
                for (int value = 10; value <= 45; ++value) {
                    std::array<int, 3> v = {s, d, i};
                    BalanceAttributes(v, moved, value);
                    // Fatal on purpose: there are 666 valid starts, 3 sliders and 36 values, so
                    // 71,928 moves, and a broken rule would otherwise fill the log.
                    ASSERT_EQ(v[0] + v[1] + v[2], 65);
                    for (int x : v)
                        ASSERT_TRUE(x >= 10 && x <= 45);
                }
        }
}

TEST_F(CreationScreensTest, NewStartsWithOneOfFiveProfessionsAndItsSkills) {
    // In the order of the random draw: draw 0 gives profession 5 and draw 2 gives profession 8,
    // with 21/21/23.
    const struct {
        int id;
        std::array<int, 3> attributes;
    } starts[] = {{5, {32, 16, 17}},
                  {6, {16, 32, 17}},
                  {8, {21, 21, 23}},
                  {13, {24, 25, 16}},
                  {14, {16, 16, 33}}};
    for (int draw = 0; draw < 5; ++draw) {
        SCOPED_TRACE(draw);
        // Each draw begins on an empty desktop, so the screens of the previous draw cannot answer
        // for this one.
        D().DeleteAllGumps();
        CCharStatGump* stat = StartCreation(draw);
        ASSERT_NE(stat, nullptr);
        // The character list is hidden, not deleted, so that cancelling the creation can show it
        // again.
        EXPECT_FALSE(D().loginGump->visible);
        EXPECT_EQ(stat->professionField->number, starts[draw].id);
        EXPECT_EQ(Numbers(stat->attributeFields), starts[draw].attributes);
        // The right column repeats the attributes in the sliders' order.
        EXPECT_EQ(Numbers(stat->derivedFields), starts[draw].attributes);
        const ProfessionPreset* p = FindProfession(starts[draw].id);
        // The chosen profession shows on the screen by name.
        EXPECT_EQ(stat->professionField->Text(), p->name);
        EXPECT_EQ(stat->professionField->parent, stat);
        EXPECT_TRUE(stat->professionField->visible);
        // The skill screen exists from the start and already holds the preset's skills, though it
        // stays hidden until the name check passes.
        EXPECT_EQ(Skills()->Skills(),
                  (std::array<int, 3>{p->skills[0], p->skills[1], p->skills[2]}));
        EXPECT_EQ(Skills()->skillFields[0]->Text(), DemoSkills()[p->skills[0]].name);
        EXPECT_FALSE(Skills()->visible);
        // A side picture has a visible flag of its own, so hiding the screen does not by itself
        // prove that the picture is hidden.
        EXPECT_FALSE(Skills()->pictures[0]->visible);
        EXPECT_TRUE(stat->pictures[0]->visible);
    }
}

TEST_F(CreationScreensTest, TheProfessionChooserAppliesThePickedPreset) {
    CCharStatGump* stat = StartCreation();
    // Opens the profession chooser, which is modal and hides the screen's side picture while it is
    // open.
    ClickOn(ButtonWithArt(stat, 1212));
    ASSERT_NE(Chooser(), nullptr);
    EXPECT_EQ(Chooser()->Count(), 14);
    EXPECT_FALSE(stat->pictures[0]->visible);
    ExpectChildrenInsideAndHittable(Chooser());
    // Picking a row closes the chooser and applies the whole preset at once: name, attributes,
    // skills and skill values.
    PickRow(0);  // "Alchemist"
    EXPECT_EQ(D().modalGump, nullptr);
    EXPECT_EQ(stat->professionField->number, 1);
    EXPECT_EQ(stat->professionField->Text(), "Alchemist");
    EXPECT_EQ(Numbers(stat->attributeFields), (std::array<int, 3>{13, 19, 33}));
    EXPECT_EQ(Skills()->Skills(), (std::array<int, 3>{0, 26, 36}));
    // 100 does not divide by three, and the place of the odd point differs by profession: it is on
    // the first skill here, on the third for the Warrior and on the second for the Wizard.
    EXPECT_EQ(Skills()->Values(), (std::array<int, 3>{34, 33, 33}));
    EXPECT_TRUE(stat->pictures[0]->visible);
}

TEST_F(CreationScreensTest, PressesOnTheTracksMoveTheSlidersAndKeepTheTotals) {
    CCharStatGump* stat = StartCreation(2);  // Ranger: 21/21/23
    // Strength falls from 21 to 10 and frees 11 points: dexterity takes 5 (21 to 26) and
    // intelligence 6 (23 to 29).
    PressTrack(stat->thumbs[0], 0, 1);
    EXPECT_EQ(Numbers(stat->attributeFields), (std::array<int, 3>{10, 26, 29}));
    EXPECT_EQ(Numbers(stat->derivedFields), (std::array<int, 3>{10, 26, 29}));
    // The other thumbs moved to their values; the pressed one is under the pointer.
    for (int i = 1; i < 3; ++i) {
        // The probe is a free-standing thumb on a track of the same measures. It turns a value
        // into an x: values 10 to 45 become steps 0 to 35, so 26 is step 16 of 35.
        CThumbGump probe(59, 0, false, 149, nullptr, 1209);
        EXPECT_EQ(stat->thumbs[i]->x,
                  probe.SetPosition(Numbers(stat->attributeFields)[i] - 10, 35));
    }
    EXPECT_EQ(stat->thumbs[0]->x, stat->thumbs[0]->minX);
    // Only the pressed value and the total are checked here; the table test above covers how the
    // rest is shared out.
    PressTrack(stat->thumbs[0], 1, 1);
    EXPECT_EQ(stat->attributeFields[0]->number, 45);
    const std::array<int, 3> a = Numbers(stat->attributeFields);
    EXPECT_EQ(a[0] + a[1] + a[2], 65);
    // A press that kept the mouse captured would swallow the clicks that follow.
    EXPECT_EQ(TheCursorManager().Captured(), nullptr);

    // The skill screen: 34/33/33, skill 1 to 50 takes 16 from the others.
    ClickOn(stat->nameField);
    Type("Tamsin\r");
    CInitSkillGump* skills = Skills();
    ASSERT_TRUE(skills->visible);
    const int chosen[3] = {1, 2, 3}, values[3] = {34, 33, 33};
    // Sets known skills and values, since the Ranger's own preset need not start from 34/33/33.
    skills->SetSkills(chosen, values);
    PressTrack(skills->thumbs[0], 1, 1);
    // Of the 16 points, 8 come from each of the other two: 33 less 8 is 25.
    EXPECT_EQ(skills->Values(), (std::array<int, 3>{50, 25, 25}));
    // A press beside the tracks grabs nothing.
    int sx = 10, sy = 10;
    // Turns the point (10, 10) inside the gump into screen coordinates, in place, because Click
    // works in screen coordinates.
    skills->LocalToScreen(sx, sy);
    Click(sx, sy);
    EXPECT_EQ(skills->Values(), (std::array<int, 3>{50, 25, 25}));
}

TEST_F(CreationScreensTest, NameChecksAtNext) {
    // A null notice marks a name that must pass. "A" and "Ab" stand on either side of the shortest
    // length allowed, two characters.
    const struct {
        const char* name;
        const char* notice;
    } cases[] = {
        {"", "Your character name is too short."},
        {"A", "Your character name is too short."},
        {"Lord Tamsin", "Unacceptable name."},
        {"Ab", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused name leaves its screens behind, so each case starts over on an empty desktop.
        D().DeleteAllGumps();
        CCharStatGump* stat = StartCreation();
        ClickOn(stat->nameField);
        Type(c.name);
        // Tab moves the keyboard from the name field to the password field; the check on "pw"
        // below shows that the text landed there.
        Type("\t");
        Type("pw");
        EXPECT_EQ(stat->passwordField->Text(), "pw");
        ClickOn(ButtonWithArt(stat, 1215));
        if (c.notice == nullptr) {
            EXPECT_EQ(D().noticeGump, nullptr);
            EXPECT_FALSE(stat->visible);
            EXPECT_TRUE(Skills()->visible);
            EXPECT_TRUE(Skills()->pictures[0]->visible);
            // Name and password are handed to the shared login state at this step, well before the
            // create request is sent.
            EXPECT_EQ(actions.state.playerName, c.name);
            EXPECT_EQ(actions.state.playerPassword, "pw");
            continue;
        }
        EXPECT_EQ(NoticeText(), c.notice);
        // While the notice is up the stat screen is hidden. Clicking the notice's first child
        // closes it and brings the same screen back, with the skill screen still hidden.
        EXPECT_FALSE(stat->visible);
        ClickOn(D().noticeGump->firstChild);
        EXPECT_TRUE(stat->visible);
        EXPECT_FALSE(Skills()->visible);
    }
}

TEST_F(CreationScreensTest, TheSkillChooserListsSortedNamesAndTwoOfTheSameAreRefusedAtNext) {
    StartCreation(3);  // Warrior: 4, 5, 27
    ClickOn(Stat()->nameField);
    Type("Tamsin\r");
    CInitSkillGump* skills = Skills();
    ClickOn(ButtonWithArt(skills, 1241));  // skill 2
    ASSERT_NE(Chooser(), nullptr);
    // The chooser offers every demo skill, including those already chosen; a double choice is
    // caught later, at Next.
    EXPECT_EQ(Chooser()->Count(), static_cast<int>(DemoSkills().size()));
    ExpectChildrenInsideAndHittable(Chooser());
    PickRow(0);  // the first name in byte order
    // Works out the expected first row apart from the chooser: the smallest name by byte value,
    // and the skill's number in the unsorted table. That number, not the row, is what the field
    // must hold.
    std::string first = DemoSkills()[0].name;
    int firstNumber = 0;
    for (size_t i = 0; i < DemoSkills().size(); ++i)
        if (std::string(DemoSkills()[i].name) < first) {
            first = DemoSkills()[i].name;
            firstNumber = static_cast<int>(i);
        }
    EXPECT_EQ(skills->skillFields[1]->Text(), first);
    EXPECT_EQ(skills->skillFields[1]->number, firstNumber);
    // Changing which skill stands in a place leaves its points alone: the Warrior keeps 33/33/34.
    EXPECT_EQ(skills->Values(), (std::array<int, 3>{33, 33, 34}));  // values untouched

    // The values add up to 100 and are in range, so the repeated skill 4 is the one thing wrong
    // with this choice.
    const int same[3] = {4, 4, 27}, values[3] = {40, 30, 30};
    skills->SetSkills(same, values);
    ClickOn(ButtonWithArt(skills, 1232));
    EXPECT_EQ(NoticeText(), "You have two of the same skill.");
    EXPECT_FALSE(skills->visible);
    // The appearance screen is not made until the skills pass the check, so null shows that Next
    // stopped here.
    EXPECT_EQ(Look(), nullptr);
    ClickOn(D().noticeGump->firstChild);
    EXPECT_TRUE(skills->visible);
    // The refused choice comes back unchanged, so the player can correct one field without
    // starting again.
    EXPECT_EQ(skills->Skills(), (std::array<int, 3>{4, 4, 27}));
    EXPECT_EQ(skills->Values(), (std::array<int, 3>{40, 30, 30}));
}

TEST_F(CreationScreensTest, BackAndForthKeepsChoicesAndCancelDeletesEveryCreationScreen) {
    CLoginGump* list = ShowList({{"Alda", 0}});
    // Counted with the list open and before New, so the count at the end shows whether a creation
    // screen or side picture was left behind.
    const int before = D().TopLevelCount();
    host.scripted = {0};
    ClickOn(ButtonWithArt(list, 1107));
    // The stat screen is already open, so this walks on from it and does not press New a second
    // time.
    ToCityChoice();
    ASSERT_NE(City(), nullptr);
    EXPECT_FALSE(Look()->visible);
    // Going back hides the city screen and shows the appearance screen with its picture again;
    // neither one is rebuilt.
    ClickOn(ButtonWithArt(City(), 1301));  // back to the appearance screen
    EXPECT_TRUE(Look()->visible);
    EXPECT_TRUE(Look()->pictures[0]->visible);
    EXPECT_FALSE(City()->visible);
    ClickOn(ButtonWithArt(Look(), 1265));    // back to the skills
    ClickOn(ButtonWithArt(Skills(), 1235));  // back to the stats
    EXPECT_TRUE(Stat()->visible);
    EXPECT_EQ(Stat()->nameField->Text(), "Tamsin");
    ClickOn(Stat()->nameField);
    Type("\x1b");  // in a field of the stat screen Escape cancels
    // Cancel deletes the screens rather than hiding them, so all four pointers must be null, also
    // for the screens that were hidden at the time.
    EXPECT_EQ(Stat(), nullptr);
    EXPECT_EQ(Skills(), nullptr);
    EXPECT_EQ(Look(), nullptr);
    EXPECT_EQ(City(), nullptr);
    EXPECT_EQ(D().TopLevelCount(), before);
    EXPECT_TRUE(list->visible);
}

TEST_F(CreationScreensTest, BackOnTheSkillScreenWithoutAStatScreenDoesNothing) {
    // Opens the skill screen directly, which the player's path never does, so there is no stat
    // screen for Back to return to.
    ShowFrontEndScreen(FrontEndScreen::kInitSkill);
    CInitSkillGump* skills = Skills();
    ClickOn(ButtonWithArt(skills, 1235));
    EXPECT_TRUE(skills->visible);
    EXPECT_EQ(Stat(), nullptr);
}

TEST_F(CreationScreensTest, SwitchingSexResetsHairAndBeard) {
    CCharCreationGump* look = ToAppearance();
    ASSERT_NE(look, nullptr);
    // 8251 is "Short", the style a new character of either sex starts with.
    EXPECT_EQ(look->HairStyle(), 8251);
    EXPECT_FALSE(look->beardColourThumb->visible);
    // Writes the choice straight into the field, as if it had been picked; OnControlChanged then
    // tells the screen, which shows the beard's sliders.
    SetChoiceField(look->beardField, 8256, "Goatee");
    look->OnControlChanged(look->beardField);
    // Moves the hair off its default too, so the reset below has something to undo.
    SetChoiceField(look->hairField, 8252, "Long");
    EXPECT_TRUE(look->beardColourThumb->visible);

    // One button switches both ways, so the same click further down turns the figure back into a
    // man.
    ClickOn(ButtonWithArt(look, 1271));  // female
    EXPECT_EQ(look->Sex(), 1);
    EXPECT_EQ(look->HairStyle(), 8251);
    EXPECT_EQ(look->hairField->Text(), "Short");
    EXPECT_EQ(look->BeardStyle(), 0);
    EXPECT_EQ(look->beardField->Text(), "NONE");
    EXPECT_TRUE(look->beardButton->disabled);
    EXPECT_FALSE(look->beardColourThumb->visible);
    EXPECT_FALSE(look->beardShadeThumb->visible);
    // The chooser must not open from a disabled button; a modal gump here would mean the click
    // still got through.
    ClickOn(look->beardButton);
    EXPECT_EQ(D().modalGump, nullptr);

    ClickOn(ButtonWithArt(look, 1271));  // male again
    EXPECT_EQ(look->Sex(), 0);
    EXPECT_FALSE(look->beardButton->disabled);
    // The goatee set earlier is not remembered: a man again starts with no beard, so the beard's
    // sliders stay hidden until a style is picked.
    EXPECT_EQ(look->BeardStyle(), 0);
    EXPECT_FALSE(look->beardColourThumb->visible);
}

TEST_F(CreationScreensTest, BunsAreOfferedOnlyToWomen) {
    // 8262 is the graphic of the buns. The list for each sex is checked first, then the chooser
    // that shows it.
    auto hasBuns = [](int sex) {
        for (const auto& [id, name] : HairStyles(sex))
            if (id == 8262) return true;
        return false;
    };
    EXPECT_FALSE(hasBuns(0));
    EXPECT_TRUE(hasBuns(1));
    CCharCreationGump* look = ToAppearance();
    ClickOn(look->hairButton);
    // Ten rows for a man, counting "NONE", and one more for a woman: the buns.
    EXPECT_EQ(Chooser()->Count(), 10);
    EXPECT_FALSE(look->pictures[0]->visible);
    ExpectChildrenInsideAndHittable(Chooser());
    // The chooser is modal, so it has to go before the click on the sex button can reach the
    // screen behind it.
    Type("\x1b");  // the chooser closes on Escape
    ClickOn(ButtonWithArt(look, 1271));
    ClickOn(look->hairButton);
    ASSERT_NE(Chooser(), nullptr);
    EXPECT_EQ(Chooser()->Count(), 11);
}

// The appearance screen lies within the window; no two of its controls overlap (a slider with
// its whole track), and no control lies over the figure, whatever it wears.
TEST_F(CreationScreensTest, TheAppearanceScreenFitsTheWindowAndNothingCoversTheFigure) {
    // Hair and beard are drawn by the animation numbers in the tile data; without them the figure
    // would be checked without what it wears.
    PutWornAnimations();
    CCharCreationGump* look = ToAppearance();
    ASSERT_NE(look, nullptr);
    EXPECT_GE(look->x, 0);
    EXPECT_GE(look->y, 0);
    EXPECT_LE(look->x + look->width, kScreenWidth);
    EXPECT_LE(look->y + look->height, kScreenHeight);
    using screen_rects::Rect;
    std::vector<Rect> controls;
    for (CGump* c = look->firstChild; c != nullptr; c = c->nextSibling) {
        if (c == look->sexField) continue;  // kept hidden: it only holds the value
        // A child's position counts from the screen's corner, as do the frame's pixels below, so
        // the two can be compared directly.
        Rect r{c->x, c->y, c->x + c->width, c->y + c->height};
        if (c->IsKind(GumpKind::kThumb)) {
            const auto* t = static_cast<const CThumbGump*>(c);
            // A thumb's own box covers just where it stands now. Its travel runs from minX to maxX
            // plus its width, and nothing else may lie anywhere along it.
            r = {t->minX, t->y, t->maxX + t->width, t->y + t->height};
        }
        controls.push_back(r);
    }
    EXPECT_EQ(screen_rects::Overlapping(controls), "");
    // The figure: what the preview draws over the plain panel.
    const int w = look->width, h = look->height;
    std::vector<u16> plain(static_cast<size_t>(w) * h, 0);
    // Draws the panel art alone into an empty buffer. Every pixel in which the preview's frame
    // differs from it is counted as part of the figure.
    CopyGumpToBuf(SpanCopyKeyed, 1260, 0, 0, plain.data(), w, h);
    const struct {
        int sex, hair, beard;
    } figures[] = {{0, 8252, 8268}, {0, 8253, 8254}, {1, 8252, 0}, {1, 8265, 0}};
    for (const auto& f : figures) {
        SCOPED_TRACE(std::to_string(f.sex) + " " + std::to_string(f.hair));
        // The sex comes first, since switching it resets hair and beard and would wipe out the
        // styles set below.
        if (look->Sex() != f.sex) CCharCreationGump::ToggleSex(look);
        SetChoiceField(look->hairField, f.hair, "hair");
        SetChoiceField(look->beardField, f.beard, "beard");
        // The fields were written without telling the screen, so the preview has to be redrawn by
        // hand.
        look->DrawPreview();
        const u16* px = look->Frame(0)->Pixels();
        size_t figure = 0, covered = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * w + x;
                if (px[i] == plain[i]) continue;
                ++figure;
                for (const Rect& r : controls)
                    if (r.Holds(x, y)) {
                        // A pixel counts once however many controls hold it, so the break keeps
                        // covered from exceeding figure.
                        ++covered;
                        break;
                    }
            }
        // An empty or failed preview would have no covered pixels either and pass; the lower bound
        // of 5000 rules that out.
        EXPECT_GT(figure, 5000u);
        EXPECT_EQ(covered, 0u);
    }
}

TEST_F(CreationScreensTest, HairNoneHidesTheHairSlidersAndKeepsTheHue) {
    CCharCreationGump* look = ToAppearance();
    PressTrack(look->hairColourThumb, 1, 1);
    PressTrack(look->hairShadeThumb, 1, 1);
    // The right ends give the last colour, 7, and the last shade, 5. With six shades to a colour
    // counted from 1101, that is 1101 + 7 * 6 + 5 = 1148.
    EXPECT_EQ(look->hairColour, 7);
    EXPECT_EQ(look->hairShade, 5);
    EXPECT_EQ(look->hairHue, 1148);
    ClickOn(look->hairButton);
    PickRow(0);  // "NONE"
    // "NONE" is style 0. The sliders go away as there is nothing to colour, but the hue is kept
    // for when a style is picked again.
    EXPECT_EQ(look->HairStyle(), 0);
    EXPECT_FALSE(look->hairColourThumb->visible);
    EXPECT_FALSE(look->hairShadeThumb->visible);
    EXPECT_EQ(look->hairHue, 1148);
    EXPECT_TRUE(look->pictures[0]->visible);
}

TEST_F(CreationScreensTest, SkinHueFollowsItsGroupAndShade) {
    CCharCreationGump* look = ToAppearance();
    // The first shade of the first group: 1001 plus a group start of 0 plus a shade of 0.
    EXPECT_EQ(look->skinHue, 1001);
    PressTrack(look->skinColourThumb, 1, 1);  // the last group
    EXPECT_EQ(look->skinGroup, 4);
    EXPECT_EQ(look->skinHue, 1001 + 41);
    PressTrack(look->skinShadeThumb, 1, 1);  // the last group runs to offset 55
    // The last group has no next start to end it and runs to offset 55, which gives shades 0 to
    // 14: 1001 + 41 + 14 = 1056.
    EXPECT_EQ(look->skinShade, 55 - 41);
    EXPECT_EQ(look->skinHue, 1001 + 55);
    PressTrack(look->skinColourThumb, 0, 1);
    EXPECT_EQ(look->skinGroup, 0);
    // Changing the group does not touch the shade, so 14 is carried over and gives 1015. The limit
    // of the new group applies once the shade slider itself moves.
    EXPECT_EQ(look->skinHue, 1001 + kSkinStarts[0] + 14);  // the shade stays
    // The thumb stands at the end already: a press elsewhere first, then at the end.
    PressTrack(look->skinShadeThumb, 0, 1);
    PressTrack(look->skinShadeThumb, 1, 1);  // group 0 has 7 shades past its first
    // Group 1 starts at offset 8, so group 0 has the offsets 0 to 7.
    EXPECT_EQ(look->skinShade, 7);
}

// Every text the creation screens can show, measured in its field's font against its field:
// the whole text stands inside the margins, never cut with "...".
TEST_F(CreationScreensTest, EveryChoiceFitsTheFieldThatShowsIt) {
    // City and server must be set before the walk, as the city screen fills its two fields when it
    // opens.
    actions.state.startLocations = {{"Vessholm: Copper Kettle", 0}};
    ClientServerAddress.store(0x7F000001);  // the in-process server: "Standalone Server"
    CCityChoiceGump* city = ToCityChoice();
    ASSERT_NE(city, nullptr);
    // Returns an AssertionResult so that a failure prints the measured size beside the field's
    // size. The left margin is taken off twice, once for each side.
    auto fits = [](const CInputControlGump* field, const std::string& text) {
        int w = 0, h = 0, baseline = 0;
        GetFontTable().MeasureText(field->font, text, w, h, baseline);
        if (w <= field->width - 2 * field->leftMargin && h <= field->height)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << w << " x " << h << " for a field of " << field->width
                                             << " x " << field->height;
    };
    struct Case {
        const char* what;
        const CInputControlGump* field;
        std::vector<std::string> texts;
    };
    std::vector<std::string> skillNames, professions, hair, beards;
    for (const DemoSkill& skill : DemoSkills())
        skillNames.push_back(skill.name);
    for (const ProfessionPreset& p : ProfessionPresets())
        professions.push_back(p.name);
    // Both sexes are gone through so that the women's extra style is measured too; names met twice
    // are simply measured twice.
    for (int sex : {0, 1})
        for (const auto& [id, name] : HairStyles(sex))
            hair.push_back(name);
    for (const auto& [id, name] : BeardStyles())
        beards.push_back(name);
    // The texts are measured without being shown, so one screen of each kind is enough. The three
    // skill fields are represented by the first.
    const Case cases[] = {
        {"the city", city->cityField, {city->cityField->Text()}},
        {"the server", city->serverField, {city->serverField->Text()}},
        {"a profession", Stat()->professionField, professions},
        {"a skill", Skills()->skillFields[0], skillNames},
        {"a hair style", Look()->hairField, hair},
        {"a beard style", Look()->beardField, beards},
    };
    EXPECT_EQ(city->cityField->Text(), "Vessholm: Copper Kettle");
    // Each text gets its own check, so one run lists all the texts that are too wide.
    for (const Case& c : cases)
        for (const std::string& text : c.texts)
            EXPECT_TRUE(fits(c.field, text)) << c.what << ": \"" << text << "\"";
}

TEST_F(CreationScreensTest, CityChoiceNamesTheServerAndTheFirstCity) {
    actions.state.servers = {{"Sorvenmar", 0}, {"Other", 1}};
    // The first start location has no name, so the screen must pass over it and show the second.
    actions.state.startLocations = {{"", 9}, {"Vessholm: Copper Kettle", 4}, {"Brask: Gate", 5}};
    CCityChoiceGump* city = ToCityChoice();
    EXPECT_EQ(city->serverField->Text(), "Sorvenmar");
    EXPECT_EQ(city->cityField->Text(), "Vessholm: Copper Kettle");
    // With the server button disabled the player cannot change the server here, although the list
    // holds two.
    EXPECT_TRUE(city->serverButton->disabled);
    D().DeleteAllGumps();
    // The standalone name takes precedence: the server list still holds "Sorvenmar" at this point.
    ClientServerAddress.store(0x7F000001);
    EXPECT_EQ(ToCityChoiceAgain(), kStandaloneServerName);
    D().DeleteAllGumps();
    ClientServerAddress.store(0);
    // With neither a standalone address nor a server in the list, the field falls back to a fixed
    // text.
    actions.state.servers.clear();
    EXPECT_EQ(ToCityChoiceAgain(), "Unknown Server");
}

TEST_F(CreationScreensTest, CreateSendsEveryChoiceIntoTheLowestFreeSlot) {
    actions.state.startLocations = {{"Vessholm: Copper Kettle", 4}, {"Brask: Gate", 7}};
    // Slots 0, 1 and 3 are taken, so the new character must go into the gap at slot 2 and not
    // after the last one.
    StartCreation(3, {{"Alda", 0}, {"Bran", 1}, {"Dane", 3}});  // Warrior
    CCityChoiceGump* city = ToCityChoice();
    ClickOn(ButtonWithArt(city, 1310));
    // Row 1 is "Brask: Gate" with id 7. The request must carry the id, checked below, and not the
    // row number.
    PickRow(1);
    EXPECT_EQ(city->cityField->Text(), "Brask: Gate");
    EXPECT_TRUE(city->pictures[1]->visible);
    ClickOn(ButtonWithArt(city, 1304));
    ASSERT_EQ(actions.created.size(), 1u);
    const CreateCharacterRequest& r = actions.created[0];
    EXPECT_EQ(r.name, "Tamsin");
    EXPECT_EQ(r.slot, 2u);
    // The chosen slot is also kept in the shared state, in step with the slot in the request.
    EXPECT_EQ(actions.state.chosenSlot, 2);
    EXPECT_EQ(r.sex, 0);
    EXPECT_EQ(r.strength, 24);
    EXPECT_EQ(r.dexterity, 25);
    EXPECT_EQ(r.intelligence, 16);
    EXPECT_EQ(r.skills[0], 4);
    EXPECT_EQ(r.skills[2], 27);
    EXPECT_EQ(r.skillValues[2], 34);
    EXPECT_EQ(r.skinHue, 1002);  // hues go out one higher
    EXPECT_EQ(r.hairStyle, 8251);
    EXPECT_EQ(r.hairHue, 1102);
    EXPECT_EQ(r.beardStyle, 0);
    // The beard's hue is sent even though there is no beard: its default of 1101, one higher.
    EXPECT_EQ(r.beardHue, 1102);
    EXPECT_EQ(r.startCity, 7);
    EXPECT_EQ(NoticeText(), "Creating character... ");
    // The waiting notice keeps the city screen as its target, which stands hidden with its picture
    // while the answer is awaited.
    EXPECT_EQ(static_cast<CWaitingGump*>(D().noticeGump)->target, city);
    EXPECT_FALSE(city->visible);
    EXPECT_FALSE(city->pictures[0]->visible);
}

TEST_F(CreationScreensTest, EveryCreationScreenKeepsItsChildrenInsideAndClickable) {
    actions.state.startLocations = {{"Vessholm: Copper Kettle", 4}};
    StartCreation();
    // Opens the other screens directly, without walking through the checks, so all four exist at
    // once.
    ShowFrontEndScreen(FrontEndScreen::kInitSkill);
    ShowFrontEndScreen(FrontEndScreen::kCharCreation);
    ShowFrontEndScreen(FrontEndScreen::kCityChoice);
    for (CGump* screen : {static_cast<CGump*>(Stat()), static_cast<CGump*>(Skills()),
                          static_cast<CGump*>(Look()), static_cast<CGump*>(City())}) {
        // A click goes to the topmost gump at a point, so every other top-level gump is hidden
        // while one screen is tested.
        for (CGump* g = D().head; g != nullptr; g = g->nextSibling)
            g->visible = g == screen;
        ExpectChildrenInsideAndHittable(screen);
    }
    // The beard sliders, hidden at the start, fit as well.
    for (CThumbGump* t : {Look()->beardColourThumb, Look()->beardShadeThumb})
        t->visible = true;
    Look()->visible = true;
    City()->visible = false;
    ExpectChildrenInsideAndHittable(Look());
    // Each side picture stands wholly on the screen.
    for (CGump* p :
         {static_cast<CGump*>(Stat()->pictures[0]), static_cast<CGump*>(Skills()->pictures[0]),
          static_cast<CGump*>(Look()->pictures[0]), static_cast<CGump*>(Look()->pictures[1]),
          static_cast<CGump*>(City()->pictures[0]), static_cast<CGump*>(City()->pictures[1])}) {
        EXPECT_GT(p->width, 0);
        EXPECT_LE(p->x + p->width, kScreenWidth);
        EXPECT_LE(p->y + p->height, kScreenHeight);
    }
    // ... and beside its screen, not over it: a picture linked after the screen would hide
    // the screen's buttons until the screen next redraws itself.
    const std::pair<CGump*, CGump*> beside[] = {
        {Stat(), Stat()->pictures[0]}, {Skills(), Skills()->pictures[0]},
        {Look(), Look()->pictures[0]}, {Look(), Look()->pictures[1]},
        {City(), City()->pictures[0]}, {City(), City()->pictures[1]}};
    for (const auto& [screen, p] : beside) {
        SCOPED_TRACE(std::to_string(p->artId));
        // Two boxes are apart when one ends at or before the start of the other on either axis.
        // Sharing an edge is allowed, as the end coordinate is one past the last pixel.
        const bool apart = p->x + p->width <= screen->x || screen->x + screen->width <= p->x ||
                           p->y + p->height <= screen->y || screen->y + screen->height <= p->y;
        EXPECT_TRUE(apart) << "picture " << p->x << "," << p->y << " " << p->width << "x"
                           << p->height << " over the screen " << screen->x << "," << screen->y
                           << " " << screen->width << "x" << screen->height;
    }
}

// The packet the link sends for a create: fixed bytes, the request's fields, the hues one
// higher than the screen's, the slot and the client's address in the last four bytes.
class CreationOnLinkTest : public CreationScreensTest {
protected:
    void SetUp() override {
        CreationScreensTest::SetUp();
        // The screens now talk to the real link instead of the recording actions. The call returns
        // the actions it replaced, which TearDown puts back before the base is torn down.
        previous = SetLoginScreenActions(&linkActions);
    }
    void TearDown() override {
        SetLoginScreenActions(previous);
        CreationScreensTest::TearDown();
    }
    LinkFixture link;
    // Refers to the link above it, so the order of these two members matters: the link is built
    // first and destroyed last.
    LinkLoginActions linkActions{link.link};
    LoginScreenActions* previous = nullptr;
};

TEST_F(CreationOnLinkTest, CreateSendsTheGoldenPacket) {
    link.link.OpenLocalConnection();
    // Takes away whatever opening the connection sent, so the later read holds the create packet
    // alone.
    link.ClientSent();
    // The screens read the link's state in this test, so the start location goes there and not
    // into actions.state.
    link.link.state.startLocations = {{"Vessholm: Copper Kettle", 3}};
    // The fifth start profession, id 14, with attributes 16/16/33.
    host.scripted = {4};  // Wizard
    ShowFrontEndScreen(FrontEndScreen::kCharacterList);
    auto* list = static_cast<CLoginGump*>(D().loginGump);
    // Takes slot 0, so the new character gets slot 1.
    list->AddCharacter("Alda", 0);
    ClickOn(ButtonWithArt(list, 1107));
    ClickOn(Stat()->nameField);
    Type("Tamsin\tsecret\r");
    ClickOn(ButtonWithArt(Skills(), 1232));
    CCharCreationGump* look = Look();
    ClickOn(ButtonWithArt(look, 1271));  // female
    PressTrack(look->hairColourThumb, 1, 1);
    PressTrack(look->hairShadeThumb, 1, 1);
    ClickOn(ButtonWithArt(look, 1268));
    ClickOn(ButtonWithArt(City(), 1304));
    const Bytes sent = link.ClientSent();
    // 10 fixed bytes, two texts of 30, 10 bytes of choices, 5 shorts, 2 single bytes and 2 longs:
    // 10 + 60 + 10 + 10 + 2 + 8 = 100.
    ASSERT_EQ(sent.size(), 100u);
    Bytes expected = {0x00, 0xED, 0xED, 0xED, 0xED, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    PutText(expected, "Tamsin", 30);
    PutText(expected, "secret", 30);
    // Sex 1, the attributes 16, 16 and 33, then each skill followed by its value: 23 at 33, 25 at
    // 34 and 26 at 33, together 100 points.
    for (u8 b : {1, 16, 16, 33, 23, 33, 25, 34, 26, 33})  // sex, attributes, skills
        expected.push_back(b);
    // The order is skin, hair style, hair hue, beard style, beard hue. The style numbers go out as
    // they are; only the hues are raised by one.
    for (u16 v : {1002, 8251, 1149, 0, 1102})  // skin + 1, hair, hair 1148 + 1, no beard
        PutShort(expected, v);
    expected.push_back(0);  // server index
    expected.push_back(3);  // start location id
    PutLong(expected, 1);   // slot 0 is taken
    PutLong(expected, 0x7F000001);
    EXPECT_EQ(sent, expected);
}

// The character list's rows stand at offsets of their own, yet read as one column: every
// row's box begins and ends at the same x, and every name starts at x 103 inside it.
TEST_F(CreationScreensTest, TheCharacterListsRowsStandOneUnderTheOther) {
    CLoginGump* list = ShowList({{"Tamsin", 0}, {"Orlo", 2}});
    ASSERT_NE(list, nullptr);
    std::vector<int> lefts, rights;
    for (CInputControlGump* row : list->rows) {
        const Bitmap16* frame = row->Frame(0);
        ASSERT_NE(frame, nullptr);
        // The box is looked for along the row's middle line. Zero is a see-through pixel, so the
        // first and last pixels that are not zero are the box's edges.
        const int middle = frame->Height() / 2;
        int left = -1, right = -1;
        for (int x = 0; x < frame->Width(); ++x)
            if (frame->At(x, middle) != 0) {
                if (left < 0) left = x;
                right = x;
            }
        ASSERT_GE(left, 0) << "a row with no box";
        // Adding the row's own x gives positions in the list, where rows with different offsets
        // can be compared.
        lefts.push_back(row->x + left);
        rights.push_back(row->x + right);
        // Position and margin differ from row to row, but their sum must not, or the names would
        // not line up.
        EXPECT_EQ(row->x + row->leftMargin, 103);
        EXPECT_LE(lefts.back(), 103 - 2) << "the name stands inside its box";
    }
    // All five rows must match the first one, the empty rows included.
    EXPECT_EQ(std::count(lefts.begin(), lefts.end(), lefts[0]), 5);
    EXPECT_EQ(std::count(rights.begin(), rights.end(), rights[0]), 5);
}

// The login screens and a notice as the player sees them, each alone on the world picture, in
// both pixel layouts.
TEST_F(CreationScreensTest, GoldenFramesOfTheLoginScreens) {
    // Draws one top-level gump by itself over a plain backdrop and returns a copy of the frame, as
    // the next draw presents a new one.
    auto shot = [&](CGump* shown, bool is565) {
        for (CGump* g = D().head; g != nullptr; g = g->nextSibling)
            g->visible = g == shown;
        std::fill(screen.begin(), screen.end(), 0x0421);
        world = screen;
        DrawFrame();
        std::vector<u16> frame = host.presented;
        if (is565)
            for (u16& p : frame)
                p = p == 0x0421 ? p : static_cast<u16>(((p >> 6) << 5) | (p & 0x1F));
        return frame;
    };
    for (bool is565 : {false, true}) {
        SCOPED_TRACE(is565 ? "565" : "555");
        // The layout is switched before any gump is made, and the old gumps are deleted, so no
        // frame drawn in the other layout is left over.
        Scoped565 format(is565);
        D().DeleteAllGumps();
        Desktop().SetScreen(screen.data());
        PlaceRing(0);
        CAcctLoginGump* login = OpenAccountLogin();
        ASSERT_NE(login, nullptr);
        Type("wanderer");
        // Opening the account login leaves the main menu on the desktop too, so both can be
        // photographed from one set-up.
        CGump* mainMenu = D().mainMenuGump;
        CLoginGump* list = ShowList({{"Tamsin", 0}, {"Orlo", 2}});
        LoginNotice notice;
        notice.text = "No character to login with.";
        frontEnd.ShowNotice(notice);
        const struct {
            CGump* shown;
            const char* golden;
        } screens[] = {{mainMenu, "login_main_menu"},
                       {login, "login_account"},
                       {list, "login_character_list"},
                       {D().noticeGump, "login_notice"}};
        for (const auto& s : screens) {
            ASSERT_NE(s.shown, nullptr) << s.golden;
            const std::vector<u16> frame = shot(s.shown, is565);
            EXPECT_TRUE(MatchesGolden(s.golden, frame.data(), kScreenWidth, kScreenHeight))
                << s.golden;
        }
    }
}

// The four creation screens as the player sees them, each alone on the world picture, and the
// appearance screen's man and woman, in both pixel layouts.
TEST_F(CreationScreensTest, GoldenFramesOfTheCreationScreens) {
    // Set before any preview is drawn, since the goldens show hair on the figure.
    PutWornAnimations();
    // A hue table where hue i tints the greys towards a colour of its own.
    std::vector<u16> hues(3000 * 32);
    for (int h = 0; h < 3000; ++h)
        for (int c = 0; c < 32; ++c)
            hues[static_cast<size_t>(h) * 32 + c] = static_cast<u16>(
                (c * (h % 7 + 1) / 8) << 10 | (c * (h % 5 + 1) / 6) << 5 | (c * (h % 3 + 1) / 4));
    SetBlitHueTable(hues.data(), 3000, 32);
    actions.state.startLocations = {{"Vessholm: Copper Kettle", 4}};
    ClientServerAddress.store(0x7F000001);
    // Hides all top-level gumps before showing one, so the side pictures do not carry over from
    // the screen before.
    auto show = [](CGump* screen) {
        for (CGump* g = D().head; g != nullptr; g = g->nextSibling)
            g->visible = false;
        screen->visible = true;
    };
    auto shot = [&](bool is565) {
        std::fill(screen.begin(), screen.end(), 0x0421);
        world = screen;
        DrawFrame();
        std::vector<u16> frame = host.presented;
        if (is565)
            for (u16& p : frame)
                p = p == 0x0421 ? p : static_cast<u16>(((p >> 6) << 5) | (p & 0x1F));
        return frame;
    };
    for (bool is565 : {false, true}) {
        SCOPED_TRACE(is565 ? "565" : "555");
        Scoped565 format(is565);
        D().DeleteAllGumps();
        Desktop().SetScreen(screen.data());
        PlaceRing(0);
        // The Ranger is fixed as the profession, so the names and numbers on the screens are the
        // same in both layouts.
        StartCreation(2);
        ShowFrontEndScreen(FrontEndScreen::kInitSkill);
        ShowFrontEndScreen(FrontEndScreen::kCharCreation);
        ShowFrontEndScreen(FrontEndScreen::kCityChoice);
        const struct {
            CGump* screen;
            const char* golden;
        } screens[] = {{Stat(), "creation_stat"},
                       {Skills(), "creation_skills"},
                       {Look(), "creation_appearance_male"},
                       {City(), "creation_city"}};
        for (const auto& s : screens) {
            show(s.screen);
            const std::vector<u16> frame = shot(is565);
            EXPECT_TRUE(MatchesGolden(s.golden, frame.data(), kScreenWidth, kScreenHeight))
                << s.golden;
        }
        // A woman with long hair, hued skin and hair.
        CCharCreationGump* look = Look();
        show(look);
        // The switch resets the hair to "Short", so the long hair is set after it.
        // OnControlChanged then lets the screen take up the new style.
        CCharCreationGump::ToggleSex(look);
        SetChoiceField(look->hairField, 8252, "Long");
        look->OnControlChanged(look->hairField);
        // The middle of the skin track and the end of the hair track move both hues off their
        // defaults, so the golden shows that each one is applied.
        PressTrack(look->skinColourThumb, 1, 2);
        PressTrack(look->hairColourThumb, 1, 1);
        const std::vector<u16> frame = shot(is565);
        EXPECT_TRUE(
            MatchesGolden("creation_appearance_female", frame.data(), kScreenWidth, kScreenHeight));
    }
    // Takes the hue table out while its storage still exists, so that later tests do not draw with
    // these made-up colours.
    SetBlitHueTable(nullptr, 0, 32);
}

}  // namespace
