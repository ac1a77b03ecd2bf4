// The demo's item-effect definitions: the shipped files pass the builder's check and, read
// from the built archive by the world load's step, give guards' swords the demo's effects;
// a broken file, one no runfile reaches, an unknown global script or an undefined effect in a
// table fails the build naming the file and line.
#include "tools/content_builder/classifier_content.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/archive.h"
#include "platform/random.h"
#include "server/area/effect_def_parser.h"
#include "tests/test_paths.h"
#include "tools/content_builder/town_content.h"

namespace {

const std::string kContentDir = std::string(TestSourceDir()) + "/content";

TEST(ClassifierContent, TheShippedFilesPassTheCheck) {
    const auto files = ReadClassifierFiles(kContentDir + "/classifier");
    ASSERT_TRUE(files.count("start.cls"));
    std::string error;
    EXPECT_TRUE(CheckClassifierFiles(files, ContentScriptClasses(kContentDir), &error)) << error;
}

TEST(ClassifierContent, FaultsInOurFilesFailTheBuildWithTheirPlace) {
    const std::string main = "effecttable main = { 1 effect keen { 3937 1 } } ;\n";
    const std::string keen = "itemeffect keen = { sharp keen \"\" 1 5 { } { } } ;\n";
    struct Case {
        std::map<std::string, std::string> files;
        const char* error;
    };
    const Case cases[] = {
        {{{"start.cls", "runfile more.cls ;\n" + main},
          {"more.cls", keen + "\nitemlist x ={ 1 1 } ;\n"}},
         "classifier/more.cls:3: Expecting =, found ={"},
        {{{"start.cls", keen + main}, {"stray.cls", keen}},
         "classifier/stray.cls: no runfile from start.cls reads it"},
        {{{"start.cls", keen + main + "globalscripts = nosuchscript ;"}},
         "classifier: globalscripts names the script nosuchscript, which is not in scripts/"},
        {{{"start.cls", main}}, "classifier: an effect table draws an effect that is not defined"},
        {{{"start.cls", keen}},
         "classifier/start.cls: no effect table main, so no item gets an effect"},
        {{{"other.cls", keen}}, "classifier/start.cls: Could not net_openfile start.cls"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(CheckClassifierFiles(c.files, {"magicitem"}, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// The definitions as the world load reads them from the built archive: a guard's sword line
// (`3937 magic 30 10 40`) makes long swords whose effects come from the demo's tables, at
// most one of each exclusion list.
TEST(ClassifierContent, TheArchivesDefinitionsArmTheGuards) {
    ASSERT_TRUE(InitDataArchive(TestArchivePath().c_str())) << DataArchiveError();
    std::string error;
    const bool ran = RunStartupEffectDefinitions(&error);
    ShutdownDataArchive();
    ASSERT_TRUE(ran) << error;
    const std::set<std::string> swordEffects = {"flaming", "keen", "power", "accuracy", "sturdy"};
    std::set<std::string> seen;
    for (u32 seed = 1; seed <= 200; ++seed) {
        platform::SeedRandom(seed);
        MagicItemRecipe recipe;
        CWeightedList<CStr> choices;
        choices.Add(CStr("3937"), 1, 0);
        ASSERT_EQ(g_effectDefParser.ChooseMagicItem(recipe, 10, 40, choices, 2, 5), 1);
        EXPECT_EQ(recipe.itemType, 3937);
        EXPECT_LE(recipe.total, 40);
        int might = 0;
        for (auto* n = recipe.choices.GetHead(); n != nullptr;
             n = CLinkedList<EffectChoice>::NextOf(n)) {
            const std::string name = n->GetData()->effectName.CText();
            EXPECT_TRUE(swordEffects.count(name)) << name;
            seen.insert(name);
            might += name == "power" || name == "accuracy";
        }
        EXPECT_LE(might, 1) << seed;
    }
    EXPECT_EQ(seen, swordEffects);
    g_effectDefParser.Reset();
}

}  // namespace
