/*
 * Turns the text of the two configuration files into the client's options and writes chosen
 * options back. ReadConfigText splits the text with NextConfigLine, finds the key's id with
 * LineKey and hands the value to ApplyConfigEntry, which parses it as that option needs and stores
 * it in the app. WriteConfigEntries splits and matches lines with the same two helpers, so both
 * sides agree on which line sets which option. The key table links the two directions:
 * FindConfigKey goes from text to id, KeyName from id to text.
 */
#include "client/app/shell/client_config.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "client/app/shell/client_app.h"

namespace {

// The key table, in id order (id 19 has no key).
struct KeyEntry {
    const char* key;
    int id;
};

// The ids are the case labels of ApplyConfigEntry, so a new key also needs a case there. Ids must
// stay clear of kCfgNotFound (80), which LineKey returns for a line without a known key.
constexpr KeyEntry kKeys[] = {
    {"CdRomDataPath", 0},
    {"CacheSize", 1},
    {"HdUsage", 2},
    {"PlayerName", 3},
    {"Password", 4},
    {"Sound", 5},
    {"SoundVol", 6},
    {"Music", 7},
    {"MusicVol", 8},
    {"ObscenityFilter", 9},
    {"ObsceneWord", 10},
    {"FilterPassword", 11},
    {"PageFlip", 12},
    {"FrameCounter", 13},
    {"SavePassword", 14},
    {"FullScreen", 15},
    {"Language", 16},
    {"EditServer", 17},
    {"UserCentral", 18},
    {"ShowIntroAnim", 20},
    {"use565", 21},
    {"autoLogIn", 22},
    {"OrderCache", 23},
    {"RememberAcctPW", 24},
    {"LoginServer", 25},
    {"BackupLoginServer", 26},
    {"AcctID", 27},
    {"AcctLastName", 28},
    {"AcctPassword", 29},
    {"NextLoginKey", 30},
    {"DefaultChar", 31},
    {"Mouse", 32},
    {"UseVerData", 33},
    {"ChestOpening", 34},
    {"JournalSaveFile", 35},
    {"JournalSaveUnicode", 36},
    {"NotorietyQuery", 37},
    {"UseCircleTrans", 38},
    {"CircleTransRadius", 39},
    {"CircleTransPos", 40},
    {"FilterPWOn", 41},
    {"Footsteps", 42},
    {"ShowTips", 43},
    {"LastTip", 44},
    {"CurrentVer", 45},
    {"BarkTimeModifier", 46},
    {"ScaleBarkTimes", 47},
    {"CombatHueColor", 48},
    {"FrameSkipping", 49},
    {"AllowPathfind", 50},
    {"HoldTabForCombat", 51},
    {"OffsetGumps", 52},
    {"AutoArrangeMinimized", 53},
    {"UnicodeSpeech", 54},
    {"AltKeyModNum", 55},
    {"Sound8Bit", 56},
    {"ReverseSpeakers", 57},
    {"ChatColorSelfText", 58},
    {"ChatColorSelfName", 59},
    {"ChatColorOpsText", 60},
    {"ChatColorOpsName", 61},
    {"ChatColorMutedText", 62},
    {"ChatColorMutedName", 63},
    {"ChatColorText", 64},
    {"ChatColorName", 65},
    {"ChatColorIgnored", 66},
    {"ChatColorMenuOption", 67},
    {"ChatColorInput", 68},
    {"ChatFontNumber", 69},
    {"BarkFontNumber", 70},
    {"ProfileColor1", 71},
    {"ProfileColor2", 72},
    {"HighlightColorInnocent", 73},
    {"HighlightColorFriend", 74},
    {"HighlightColorCanAttack", 75},
    {"HighlightColorCriminal", 76},
    {"HighlightColorEnemy", 77},
    {"HighlightColorMurderer", 78},
    {"AssumePlayAsGhost", 79},
};

// The size test comes first because std::equal reads as many characters from b as a holds. The
// casts to unsigned char are needed since tolower is undefined for negative char values, which
// bytes above 127 can be.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A text shorter than the limit comes back whole; substr from 0 cannot throw, even on an empty
// view.
std::string Cut(std::string_view v, size_t max) {
    return std::string(v.substr(0, max));
}

// Resolves a host name to an IPv4 address (host order); 0 when it cannot be resolved.
u32 ResolveHost(const std::string& host) {
    addrinfo hints{};
    // Asking for IPv4 only lets the result be read as a sockaddr_in below.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    // The lookup can block while the name is being resolved, so the caller waits here.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) return 0;
    u32 address = 0;
    if (result->ai_family == AF_INET && result->ai_addr) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
        // Only the first result is used. ntohl gives the same layout as ParseDottedAddress, with
        // the first group in the top byte.
        address = ntohl(in->sin_addr.s_addr);
    }
    // The list belongs to this function once getaddrinfo succeeds, so it is freed even when its
    // first entry was not usable.
    freeaddrinfo(result);
    return address;
}

// A value that is not in dotted form is kept whole as the host name, including any ",port" part,
// with address and port 0. No lookup is made here, so reading the file does not wait for these
// names.
LoginServerEntry ParseLoginServer(std::string_view value) {
    LoginServerEntry e;
    if (!ParseDottedAddress(value, e.address, e.port)) {
        e.hostName = Cut(value, kMaxPathOption);
        e.address = 0;
        e.port = 0;
    }
    return e;
}

}  // namespace

int FindConfigKey(std::string_view key) {
    for (const KeyEntry& k : kKeys) {
        if (EqualsNoCase(key, k.key)) return k.id;
    }
    return kCfgNotFound;
}

// Anything other than "on" or "yes" counts as off, including "1", "true" and an empty value.
bool ParseSwitch(std::string_view v) {
    return EqualsNoCase(v, "on") || EqualsNoCase(v, "yes");
}

int ParseInteger(std::string_view v) {
    // Decimal like the runtime's conversion: leading spaces, a sign, digits up to the first
    // other character; no digits give 0. Values beyond int are clamped.
    size_t i = 0;
    while (i < v.size() && std::isspace(static_cast<unsigned char>(v[i])))
        ++i;
    bool negative = false;
    // The sign is stepped over in the same expression that tests it, so " -12ab" goes on at '1'
    // and gives -12.
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    long long n = 0;
    for (; i < v.size() && std::isdigit(static_cast<unsigned char>(v[i])); ++i) {
        n = n * 10 + (v[i] - '0');
        // Capping after each digit keeps the next multiplication by ten far from overflowing long
        // long, however many digits follow. The cap is one above INT_MAX so that "-2147483648"
        // still reaches INT_MIN; without a minus sign the clamp below brings it down to INT_MAX.
        if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) n = -n;
    return static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

u32 ParseColour(std::string_view v) {
    // The hexadecimal form needs '#' and six hex digits; characters after those are ignored.
    // "#FF8000" gives 0xFF8000, while "255" takes the decimal path below. A shorter form such as
    // "#FFF" also goes there and gives 0, as it starts with no digit.
    if (v.size() >= 7 && v[0] == '#' && std::all_of(v.begin() + 1, v.begin() + 7, [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        })) {
        return static_cast<u32>(std::strtoul(std::string(v.substr(1, 6)).c_str(), nullptr, 16));
    }
    return static_cast<u32>(ParseInteger(v));
}

bool ParseDottedAddress(std::string_view v, u32& address, u16& port) {
    size_t i = 0;
    u32 groups[4] = {};
    for (int g = 0; g < 4; ++g) {
        size_t start = i;
        u32 n = 0;
        // At most three digits are taken per group, so n cannot overflow; a fourth digit then
        // fails the separator test.
        while (i < v.size() && i - start < 3 && std::isdigit(static_cast<unsigned char>(v[i]))) {
            n = n * 10 + static_cast<u32>(v[i] - '0');
            ++i;
        }
        if (i == start || n > 255) return false;
        if (i >= v.size() || v[i] != (g < 3 ? '.' : ',')) return false;
        ++i;
        groups[g] = n;
    }
    address = (groups[0] << 24) | (groups[1] << 16) | (groups[2] << 8) | groups[3];
    port = static_cast<u16>(ParseInteger(v.substr(i)));
    return true;
}

// Nothing is reported back: text that does not fit an option becomes 0 or off, or leaves the
// option alone, depending on the case.
void ApplyConfigEntry(CClientApp& app, int id, std::string_view v, bool mainFile) {
    ClientOptions& o = app.options;
    switch (id) {
        case 0:
            o.cdRomDataPath = Cut(v, kMaxPathOption);
            break;
        case 1:
            o.cacheSize = ParseInteger(v);
            break;
        case 2:
            o.hdUsageMax = EqualsNoCase(v, "max");
            break;
        case 3:
            // An empty value keeps the present name. ReadConfigText passes no empty values, so
            // this matters to direct callers.
            if (!v.empty()) app.playerName = Cut(v, kMaxTextOption);
            break;
        case 4:
            // Unscrambling comes before the cut, so the length limit applies to the plain text and
            // not to its stored form.
            if (!v.empty()) o.password = Cut(UnscrambleText(v), kMaxTextOption);
            break;
        case 5:
            o.sound = ParseSwitch(v);
            break;
        case 6:
            o.soundVol = static_cast<u8>(ParseInteger(v));
            break;
        case 7:
            o.music = ParseSwitch(v);
            break;
        case 8:
            o.musicVol = static_cast<u8>(ParseInteger(v));
            break;
        case 9:
            o.obscenityFilter = ParseSwitch(v);
            break;
        case 11:
            if (!v.empty()) o.filterPassword = Cut(UnscrambleText(v), kMaxTextOption);
            break;
        case 12:
            if (EqualsNoCase(v, "gdi")) {
                o.pageFlip = false;
                o.pageFlipGdi = true;
            } else {
                o.pageFlip = ParseSwitch(v);
            }
            break;
        case 13:
            o.frameCounter = ParseSwitch(v);
            break;
        case 14:
            o.savePassword = ParseSwitch(v);
            break;
        case 15:
            o.fullScreen = ParseSwitch(v);
            break;
        case 17: {
            // A failed parse leaves both fields untouched, so the branch below sets the two of
            // them itself. There "host,5000" is split at the first comma into the name to look up
            // and port 5000; without a comma the port is 0. A name that cannot be resolved gives
            // address 0.
            if (!ParseDottedAddress(v, o.editServerAddress, o.editServerPort)) {
                std::string_view host = v;
                o.editServerPort = 0;
                if (auto comma = v.find(','); comma != std::string_view::npos) {
                    host = v.substr(0, comma);
                    o.editServerPort = static_cast<u16>(ParseInteger(v.substr(comma + 1)));
                }
                o.editServerAddress = ResolveHost(std::string(host));
            }
            break;
        }
        case 18:
            // Only the dotted form is accepted here; a host name is not looked up and clears both
            // fields.
            if (!ParseDottedAddress(v, o.userCentralAddress, o.userCentralPort)) {
                o.userCentralAddress = 0;
                o.userCentralPort = 0;
            }
            break;
        case 20:
            o.showIntroAnim = ParseSwitch(v);
            break;
        case 21: {
            o.use565 = ParseSwitch(v);
            const u32 reset[6] = {10, 5, 0x7BDE, 0x739C, 0x3DEF, 0x781F};
            // The six constants are stored whichever way the switch goes.
            std::copy(std::begin(reset), std::end(reset), o.pixelFormatConstants);
            break;
        }
        case 22:
            o.autoLogIn = ParseSwitch(v);
            break;
        case 23: {
            // Clearing all three first makes the line replace an earlier one instead of adding to
            // it.
            o.orderCacheIdle = o.orderCacheStartup = o.orderCacheShutdown = false;
            size_t start = 0;
            // Walks the comma-separated words: for "idle,shutdown" the first comma is at 4, so the
            // next word starts at 5 and runs to the end. The "<=" admits the empty word after a
            // trailing comma, which matches nothing; the break below ends the loop.
            while (start <= v.size()) {
                size_t comma = v.find(',', start);
                std::string_view word =
                    v.substr(start, comma == std::string_view::npos ? v.npos : comma - start);
                if (EqualsNoCase(word, "idle")) o.orderCacheIdle = true;
                if (EqualsNoCase(word, "startup")) o.orderCacheStartup = true;
                if (EqualsNoCase(word, "shutdown")) o.orderCacheShutdown = true;
                if (comma == std::string_view::npos) break;
                start = comma + 1;
            }
            break;
        }
        case 24:
            o.rememberAcctPW = ParseSwitch(v);
            break;
        case 25:
        case 26: {
            // Login servers come from login.cfg only.
            if (mainFile) break;
            // The reference must be bound with auto& so that the push below reaches the option's
            // own list.
            auto& list = id == 25 ? o.loginServers : o.backupLoginServers;
            size_t max = id == 25 ? kMaxLoginServers : kMaxBackupLoginServers;
            if (list.size() >= max) break;  // a full list ignores further lines
            list.push_back(ParseLoginServer(v));
            // The first login server added becomes the selected one unless a selection was already
            // made; backup servers do not touch the selection.
            if (id == 25 && o.selectedLoginServer < 0) o.selectedLoginServer = 0;
            break;
        }
        case 27:
            if (!v.empty()) o.acctId = Cut(v, kMaxTextOption);
            break;
        case 28:
            if (!v.empty()) o.acctLastName = Cut(v, kMaxTextOption);
            break;
        case 29:
            if (!v.empty()) o.acctPassword = Cut(UnscrambleText(v), kMaxTextOption);
            break;
        case 30:
            o.nextLoginKey = static_cast<u8>(ParseInteger(v));
            break;
        case 32:
            // Any word other than these two leaves the mode unchanged.
            if (EqualsNoCase(v, "slow")) o.mouseMode = 0;
            if (EqualsNoCase(v, "fast")) o.mouseMode = 1;
            break;
        case 33:
            o.useVerData = ParseSwitch(v);
            break;
        case 34:
            o.chestOpening = ParseSwitch(v);
            break;
        case 35:
            o.journalSaveFile = Cut(v, kMaxPathOption);
            break;
        case 36:
            o.journalSaveUnicode = ParseSwitch(v) ? 1 : 0;
            break;
        case 37:
            o.notorietyQuery = ParseSwitch(v);
            break;
        case 38:
            o.useCircleTrans = ParseSwitch(v);
            break;
        case 39:
            o.circleTransRadius = ParseInteger(v);
            // The flag is set even for a radius of 0, so a configured 0 can be told from no line
            // at all.
            o.circleTransRadiusSet = true;
            break;
        case 40: {
            auto comma = v.find(',');
            // With no comma, substr takes the whole value as X and Y becomes 0; "10,20" gives 10
            // and 20.
            o.circleTransX = ParseInteger(v.substr(0, comma));
            o.circleTransY =
                comma == std::string_view::npos ? 0 : ParseInteger(v.substr(comma + 1));
            o.circleTransPosSet = true;
            break;
        }
        case 41:
            // This line can only turn the option on; an "off" leaves it as it was.
            if (ParseSwitch(v)) o.filterPWOn = true;
            break;
        case 42:
            o.footsteps = ParseSwitch(v);
            break;
        case 43:
            o.showTips = ParseSwitch(v);
            break;
        case 44:
            o.lastTip = ParseInteger(v);
            break;
        case 45:
            o.currentVer = ParseInteger(v);
            break;
        case 46:
            o.barkTimeModifier = ParseInteger(v);
            // Text without digits parses to 0 as well, so it also ends up as 100.
            if (o.barkTimeModifier == 0) o.barkTimeModifier = 100;
            break;
        case 47:
            o.scaleBarkTimes = ParseSwitch(v);
            break;
        case 48:
            o.combatHueColor = ParseColour(v);
            break;
        case 49:
            o.frameSkipping = ParseSwitch(v);
            break;
        case 50:
            o.allowPathfind = ParseSwitch(v);
            break;
        case 51:
            o.holdTabForCombat = ParseSwitch(v);
            break;
        case 52:
            o.offsetGumps = ParseSwitch(v);
            break;
        case 53:
            o.autoArrangeMinimized = ParseSwitch(v);
            break;
        case 55:
            o.altKeyModNum = ParseInteger(v);
            break;
        case 56:
            o.sound8Bit = ParseSwitch(v);
            break;
        case 57:
            o.reverseSpeakers = ParseSwitch(v);
            break;
        case 69:
            o.chatFontNumber = ParseInteger(v);
            break;
        case 70:
            o.barkFontNumber = ParseInteger(v);
            break;
        case 71:
            o.profileColor1 = ParseColour(v);
            break;
        case 72:
            o.profileColor2 = ParseColour(v);
            break;
        case 79:
            o.assumePlayAsGhost = ParseSwitch(v);
            break;
        default:
            // Ids 58 to 68 fill chatColors 0 to 10 in table order, so the ids of these keys must
            // stay consecutive.
            if (id >= 58 && id <= 68) {
                o.chatColors[id - 58] = ParseColour(v);
            } else if (id >= 73 && id <= 78) {
                // Ids 73 to 78 go to entries 1 to 6, and entry 0 is not set here. The lowest bit
                // is forced on, so a value of 32 is stored as 33 and the result is never 0.
                o.highlightColors[id - 72] = ParseColour(v) | 1;
            }
            // 10, 16, 31, 54 and unknown ids: nothing.
            break;
    }
}

namespace {

// One line of a configuration text and the line end that follows it (empty for a last line
// without one). A line ends at CR or LF; a CR LF or LF CR pair counts as one line end.
struct ConfigLine {
    std::string_view text;
    std::string_view end;
};

// The line that starts at `pos`; `pos` moves past its end. The reader and the writer of zq.cfg
// both split with this, so the writer keeps every line the reader saw.
ConfigLine NextConfigLine(std::string_view text, size_t& pos) {
    const size_t start = pos;
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    pos = end;
    if (pos < text.size()) {
        const char first = text[pos++];
        // The second character joins the line end only if it differs from the first: "a\r\nb" has
        // one end of two characters, whereas "\n\n" is two ends with an empty line between them.
        if (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n') && text[pos] != first)
            ++pos;
    }
    return {text.substr(start, end - start), text.substr(end, pos - end)};
}

// '=' separates only around the key, so a value may contain it: "PlayerName=a=b" gives "a=b".
constexpr std::string_view kKeySeparators = " \t\n\r\f=";
constexpr std::string_view kValueSeparators = " \t\n\r\f";
// The UTF-8 byte-order mark a text editor may put in front of the file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The text's byte-order mark, when it starts with one, taken off its front (the first line
// is the one after it); empty when there is none.
std::string_view TakeByteOrderMark(std::string_view& text) {
    // For a text shorter than the mark, substr returns what there is and the comparison fails, so
    // no length test is needed.
    if (text.substr(0, kByteOrderMark.size()) != kByteOrderMark) return {};
    text.remove_prefix(kByteOrderMark.size());
    return kByteOrderMark;
}

// The key of a line (kCfgNotFound for a line without one or with a key not in the table), and
// where the key ends. Only the first kMaxConfigLine characters of a line are read.
int LineKey(std::string_view line, size_t& keyEnd) {
    // The writer passes whole lines while the reader passes cut ones; cutting here gives both the
    // same id for a long line.
    line = line.substr(0, kMaxConfigLine);
    // Separators in front of the key are skipped, '=' included. `keyEnd` is set only when a key is
    // found, so callers start it at 0.
    const size_t ks = line.find_first_not_of(kKeySeparators);
    if (ks == std::string_view::npos) return kCfgNotFound;
    keyEnd = line.find_first_of(kKeySeparators, ks);
    if (keyEnd == std::string_view::npos) keyEnd = line.size();
    return FindConfigKey(line.substr(ks, keyEnd - ks));
}

}  // namespace

// Lines are applied in file order, so a later line of a plain option overrides an earlier one,
// while login server lines add up.
void ReadConfigText(CClientApp& app, std::string_view text, bool mainFile) {
    TakeByteOrderMark(text);
    size_t pos = 0;
    while (pos < text.size()) {
        const std::string_view line = NextConfigLine(text, pos).text.substr(0, kMaxConfigLine);
        size_t ke = 0;
        const int id = LineKey(line, ke);
        if (id == kCfgNotFound) continue;
        // The key's own separator character is consumed with it; the value is then the
        // next token up to white space (so "Key = v" gives the value "=").
        size_t vs = ke < line.size() ? ke + 1 : ke;
        vs = line.find_first_not_of(kValueSeparators, vs);
        // A key without a value is skipped, so the option keeps what it had.
        if (vs == std::string_view::npos) continue;
        // The value ends at the first white space: in "SoundVol=80 loud" the key ends at 8, the
        // value runs from 9 to 11, and "80" is applied.
        size_t ve = line.find_first_of(kValueSeparators, vs);
        if (ve == std::string_view::npos) ve = line.size();
        ApplyConfigEntry(app, id, line.substr(vs, ve - vs), mainFile);
    }
}

bool ReadConfigFile(CClientApp& app, bool mainFile) {
    std::string text;
    if (ReadClientFile(app.MakeHDPath(mainFile ? "zq.cfg" : "login.cfg"), kMaxConfigFileBytes,
                       false, text, "its options keep their values") != ClientFileRead::kRead) {
        return false;
    }
    ReadConfigText(app, text, mainFile);
    return true;
}

namespace {

// The reverse of FindConfigKey; null for an id with no key, such as 19.
const char* KeyName(int id) {
    for (const KeyEntry& k : kKeys)
        if (k.id == id) return k.key;
    return nullptr;
}

}  // namespace

bool WriteConfigEntries(const CClientApp& app, const std::vector<ConfigEntry>& entries,
                        std::string* error) {
    const std::string path = app.MakeHDPath("zq.cfg");
    std::string text;
    // A file that is there but cannot be read is not replaced: its lines would be lost.
    if (ReadClientFile(path, kMaxConfigFileBytes, false, text,
                       "it is left as it was and the settings are not saved") ==
        ClientFileRead::kFailed) {
        if (error) *error = "Could not read " + path;
        return false;
    }
    // One flag per entry, set once its line has been written; it stops repeated lines from writing
    // the entry again and tells the last loop which entries still have to be added.
    std::vector<bool> written(entries.size(), false);
    std::string_view lines = text;
    // The mark stays in front of the file; the first line is the one after it.
    const std::string_view mark = TakeByteOrderMark(lines);
    std::string out(mark);
    // New lines end as the file's first line does.
    std::string_view lineEnd = "\n";
    bool endSeen = false;
    size_t pos = 0;
    while (pos < lines.size()) {
        const ConfigLine line = NextConfigLine(lines, pos);
        if (!endSeen && !line.end.empty()) {
            lineEnd = line.end;
            endSeen = true;
        }
        size_t keyEnd = 0;
        // The whole line is kept in line.text, so an unmatched line longer than kMaxConfigLine is
        // still copied in full below.
        const int id = LineKey(line.text, keyEnd);
        bool replaced = false;
        for (size_t i = 0; i < entries.size(); ++i) {
            // Comments and unknown keys have the id kCfgNotFound, so an entry must not carry that
            // id, or it would match them.
            if (entries[i].id != id) continue;
            replaced = true;
            // Only the first line of a key is rewritten. With an entry {5, "off"}, the lines
            // "Sound=on" and "Sound=off" become a single "Sound=off", because the second is marked
            // as replaced but adds nothing.
            if (!written[i])
                out.append(KeyName(id)).append("=").append(entries[i].value) += line.end;
            written[i] = true;
        }
        if (!replaced) out.append(line.text).append(line.end);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const char* key = KeyName(entries[i].id);
        // Entries already placed are passed over, and so is an id without a key, for which no line
        // can be written.
        if (written[i] || key == nullptr) continue;
        // A last line without an end gets one before the lines added after it.
        if (out.size() > mark.size() && out.back() != '\n' && out.back() != '\r')
            out.append(lineEnd);
        out.append(key).append("=").append(entries[i].value).append(lineEnd);
        written[i] = true;
    }
    // A whole new file replaces the old one, so a failed write leaves the old one whole.
    const std::string temporary = path + ".new";
    {
        // Binary mode keeps the line ends exactly as they were collected in `out`.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << out;
        // Closing before the test flushes the buffered text, so a write error that shows only then
        // is still seen. The rename must not run before this.
        file.close();
        if (!file.fail()) {
            std::error_code ec;
            // The error_code form reports a failure without throwing, so control reaches the
            // clean-up below.
            std::filesystem::rename(temporary, path, ec);
            if (!ec) return true;
        }
    }
    std::error_code ignored;
    // A failure to remove the temporary file is ignored, since the caller is already being told
    // that the write failed.
    std::filesystem::remove(temporary, ignored);
    if (error) *error = "Could not write " + path;
    return false;
}
