// The tutorial slide show between the city choice and the create request, over slides the
// content builder writes into a scratch CD data directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "client/data/pictures/tga_image.h"
#include "client/data/skills/client_skill_table.h"
#include "client/gumps/frontend/creation/char_stat_gump.h"
#include "client/gumps/frontend/creation/city_choice_gump.h"
#include "client/gumps/frontend/creation/init_skill_gump.h"
#include "client/gumps/frontend/creation/tutorial_gump.h"
#include "golden_frame.h"
#include "tests/client/data/skills/skill_files.h"
#include "tests/client/gumps/frontend/login_screens_fixture.h"
#include "tools/content_builder/skill_names.h"
#include "tools/content_builder/tutorial_slides.h"

namespace {

// The host's CD data directory is a scratch folder.
class CdHost : public RecordingGumpHost {
public:
    // The screens name slides with backslashes while WriteSlides uses slashes, so each backslash
    // is turned into a slash after the join: "tutorial\1gen.tga" becomes the scratch folder
    // followed by "/tutorial/1gen.tga".
    std::string MakeCDPath(const std::string& name) override {
        std::string path = cd + "/" + name;
        for (char& c : path)
            if (c == '\\') c = '/';
        return path;
    }
    std::string cd;
};

// Fixture that starts with no slides on disk. A test that wants the show calls WriteSlides before
// CreateThroughTheScreens, because the last click of the latter already opens the show or sends
// the request.
class TutorialTest : public LoginScreensTest {
protected:
    void SetUp() override {
        LoginScreensTest::SetUp();
        const char* tmp = std::getenv("TEST_TMPDIR");
        // One folder a test: the tests of this file may run at the same time.
        cdHost.cd = std::string(tmp != nullptr ? tmp : "/tmp") + "/tutorial_cd_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Slides left by an earlier run would open the show in a test that expects none. The
        // folder is only removed here; WriteSlides makes it again.
        std::filesystem::remove_all(cdHost.cd);
        skills.emplace(BuildDemoSkillRecords());
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp, so the skill files go before the base fixture is
        // torn down.
        skills.reset();
        std::filesystem::remove_all(cdHost.cd);
        LoginScreensTest::TearDown();
    }
    // Writes the built slides; `skip` names the ones left out.
    void WriteSlides(const std::vector<std::string>& skip = {}) {
        // An ofstream does not create directories, and SetUp has removed the whole folder.
        std::filesystem::create_directories(cdHost.cd + "/tutorial");
        for (const auto& [name, bytes] :
             BuildTutorialSlides(BuiltFontAndGumpFiles().at("fonts.mul"))) {
            // The names are compared as the builder spells them, with a forward slash; a name with
            // a backslash would match nothing and its slide would still be written.
            if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before any screen reads it. Binary mode keeps the picture bytes unchanged
            // on every platform.
            std::ofstream(cdHost.cd + "/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
    }
    // Through every creation screen to Create, skills 5, 12 and 30.
    void CreateThroughTheScreens() {
        cdHost.scripted = {0};
        CLoginGump* list = ShowList({});
        ClickOn(ButtonWithArt(list, 1107));
        auto* stat = static_cast<CCharStatGump*>(D().charStatGump);
        ClickOn(stat->nameField);
        Type("Tamsin\r");
        auto* skills = static_cast<CInitSkillGump*>(D().initialSkillGump);
        // Skill numbers count from 0 and each value belongs to the skill at the same place; the
        // values add up to 100.
        const int chosen[3] = {5, 12, 30}, values[3] = {40, 30, 30};
        skills->SetSkills(chosen, values);
        ClickOn(ButtonWithArt(skills, 1232));
        ClickOn(ButtonWithArt(D().charCreationGump, 1268));
        ClickOn(ButtonWithArt(D().cityChoiceGump, 1304));
    }
    // Finds the show among the top-level gumps by its label. Null means no show is open, which is
    // how the tests see that it ended.
    CTutorialGump* Tutorial() {
        for (CGump* g = D().head; g != nullptr; g = g->nextSibling)
            if (std::string(g->kindLabel) == "tutorial gump") return static_cast<CTutorialGump*>(g);
        return nullptr;
    }
    // The slide's picture as the file holds it.
    std::vector<u16> Picture(const std::string& file) {
        std::vector<u16> p(640 * 480, 0);
        LoadTgaImage(cdHost.MakeCDPath(file), p.data(), 640, 480);
        return p;
    }
    // Compares all 640 x 480 pixels of the gump's own frame with the file, so one differing pixel
    // makes it false.
    bool Shows(CTutorialGump* t, const std::string& file) {
        const u16* f = t->Frame(0)->Pixels();
        return std::vector<u16>(f, f + 640 * 480) == Picture(file);
    }

    CdHost cdHost;
    // The demo's skills pair, which the tutorial's profession slides name.
    std::optional<SkillFiles> skills;
};

TEST_F(TutorialTest, WithoutSlidesCreateSendsAtOnce) {
    CreateThroughTheScreens();
    EXPECT_EQ(Tutorial(), nullptr);
    EXPECT_EQ(actions.created.size(), 1u);
}

// Six general slides come first, then one for each chosen skill: nine slides, the first already up
// and eight reached with the next button.
TEST_F(TutorialTest, TheShowRunsThroughTheGeneralAndTheChosenSkillsSlidesThenSends) {
    WriteSlides();
    CreateThroughTheScreens();
    CTutorialGump* t = Tutorial();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(actions.created.empty());
    EXPECT_FALSE(D().cityChoiceGump->visible);
    EXPECT_TRUE(Shows(t, "tutorial\\1gen.tga"));
    EXPECT_TRUE(MatchesGolden("tutorial_first_slide", t->Frame(0)->Pixels(), 640, 480));
    // Six general slides precede the skills, so index 6 is the first chosen skill. The file number
    // is the skill number plus one, in two digits: 5 gives 06, 12 gives 13, 30 gives 31.
    EXPECT_EQ(CTutorialGump::SlideFile(6), "tutorial\\skill06.tga");
    EXPECT_EQ(CTutorialGump::SlideFile(7), "tutorial\\skill13.tga");
    EXPECT_EQ(CTutorialGump::SlideFile(8), "tutorial\\skill31.tga");
    const char* order[] = {"tutorial\\2gen.tga",    "tutorial\\3gen.tga",   "tutorial\\4gen.tga",
                           "tutorial\\5gen.tga",    "tutorial\\6gen.tga",   "tutorial\\skill06.tga",
                           "tutorial\\skill13.tga", "tutorial\\skill31.tga"};
    for (const char* file : order) {
        SCOPED_TRACE(file);
        Click(611, 420);  // next
        // The same gump must still be there before its frame is read through t; a show that ended
        // early stops the test here.
        ASSERT_EQ(Tutorial(), t);
        EXPECT_TRUE(Shows(t, file));
    }
    Click(611, 420);  // next on the last skill slide finishes
    EXPECT_EQ(Tutorial(), nullptr);
    ASSERT_EQ(actions.created.size(), 1u);
    // The request carries the skill number as chosen, 12, not the 13 of its slide file.
    EXPECT_EQ(actions.created[0].skills[1], 12);
    EXPECT_EQ(NoticeText(), "Creating character... ");
}

TEST_F(TutorialTest, PreviousOnTheFirstSlideGoesBackAndFinishSendsFromAnySlide) {
    WriteSlides();
    CreateThroughTheScreens();
    Click(560, 420);  // previous
    EXPECT_EQ(Tutorial(), nullptr);
    EXPECT_TRUE(actions.created.empty());
    EXPECT_TRUE(D().cityChoiceGump->visible);
    // Create on the city screen opens a new show, so going back has not used up the one chance to
    // send.
    ClickOn(ButtonWithArt(D().cityChoiceGump, 1304));
    ASSERT_NE(Tutorial(), nullptr);
    // One step forward first, so that finish is pressed on the second slide with others still to
    // come.
    Click(611, 420);
    Click(585, 458);  // finish
    EXPECT_EQ(Tutorial(), nullptr);
    EXPECT_EQ(actions.created.size(), 1u);
}

TEST_F(TutorialTest, MissingPicturesArePassedOverBothWays) {
    WriteSlides(
        {"tutorial/2gen.tga", "tutorial/3gen.tga", "tutorial/skill13.tga", "tutorial/skill31.tga"});
    CreateThroughTheScreens();
    CTutorialGump* t = Tutorial();
    ASSERT_NE(t, nullptr);
    // From slide 1 a single click passes over 2 and 3, neither of which was written, and lands on
    // 4.
    Click(611, 420);
    EXPECT_TRUE(Shows(t, "tutorial\\4gen.tga"));
    Click(560, 420);  // back past the missing two
    EXPECT_TRUE(Shows(t, "tutorial\\1gen.tga"));
    // From slide 1 the three clicks show 4, 5 and 6.
    for (int i = 0; i < 3; ++i)
        Click(611, 420);
    EXPECT_TRUE(Shows(t, "tutorial\\6gen.tga"));
    Click(611, 420);
    EXPECT_TRUE(Shows(t, "tutorial\\skill06.tga"));
    EXPECT_TRUE(actions.created.empty());
    Click(611, 420);  // the last two are missing: the show ends
    EXPECT_EQ(Tutorial(), nullptr);
    EXPECT_EQ(actions.created.size(), 1u);
}

}  // namespace
