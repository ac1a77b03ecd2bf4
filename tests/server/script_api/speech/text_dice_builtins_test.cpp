// The text, dice and creature-speech builtins run from a compiled script: each table row sets
// the script's inputs, fires it and reads what the builtins made of them. Dice texts are read
// and written back, numbers past the int saturate, and the syllable generators read every int
// as an index.
#include "server/script_api/world_builtins.h"
#include "tests/server/script_api/world_builtins_fixture.h"

namespace {

class TextDiceBuiltins : public WorldBuiltinsTest {
protected:
    void SetUp() override {
        WorldBuiltinsTest::SetUp();
        Compile({{"words", kScript}});
        in = Instance("words");
        ASSERT_NE(in, nullptr);
    }
    void SetText(const char* name, const char* value) { *Member(in, name).s = value; }

    static constexpr const char* kScript = R"(
member string text;
member int n;
member obj who;
member string sign;
member int count;
member int sides;
member string bonusSign;
member int bonus;
member string made;
member string remade;
member string serial;
member int absolute;
member int obscene;
member string rattish;
member string lizardish;
member string wispish;
member string orcish;
trigger use {
    sign = "?";
    bonusSign = "?";
    bonus = 99;
    splitDice(text, sign, count, sides, bonusSign, bonus);
    makeDice(made, sign, count, sides, bonusSign, bonus);
    return 1;
}
trigger speech("*") {
    serial = objToStr(who);
    absolute = abs(n);
    rattish = getRattishSyllable(n);
    lizardish = getLizardishSyllable(n);
    wispish = getWispishSyllable(n);
    orcish = getOrcishSyllable(n);
    made = text;
    removeLeadingWords(made, n);
    remade = text;
    scoreToSpace(remade);
    obscene = isObscene(text);
    return 1;
}
)";
    CScriptInstance* in = nullptr;
};

TEST_F(TextDiceBuiltins, DiceTextsSplitAndAreMadeAgain) {
    struct Case {
        const char* text;
        const char* sign;
        int count, sides;
        const char* bonusSign;
        int bonus;
        const char* made;
    } const cases[] = {
        {"2d6+3", "", 2, 6, "+", 3, "2d6+3"},
        {"-1d4!2", "-", 1, 4, "!", 2, "-1d4!2"},
        {"!3", "!", 3, 0, "", 0, "!3"},
        // No count before the die; no sides without it.
        {"d8", "", 0, 8, "", 0, "0d8"},
        {"3", "", 3, 0, "", 0, "3"},
        // A bonus of 0 is not written; anything but a bonus sign after the sides stops.
        {"2d6+0", "", 2, 6, "+", 0, "2d6"},
        {"2d6x5", "", 2, 6, "", 0, "2d6"},
        {"2x6+3", "", 2, 0, "", 0, "2"},
        {"", "", 0, 0, "", 0, "0"},
        // Numbers past the int saturate.
        {"99999999999d4294967296+2147483648", "", 2147483647, 2147483647, "+", 2147483647,
         "2147483647d2147483647+2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetText("text", c.text);
        Fire(in, kTriggerUse, {0});
        EXPECT_EQ(Str(in, "sign"), c.sign);
        EXPECT_EQ(Int(in, "count"), c.count);
        EXPECT_EQ(Int(in, "sides"), c.sides);
        EXPECT_EQ(Str(in, "bonusSign"), c.bonusSign);
        EXPECT_EQ(Int(in, "bonus"), c.bonus);
        EXPECT_EQ(Str(in, "made"), c.made);
    }
}

TEST_F(TextDiceBuiltins, OnlyTheFirst127CharactersOfADiceTextAreRead) {
    // 126 digits of 0 and then 7: the 7 is the 127th character, the 8 after it is not read.
    const std::string text = std::string(126, '0') + "78";
    SetText("text", text.c_str());
    Fire(in, kTriggerUse, {0});
    EXPECT_EQ(Int(in, "count"), 7);
}

TEST_F(TextDiceBuiltins, NumbersWordsAndNames) {
    struct Case {
        int n;
        const char* text;
        const char* serial;
        int absolute;
        const char* rattish;
        const char* lizardish;
        const char* wispish;
        const char* orcish;
        const char* afterWords;
        const char* spaced;
    } const cases[] = {
        {0, "a_b c", "0", 0, "chi", "ss", "b", "bu", "a_b c", "a b c"},
        // Two spaces make an empty word between them.
        {1, "a  b", "1", 1, "cha", "sth", "c", "du", " b", "a  b"},
        {2, "one two three", "2", 2, "cho", "iss", "d", "fu", "three", "one two three"},
        // Past the last word the text is empty.
        {5, "one two", "5", 5, "che", "kth", "h", "ulg", "", "one two"},
        // The last rat-folk and orc entries.
        {102, "__", "102", 102, "skrit", "sas", "t", "da", "", "  "},
        {214, "", "214", 214, "ich", "shy", "z", "sg", "", ""},
        // -1 is 4294967295: entry 15 of the wisps' 43 (s). The int's lowest value is its
        // own absolute value, and 2147483648 as an index.
        {-1, "x", "4294967295", 1, "it", "les", "s", "ug", "x", "x"},
        {-2147483647 - 1, "", "2147483648", -2147483647 - 1, "ky", "lil", "k", "gur", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        Member(in, "n").i = c.n;
        Member(in, "who").i = c.n;
        SetText("text", c.text);
        Fire(in, kTriggerSpeech, {0});
        EXPECT_EQ(Str(in, "serial"), c.serial);
        EXPECT_EQ(Int(in, "absolute"), c.absolute);
        EXPECT_EQ(Str(in, "rattish"), c.rattish);
        EXPECT_EQ(Str(in, "lizardish"), c.lizardish);
        EXPECT_EQ(Str(in, "wispish"), c.wispish);
        EXPECT_EQ(Str(in, "orcish"), c.orcish);
        EXPECT_EQ(Str(in, "made"), c.afterWords);
        EXPECT_EQ(Str(in, "remade"), c.spaced);
    }
}

TEST_F(TextDiceBuiltins, ObsceneNamesAreTold) {
    Member(in, "n").i = 0;
    SetText("text", "Aldric");
    Fire(in, kTriggerSpeech, {0});
    EXPECT_EQ(Int(in, "obscene"), 0);
    SetText("text", "TheAdminOfAll");
    Fire(in, kTriggerSpeech, {0});
    EXPECT_EQ(Int(in, "obscene"), 1);
}

}  // namespace
