/*
 * Tests texts against word lists by case-blind substring search, with two strictnesses: a word may
 * count anywhere, or only where separators or the text's ends enclose it. IsInvalidName checks the
 * shape of the name first, then fixed title prefixes, then the four lists, and stops at the first
 * refusal. IsObsceneName instead merges three of the lists into a single search and ignores word
 * boundaries. Both take the lists as a parameter, by default one shared set built on first use.
 */
#include "server/rules/name_rules.h"

#include <string_view>

#include "core/text_utils.h"

namespace {

// Plain range tests do not depend on the locale, and bytes above 127 fail them whether char is
// signed or not.
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool Occurs(const char* word, std::string_view text) {
    return BoyerMooreSearch(word, text) >= 0;
}

// Only the first occurrence is looked at: it counts when separators (or the text's ends)
// stand on both sides.
bool OccursAsWord(const char* word, std::string_view text) {
    const int at = BoyerMooreSearch(word, text);
    if (at < 0) return false;
    const size_t end = static_cast<size_t>(at) + std::string_view(word).size();
    // The at == 0 test must come first, since text[at - 1] would otherwise read before the text;
    // the end test below guards the other side in the same way.
    const bool startOk = at == 0 || IsNameSeparator(text[at - 1]);
    const bool endOk = end >= text.size() || IsNameSeparator(text[end]);
    return startOk && endOk;
}

bool AnyOccurs(const std::vector<const char*>& words, std::string_view text) {
    for (const char* w : words)
        if (Occurs(w, text)) return true;
    return false;
}

bool AnyOccursAsWord(const std::vector<const char*>& words, std::string_view text) {
    for (const char* w : words)
        if (OccursAsWord(w, text)) return true;
    return false;
}

// The text is cut to the prefix's length before the search, so a match can only be at 0 and a long
// text is not searched to its end.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           BoyerMooreSearch(prefix, text.substr(0, prefix.size())) == 0;
}

}  // namespace

const NameWordLists& DefaultNameWordLists() {
    static const NameWordLists lists = {
        // Rank and profession words of the titles, and the demo's lore figures.
        {"Neophyte",  "Novice",      "Apprentice", "Journeyman", "Expert",    "Adept",
         "Master",    "Grandmaster", "Alchemist",  "Healer",     "Scholar",   "Merchant",
         "Warrior",   "Beggar",      "Smith",      "Bowyer",     "Bard",      "Ranger",
         "Carpenter", "Chef",        "Fisherman",  "Rogue",      "Mage",      "Assassin",
         "Archer",    "Medium",      "Tailor",     "Tinker",     "Swordsman", "Fencer",
         "Sorvenmar", "Sorv"},
        // The demo's maker and its short form, and words of staff notices.
        {"Zenquill", "ZQ", "Staff", "Admin", "Moderator"},
        {"fuck", "shit", "cunt", "bitch", "whore"},
        {"ass", "tit", "cock", "dick", "piss", "crap"},
    };
    return lists;
}

bool IsNameSeparator(char c) {
    return c == ' ' || c == '\'' || c == '-' || c == '.';
}

bool IsInvalidNameCharacter(char c) {
    return !IsLetter(c) && !IsNameSeparator(c);
}

// Looser than IsInvalidName about boundaries: "Cassandra" gives 1 here because "ass" occurs in it,
// while the name test wants that word to stand alone. The reserved titles are not consulted.
int IsObsceneName(const char* text, const NameWordLists& lists) {
    if (!text) return 0;
    // One pass over the text for all three lists: a script may hand it megabytes.
    std::vector<std::string_view> words;
    for (const std::vector<const char*>* list :
         {&lists.reservedWords, &lists.obsceneFragments, &lists.obsceneWords})
        words.insert(words.end(), list->begin(), list->end());
    return AnyWordOccurs(words, text) ? 1 : 0;
}

int IsInvalidName(const char* text, const NameWordLists& lists) {
    // An empty text is refused here too, as its first char is the terminator and not a letter. A
    // leading separator fails for the same reason.
    if (!text || !IsLetter(text[0])) return 1;
    const std::string_view t(text);
    for (size_t i = 0; i < t.size(); ++i) {
        if (IsInvalidNameCharacter(t[i])) return 1;
        // Two separators in a row are refused even when they differ, as in "O'-Neil"; a single one
        // at the end passes.
        if (i > 0 && IsNameSeparator(t[i]) && IsNameSeparator(t[i - 1])) return 1;
    }
    // These match as bare prefixes with no separator needed after them, so "Ladybird" is refused
    // as well as "Lady Ann".
    for (const char* title : {"Lord", "Lady", "GM", "Counselor", "Seer"})
        if (StartsWithNoCase(t, title)) return 1;
    if (AnyOccursAsWord(lists.reservedTitles, t)) return 1;
    if (AnyOccursAsWord(lists.reservedWords, t)) return 1;
    if (AnyOccurs(lists.obsceneFragments, t)) return 1;
    if (AnyOccursAsWord(lists.obsceneWords, t)) return 1;
    return 0;
}
