// The text, dice and creature-speech builtins: small operations on texts and numbers that
// scripts use to show serials, tidy words, check names, read and write dice texts such as
// 2d6+3, and make up the speech of creatures from their syllable tables.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "server/rules/name_rules.h"
#include "server/script_api/world_builtins.h"

namespace {

// The syllables of each creature language. A generator takes its argument as an unsigned
// 32-bit number modulo the table's size, so every int names an entry.
constexpr const char* kRattish[] = {
    "chi", "cha", "cho", "chu", "chy", "che", "ach", "ech", "ich", "och", "uch", "ych", "itt",
    "att", "ott", "utt", "ytt", "ett", "tit", "tat", "tet", "tot", "tut", "tyt", "tti", "tta",
    "tte", "tto", "ttu", "tty", "tchi", "tcha", "tche", "tcho", "tchu", "tchy", "rik", "rak",
    "rek", "rok", "ruk", "ryk", "rich", "rach", "rech", "roch", "ruch", "rych", "rrup", "rrap",
    "rrep", "rrop", "rrup", "rryp", "it", "at", "et", "ot", "ut", "yt", "it", "ti", "it", "ti",
    "ch", "ch", "ik", "ak", "ek", "ok", "uk", "yk", "ccka", "ccke", "ccki", "ccko", "ccku",
    "ccky", "ka", "ke", "ki", "ko", "ku", "ky", "tak", "tek", "tik", "tok", "tuk", "tyk", "ack",
    "eck", "ick", "ock", "uck", "yck", "cka", "cke", "cki", "cko", "cku", "cky", "skrit",
};
constexpr const char* kLizardish[] = {
    "ss", "sth", "iss", "is", "ith", "kth", "sith", "this", "its", "sit", "tis", "tsi", "ssi",
    "sil", "lis", "sis", "lil", "thil", "lith", "sthi", "lish", "shi", "shas", "sal", "miss",
    "ra", "tha", "thes", "ses", "sas", "las", "les", "sath", "sia", "ais", "isa", "asi", "asth",
    "stha", "sthi", "isth", "asa", "ath", "tha", "als", "sla", "thth", "ci", "ce", "cy", "yss",
    "ys", "yth", "syth", "thys", "yts", "syt", "tys", "tsy", "ssy", "syl", "lys", "sys", "lyl",
    "thyl", "lyth", "sthy", "lysh", "shy", "myss", "ysa", "sthy", "ysth",
};
constexpr const char* kWispish[] = {
    "b", "c", "d", "f", "g", "h", "i", "j", "k", "l", "m", "n", "p", "q", "r", "s", "t", "v", "w",
    "x", "z", "c", "c", "x", "x", "x", "x", "x", "y", "y", "y", "y", "t", "t", "k", "k", "l", "l",
    "m", "m", "m", "m", "z",
};
constexpr const char* kOrcish[] = {
    "bu", "du", "fu", "ju", "gu", "ulg", "gug", "gub", "gur", "oog", "gub", "lug", "ru", "stu",
    "glu", "ug", "ud", "og", "log", "ro", "flu", "bo", "duf", "fun", "nog", "dun", "bog", "dug",
    "gh", "ghu", "gho", "nug", "ig", "igh", "ihg", "luh", "duh", "bug", "dug", "dru", "urd",
    "gurt", "grut", "grunt", "snarf", "urgle", "igg", "glu", "glug", "foo", "bar", "baz", "ghat",
    "ab", "ad", "gugh", "guk", "ag", "alm", "thu", "log", "bilge", "augh", "gha", "gig", "goth",
    "zug", "pig", "auh", "gan", "azh", "bag", "hig", "oth", "dagh", "gulg", "ugh", "ba", "bid",
    "gug", "bug", "rug", "hat", "brui", "gagh", "buad", "buil", "buim", "bum", "hug", "buo", "ma",
    "buor", "ghed", "buu", "ca", "guk", "clog", "thurg", "car", "cro", "thu", "da", "cuk", "gil",
    "cur", "dak", "dar", "deak", "der", "dil", "dit", "at", "ag", "dor", "gar", "dre", "tk",
    "dri", "gka", "rim", "eag", "egg", "ha", "rod", "eg", "lat", "eichel", "ek", "ep", "ka", "it",
    "ut", "ewk", "ba", "dagh", "faugh", "foz", "fog", "fid", "fruk", "gag", "fub", "fud", "fur",
    "bog", "fup", "hagh", "gaa", "kt", "rekk", "lub", "lug", "tug", "gna", "urg", "l", "gno",
    "gnu", "gol", "gom", "kug", "ukk", "jak", "jek", "rukk", "jja", "akt", "nuk", "hok", "hrol",
    "olm", "natz", "i", "i", "o", "u", "ikk", "ign", "juk", "kh", "kgh", "ka", "hig", "ke", "ki",
    "klap", "klu", "knod", "kod", "knu", "thu", "krug", "nug", "nar", "nag", "neg", "neh", "oag",
    "ob", "ogh", "oh", "om", "dud", "oo", "pa", "hrak", "qo", "qua", "quil", "ghig", "rur", "sag",
    "sah", "sg",
};

// Only this much of a dice text is read.
constexpr size_t kMostDiceText = 127;

// objToStr (object) -> the serial in unsigned decimal; the object need not exist.
void ObjToStr(BuiltinCall& c) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<u32>(c.Int(0)));
    c.ResultString() = text;
}

// scoreToSpace (text): every underscore of the string becomes a space, in place.
void ScoreToSpace(BuiltinCall& c) {
    std::string text = c.Str(0).CText();
    for (char& ch : text)
        if (ch == '_') ch = ' ';
    c.Str(0) = text.c_str();
}

// removeLeadingWords (&text, n): n times, drops the characters up to the next white space and
// that one white-space character; runs of spaces are empty words.
void RemoveLeadingWords(BuiltinCall& c) {
    const std::string text = c.Str(0).CText();
    size_t at = 0;
    for (s32 n = c.Int(1); n > 0 && at < text.size(); --n) {
        while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        if (at < text.size()) ++at;
    }
    c.Str(0) = text.substr(at).c_str();
}

// isObscene (name) -> 1 when the name rules find an obscene or reserved word in it.
void IsObscene(BuiltinCall& c) {
    c.SetInt(IsObsceneName(c.Str(0).CText()) ? 1 : 0);
}

// A run of decimal digits from `at`, held to the int range; `at` moves past it.
s32 ReadNumber(const std::string& text, size_t& at) {
    s64 value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        value = std::min<s64>(value * 10 + (text[at] - '0'), 2147483647);
        ++at;
    }
    return static_cast<s32>(value);
}

bool IsDiceSign(char ch) {
    return ch == '+' || ch == '-' || ch == '!';
}

// splitDice (text, &sign, &count, &sides, &bonusSign, &bonus): reads [sign] count ['d' sides
// [bonusSign bonus]]; what the text lacks is empty or 0.
void SplitDice(BuiltinCall& c) {
    const std::string text = std::string(c.Str(0).CText()).substr(0, kMostDiceText);
    size_t at = 0;
    c.Str(4) = "";
    c.IntRef(5) = 0;
    if (at < text.size() && IsDiceSign(text[at])) {
        c.Str(1) = text.substr(at, 1).c_str();
        ++at;
    } else {
        c.Str(1) = "";
    }
    c.IntRef(2) = ReadNumber(text, at);
    c.IntRef(3) = 0;
    if (at >= text.size() || text[at] != 'd') return;
    ++at;
    c.IntRef(3) = ReadNumber(text, at);
    if (at >= text.size() || !IsDiceSign(text[at])) return;
    c.Str(4) = text.substr(at, 1).c_str();
    ++at;
    c.IntRef(5) = ReadNumber(text, at);
}

// makeDice (&text, sign, count, sides, bonusSign, bonus): the text splitDice reads back; no
// sides without dice, no bonus without its sign or of 0.
void MakeDice(BuiltinCall& c) {
    std::string text = c.Str(1).CText();
    text += std::to_string(c.Int(2));
    if (c.Int(3) != 0) {
        text += 'd';
        text += std::to_string(c.Int(3));
    }
    if (!c.Str(4).IsEmpty() && c.Int(5) != 0) {
        text += c.Str(4).CText();
        text += std::to_string(c.Int(5));
    }
    c.Str(0) = text.c_str();
}

// abs (n) -> |n|; the int's lowest value has no opposite and answers itself.
void Abs(BuiltinCall& c) {
    const s32 n = c.Int(0);
    c.SetInt(n < 0 ? static_cast<s32>(0u - static_cast<u32>(n)) : n);
}

template <size_t N>
void Syllable(BuiltinCall& c, const char* const (&table)[N]) {
    c.ResultString() = table[static_cast<u32>(c.Int(0)) % N];
}
void RattishSyllable(BuiltinCall& c) {
    Syllable(c, kRattish);
}
void LizardishSyllable(BuiltinCall& c) {
    Syllable(c, kLizardish);
}
void WispishSyllable(BuiltinCall& c) {
    Syllable(c, kWispish);
}
void OrcishSyllable(BuiltinCall& c) {
    Syllable(c, kOrcish);
}

constexpr BuiltinBinding kBindings[] = {
    {"objToStr", "so", ObjToStr},
    {"scoreToSpace", "vs", ScoreToSpace},
    {"removeLeadingWords", "vSi", RemoveLeadingWords},
    {"isObscene", "is", IsObscene},
    {"splitDice", "vsSIISI", SplitDice},
    {"makeDice", "vSsiisi", MakeDice},
    {"abs", "ii", Abs},
    {"getRattishSyllable", "si", RattishSyllable},
    {"getLizardishSyllable", "si", LizardishSyllable},
    {"getWispishSyllable", "si", WispishSyllable},
    {"getOrcishSyllable", "si", OrcishSyllable},
};

}  // namespace

std::span<const BuiltinBinding> TextDiceBuiltins() {
    return kBindings;
}
