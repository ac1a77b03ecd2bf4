/*
 * Answers the game's client and scripted chatters through one path. FromClient decodes the
 * client's bytes into text, Command runs that text for either kind of chatter, and each reply goes
 * through Send, which logs it and also queues bytes when the receiver is the client. A chatter's
 * number is its index in chatters_, whose entries are never erased, so numbers stay valid after a
 * close. Membership is the conference name held by each chatter, while the operator and muted
 * lists belong to the conference and must be cleared through Leave.
 */
#include "tests/support/scripted_chat_service.h"

#include <algorithm>

namespace peer {
namespace {

// Message numbers of the chat protocol.
enum : u16 {
    kIgnoreFull = 1,
    kAlreadyIgnoring = 2,
    kNowIgnoring = 3,
    kNoLongerIgnoring = 4,
    kNotIgnoring = 5,
    kIgnoringNoOne = 6,
    kInvalidConference = 7,
    kDuplicateConference = 8,
    kNeedOps = 9,
    kNoSuchPlayer = 12,
    kNoSuchConference = 13,
    kWrongPassword = 14,
    kIsIgnoringYou = 15,
    kNoVoice = 16,
    kReceiving = 17,
    kNotReceiving = 18,
    kShowingName = 19,
    kNotShowingName = 20,
    kAnonymous = 21,
    kTargetNotReceiving = 22,
    kWhoIs = 23,
    kKicked = 24,
    kKickedYou = 25,
    kAlreadyIn = 26,
    kOpsRemoved = 27,
    kOpsAdded = 28,
    kYourOpsRemoved = 29,
    kYouGotOps = 30,
    kVoiceRemoved = 31,
    kVoiceAdded = 32,
    kYourVoiceRemoved = 33,
    kYouGotVoice = 34,
    kVoiceOnByDefault = 35,
    kVoiceOffByDefault = 36,
    kSaid = 37,
    kEmoted = 38,
    kWhispered = 39,
    kPasswordChanged = 40,
    // Numbers from here on drive the chat window and its conference and member lists instead of
    // showing a line of text.
    kAddConference = 1000,
    kAskName = 1003,
    kOpenWindow = 1005,
    kAddMember = 1006,
    kRemoveMember = 1007,
    kClearMembers = 1008,
    kHeading = 1009,
};

// Open and a kick both put a chatter here through Join, which checks no password; only the join
// command does.
const std::u16string kTownSquare = u"Town Square";

// Writes each 16-bit unit high byte first and ends with a zero unit, so "A" becomes 00 41 00 00
// and an empty text is just two zero bytes.
void PutWide(std::vector<u8>& out, const std::u16string& text) {
    for (char16_t c : text) {
        out.push_back(u8(c >> 8));
        out.push_back(u8(c));
    }
    out.push_back(0);
    out.push_back(0);
}

// The first word and the rest after one space.
void Split(const std::u16string& text, std::u16string& word, std::u16string& rest) {
    // Without a space, find gives npos and substr takes the whole text as the word; "bob hi there"
    // gives "bob" and "hi there".
    const size_t space = text.find(u' ');
    word = text.substr(0, space);
    rest = space == std::u16string::npos ? std::u16string() : text.substr(space + 1);
}

bool Has(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

void Drop(std::vector<int>& list, int value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

}  // namespace

ScriptedChatService::ScriptedChatService() {
    chatters_.push_back({});  // the game's client, nameless until it opens the chat
    // Registered before any chatter opens the chat, so that the list Open sends already holds it.
    conferences_[kTownSquare] = {};
}

void ScriptedChatService::Start() {
    forClient_.push_back({0xB9, 0x00, 0x01});
}

std::vector<std::vector<u8>> ScriptedChatService::TakeForClient() {
    std::vector<std::vector<u8>> out;
    out.swap(forClient_);
    return out;
}

void ScriptedChatService::Send(int chatter, u16 number, const std::u16string& first,
                               const std::u16string& second) {
    // The client's messages are logged too, so SentTo works for chatter 0 as for the others.
    chatters_[size_t(chatter)].log.push_back({number, first, second});
    if (chatter != kClient) return;
    std::vector<u8> packet{0xB2, 0, 0, u8(number >> 8), u8(number)};
    PutWide(packet, first);
    PutWide(packet, second);
    // The length is known only once both texts are in, so the two zero bytes are filled last. It
    // counts the whole packet: with two empty texts that is 5 + 2 + 2 = 9.
    packet[1] = u8(packet.size() >> 8);
    packet[2] = u8(packet.size());
    forClient_.push_back(std::move(packet));
}

void ScriptedChatService::FromClient(const u8* packet, size_t length) {
    if (length >= 64 && packet[0] == 0xB5) {
        std::u16string name;
        // The name field is 30 units at most, from byte 2 through byte 61, and ends early at a
        // zero unit.
        for (size_t at = 2; at + 1 < 62; at += 2) {
            const char16_t unit = char16_t(packet[at] << 8 | packet[at + 1]);
            if (unit == 0) break;
            name.push_back(unit);
        }
        if (name.empty())
            Send(kClient, kAskName);
        else
            Open(kClient, name);
        return;
    }
    if (length < 5 || packet[0] != 0xB3) return;
    std::u16string text;
    // Bytes 1 and 2 are not read: the length argument bounds the text, and an odd last byte is
    // ignored.
    for (size_t at = 3; at + 1 < length; at += 2) {
        const char16_t unit = char16_t(packet[at] << 8 | packet[at + 1]);
        if (unit == 0) break;
        text.push_back(unit);
    }
    Command(kClient, text);
}

// Growing chatters_ may move its entries, so a reference taken from SentTo must be fetched again
// after this call.
int ScriptedChatService::AddChatter(const std::u16string& name) {
    chatters_.push_back({});
    const int chatter = int(chatters_.size()) - 1;
    Open(chatter, name);
    return chatter;
}

// The name and inChat are set before Join, because Members counts only chatters in the chat and
// the newcomer must find itself in its own member list. The conference flag sent is "1" when a
// password is needed, otherwise "0".
void ScriptedChatService::Open(int chatter, const std::u16string& name) {
    Chatter& c = chatters_[size_t(chatter)];
    c.name = name;
    c.inChat = true;
    Send(chatter, kOpenWindow, name);
    for (const auto& [conference, rules] : conferences_)
        Send(chatter, kAddConference, conference, rules.password.empty() ? u"0" : u"1");
    Join(chatter, kTownSquare);
}

// The operator list is looked at first, so an operator who is also muted still counts as '1' and
// can talk.
char16_t ScriptedChatService::Type(int chatter) const {
    const auto it = conferences_.find(chatters_[size_t(chatter)].conference);
    if (it == conferences_.end()) return u'0';
    if (Has(it->second.ops, chatter)) return u'1';
    if (Has(it->second.muted, chatter)) return u'2';
    return u'0';
}

// Returns a fresh list in ascending chatter number, so callers may send while going through it.
std::vector<int> ScriptedChatService::Members(const std::u16string& conference) const {
    std::vector<int> out;
    for (size_t i = 0; i < chatters_.size(); ++i)
        if (chatters_[i].inChat && chatters_[i].conference == conference) out.push_back(int(i));
    return out;
}

// The match is exact, case included, and covers every conference; of two chatters with the same
// name the lower number wins. Closed chatters are not found, and -1 means nobody.
int ScriptedChatService::Find(const std::u16string& name) const {
    for (size_t i = 0; i < chatters_.size(); ++i)
        if (chatters_[i].inChat && chatters_[i].name == name) return int(i);
    return -1;
}

bool ScriptedChatService::IsOps(int chatter) const {
    return Type(chatter) == u'1';
}

// Leaving first tells the old members and drops the roles held there, so no role outlives the stay
// in a conference.
void ScriptedChatService::Join(int chatter, const std::u16string& conference) {
    Leave(chatter);
    Chatter& c = chatters_[size_t(chatter)];
    c.conference = conference;
    Conference& rules = conferences_[conference];
    // The default is applied only at this point: turning it off later silences newcomers but not
    // the members already inside.
    if (!rules.voiceByDefault && !Has(rules.ops, chatter)) rules.muted.push_back(chatter);
    Send(chatter, kClearMembers);
    Send(chatter, kHeading, conference);
    // If Bob joins operator Ann, Bob is sent "1Ann" and "0Bob" while Ann is sent only "0Bob".
    for (int member : Members(conference)) {
        Send(chatter, kAddMember, Type(member) + chatters_[size_t(member)].name);
        if (member != chatter) Send(member, kAddMember, Type(chatter) + c.name);
    }
}

// Does nothing for a chatter in no conference, as on a first open. The conference itself stays
// when its last member goes, so its name remains taken and its password remains set.
void ScriptedChatService::Leave(int chatter) {
    Chatter& c = chatters_[size_t(chatter)];
    if (c.conference.empty()) return;
    const std::u16string was = c.conference;
    Conference& rules = conferences_[was];
    Drop(rules.ops, chatter);
    Drop(rules.muted, chatter);
    // Cleared before Members is asked, so the leaver gets no removal message about itself; the
    // copy in was keeps the name for the lookup.
    c.conference.clear();
    for (int member : Members(was))
        Send(member, kRemoveMember, c.name);
}

// The entry keeps its name, log and ignore list; later commands are recorded but not acted on
// until Open runs for it again.
void ScriptedChatService::Close(int chatter) {
    Leave(chatter);
    chatters_[size_t(chatter)].inChat = false;
}

void ScriptedChatService::Talk(int chatter, u16 number, const std::u16string& text) {
    const Chatter& c = chatters_[size_t(chatter)];
    if (Type(chatter) == u'2') return Send(chatter, kNoVoice);
    // The speaker is a member too and gets its own line back. Ignoring is judged by each
    // receiver's list, so one member's choice hides nothing from the rest.
    for (int member : Members(c.conference)) {
        const std::vector<std::u16string>& ignored = chatters_[size_t(member)].ignored;
        if (std::find(ignored.begin(), ignored.end(), c.name) != ignored.end()) continue;
        Send(member, number, Type(chatter) + c.name, text);
    }
}

// Changes one of two lists: operators when ops is true, otherwise the muted. Voice is stored the
// other way round, so granting it only removes the target from the muted list.
void ScriptedChatService::SetRole(int chatter, const std::u16string& target, bool ops,
                                  bool grant) {
    if (!IsOps(chatter)) return Send(chatter, kNeedOps);
    const int other = Find(target);
    if (other < 0 || chatters_[size_t(other)].conference != chatters_[size_t(chatter)].conference)
        return Send(chatter, kNoSuchPlayer, target);
    Conference& rules = conferences_[chatters_[size_t(chatter)].conference];
    const std::u16string& by = chatters_[size_t(chatter)].name;
    if (ops) {
        // Dropping before adding keeps the target listed at most once, even when the role is
        // granted twice.
        Drop(rules.ops, other);
        if (grant) rules.ops.push_back(other);
        Send(chatter, grant ? kOpsAdded : kOpsRemoved, target);
        Send(other, grant ? kYouGotOps : kYourOpsRemoved, by);
    } else {
        Drop(rules.muted, other);
        if (!grant) rules.muted.push_back(other);
        Send(chatter, grant ? kVoiceAdded : kVoiceRemoved, target);
        Send(other, grant ? kYouGotVoice : kYourVoiceRemoved, by);
    }
    // The member entry is sent again to everyone in the conference because its leading digit may
    // have changed, for example from "0Bob" to "1Bob".
    for (int member : Members(chatters_[size_t(chatter)].conference))
        Send(member, kAddMember, Type(other) + target);
}

void ScriptedChatService::Command(int chatter, const std::u16string& text) {
    // Recorded before any check, so Commands also shows empty texts, unknown codes and commands
    // from chatters outside the chat.
    commands_.emplace_back(chatter, text);
    if (text.empty() || !chatters_[size_t(chatter)].inChat) return;
    Chatter& c = chatters_[size_t(chatter)];
    const char16_t code = text[0];
    const std::u16string argument = text.substr(1);
    std::u16string word, rest;
    Split(argument, word, rest);
    switch (code) {
        case u'a':
            return Talk(chatter, kSaid, argument);
        case u'z':
            return Talk(chatter, kEmoted, argument);
        case u'b': {
            const auto it = conferences_.find(word);
            if (it == conferences_.end()) return Send(chatter, kNoSuchConference, word);
            if (c.conference == word) return Send(chatter, kAlreadyIn, word);
            // A conference without a password lets anyone in, whatever follows the name.
            if (!it->second.password.empty() && it->second.password != rest)
                return Send(chatter, kWrongPassword);
            return Join(chatter, word);
        }
        case u'c': {
            // "name" or "name{password}".
            const size_t brace = argument.find(u'{');
            const std::u16string name = argument.substr(0, brace);
            std::u16string password;
            // "Den{abc}" has its brace at 3 and size 8, so the password is the 8 - 3 - 2 = 3 units
            // from 4. Without the closing brace the name is still cut there but no password is
            // set.
            if (brace != std::u16string::npos && argument.back() == u'}')
                password = argument.substr(brace + 1, argument.size() - brace - 2);
            if (name.empty()) return Send(chatter, kInvalidConference);
            if (conferences_.count(name)) return Send(chatter, kDuplicateConference);
            conferences_[name].password = password;
            for (size_t i = 0; i < chatters_.size(); ++i)
                if (chatters_[i].inChat)
                    Send(int(i), kAddConference, name, password.empty() ? u"0" : u"1");
            Join(chatter, name);
            // Join announced the creator with '0', so the entry goes out again once the operator
            // list makes it '1'.
            conferences_[name].ops.push_back(chatter);
            for (int member : Members(name))
                Send(member, kAddMember, Type(chatter) + c.name);
            return;
        }
        // Private messages reach across conferences and are not stopped by a lost voice; the
        // sender gets no copy, only a refusal if there is one.
        case u'e': {
            const int other = Find(word);
            if (other < 0) return Send(chatter, kNoSuchPlayer, word);
            Chatter& target = chatters_[size_t(other)];
            if (!target.receiving) return Send(chatter, kTargetNotReceiving, word);
            if (std::find(target.ignored.begin(), target.ignored.end(), c.name) !=
                target.ignored.end())
                return Send(chatter, kIsIgnoringYou, word);
            return Send(other, kWhispered, Type(chatter) + c.name, rest);
        }
        case u'f':
        case u'g':
        case u'h': {
            if (code == u'g' && argument.empty()) {
                c.ignored.clear();
                return Send(chatter, kIgnoringNoOne);
            }
            const bool ignoring =
                std::find(c.ignored.begin(), c.ignored.end(), argument) != c.ignored.end();
            // f adds, g removes and h toggles; whatever is not an addition falls through to the
            // removal below.
            const bool add = code == u'f' || (code == u'h' && !ignoring);
            if (add) {
                if (ignoring) return Send(chatter, kAlreadyIgnoring, argument);
                // Checked after the duplicate test, so with five names held a sixth is refused as
                // full, but a repeated one is reported as already ignored.
                if (c.ignored.size() >= kMaxIgnored) return Send(chatter, kIgnoreFull);
                c.ignored.push_back(argument);
                return Send(chatter, kNowIgnoring, argument);
            }
            if (!ignoring) return Send(chatter, kNotIgnoring, argument);
            c.ignored.erase(std::find(c.ignored.begin(), c.ignored.end(), argument));
            return Send(chatter, kNoLongerIgnoring, argument);
        }
        case u'i':
        case u'j':
        case u'k': {
            const int other = Find(argument);
            const bool muted =
                other >= 0 && Has(conferences_[c.conference].muted, other);
            // i grants, j takes away and k toggles, granting only when the target is muted now. An
            // unknown name counts as not muted here, and SetRole then refuses it.
            return SetRole(chatter, argument, false, code == u'i' || (code == u'k' && muted));
        }
        case u'l':
        case u'm':
        case u'n': {
            const int other = Find(argument);
            const bool ops = other >= 0 && Has(conferences_[c.conference].ops, other);
            // The same pattern for operators: l grants, m takes away, n toggles.
            return SetRole(chatter, argument, true, code == u'l' || (code == u'n' && !ops));
        }
        case u'o':
        case u'p':
        case u'q':
            // This setting blocks private messages only; Talk does not look at it.
            c.receiving = code == u'o' || (code == u'q' && !c.receiving);
            return Send(chatter, c.receiving ? kReceiving : kNotReceiving);
        case u'r':
        case u's':
        case u't':
            // Off until the chatter turns it on, so whois answers kAnonymous by default.
            c.showingName = code == u'r' || (code == u't' && !c.showingName);
            return Send(chatter, c.showingName ? kShowingName : kNotShowingName);
        case u'u': {
            const int other = Find(argument);
            if (other < 0) return Send(chatter, kNoSuchPlayer, argument);
            if (!chatters_[size_t(other)].showingName) return Send(chatter, kAnonymous, argument);
            return Send(chatter, kWhoIs, argument, u"a citizen of the town");
        }
        case u'v': {
            if (!IsOps(chatter)) return Send(chatter, kNeedOps);
            const int other = Find(argument);
            if (other < 0 || chatters_[size_t(other)].conference != c.conference)
                return Send(chatter, kNoSuchPlayer, argument);
            // The notices go out before Join moves the target, so members see the kick ahead of
            // the removal message that Leave sends.
            for (int member : Members(c.conference))
                if (member != other) Send(member, kKicked, argument);
            Send(other, kKickedYou, c.name);
            return Join(other, kTownSquare);
        }
        case u'w':
        case u'x':
        case u'y': {
            if (!IsOps(chatter)) return Send(chatter, kNeedOps);
            Conference& rules = conferences_[c.conference];
            rules.voiceByDefault = code == u'w' || (code == u'y' && !rules.voiceByDefault);
            return Send(chatter, rules.voiceByDefault ? kVoiceOnByDefault : kVoiceOffByDefault);
        }
        case u'A': {
            if (!IsOps(chatter)) return Send(chatter, kNeedOps);
            // An empty argument removes the password. Members inside stay, and the conference
            // entry is sent again to everyone in the chat so that their flag matches.
            conferences_[c.conference].password = argument;
            Send(chatter, kPasswordChanged);
            for (size_t i = 0; i < chatters_.size(); ++i)
                if (chatters_[i].inChat)
                    Send(int(i), kAddConference, c.conference, argument.empty() ? u"0" : u"1");
            return;
        }
        case u'X':
            return Close(chatter);
        default:
            return;
    }
}

}  // namespace peer
