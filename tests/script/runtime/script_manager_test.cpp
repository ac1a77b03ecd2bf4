// The class registry on the archive the content builder packs: classes load on first use,
// parents first, once; a missing class is remembered until a reload; interned names are shared.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/archive_fixture.h"
#include "script/compiler/script_compiler.h"
#include "script/runtime/script_manager.h"
#include "tests/test_paths.h"

namespace {

class ScriptManagerTest : public ArchiveTest {
protected:
    void SetUp() override {
        const auto dir = std::filesystem::path(TestSourceDir()) / "content/scripts";
        std::vector<std::pair<std::string, std::vector<u8>>> members;
        std::string errors;
        ASSERT_TRUE(CompileScriptDirectory(dir.string(), members, errors)) << errors;
        ArchiveBuilder builder;
        for (const auto& [name, bytes] : members)
            ASSERT_TRUE(builder.Add(std::string(kScriptDataDirectory) + name, bytes));
        Open(builder);
    }
    CScriptManager manager;  // its own registry: the archive is this test's
};

TEST_F(ScriptManagerTest, AChildLoadsItsParentFirstAndEachClassOnce) {
    const CScriptClass* child = manager.FindClass("healstone");
    ASSERT_NE(child, nullptr) << manager.LastError();
    ASSERT_NE(child->parent, nullptr);
    EXPECT_EQ(child->parent->name, "baseitem");
    const int loads = manager.LoadCount();
    EXPECT_EQ(manager.FindClass("baseitem"), child->parent);
    EXPECT_EQ(manager.FindClass("healstone"), child);
    EXPECT_EQ(manager.LoadCount(), loads);  // nothing read again
}

// A script may ask for a missing class on every call: the failed lookup is remembered, and
// tried again only once the class files may have changed (a class reloaded, another source).
TEST_F(ScriptManagerTest, AMissingClassIsTriedAgainOnlyAfterAReload) {
    ASSERT_NE(manager.FindClass("healstone"), nullptr);
    EXPECT_EQ(manager.FindClass("nosuchclass"), nullptr);
    const int loads = manager.LoadCount();
    EXPECT_EQ(manager.FindClass("nosuchclass"), nullptr);
    EXPECT_EQ(manager.LoadCount(), loads);
    EXPECT_TRUE(manager.RetireClass("healstone"));
    EXPECT_EQ(manager.FindClass("nosuchclass"), nullptr);
    EXPECT_EQ(manager.LoadCount(), loads + 1);
    EXPECT_EQ(manager.FindClass("nosuchclass"), nullptr);
    manager.SetClassSource(nullptr);
    EXPECT_EQ(manager.FindClass("nosuchclass"), nullptr);
    EXPECT_EQ(manager.LoadCount(), loads + 2);
}

// A class name longer than any may be is refused before anything copies or loads it; the
// longest allowed is looked up as usual.
TEST_F(ScriptManagerTest, ANameOverTheBoundIsRefusedWithoutALoad) {
    const int loads = manager.LoadCount();
    std::string name(kMaxScriptClassNameBytes + 1, 'p');
    EXPECT_EQ(manager.FindClass(name), nullptr);
    EXPECT_EQ(manager.FindClass(ClassNameOf(name.c_str())), nullptr);
    EXPECT_EQ(manager.LoadCount(), loads);
    name.pop_back();
    EXPECT_EQ(ClassNameOf(name.c_str()).size(), kMaxScriptClassNameBytes);
    EXPECT_EQ(manager.FindClass(name), nullptr);
    EXPECT_EQ(manager.LoadCount(), loads + 1);
}

// Names made up without end cannot grow what is remembered past its bound: the oldest are
// forgotten (and tried again), the newest kept.
TEST_F(ScriptManagerTest, RememberedMissingClassesStayBounded) {
    const auto name = [](size_t k) { return "missing" + std::to_string(k); };
    for (size_t k = 0; k <= kMaxRememberedMissingClasses; ++k)
        manager.FindClass(name(k));
    const int loads = manager.LoadCount();
    manager.FindClass(name(kMaxRememberedMissingClasses));
    EXPECT_EQ(manager.LoadCount(), loads);
    manager.FindClass(name(0));
    EXPECT_EQ(manager.LoadCount(), loads + 1);
}

// The archive keeps a class's token file under its lower-case name, so every spelling of a
// name reads that one file: each gives the one class, loaded once, named in lower case. A
// missing class is remembered in any spelling, and a reload takes any spelling too.
TEST_F(ScriptManagerTest, EverySpellingOfANameIsTheOneClass) {
    const CScriptClass* stone = manager.FindClass("healstone");
    ASSERT_NE(stone, nullptr) << manager.LastError();
    const int loads = manager.LoadCount();
    const int classes = manager.LoadedClassCount();
    for (const char* spelling : {"HealStone", "HEALSTONE", "hEaLsToNe", "healstonE"})
        EXPECT_EQ(manager.FindClass(spelling), stone) << spelling;
    // A child class naming its parent finds the parent already loaded, whatever the case.
    EXPECT_EQ(manager.FindClass("BaseItem"), stone->parent);
    EXPECT_EQ(stone->name, "healstone");
    EXPECT_EQ(manager.LoadCount(), loads);
    EXPECT_EQ(manager.LoadedClassCount(), classes);

    EXPECT_EQ(manager.FindClass("NoSuchClass"), nullptr);
    const int missingLoads = manager.LoadCount();
    for (const char* spelling : {"nosuchclass", "NOSUCHCLASS", "noSuchClass"})
        EXPECT_EQ(manager.FindClass(spelling), nullptr) << spelling;
    EXPECT_EQ(manager.LoadCount(), missingLoads);

    EXPECT_TRUE(manager.RetireClass("HEALSTONE"));
    const CScriptClass* again = manager.FindClass("HealStone");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, stone);
    EXPECT_EQ(manager.FindClass("healstone"), again);
    EXPECT_EQ(manager.LoadedClassCount(), classes);
}

// Made-up spellings without end load nothing more: the registry stays at what the archive
// holds, and each look-up is one hash look-up whatever the spelling.
TEST_F(ScriptManagerTest, TwentyThousandSpellingsLoadNothingMore) {
    const std::string base = "healstone";
    ASSERT_NE(manager.FindClass(base), nullptr);
    const int loads = manager.LoadCount();
    const int classes = manager.LoadedClassCount();
    for (int k = 0; k < 20000; ++k) {
        std::string spelling = base + (k >= 512 ? std::to_string(k % 7) : "");
        for (size_t j = 0; j < base.size(); ++j)
            if ((k >> j) & 1) spelling[j] = static_cast<char>(spelling[j] - 'a' + 'A');
        manager.FindClass(spelling);
    }
    // 512 spellings of the class, the rest of seven missing names (each loaded once).
    EXPECT_EQ(manager.LoadCount(), loads + 7);
    EXPECT_EQ(manager.LoadedClassCount(), classes);
}

TEST_F(ScriptManagerTest, InternedNamesAreSharedCopies) {
    const std::string text = "controller";
    const char* a = manager.InternString(text);
    EXPECT_NE(a, text.c_str());
    EXPECT_EQ(a, manager.InternString("controller"));
    EXPECT_NE(a, manager.InternString("Controller"));
}

}  // namespace
