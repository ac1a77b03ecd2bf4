// Script arrays from compiled scripts: made from a type list or a file of the scripts
// directory, filled cell by cell or from a list, read back; refused sides, cells of another
// type and missing files leave the array as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/archive.h"
#include "core/archive_builder.h"
#include "server/script_api/world/script_arrays.h"
#include "tests/server/script_api/probe_script_fixture.h"

namespace {

// Case `kind`, then array n read back: "made width height / row / row", each cell as its int
// and its string; the ustrings of row 0 go to u0, u1, u2.
constexpr const char* kArrays = R"(
trigger use {
    int n = getObjVar(this, "n");
    int kind = getObjVar(this, "kind");
    list types = "", 0, L"";
    list fill = 7, "x", L"wide";
    list row = "s", 8, L"u", 99, "past";
    loc here = 1, 2, 3;
    list stop = here, "late";
    switch (kind) {
        case 0: initArray(n, 3, 2, types); break;
        case 1: initArray(n, 1025, 2, types); break;
        case 2: initArray(n, 3, 0, types); break;
        case 3: deleteArray(n); break;
        case 4:
            setArrayIntElem(n, 1, 1, 42);
            setArrayIntElem(n, 0, 0, 9);
            setArrayStrElem(n, 0, 1, "abc");
            setArrayStrElem(n, 1, 0, "no");
            setArrayUStrElem(n, 2, 0, L"wide");
            setArrayIntElem(n, 3, 0, 5);
            setArrayIntElem(n, 1, -1, 5);
            break;
        case 5: setArrayElems(n, 1, 0, fill); break;
        case 6: setArrayElems(n, 0, 1, row); break;
        case 7: setArrayElems(n, 0, 0, stop); break;
        case 8: initArrayFromFile(n, 0, 0, "loot.tab"); break;
        case 9: initArrayFromFile(n, 0, 0, "missing.tab"); break;
        case 10: initArrayFromFile(n, 2, 1, "loot.tab"); break;
    }
    string s = "" + isArrayInit(n) + " " + getArrayWidth(n) + " " + getArrayHeight(n);
    int r = 0;
    while (r < 3) {
        s = s + " /";
        int c = 0;
        while (c < 3) {
            s = s + " " + getArrayIntElem(n, c, r) + "'" + getArrayStrElem(n, c, r) + "'";
            c++;
        }
        r++;
    }
    setObjVar(this, "s", s);
    setObjVar(this, "u0", getArrayUStrElem(n, 0, 0));
    setObjVar(this, "u2", getArrayUStrElem(n, 2, 0));
    setObjVar(this, "flags", "" + getCompileFlag(1) + getCompileFlag(2) + getCompileFlag(0));
    return 1;
}
)";

// The loot file as the content builder writes it: a column of each type, "gold" in hex.
constexpr const char* kLootFile =
    "int\tstring\tustring\r\n"
    "graphic\tname\tsaid\r\n"
    "3821\tcoins\t0067006f006c0064\r\n"
    "3937\tsword\t\r\n";

class ArrayBuiltins : public ProbeScriptTest {
protected:
    void SetUp() override {
        ProbeScriptTest::SetUp();
        Compile({{"arrays", kArrays}});
        path_ = ::testing::TempDir() + "zq_arrays_" + std::to_string(getpid()) + ".dat";
        ArchiveBuilder builder;
        ASSERT_TRUE(builder.Add("../.rundir/scripts/loot.tab", std::string_view(kLootFile)));
        ASSERT_TRUE(builder.Write(path_)) << builder.Error();
        ASSERT_TRUE(InitDataArchive(path_.c_str())) << DataArchiveError();
    }
    void TearDown() override {
        ShutdownDataArchive();
        std::filesystem::remove(path_);
        ScriptArrays().Clear();
        ProbeScriptTest::TearDown();
    }
    CItem* Run(int n, int kind) { return Probe("arrays", {}, {{"n", n}, {"kind", kind}}); }
    static std::string Text(CItem* probe, const char* name = "s") { return VarText(probe, name); }
    static std::string Wide(CItem* probe, const char* name) {
        const CUStr* q = ObjVars::GetUString(probe->ScriptAttachments(), name);
        std::string out;
        for (const WChar* p = q ? q->CText() : u""; *p; ++p)
            out += static_cast<char>(*p);
        return out;
    }

private:
    std::string path_;
};

TEST_F(ArrayBuiltins, MadeFilledAndReadBackCellByCell) {
    const char* nothing = "0 0 0 / 0'' 0'' 0'' / 0'' 0'' 0'' / 0'' 0'' 0''";
    struct Step {
        const char* what;
        int kind;
        const char* readings;
        const char* u2;  // the ustring of column 2, row 0
    };
    const Step steps[] = {
        {"not made", -1, nothing, ""},
        {"refused sides make nothing", 1, nothing, ""},
        {"columns string, int, ustring", 0, "1 3 2 / 0'' 0'' 0'' / 0'' 0'' 0'' / 0'' 0'' 0''", ""},
        {"each cell takes its own type only", 4,
         "1 3 2 / 0'' 0'' 0'' / 0'abc' 42'' 0'' / 0'' 0'' 0''", "wide"},
        {"a list fills from a column on, skipping what does not fit", 5,
         "1 3 2 / 0'' 7'' 0'' / 0'abc' 42'' 0'' / 0'' 0'' 0''", "wide"},
        {"a list's items past the last column are skipped", 6,
         "1 3 2 / 0'' 7'' 0'' / 0's' 8'' 0'' / 0'' 0'' 0''", "wide"},
        {"an item of another type ends the filling", 7,
         "1 3 2 / 0'' 7'' 0'' / 0's' 8'' 0'' / 0'' 0'' 0''", "wide"},
        {"a width of 1025 keeps the old content", 1,
         "1 3 2 / 0'' 7'' 0'' / 0's' 8'' 0'' / 0'' 0'' 0''", "wide"},
        {"a height of 0 too", 2, "1 3 2 / 0'' 7'' 0'' / 0's' 8'' 0'' / 0'' 0'' 0''", "wide"},
        {"made again: a new block", 0, "1 3 2 / 0'' 0'' 0'' / 0'' 0'' 0'' / 0'' 0'' 0''", ""},
        {"deleted", 3, nothing, ""},
    };
    for (const Step& s : steps) {
        CItem* probe = Run(5, s.kind);
        EXPECT_EQ(Text(probe), s.readings) << s.what;
        EXPECT_EQ(Wide(probe, "u2"), s.u2) << s.what;
        EXPECT_EQ(Text(probe, "flags"), "100");
    }
}

TEST_F(ArrayBuiltins, FromAFileOfTheScriptsDirectory) {
    CItem* probe = Run(6, 8);
    EXPECT_EQ(Text(probe), "1 3 2 / 3821'' 0'coins' 0'' / 3937'' 0'sword' 0'' / 0'' 0'' 0''");
    EXPECT_EQ(Wide(probe, "u2"), "gold");
    // A file that cannot be read leaves the array as it was.
    EXPECT_EQ(Text(Run(6, 9)), Text(probe));
    EXPECT_EQ(Text(Run(7, 9)), "0 0 0 / 0'' 0'' 0'' / 0'' 0'' 0'' / 0'' 0'' 0''");
    // Sides given: only what fits.
    EXPECT_EQ(Text(Run(6, 10)), "1 2 1 / 3821'' 0'coins' 0'' / 0'' 0'' 0'' / 0'' 0'' 0''");
}

}  // namespace
