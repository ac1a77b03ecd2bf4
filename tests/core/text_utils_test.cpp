#include "core/text_utils.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/random.h"

namespace {

int NaiveSearch(const std::string& pattern, const std::string& text) {
    auto lower = [](std::string s) {
        for (char& c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    size_t at = lower(text).find(lower(pattern));
    return at == std::string::npos ? -1 : int(at);
}

TEST(BoyerMooreSearch, Table) {
    struct Case {
        const char* pattern;
        const char* text;
        int at;
    };
    const Case cases[] = {
        {"WORLD", "hello world", 6},
        {"xyz", "hello", -1},
        {"longer than text", "short", -1},
        {"", "anything", 0},
        {"", "", 0},
        {"a", "", -1},
        {"abcab", "xxabcabcabyy", 2},
        {"cabc", "xxabcabcab", 4},
        {"baaaabb", "abaaaabaaaabbx", 6},
        // Cases a good-suffix table built from exact-length suffix runs alone skips past.
        {"abbb", "aabbbaabbaabab", 1},
        {"ABA", "bbabababbab", 2},
        {"baba", "aabbbaababa", 7},
        {"aab", "aaab", 1},
        {"ANA", "bananas", 1},
        {"s", "bananaS", 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BoyerMooreSearch(c.pattern, c.text), c.at) << c.pattern << " in " << c.text;
    }
}

// The shift tables must never skip a match: compared with a plain search on many random
// texts over small alphabets, where repeated suffixes are common.
TEST(BoyerMooreSearch, AgreesWithAPlainSearch) {
    platform::SeedRandom(1234);
    for (int trial = 0; trial < 20000; ++trial) {
        int alphabet = 2 + platform::Rand() % 3;
        auto randomText = [&](int len) {
            std::string s;
            for (int i = 0; i < len; ++i) {
                char c = char('a' + platform::Rand() % alphabet);
                if (platform::Rand() % 4 == 0) c = char(std::toupper(c));
                s += c;
            }
            return s;
        };
        std::string pattern = randomText(1 + platform::Rand() % 8);
        std::string text = randomText(platform::Rand() % 40);
        ASSERT_EQ(BoyerMooreSearch(pattern, text), NaiveSearch(pattern, text))
            << "'" << pattern << "' in '" << text << "'";
    }
    std::string longPattern(150, 'q');
    EXPECT_EQ(BoyerMooreSearch(longPattern, "xx" + longPattern), 2);
}

// Several words sought in one pass find what a search for each word finds, whatever the case
// and however the words share beginnings; an empty word occurs everywhere.
TEST(AnyWordOccurs, AgreesWithASearchForEachWord) {
    platform::SeedRandom(4321);
    for (int trial = 0; trial < 20000; ++trial) {
        auto randomText = [&](int len) {
            std::string s;
            for (int i = 0; i < len; ++i) {
                char c = char('a' + platform::Rand() % 3);
                if (platform::Rand() % 4 == 0) c = char(std::toupper(c));
                s += c;
            }
            return s;
        };
        std::vector<std::string> words;
        for (int n = platform::Rand() % 4; n > 0; --n)
            words.push_back(randomText(1 + platform::Rand() % 5));
        const std::string text = randomText(platform::Rand() % 30);
        bool expected = false;
        for (const std::string& w : words)
            expected = expected || BoyerMooreSearch(w, text) >= 0;
        const std::vector<std::string_view> views(words.begin(), words.end());
        ASSERT_EQ(AnyWordOccurs(views, text), expected) << "in '" << text << "'";
    }
    EXPECT_FALSE(AnyWordOccurs({}, "text"));
    EXPECT_TRUE(AnyWordOccurs({"x", ""}, ""));
    EXPECT_TRUE(AnyWordOccurs({"\xE9t\xE9"}, "l'\xE9t\xE9"));
}

// A text read piece by piece as a file's lines are read into a buffer: each piece ends with
// its newline or where the buffer is full, and the last one may have no newline.
TEST(NextLinePiece, CutsTheTextAsALineReadWould) {
    struct Case {
        const char* text;
        size_t size;
        std::vector<std::string> pieces;
    } const cases[] = {
        {"", 8, {}},
        {"one\ntwo\n", 8, {"one\n", "two\n"}},
        {"one\n\nlast", 8, {"one\n", "\n", "last"}},
        {"abcdefgh\n", 4, {"abc", "def", "gh\n"}},
        {"abc\n", 4, {"abc", "\n"}},
        {"a\r\n", 2, {"a", "\r", "\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> pieces;
        size_t pos = 0;
        char out[16];
        std::memset(out, 'x', sizeof out);
        while (NextLinePiece(c.text, pos, out, c.size)) {
            EXPECT_LT(std::strlen(out), c.size) << "always terminated inside the buffer";
            pieces.push_back(out);
        }
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(pos, std::strlen(c.text));
    }
}

TEST(CopyText, CopiesAndReplacesOwnedTexts) {
    EXPECT_EQ(CopyText(nullptr), nullptr);
    const char original[] = "name";
    char* copy = CopyText(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_STREQ(copy, "name");
    char* empty = CopyText("");
    EXPECT_STREQ(empty, "");
    delete[] empty;

    char* slot = nullptr;
    ReplaceText(slot, "first");
    EXPECT_STREQ(slot, "first");
    ReplaceText(slot, copy);  // the old text is freed (the leak checker sees it)
    EXPECT_STREQ(slot, "name");
    EXPECT_NE(slot, copy);
    ReplaceText(slot, slot);  // its own text
    EXPECT_STREQ(slot, "name");
    ReplaceText(slot, nullptr);
    EXPECT_EQ(slot, nullptr);
    delete[] copy;
}

}  // namespace
