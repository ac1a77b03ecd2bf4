/*
 * Feeds small in-memory texts to the tokenizer and to CConvoManager::Load, and pins what comes
 * out: tokens with their lines, error texts, warnings, and the tables in which replies are filed.
 * Tokenizer cases go through the Tokens helper alone. Compiler cases put define.lst, fragment.lst
 * and the .frg files into a ConvoTestFiles map and hand its Reader to Load. A new manager is built
 * for each load, so no table or warning carries over from one case to the next.
 */
#include "server/rules/convo/convo_compiler.h"

#include <gtest/gtest.h>

#include "server/rules/convo/convo_manager.h"
#include "server/rules/convo/convo_tokens.h"
#include "tests/server/rules/convo/convo_test_files.h"

namespace {

// Writes each token as text@line, so one comparison checks both the splitting and the line count.
// The defines pointer may be null, which leaves words unreplaced.
std::vector<std::string> Tokens(const std::string& text, const std::vector<ConvoDefine>* defines,
                                std::string* stop = nullptr) {
    ConvoTokenizer tokens(text, defines);
    std::vector<std::string> out;
    std::string t;
    while (tokens.Next(t)) out.push_back(t + "@" + std::to_string(tokens.Line()));
    // Stop is read only once Next has returned false, since it tells why the run ended; it stays
    // empty when the text simply ran out.
    if (stop) *stop = tokens.Stop();
    return out;
}

// Quoted tokens keep their quotes, lose the backslash of an escape and drop a tab inside them. A
// define matches a whole word in either case: FRIENDLY becomes 4, while friendly_2 stays as it is.
// A number ends at the first letter, so 7x gives 7 and x. The 0x1a character ends the text without
// a stop reason, and the space after it in the literal keeps the compiler from reading the b as
// one more hex digit.
TEST(ConvoTokens, SplitsSkipsAndReplaces) {
    const std::vector<ConvoDefine> defines = {{"Friendly", "4"}};
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
        const char* stop;
    } cases[] = {
        {"#key \"a b\",{}", {"#key@1", "\"a b\"@1", ",@1", "{@1", "}@1"}, ""},
        {"// note\n/* two\nlines */ -12 7x", {"-12@3", "7@3", "x@3"}, ""},
        {"\"say \\\"hi\\\"\tnow\"", {"\"say \\\"hi\\\"now\"@1"}, ""},
        {"#attitude FRIENDLY, friendly_2", {"#attitude@1", "4@1", ",@1", "friendly_2@1"}, ""},
        {"a\x1a b", {"a@1"}, ""},
        {"a @b", {"a@1"}, "Unrecognized character '@' (64)"},
        {"a /* open", {"a@1"}, "Unterminated comment"},
        {"a \"open", {"a@1"}, "Unterminated string"},
    };
    for (const Case& c : cases) {
        std::string stop;
        EXPECT_EQ(Tokens(c.text, &defines, &stop), c.tokens) << c.text;
        EXPECT_EQ(stop, c.stop) << c.text;
    }
    std::string stop;
    // A word of exactly kTokenLimit characters is already over the limit and yields no token at
    // all, not a shortened one.
    EXPECT_TRUE(Tokens(std::string(ConvoTokenizer::kTokenLimit, 'w'), nullptr, &stop).empty());
    EXPECT_EQ(stop, "Token too long");
}

using Files = ConvoTestFiles;

// The outcome of compiling one fragment file after an empty define.lst: "ok", or the error.
std::string CompileFragment(const std::string& frg, std::vector<std::string>* warnings = nullptr) {
    Files files;
    // WARY stands for 2 so that a case can write a band by name, and fragment.lst names t, which
    // makes Load ask for t.frg.
    files.texts = {{"define.lst", "#define WARY 2"}, {"fragment.lst", "#fragment t"}, {"t.frg", frg}};
    CConvoManager manager;
    std::string error;
    const bool ok = manager.Load(files.Reader(), &error);
    // Copied whether the load succeeded or failed, and assigned rather than appended, so a caller
    // can reuse one vector for several compiles.
    if (warnings) *warnings = manager.Warnings();
    return ok ? "ok" : error;
}

TEST(ConvoCompiler, FragmentGrammarErrorsNameFileAndLine) {
    struct Case {
        const char* frg;
        const char* outcome;
    } cases[] = {
        {"#fragment a, b, t { #key \"x\" { \"y\" } }", "ok"},
        {"#fragment a, b, t { #notoriety 1 { #attitude WARY, 0 { #key \"x\" { \"y\" } } } }", "ok"},
        {"#fragment a, b, t {\n #key \"x\" {\n #key \"y\" { } } }", "t.frg:3: #key inside another #key block"},
        {"#fragment a, b, t {\n \"lonely\" }", "t.frg:2: Reply outside a #key block"},
        {"#fragment a, b, t {\n #attitude 6 { } }", "t.frg:2: Expected a band 0 to 5, found 6"},
        {"#fragment a, b, t {\n #sophistication clever { } }",
         "t.frg:2: Expected low, medium or high, found clever"},
        {"#fragment a, b, t {\n #key x { } }", "t.frg:2: Expected a quoted key, found x"},
        {"#fragment a, b, t {\n #mood 1 { } }", "t.frg:2: Unexpected token #mood"},
        {"#fragment a b, t { }", "t.frg:1: Expected ,, found b"},
        {"#fragment 1, b, t { }", "t.frg:1: Bad fragment name 1"},
        {"\n\nkey", "t.frg:3: Expected #fragment, found key"},
        {"#fragment a, b, t { #key \"x\"", "t.frg:1: Unexpected end of file, expected , or {"},
    };
    for (const Case& c : cases) EXPECT_EQ(CompileFragment(c.frg), c.outcome) << c.frg;
}

TEST(ConvoCompiler, AnEarlyEndCountsAsCompiledWithAWarning) {
    std::vector<std::string> warnings;
    EXPECT_EQ(CompileFragment("#fragment a, b, t {\n #key \"x\" {\n \"y\"\n", &warnings), "ok");
    EXPECT_EQ(warnings, std::vector<std::string>{"t.frg:2: Unclosed block starting line 2."});
    EXPECT_EQ(CompileFragment("#fragment a, b, t { #key \"x\" { \"y\" } }\n ~", &warnings), "ok");
    EXPECT_EQ(warnings, std::vector<std::string>{"t.frg:2: Unrecognized character '~' (126)"});
}

// A define value may be negative, as -1234 is, but 123456 is refused. The file t.frg is on hand in
// each case, so the outcome hangs on the two lists; a listed fragment whose file is absent is
// reported by file name without a line.
TEST(ConvoCompiler, DefinesAndFragmentListErrors) {
    struct Case {
        const char* defines;
        std::string fragments;
        const char* outcome;
    } cases[] = {
        {"#define A -1234", "", "ok"},
        {"#define A 123456", "", "define.lst:1: Bad define value 123456"},
        {"#define A b", "", "define.lst:1: Bad define value b"},
        {"\n#defines A 1", "", "define.lst:2: Expected #define, found #defines"},
        {"#define A", "", "define.lst:1: Unexpected end of file, expected a define value"},
        {"", "#fragment", "fragment.lst:1: Unexpected end of file, expected a fragment name"},
        {"", "#fragment t\n#fragment missing", "missing.frg is missing"},
    };
    for (const Case& c : cases) {
        Files files;
        files.texts = {{"define.lst", c.defines}, {"fragment.lst", c.fragments},
                       {"t.frg", "#fragment a, b, t { }"}};
        CConvoManager manager;
        std::string error;
        EXPECT_EQ(manager.Load(files.Reader(), &error) ? "ok" : error, c.outcome) << c.defines;
    }
    // 127 fragments are the most; a 128th is refused.
    for (int count : {127, 128}) {
        Files files;
        files.texts = {{"define.lst", ""}, {"fragment.lst", ""}};
        for (int i = 0; i < count; ++i) {
            const std::string name = "f" + std::to_string(i);
            files.texts["fragment.lst"] += "#fragment " + name + "\n";
            files.texts[name + ".frg"] = "#fragment a, b, " + name + " { }";
        }
        CConvoManager manager;
        std::string error;
        EXPECT_EQ(manager.Load(files.Reader(), &error), count == 127) << count;
        if (count == 128) {
            EXPECT_EQ(error, "fragment.lst:128: More than 127 fragments");
        }
    }
}

// Six pairs are expected: r1 is filed under one sophistication, two attitudes and two keys, which
// makes 1 * 2 * 2 = 4, and r2 and r3 add one each.
TEST(ConvoCompiler, RepliesAreFiledUnderEveryValueAndKeyInOrder) {
    Files files;
    files.texts = {{"define.lst", ""},
                   {"fragment.lst", "#fragment t #fragment u"},
                   {"t.frg",
                    "#fragment a, b, t { #sophistication high { #attitude 1, 2 { #key \"k1\", "
                    "\"k2\" { \"r1\" } } } #key \"k1\" { \"r2\" } }"},
                   {"u.frg", "#fragment a, b, T { #key \"k1\" { \"r3\" } }"}};
    CConvoManager manager;
    std::string error;
    ASSERT_TRUE(manager.Load(files.Reader(), &error)) << error;
    ASSERT_EQ(manager.Tables().size(), 1u);  // "T" is the table "t" (case-insensitive)
    const ConvoTable& t = *manager.FindTable("T");
    EXPECT_EQ(t.PairCount(), 6u);
    for (int a : {1, 2}) {
        // The arguments are sophistication, attitude and notoriety. The word high is 3, and the
        // notoriety that t.frg leaves out is filed as 0, meaning any.
        const auto& list = t.List(3, a, 0);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_STREQ(list[0].key, "k1");
        EXPECT_STREQ(list[1].key, "k2");
        EXPECT_STREQ(list[1].reply, "r1");
    }
    // Both fragments add to the same list, and r2 comes first because fragment.lst names t before
    // u.
    const auto& any = t.List(0, 0, 0);
    ASSERT_EQ(any.size(), 2u);
    EXPECT_STREQ(any[0].reply, "r2");
    EXPECT_STREQ(any[1].reply, "r3");
    EXPECT_EQ(manager.DefaultTable(), nullptr);
}

}  // namespace
