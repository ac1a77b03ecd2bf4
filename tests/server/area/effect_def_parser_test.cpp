// The item-effect definition language: tokens that must stand apart, comments that nest and
// a stray end of comment, run files read once per reset, duplicates, keyword case, and error
// lines that name the file and line.
#include "server/area/effect_def_parser.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Feeds short definition texts to the parser and checks three things: the result (1 or 0), the
// recorded errors, and what can be looked up afterwards. Included files come from an in-memory
// map, so a test fills the map before it parses a runfile statement. The fixture's parser keeps
// its definitions between Parse calls within a test, which is why some texts begin with reset.
// Tests that loop over rows build a new parser for each row instead.
class EffectDefParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The map is searched when a runfile statement asks for a name, so files added after SetUp
        // are found. Returning false is what produces the "Could not net_openfile" error.
        parser.SetFileReader([this](const char* name, std::string& text) {
            auto it = files.find(name);
            if (it == files.end()) return false;
            text = it->second;
            return true;
        });
    }
    int Parse(const std::string& text) { return parser.Parse(CStr(text.c_str())); }
    std::string FirstError() const {
        return parser.Errors().empty() ? "" : parser.Errors().front();
    }
    bool HasItemList(const char* name) const { return parser.FindItemList(CStr(name)) != nullptr; }

    // Declared before the parser, so it is destroyed after the parser whose reader refers to it.
    std::map<std::string, std::string> files;
    EffectDefParser parser;
};

TEST_F(EffectDefParserTest, StatementsParseOrFailWithTheirFirstError) {
    struct Case {
        const char* text;
        int result;
        const char* firstError;  // "" for none
        const char* madeList;    // an item list the text leaves defined, or null
    };
    const Case cases[] = {
        {"itemlist swords = { 3937 3 3932 1 } ;", 1, "", "swords"},
        // '=' glued to '{' is one token, which is not "=".
        {"itemlist swords ={ 3937 3 } ;", 0, "(text):1: Expecting =, found ={", nullptr},
        {"itemlist swords = {3937 3 } ;", 0, "(text):1: Expected {, found {3937", "swords"},
        {"itemlist swords = { 3937 3 };", 1, "", "swords"},  // ';' always stands alone
        {"itemlist swords = { 3937 3 }; ", 1, "", "swords"},
        {"itemlist 12 = { 1 1 } ;", 0, "(text):1: Expected identifier, found 12", nullptr},
        {"itemlist a = { 1 x } ;", 0, "(text):1: Expected integer, found x", "a"},
        {"itemlist a = { 1 -5 } ;", 0, "(text):1: Expected integer, found -5", "a"},
        {"itemlist a = { 1 1\n\n", 0, "(text):3: Unexpected end of file", "a"},
        {"itemlist a = { 1 1 } }", 0, "(text):1: Expected ;, found }", "a"},
        {"bogus ;", 0, "(text):1: Unrecognized token \"bogus\"", nullptr},
        // Nested block comments are one comment; "//" runs to the end of its line.
        {"/* a /* b */ c */ itemlist a = { 1 1 } ;", 1, "", "a"},
        {"// itemlist x = { 1 1 } ;\nitemlist a = { 1 1 } ;", 1, "", "a"},
        {"/* // */ itemlist a = { 1 1 } ;\n */ itemlist b = { 1 1 } ;", 1, "", "b"},
        // Glued to a word, "//" is part of the token.
        {"//itemlist a = { 1 1 } ;", 0, "(text):1: Unrecognized token \"//itemlist\"", nullptr},
        // Keywords and punctuation in any case.
        {"ITEMLIST a = { 1 1 } ; EffectList e = { x y } ; DeBuG On ;", 1, "", "a"},
        {"debug maybe ;", 0, "(text):1: Expected on or off, found maybe", nullptr},
        {"effecttable t = { 1 effects x } ;", 0,
         "(text):1: Expected effecttable or effect, found effects", nullptr},
        {"effecttable t = { x effect y { 1 1 } } ;", 0, "(text):1: Expected number, found x",
         nullptr},
        {"effecttable t = { 1 effect y { 1 z } } ;", 0, "(text):1: Expected integer, found z",
         nullptr},
    };
    for (const Case& c : cases) {
        // Rows reuse names such as a and swords, which a shared parser would refuse as duplicates.
        EffectDefParser fresh;
        EXPECT_EQ(fresh.Parse(CStr(c.text)), c.result) << c.text;
        const std::string first = fresh.Errors().empty() ? "" : fresh.Errors().front();
        EXPECT_EQ(first, c.firstError) << c.text;
        // A null madeList means the row checks no list, not that none was made.
        if (c.madeList) {
            EXPECT_NE(fresh.FindItemList(CStr(c.madeList)), nullptr) << c.text;
        }
        if (c.result == 0) {
            // Cuts off the location: in "(text):1: Terminated parsing" the first colon followed by
            // a space is at index 8, so the message starts at 10.
            const std::string last = fresh.Errors().back();
            EXPECT_EQ(last.substr(last.find(": ") + 2), "Terminated parsing") << c.text;
        }
    }
}

TEST_F(EffectDefParserTest, AStrayEndOfCommentSkipsUntilTheNextStart) {
    // Depth -1 after "*/": everything up to the next "/*" is skipped, then reading resumes.
    EXPECT_EQ(Parse("*/ itemlist skipped = { 1 1 } ; /* itemlist a = { 1 1 } ;"), 1);
    // The parse above still returned 1: a stray end is recorded as an error without failing the
    // text, so the result alone does not reveal it.
    EXPECT_EQ(FirstError(), "(text):1: Unexpected */");
    EXPECT_FALSE(HasItemList("skipped"));
    EXPECT_TRUE(HasItemList("a"));
}

TEST_F(EffectDefParserTest, ItemEffectsKeepTheirWordsRangeAndBothLists) {
    ASSERT_EQ(Parse("itemeffect Flaming = { fireDamage flaming \"\" 5 15 { s1 s2 } fire } ;\n"
                    "itemeffect keen = { sharp keen \"\" 2 30 { } { a b } } ;"),
              1)
        << FirstError();
    const ItemEffectDef* def = parser.FindItemEffect(CStr("flaming"));  // names ignore case
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def->firstWord.CText(), "fireDamage");
    EXPECT_STREQ(def->secondWord.CText(), "flaming");
    EXPECT_TRUE(def->thirdWord.IsEmpty());
    EXPECT_EQ(def->GetLow(), 5);
    EXPECT_EQ(def->GetHigh(), 15);
    EXPECT_EQ(def->GetFirstList().GetCount(), 2);
    // The second list was written as the bare word fire, which counts as a list of one.
    EXPECT_EQ(def->GetSecondList().GetCount(), 1);
    // The bounds span both effects, 5 to 15 and 2 to 30, so the later definition has to widen them
    // at each end.
    EXPECT_EQ(parser.GetLowestLow(), 2);
    EXPECT_EQ(parser.GetHighestHigh(), 30);
}

TEST_F(EffectDefParserTest, DuplicatesFailTheStatementAndKeepTheFirst) {
    struct Case {
        const char* second;
        const char* error;
    };
    const Case cases[] = {
        {"itemlist A = { 2 2 } ;", "(text):2: Itemlist A already exists"},
        {"effectlist e = x ; effectlist E = y ;", "(text):2: effectlist E already exists"},
        {"itemeffect f = { v a s 1 2 { } { } } ; itemeffect F = { w b t 3 4 { } { } } ;",
         "(text):2: Itemeffect F already exists"},
        {"effecttable t = { } ; effecttable T = { } ;", "(text):2: effecttable T already exists"},
    };
    for (const Case& c : cases) {
        EffectDefParser fresh;
        EXPECT_EQ(fresh.Parse(CStr((std::string("itemlist a = { 1 1 } ;\n") + c.second).c_str())),
                  0);
        ASSERT_FALSE(fresh.Errors().empty());
        EXPECT_EQ(fresh.Errors().front(), c.error);
        // If the first row's "{ 2 2 }" were merged into the existing list, the count would be 2.
        EXPECT_EQ(fresh.FindItemList(CStr("a"))->GetCount(), 1);
    }
    // The two definitions differ in their first word, v against w, so reading v shows which one
    // stayed.
    EffectDefParser effects;
    effects.Parse(
        CStr("itemeffect f = { v a s 1 2 { } { } } ; itemeffect F = { w b t 3 4 { } { } } ;"));
    EXPECT_STREQ(effects.FindItemEffect(CStr("f"))->firstWord.CText(), "v");
}

TEST_F(EffectDefParserTest, RunFilesAreReadOncePerResetAndErrorsNameTheirFile) {
    files["a.cls"] = "itemlist a = { 1 1 } ;";
    files["b.cls"] = "// line 1\nitemlist b = { 1 1 }\n}";
    files["outer.cls"] = "runfile b.cls ;";

    EXPECT_EQ(Parse("runfile a.cls ;\nrunfile a.cls ;"), 0);
    ASSERT_GE(parser.Errors().size(), 2u);
    // Errors are listed from the inside out: the refused file first, without a line number, then
    // the runfile statement that asked for it.
    EXPECT_EQ(parser.Errors()[0], "a.cls: Already read file a.cls");
    EXPECT_EQ(parser.Errors()[1], "(text):2: Error on runfile a.cls");

    // FirstError returns the oldest entry, so errors of the previous step must go before the next
    // is checked.
    parser.ClearErrors();
    // Each reset forgets both the files read and the definitions. Without the second one, the
    // repeated runfile would be refused as above.
    EXPECT_EQ(Parse("reset ; runfile a.cls ; reset ; runfile a.cls ;"), 1) << FirstError();

    parser.ClearErrors();
    EXPECT_EQ(Parse("runfile missing.cls ;"), 0);
    EXPECT_EQ(FirstError(), "missing.cls: Could not net_openfile missing.cls");

    // One error deep in an included file stops every including text.
    parser.ClearErrors();
    EXPECT_EQ(Parse("reset ; runfile outer.cls ; itemlist after = { 1 1 } ;"), 0);
    // The extra brace is on the third line of b.cls, two includes deep. The error names that file,
    // while the last one names the outermost text.
    EXPECT_EQ(FirstError(), "b.cls:3: Expected ;, found }");
    EXPECT_EQ(parser.Errors().back(), "(text):1: Terminated parsing");
    EXPECT_TRUE(HasItemList("b"));  // what was parsed before the error stays
    EXPECT_FALSE(HasItemList("after"));
}

TEST_F(EffectDefParserTest, GlobalScriptsAreReplacedAndResetEmptiesEverything) {
    // Scripts may be a braced list or a single word. The second statement replaces the first, so
    // one remains rather than three.
    ASSERT_EQ(
        Parse("globalscripts = { one two } ; globalscripts = three ;"
              "itemeffect f = { v a s 1 2 { } { } } ; effecttable main = { 1 effect f { 1 1 } } ;"),
        1);
    ASSERT_EQ(parser.GlobalScripts().GetCount(), 1);
    EXPECT_STREQ(parser.GlobalScripts().GetHead()->GetData()->CText(), "three");
    EXPECT_EQ(Parse("reset ;"), 1);
    EXPECT_EQ(parser.GlobalScripts().GetCount(), 0);
    EXPECT_EQ(parser.FindItemEffect(CStr("f")), nullptr);
    EXPECT_EQ(parser.FindEffectTable(CStr("main")), nullptr);
    // With no item effects left, both bounds read -1.
    EXPECT_EQ(parser.GetLowestLow(), -1);
    EXPECT_EQ(parser.GetHighestHigh(), -1);
}

TEST_F(EffectDefParserTest, FilesThatAreNoTextAreRefused) {
    // The explicit length carries the NUL into the string. Built from the pointer alone, it would
    // end after 22 characters and hold just the valid first statement.
    files["nul.cls"] = std::string("itemlist a = { 1 1 } ;\0itemlist b = { 1 1 } ;", 44);
    EXPECT_EQ(Parse("runfile nul.cls ;"), 0);
    EXPECT_EQ(FirstError(), "nul.cls: the file holds a NUL byte: not a definition text");
}

}  // namespace
