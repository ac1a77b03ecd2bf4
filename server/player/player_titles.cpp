/*
 * Builds the names and titles a player is shown under and keeps the standing behind them: staff
 * roles, murder count, alignment side and notoriety. Free functions turn karma, fame and skill
 * numbers into words, and the CPlayer members join those words around the real name. Much of the
 * longer-lived state sits in script variables on attachments_ (counType, the report lists, guild,
 * order and chaos), so scripts and this code share it by name. The game master flag and the game
 * master list are changed together. The registry functions at the end walk the online players to
 * pick them by role or to check their stat totals.
 */
#include "server/player/player_titles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/log_sink.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/triggers.h"
#include "server/net/connection/socket.h"
#include "server/net/senders/player_senders.h"
#include "server/world/mobiles/mobile_alignment.h"
#include "server/world/mobiles/reputation.h"
#include "server/world/mobiles/skill_table.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/world_utilities.h"
#include "server/world/packet_services.h"
#include "server/world/players/gm_list.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"
#include "server/world/time/timed_callbacks.h"

namespace {

// Rows by karma level 5 down to -5, columns by fame level 0..4.
const char* const kFameKarmaTitles[11][5] = {
    {"Trustworthy", "Estimable", "Great", "Glorious", "Glorious"},
    {"Honest", "Commendable", "Famed", "Illustrious", "Illustrious"},
    {"Good", "Honorable", "Admirable", "Noble", "Noble"},
    {"Fair", "Respectable", "Proper", "Eminent", "Eminent"},
    {"", "Upstanding", "Reputable", "Distinguished", "Distinguished"},
    {"", "", "Notable", "Renowned", ""},
    {"", "Disreputable", "Notorious", "Infamous", "Dishonored"},
    {"Unsavory", "Dishonorable", "Ignoble", "Sinister", "Sinister"},
    {"Scoundrel", "Malicious", "Vile", "Villainous", "Dark"},
    {"Despicable", "Dastardly", "Wicked", "Evil", "Evil"},
    {"Outcast", "Wretched", "Nefarious", "Dread", "Dread"},
};

// Rank words by the best skill value / 100 (2..10; 10 and above: grandmaster).
const char* const kRankWords[] = {
    ", ",        ", Neophyte ", ", Novice ", ", Apprentice ", ", Journeyman ",
    ", Expert ", ", Adept ",    ", Master ", ", Grandmaster "};
// Must not drop below 200: SkillRankWord indexes kRankWords with value / 100 - 2, which would turn
// negative.
constexpr int kFirstRankedSkillValue = 250;

// Profession words by skill number 0..45.
const char* const kProfessions[] = {
    "Alchemist", "Healer",  "Scholar",   "Merchant",  "Warrior",    "Warrior", "Beggar",   "Smith",
    "Bowyer",    "Bard",    "Ranger",    "Carpenter", "Scholar",    "Chef",    "Ranger",   "Bard",
    "Scholar",   "Healer",  "Fisherman", "Scholar",   "Ranger",     "Rogue",   "Bard",     "Mage",
    "Rogue",     "Mage",    "Mage",      "Warrior",   "Rogue",      "Bard",    "Assassin", "Archer",
    "Medium",    "Rogue",   "Tailor",    "Ranger",    "Chef",       "Tinker",  "Ranger",   "Healer",
    "Swordsman", "Armsman", "Fencer",    "Wrestler",  "Lumberjack", "Miner"};
// Taken from the table itself, so the bounds check in ProfessionWord follows when a profession is
// added.
constexpr int kProfessionCount = sizeof kProfessions / sizeof kProfessions[0];
// These two are positions in kProfessions and must move with "Swordsman" and "Armsman" if the
// table is reordered.
constexpr int kSwordsmanSkill = 40;
constexpr int kArmsmanSkill = 41;

// The timed callbacks that end a fresh membership of chaos (18) and order (19).
constexpr int kJoinChaosCallbackAction = 18;
constexpr int kJoinOrderCallbackAction = 19;

// A base stat total above this is logged by AuditStatTotals; exactly 275 still passes.
constexpr int kStatAuditTotal = 275;
// In a player who fails the audit, each base stat above this value is cut down to it.
constexpr int kStatAuditCeiling = 50;

const char* CounselorTitleOf(int counType) {
    switch (counType) {
        case 1:
            return "Seer";
        case 2:
            return "Counselor";
        case 3:
            return "Senior Counselor";
        default:
            return "";
    }
}

// The best base skill and the first skill holding it.
void BestSkill(const CPlayer& player, int& skill, int& value) {
    skill = 0;
    value = player.GetBaseSkill(0);
    for (int s = 1; s < kMobileSkills; ++s) {
        const int v = player.GetBaseSkill(s);
        // The strict comparison lets the lowest skill number win a tie, so equal skills give the
        // same profession each time.
        if (v > value) {
            value = v;
            skill = s;
        }
    }
}

}  // namespace

// Karma runs downwards in the table: level 5 reads row 0, level 0 row 5 and level -5 row 10.
// Levels out of range give an empty string, never null, so callers may test the first character.
const char* FameKarmaTitle(int karmaLevel, int fameLevel) {
    if (karmaLevel < -5 || karmaLevel > 5 || fameLevel < 0 || fameLevel > 4) return "";
    return kFameKarmaTitles[5 - karmaLevel][fameLevel];
}

// The word brings its own comma and spaces, ready to stand between name and profession. 250 to 299
// gives index 0, a bare ", "; 300 gives index 1, Neophyte; 1000 and above stays at index 8,
// Grandmaster.
const char* SkillRankWord(int value) {
    if (value < kFirstRankedSkillValue) return "";
    const int step = value / 100;
    return kRankWords[(step > 10 ? 10 : step) - 2];
}

const char* ProfessionWord(int skill, bool female) {
    if (skill < 0 || skill >= kProfessionCount) return "";
    if (female && skill == kSwordsmanSkill) return "Swordswoman";
    if (female && skill == kArmsmanSkill) return "Armswoman";
    return kProfessions[skill];
}

// Answers 1, 0 or -1 for a measured against b, and -1 when either is null. Only a b with a
// negative title, or a non-human b with title 0, can give anything but -1.
int NotorietyCompare(const CMobile* a, const CMobile* b) {
    if (!a || !b) return -1;
    const int ta = a->GetNotorietyTitle();
    const int tb = b->GetNotorietyTitle();
    if (tb < 0) {
        // A positive ta counts as 0, so a good standing adds no distance. With tb -3, a ta of -1
        // gives d 2 and the answer 1, -2 gives d 1 and 0, and -3 gives d 0 and -1.
        const int d = ta <= 0 ? ta - tb : -tb;
        return d > 1 ? 1 : d == 1 ? 0 : -1;
    }
    // Human by kind (a human template, or a player), not by the body it shows.
    return !b->IsHuman() && tb <= 0 ? 0 : -1;
}

// ------------------------------------------------------------------------ names

void CPlayer::GetCounselorTitle(CStr& out) const {
    s32 counType = 0;
    ObjVars::GetInt(attachments_, "counType", counType);
    out = CounselorTitleOf(counType);
}

// Composes prefix, real name and suffix. The prefixes exclude each other in the order game master,
// counselor, murderer, fame and karma; the staff forms end in their role, while the others end in
// rank and profession.
void CPlayer::GetTitledName(CStr& out) const {
    const bool gmForm = IsGameMasterInGmBody();
    const bool counselorForm = !gmForm && IsCounselorInGmBody();
    const u16 body = GetBody();
    // Any other body shows the bare real name, without title or profession, unless the player is
    // in a staff form.
    if (body != 400 && body != 401 && !gmForm && !counselorForm) {
        out = GetRealName();
        return;
    }
    CStr counselorTitle;
    if (counselorForm) GetCounselorTitle(counselorTitle);
    std::string text;
    if (gmForm) {
        text = "GM ";
    } else if (counselorForm) {
        text = std::string(counselorTitle.CText()) + " ";
    } else if (IsMurderer()) {
        text = "The Murderer ";
    } else {
        const int fame = GetFameLevel();
        const char* word = FameKarmaTitle(GetKarmaLevel(), fame);
        if (word[0]) {
            text = std::string("The ") + word + " ";
            // Sits inside the test for a word, so fame 4 with karma 0, whose table entry is empty,
            // gets no Lord or Lady here. With karma 5 the result begins "The Glorious Lord ".
            if (fame == 4) text += GetSex() ? "Lady " : "Lord ";
        }
    }
    text += GetRealName();
    if (gmForm) {
        text += ", Game Master";
    } else if (counselorForm) {
        text += std::string(", ") + counselorTitle.CText();
    } else {
        int skill = 0, value = 0;
        BestSkill(*this, skill, value);
        // Below the first rank SkillRankWord would be empty and the profession would run straight
        // into the name, so both are left out.
        if (value >= kFirstRankedSkillValue)
            text += std::string(SkillRankWord(value)) + ProfessionWord(skill, GetSex() != 0);
    }
    out = text.c_str();
}

// The short form of the name: a staff prefix, or Lord or Lady from fame level 4, with no fame word
// and no profession. The text lives in displayName_, so the next call on the same player
// overwrites what an earlier pointer shows.
const char* CPlayer::GetName(int) const {
    std::string text;
    if (IsGameMasterInGmBody()) {
        text = "GM ";
    } else if (IsCounselorInGmBody()) {
        CStr title;
        GetCounselorTitle(title);
        text = std::string(title.CText()) + " ";
    } else if (GetBody() >= 400 && GetBody() <= 403 && GetFameLevel() >= 4) {
        text = GetSex() ? "Lady " : "Lord ";
    }
    const char* name = GetRealName();
    // Only the real name is shortened here, so a long name cannot push the prefix out; snprintf
    // then bounds the whole to displayName_.
    text.append(name, std::min<size_t>(std::strlen(name), kDisplayNameNameChars));
    std::snprintf(displayName_, sizeof displayName_, "%s", text.c_str());
    return displayName_;
}

// ------------------------------------------------------------------------ roles

void CPlayer::LogStaffEvent(const char* text) const {
    GetLogSink().Log(accountKey_, static_cast<u8>(characterKey_), serial_, name_, "godmode", "misc",
                     text);
}

// Entering edit mode needs god rights, and a refusal is neither logged nor reported. Leaving it
// through ClearEditing has no such condition.
void CPlayer::SetEditing() {
    if (!HasGodRights()) return;
    SetFlag(kPlayerEditing, true);
    LogStaffEvent("god mode enabled");
}

void CPlayer::ClearEditing() {
    SetFlag(kPlayerEditing, false);
    LogStaffEvent("god mode disabled");
}

// Answers whether the role changed. The early return keeps a player who already holds the flag
// from being added to the list again.
bool CPlayer::SetGameMaster() {
    if (IsGameMaster()) return false;
    SetFlag(kPlayerGameMaster, true);
    GetGmList().Add(*this);
    return true;
}

bool CPlayer::ClearGameMaster() {
    if (!IsGameMaster()) return false;
    // Flag and list change together, before the service is told, so the message goes out when the
    // player is already off the list.
    SetFlag(kPlayerGameMaster, false);
    GetGmList().Remove(*this);
    // The staff service hears that this game master went off duty.
    GmMessage offDuty;
    offDuty.kind = GmMessage::kOffDuty;
    offDuty.first = serial_;
    u8 bytes[GmMessage::kSize];
    PackGmMessage(offDuty, bytes);
    GetGmList().SendToService(bytes, sizeof bytes);
    return true;
}

// For a player whose flag is already set: SetGameMaster would return early on that flag and never
// reach the list.
void CPlayer::AnnounceLoadedGameMaster() {
    if (IsGameMaster()) GetGmList().Add(*this);
}

// Any one of the three roles is enough to skip the skill and stat rules below.
bool CPlayer::IsStaffExempt() const {
    return IsEditing() || IsCounselor() || IsGameMaster();
}

// For exempt staff the answer is 0 and the CMobile rule is not run at all; the two stat functions
// below work the same way.
int CPlayer::ApplySkillCap(int skill, int count) {
    return IsStaffExempt() ? 0 : CMobile::ApplySkillCap(skill, count);
}

int CPlayer::ApplyStatCapIfAllowed(int stat, int count) {
    return IsStaffExempt() ? 0 : CMobile::ApplyStatCap(stat, count);
}

int CPlayer::AdjustStatIfAllowed(int stat, int value) {
    return IsStaffExempt() ? 0 : CMobile::AdjustStat(stat, value);
}

// ------------------------------------------------------------------------ reputation

void CPlayer::ReceiveUnhealthyActionFrom(CMobile* doer, bool report) {
    ControllerInfo info;
    // RecordHarmFrom has to stay first in this condition: the harm is recorded even when report is
    // false, and it fills the info used below.
    if (!RecordHarmFrom(doer, info) || !report || !info.serial) return;
    // A crime against this player: it may report the one who answers for it.
    s32 defensive = 0;
    ObjVars::GetInt(attachments_, "defensive", defensive);
    // A nonzero "defensive" variable on this player stops the harm from becoming reportable.
    if (defensive != 0) return;
    const CScriptList* reported = ObjVars::GetList(attachments_, "recentlyReported");
    const ScriptListValue who = ScriptListValue::Int(static_cast<s32>(info.serial));
    // Someone already on the recently reported list is not offered for a report again.
    if (reported && reported->Contains(kTypeObject, who)) return;
    // The id and name lists grow in step, one entry each per call, and HandleHealthGain drops them
    // together. Changing one alone would break the pairing of ids and names.
    AppendToListVar("canReportIdList", kTypeObject, who);
    AppendToListVar("canReportNameList", kTypeString, ScriptListValue::Ptr(&info.name));
}

void CPlayer::AppendToListVar(const char* name, u8 tag, ScriptListValue value) {
    ObjVars::Append(attachments_, name, tag, value);
}

// A player who helps a criminal or a murderer commits a crime at the helped player's location.
// Helping oneself, or help from something that is not a player, has no effect.
void CPlayer::ReceiveHelpfulActionFrom(CMobile* helper) {
    if (!helper || helper == this || !helper->AsPlayer()) return;
    if (IsCriminal() || IsMurderer()) helper->CommitCrimeAt(GetLocation(), kReputationTicks);
}

// Once the player passes CheckHealthy, the chance to report earlier attackers is gone.
void CPlayer::HandleHealthGain() {
    if (!CheckHealthy()) return;
    ObjVars::Remove(attachments_, "canReportIdList");
    ObjVars::Remove(attachments_, "canReportNameList");
}

void CPlayer::ChangeReputation(int fame, int karma) {
    ChangeFame(fame);
    ChangeKarma(karma);
}

// The side changes only when the count crosses kMurdererAbove: side 2 on rising above it, side 1
// on coming back to it or below. Moves that stay on one side of the limit leave the alignment
// alone.
void CPlayer::SetMurderCount(int count) {
    const int before = GetMurderCount();
    if (before > kMurdererAbove && count <= kMurdererAbove) ChooseAlignmentSide(1);
    if (before <= kMurdererAbove && count > kMurdererAbove) ChooseAlignmentSide(2);
    CItem::SetMurderCount(count);
}

void CPlayer::ChooseAlignmentSide(int side) {
    // Whatever the side, the old one's units go first.
    LeaveAlignmentSide(*this);
    const CResourceTypeTable& types = GetResourceTypes();
    const int good = types.FindNumber("good");
    const int evil = types.FindNumber("evil");
    // By now the old side is gone, so an unknown side number, or a missing resource type, leaves
    // the player with no side.
    if (!good || !evil || (side != 1 && side != 2)) return;
    const bool isGood = side == 1;
    // One held unit of the matching resource marks the side, and the two flags below are set to
    // opposite values to agree with it.
    AddResource(isGood ? good : evil, kResourceHeld, 1, 0, 1);
    SetAlignmentFlag(0, kSideEvil, !isGood);
    SetAlignmentFlag(0, kSideGood, isGood);
}

// The further notoriety is from zero, the less a change moves it: at 50 the divisor is 5 and a
// delta of 10 gives 52. From -9 to 9 the divisor is 1 and the delta counts in full. Integer
// division drops the rest, so at 200 a delta of 10 changes nothing.
void CPlayer::AdjustNotoriety(int delta) {
    const int n = GetNotoriety();
    int d = (n < 0 ? -n : n) / 10;
    if (d == 0) d = 1;
    SetNotoriety(n + delta / d);
}

// Names this player as the one who answers for its own actions, with its guild stone and guild
// type. The record is reset first, so nothing from an earlier use remains in it.
void CPlayer::GetControllerInfo(ControllerInfo& out) {
    out = ControllerInfo{};
    out.player = this;
    out.serial = serial_;
    ObjVars::GetObject(attachments_, "guildstoneId", out.guild);
    ObjVars::GetInt(attachments_, "guildType", out.guildType);
    out.name = name_;
}

// Sets the variable at once and schedules the callback that ends the fresh membership after
// kReputationTicks. JoinChaos does the same with its own variable and action.
void CPlayer::JoinOrder() {
    ObjVars::Set(attachments_, "order", kTypeInt, ScriptListValue::Int(1));
    ScheduleCallback(kReputationTicks, serial_, kJoinOrderCallbackAction, 0, nullptr);
}

void CPlayer::JoinChaos() {
    ObjVars::Set(attachments_, "chaos", kTypeInt, ScriptListValue::Int(1));
    ScheduleCallback(kReputationTicks, serial_, kJoinChaosCallbackAction, 0, nullptr);
}

// ------------------------------------------------------------------------ small services

void CPlayer::SetCombatTarget(u32 serial) {
    // An unchanged target sends no packet, so callers may set it freely.
    if (serial == combatTarget_) return;
    combatTarget_ = serial;
    SendCombatTarget(*this, serial);
}

void CPlayer::ResendCombatTarget() {
    // Clearing the stored serial gets past the equality test in SetCombatTarget, so the same
    // opponent is sent again. When CurrentOpponent gives 0 the two match and nothing is sent.
    combatTarget_ = 0;
    SetCombatTarget(CurrentOpponent());
}

const char* CPlayer::GetAddressText() const {
    // One buffer serves all players: use or copy the text before the next call. Sixteen bytes hold
    // the longest dotted form, 15 characters and the terminator.
    static char text[16];
    const CUserSock* connection = UserSockOf(this);
    // Without a connection the address is 0, and the text is four zeros rather than null.
    const u32 a = connection ? connection->PeerAddress() : 0;
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (a >> 24) & 0xFF, (a >> 16) & 0xFF,
                  (a >> 8) & 0xFF, a & 0xFF);
    return text;
}

bool CPlayer::IsOverloaded() const {
    return GetWeight() > GetMaxWeight();
}

// Answers true after telling the player, so a caller can test and inform in one call. A weight
// equal to the maximum is not overloaded.
bool CPlayer::TellOverloaded() {
    if (!IsOverloaded()) return false;
    char text[128];
    std::snprintf(text, sizeof text,
                  "You are overloaded.  You can carry %d stones, but are carrying %d stones.",
                  GetMaxWeight(), GetWeight());
    GetPacketServices().SendSystemMessage(this, text);
    return true;
}

// Fills format with the titled names of a, b and c in that order and sends the one text to those
// who are players. The format may hold no conversions beyond three %s, and the result is cut at
// 511 characters.
void CPlayer::TellThree(CMobile* a, CMobile* b, CMobile* c, const char* format) {
    if (!a || !b || !c || !format) return;
    CStr na, nb, nc;
    a->GetTitledName(na);
    b->GetTitledName(nb);
    c->GetTitledName(nc);
    char text[512];
    std::snprintf(text, sizeof text, format, na.CText(), nb.CText(), nc.CText());
    if (CPlayer* p = a->AsPlayer()) GetPacketServices().SendSystemMessage(p, text);
    if (CPlayer* p = b->AsPlayer()) GetPacketServices().SendSystemMessage(p, text);
    // c may be the same mobile as a or b and is then not told a second time.
    if (c != a && c != b)
        if (CPlayer* p = c->AsPlayer()) GetPacketServices().SendSystemMessage(p, text);
}

int CPlayer::SumBaseStats() const {
    return GetBaseStat(kStatStrength) + GetBaseStat(kStatDexterity) +
           GetBaseStat(kStatIntelligence);
}

// Appends serials to out without clearing it first. The two staff kinds also require the player to
// be logged in, the ordinary kind does not, and any other kind takes everyone collected.
void CPlayerRegistry::CollectByCategory(std::vector<u32>& out, int kind) {
    std::vector<CPlayer*> players;
    CollectOnline(players);
    for (CPlayer* p : players) {
        bool take = true;
        switch (kind) {
            case kCategoryCounselors:
                take = p->IsLoggedIn() && p->IsCounselor();
                break;
            case kCategoryGameMasters:
                take = p->IsLoggedIn() && p->IsGameMaster();
                break;
            case kCategoryOrdinary:
                take = !p->IsEditing() && !p->IsGameMaster() && !p->IsCounselor();
                break;
            default:
                break;
        }
        if (take) out.push_back(p->GetSerial());
    }
}

// Logs online players whose base stats total more than the limit and then cuts their high stats;
// players in edit mode are skipped. Stats of 200, 40 and 40 total 280, are logged, and become 50,
// 40 and 40.
void CPlayerRegistry::AuditStatTotals() {
    std::vector<CPlayer*> players;
    CollectOnline(players);
    for (CPlayer* p : players) {
        if (p->IsEditing()) continue;
        const int sum = p->SumBaseStats();
        if (sum <= kStatAuditTotal) continue;
        char text[48];
        std::snprintf(text, sizeof text, "stat combo is %d", sum);
        GetLogSink().Log(p->GetAccountKey(), static_cast<u8>(p->GetCharacterKey()), p->GetSerial(),
                         p->GetRealName(), "statcheck", "error", text);
        // Counts through the stat numbers from strength to intelligence, so the three constants
        // have to stay consecutive.
        for (int stat = kStatStrength; stat <= kStatIntelligence; ++stat) {
            if (p->GetBaseStat(stat) > kStatAuditCeiling) p->SetRealStat(stat, kStatAuditCeiling);
        }
    }
}
