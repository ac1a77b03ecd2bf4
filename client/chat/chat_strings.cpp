/*
 * Holds the chat's fixed texts and converts between them, typed lines and command codes.
 * ChatStringTable is the one way into the table: FormatChatMessage fetches its templates through
 * it and ChatCommandForLine its prefixes, so the position of a text in the table is its number and
 * must not shift. The colour functions map a speaker type to a slot in the client settings and
 * read the colour from there on each call.
 */
#include "client/chat/chat_strings.h"

#include <array>

#include "client/data/client_settings.h"
#include "client/data/text/ustr.h"

namespace {

// Callers and kCommands use these positions as numbers, so a text put in the middle renumbers all
// that follow. The array size has to match the list: a shorter list would leave null pointers at
// the end, which ChatStringTable cannot turn into strings.
const std::array<const char16_t*, 87> kStrings = {
    // Labels.
    u"New Conference", u"Conference", u"Commands", u"Private Message", u"Ignore", u"Whois",
    u"Show Name", u"No Receive", u"Emote", u"Grant Voice", u"Remove Voice", u"Grant Ops",
    u"Remove Ops", u"Change Password", u"Kick Out", u"Choose your account name:", u"Name:",
    u"Create a conference:", u"Name:", u"Password:",
    // Messages (20-60).
    u"You are already ignoring the maximum number of people.", u"You are already ignoring %1.",
    u"You are now ignoring %1.", u"You are no longer ignoring %1.", u"You are not ignoring %1.",
    u"You are no longer ignoring anyone.", u"Invalid conference name.",
    u"Duplicate conference name.", u"You must have operator status to do this.",
    u"Conference %1 renamed to %2.", u"You must be in a conference to do this.",
    u"No such player '%1'.", u"No such conference '%1'.", u"Incorrect password.",
    u"%1 is ignoring you.", u"You have no voice.", u"You can now receive private messages.",
    u"You can no longer receive private messages.",
    u"You are now showing your character name with whois.",
    u"You are no longer showing your character name with whois.",
    u"%1 is remaining anonymous.", u"%1 is not receiving private messages.", u"%1 is %2.",
    u"%1 has been kicked out of the conference.", u"%1 kicked you out of the conference.",
    u"You are already in conference '%1'.", u"Ops status for %1 removed.",
    u"Ops status for %1 added.", u"%1 removed your ops status.", u"%1 gave you ops status.",
    u"Voice for %1 removed.", u"Voice for %1 added.", u"%1 removed your voice.",
    u"%1 granted you voice.", u"Voice is now on by default.", u"Voice is now off by default.",
    u"%1: %2", u"*%1 %2*", u"[%1]: %2", u"Conference password changed.",
    u"Conference '%1' is full.",
    // Command prefixes (61-86).
    u"/conf ", u"/newconf ", u"/rename ", u"/msg ", u"+ignore ", u"-ignore ", u"/ignore ",
    u"+voice ", u"-voice ", u"/voice ", u"+ops ", u"-ops ", u"/ops ", u"+receive$",
    u"-receive$", u"/receive$", u"+showname$", u"-showname$", u"/showname$", u"/whois ",
    u"/kick ", u"+defaultvoice$", u"-defaultvoice$", u"/defaultvoice$", u"/emote ", u"/pw "};

// Prefix string number and its code; record 0 is the default code of plain text.
struct CommandRecord {
    int string;
    char16_t code;
};
// The search in ChatCommandForLine starts at record 1, so the string number of record 0 is not
// used as a prefix; only its code counts.
constexpr CommandRecord kCommands[] = {
    {0, u'a'},   {61, u'b'}, {62, u'c'}, {63, u'd'}, {64, u'e'}, {65, u'f'}, {66, u'g'},
    {67, u'h'},  {68, u'i'}, {69, u'j'}, {70, u'k'}, {71, u'l'}, {72, u'm'}, {73, u'n'},
    {74, u'o'},  {75, u'p'}, {76, u'q'}, {77, u'r'}, {78, u's'}, {79, u't'}, {80, u'u'},
    {81, u'v'},  {82, u'w'}, {83, u'x'}, {84, u'y'}, {85, u'z'}, {86, u'A'},
};

const ClientOptions& Options() {
    return TheClientSettings().options;
}

// The settings' colour slots: self, ops, muted, plain (text, then name).
int ColourSlot(int speakerType) {
    // Each result is the even slot of a pair, the text colour, with the name colour one above it.
    // Type 2 gives slot 4, so its text uses colour 4 and its name colour 5.
    switch (speakerType) {
        case 4:
            return 0;
        case 1:
        case 3:
            return 2;
        case 2:
            return 4;
        default:
            return 6;
    }
}

}  // namespace

std::u16string ChatStringTable(int number) {
    if (number < 0 || number >= static_cast<int>(kStrings.size())) return u"Error";
    return kStrings[static_cast<size_t>(number)];
}

std::u16string FormatChatMessage(int number, const std::u16string& first,
                                 const std::u16string& second, int* spanFirst, int* spanLast) {
    const std::u16string pattern = ChatStringTable(number);
    std::u16string out;
    // Set before the scan so that a template without "%1" reports -1 and -1.
    if (spanFirst != nullptr) *spanFirst = -1;
    if (spanLast != nullptr) *spanLast = -1;
    // Only the pattern is scanned, so a "%1" inside a player's text is copied as it stands and not
    // replaced again.
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A "%" at the very end has no character after it to choose a parameter, so it is copied
        // as an ordinary one.
        if (pattern[i] != u'%' || i + 1 >= pattern.size()) {
            out.push_back(pattern[i]);
            continue;
        }
        const bool isFirst = pattern[++i] == u'1';
        if (isFirst) {
            const int at = static_cast<int>(out.size());
            if (spanFirst != nullptr) *spanFirst = at;
            // The last unit is inclusive: a three-unit name placed at 1 spans 1 to 3. An empty
            // name gives a last unit one below the first.
            if (spanLast != nullptr) *spanLast = at + static_cast<int>(first.size()) - 1;
        }
        out += isFirst ? first : second;
    }
    return out;
}

std::u16string ChatCommandForLine(const std::u16string& line) {
    char16_t code = kCommands[0].code;
    std::u16string argument = line;
    // There is no early exit, but as the table stands no shortened prefix begins another, so at
    // most one record matches. If one is added that does, the longer prefix must come later to
    // win.
    for (size_t r = 1; r < std::size(kCommands); ++r) {
        const std::u16string prefix = ChatStringTable(kCommands[r].string);
        // Dropping the last character lets a command match without an argument: "/receive$" is
        // compared as "/receive", and that line alone gives "q".
        const size_t n = prefix.size() - 1;
        if (line.size() < n || UStrCompareNoCaseN(line.c_str(), prefix.c_str(), n) != 0) continue;
        code = kCommands[r].code;
        size_t from = n;
        // "+ignore Bob" matches 7 units, skips the space at 7 and becomes "fBob". A line that
        // matches nothing keeps its full text, so "hello" becomes "ahello".
        if (from < line.size() && line[from] == u' ') ++from;
        argument = line.substr(from);
    }
    return std::u16string(1, code) + argument;
}

std::u16string ChatCreateConferenceCommand(const std::u16string& name,
                                           const std::u16string& password) {
    // The "c" is the same code that kCommands gives the "/newconf " prefix, so both must change
    // together. Tavern with the password key gives "cTavern{key}".
    std::u16string command = u"c" + name;
    if (!password.empty()) command += u"{" + password + u"}";
    return command;
}

u32 ChatTextColour(int speakerType) {
    return Options().chatColors[ColourSlot(speakerType)];
}

u32 ChatNameColour(int speakerType) {
    return Options().chatColors[ColourSlot(speakerType) + 1];
}

u32 ChatMenuOptionColour() {
    return Options().chatColors[9];
}

u32 ChatInputColour() {
    return Options().chatColors[10];
}
