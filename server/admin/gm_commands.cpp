/*
 * Turns the text after a game master's command word into a change to, or an answer about, one
 * world object. All three commands pass the staff gate, split the text into target, variable and
 * value, and look the target up through FindSetTarget, which query and add narrow to mobiles. For
 * set, ApplySetRow covers the plain values, while location, name and skills have steps of their
 * own afterwards; an object standing in the world is then taken out and put back so that clients
 * see the change. No state is kept between commands. A null issuer skips the gate, hears no
 * answers and leaves no log line.
 */
#include "server/admin/gm_commands.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/log_sink.h"
#include "server/admin/staff_gate.h"
#include "server/net/speech/speech.h"
#include "server/world/items/item.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/mobile_name.h"
#include "server/world/mobiles/skill_table.h"
#include "server/world/multis/multi_instance.h"
#include "server/world/objects/dice.h"
#include "server/world/objects/object_manager.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

namespace {

// Also the width in the "%255s" scans of SetSkill and GmAddCommand, whose buffers hold 256
// characters for the terminator; change them together.
constexpr size_t kWordCap = 255;
// The variables query and add name in their usage texts.
constexpr const char* kVitalVars =
    "strength, dexterity, intelligence, maxhp, curhp, maxmana, curmana, maxfatigue, curfatigue";

// A null player is a caller without a client, so the answer is dropped here and the commands need
// no test of their own.
void Tell(CPlayer* player, const char* text) {
    if (player) SendSystemMessage(*player, text);
}

// Splits off the next blank-separated word (at most 255 characters); false when none.
bool NextWord(const char*& text, std::string& word) {
    // The cast matters: isspace is undefined for a negative char, which a letter beyond ASCII can
    // be.
    while (*text && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    if (!*text) return false;
    const char* start = text;
    while (*text && !std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    // The cursor already stands behind the whole word, so whatever the cap cuts off is lost and
    // cannot turn up as the next word.
    word.assign(start, std::min<size_t>(static_cast<size_t>(text - start), kWordCap));
    return true;
}

// The rest after blanks, up to the end of the line, cut at 255 characters; false when empty.
bool RestOfLine(const char* text, std::string& rest) {
    while (*text && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    if (!*text) return false;
    // The search starts after the leading blanks, so a line feed among those is skipped and does
    // not end the value. Blanks at the end of the line stay in the result.
    const char* end = std::strchr(text, '\n');
    const size_t n = end ? static_cast<size_t>(end - text) : std::strlen(text);
    rest.assign(text, std::min(n, kWordCap));
    return true;
}

// Looks at the first character only: "12abc" counts as a number and is later read as 12, while
// "-5" does not count.
bool IsNumber(const std::string& text) {
    return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0]));
}

// A player who is registered but detached counts as not found, so the commands leave him alone.
CPlayer* PlayerNamed(const std::string& name) {
    CPlayer* p = GetPlayerRegistry().FindByName(name.c_str());
    return p && !p->IsDetached() ? p : nullptr;
}

// The order settles clashes: a player's name wins over a serial and over "me". With no issuer "me"
// yields null, which the callers report as a missing target.
CItem* FindSetTarget(CPlayer* issuer, const std::string& target) {
    if (CPlayer* p = PlayerNamed(target)) return p;
    if (IsNumber(target)) {
        if (CItem* object = g_objectManager.FindBySerial(static_cast<u32>(std::strtoul(target.c_str(), nullptr, 10))))
            return object;
    }
    if (target == "me") return issuer;
    return nullptr;
}

// An object that is no mobile gives null here, so query and add answer "Target not found." for a
// plain item's serial.
CMobile* FindMobileTarget(CPlayer* issuer, const std::string& target) {
    CItem* object = FindSetTarget(issuer, target);
    return object ? object->AsMobile() : nullptr;
}

// The three stats and their modifiers by index, each by its full and its short name.
const char* const kStatNames[3][2] = {{"strength", "s"}, {"dexterity", "d"}, {"intelligence", "i"}};
// Rows stand in the order of the stat index that SetRealStat, SetStatMod and GetBaseStat take: 0
// strength, 1 dexterity, 2 intelligence. Reordering one table would change the wrong stat.
const char* const kStatModNames[3][2] = {
    {"strengthmod", "sm"}, {"dexteritymod", "dm"}, {"intelligencemod", "im"}};

bool Names(const std::string& v, const char* const (&names)[2]) {
    return v == names[0] || v == names[1];
}

// Applies one row of the set table; true when the name matched a row for this object.
bool ApplySetRow(CItem& object, const std::string& var, const std::string& valueText, int value) {
    // Hue and phue come before the mobile test because they are the rows that work on any object.
    // The cast keeps the low 16 bits, so 65537 sets hue 1.
    if (var == "hue") {
        object.SetHue(static_cast<u16>(value));
        return true;
    }
    if (var == "phue") {
        // Sets the top bit along with the hue: 5 is stored as 0x8005.
        object.SetHue(static_cast<u16>(value | 0x8000));
        return true;
    }
    CMobile* m = object.AsMobile();
    if (!m) return false;
    for (int i = 0; i < 3; ++i) {
        if (Names(var, kStatNames[i])) {
            m->SetRealStat(i, value);
            return true;
        }
        if (Names(var, kStatModNames[i])) {
            m->SetStatMod(i, value);
            return true;
        }
    }
    if (var == "naturalac" || var == "nac") {
        m->SetNaturalArmor(value);
    } else if (var == "naturalwc" || var == "nwc") {
        // Takes the text and not the number, because atoi would keep just the leading digits:
        // "2d6" would arrive as 2.
        m->SetNaturalWeapon(Dice(valueText.c_str()));
    } else if (var == "maxhp") {
        m->SetMaxHits(value);
    } else if (var == "curhp") {
        m->SetCurHits(value);
    } else if (var == "maxmana") {
        m->SetMaxMana(value);
    } else if (var == "curmana") {
        m->SetCurMana(value);
    } else if (var == "maxfatigue") {
        m->SetMaxFatigue(value);
    } else if (var == "curfatigue") {
        m->SetCurFatigue(value);
    } else if (var == "notoriety") {
        m->SetNotoriety(value);
    } else if (var == "fame") {
        m->SetFame(value);
    } else if (var == "karma") {
        m->SetKarma(value);
    } else if (var == "changefame") {
        m->ChangeFame(value);
    } else if (var == "changekarma") {
        m->ChangeKarma(value);
    } else if (var == "body") {
        m->SetType(value);
    } else if (var == "hunger") {
        m->SetSatiety(value);
    } else if (var == "attitude" && m->IsNPC()) {
        // For a player the condition fails and the name falls through to the last branch, so set
        // reports the variable as not found.
        m->SetAttitude(value);
    } else {
        // Location, name, skill and skillmod end up here too; GmSetCommand tries them after this
        // call, so false does not yet mean an unknown variable.
        return false;
    }
    return true;
}

void SetLocation(CPlayer* issuer, CItem& object, const std::string& valueText) {
    short x = 0, y = 0, z = -1;
    // The count tells the two forms apart: "100 200" gives 2 and takes its height from the ground,
    // "100 200 5" gives 3 and keeps the 5.
    const int n = std::sscanf(valueText.c_str(), "%hd %hd %hd", &x, &y, &z);
    if (n < 2) {
        Tell(issuer, "Usage: set target location [x y|x y z]");
        return;
    }
    if (n == 2) {
        const TerrainEntry* ground = g_sectorGrid.TerrainAt(x, y);
        // Without terrain at the place z is -1, and the move below decides whether the place is
        // acceptable.
        z = ground ? ground->z : -1;
    }
    const Location to(x, y, z);
    bool moved = false;
    if (object.IsMultiComp()) {
        // The whole multi moves, so that this part stands at the place.
        CItem* master = object.GetMultiLink()->FindMaster();
        CMultiComp* link = master ? master->GetMultiLink() : nullptr;
        const Location offset = object.GetMultiLink()->GetOffset();
        // Undoes the part's offset: for a part at offset (2, 1, 0) sent to (100, 200, 5) the
        // master goes to (98, 199, 5), which brings the part to the requested place.
        const Location masterAt(to.x - offset.x, to.y - offset.y, to.z - offset.z);
        // IsInstance must be asked before the cast to CMultiInstance, and a missing master has
        // left link null. Contains tests the part's own place, not the master's.
        moved = link && link->IsInstance() && g_sectorGrid.Contains(x, y) &&
                static_cast<CMultiInstance*>(link)->MoveToChecked(masterAt, kMoveTypeEditing) == 1;
    } else {
        moved = object.MoveToChecked(to);
    }
    if (!moved) Tell(issuer, "Invalid location");
}

// "%s %d" from the value text: a skill name or number, then the value. False (told) when it
// does not parse or names no skill.
void SetSkill(CPlayer* issuer, CMobile& mobile, const std::string& valueText, bool mod) {
    char what[256] = {};
    int value = 0;
    // The first field ends at a blank, so a skill name has to be a single word here; "%255s"
    // leaves room for the terminator.
    if (std::sscanf(valueText.c_str(), "%255s %d", what, &value) < 2) {
        Tell(issuer, mod ? "Format: set <target> skillmod <value>" : "Format: set <target> skill <value>");
        return;
    }
    // A leading digit selects the number form, and anything else is looked up as a name; a
    // negative result of either is refused below.
    const int skill = std::isdigit(static_cast<unsigned char>(what[0])) ? std::atoi(what)
                                                                        : SkillNumberFromName(what);
    if (skill < 0) {
        Tell(issuer, "Invalid skill");
        return;
    }
    if (mod) {
        mobile.SetSkillMod(skill, value);
    } else {
        mobile.SetSkill(skill, value);
    }
    if (issuer) GetPacketServices().SendAllSkills(issuer);
}

// The record is filed under the issuer's account and character, so a command without an issuer
// writes none. The text is logged as typed, behind the verb.
void LogChange(CPlayer* issuer, const char* verb, const char* text) {
    if (!issuer) return;
    const std::string line = std::string(verb) + text;
    GetLogSink().Log(issuer->GetAccountKey(), static_cast<u8>(issuer->GetCharacterKey()),
                     issuer->GetSerial(), issuer->GetRealName(), "misc", "godcommand", line.c_str());
}

}  // namespace

void GmSetCommand(CPlayer* issuer, const char* text) {
    if (issuer && !StaffGateOpens(*issuer, StaffRole::kGameMaster, "command set")) return;
    if (!text) text = "";
    std::string target, var, valueText;
    bool parsed = false;
    const char* quote = std::strchr(text, '\'');
    if (!quote) quote = std::strchr(text, '"');
    if (quote) {
        const char* close = quote + 1;
        while (*close && *close != '\'' && *close != '"')
            ++close;
        // For 'grey wolf' fame 50 the target is "grey wolf"; after then skips the closing quote
        // and the blank and stands on "fame". Either quote character ends the target, whichever
        // one opened it.
        target.assign(quote + 1, std::min<size_t>(static_cast<size_t>(close - quote - 1), kWordCap));
        // With no closing quote this stays on the terminator, NextWord finds nothing and the usage
        // text is sent.
        const char* after = *close ? close + 1 : close;
        if (*after) ++after;  // the closing quote and one more character
        parsed = NextWord(after, var) && RestOfLine(after, valueText);
    } else {
        const char* p = text;
        parsed = NextWord(p, target) && NextWord(p, var) && RestOfLine(p, valueText);
    }
    if (!parsed) {
        Tell(issuer, "Format: set <target> <variable> <value>");
        Tell(issuer,
             "vars: strength, dexterity, intelligence, maxhp, curhp, maxmana, curmana, maxfatigue, "
             "curfatigue, hue, notoriety, fame, karma, name, body, skill, location, naturalac, "
             "naturalwc");
        return;
    }
    // Text that does not start with a number gives 0; the rows that need the text itself use
    // valueText.
    const int value = std::atoi(valueText.c_str());
    CItem* object = FindSetTarget(issuer, target);
    if (!object) {
        Tell(issuer, "Target not found.");
        return;
    }
    // Kept from before the changes, so that IsObjectAlive can tell later whether the pointer still
    // belongs to this object.
    const u32 serial = object->GetSerial();
    // Two separate answers: matched means the variable name is known, changed means clients must
    // see the object anew. A refused name is matched but not changed, so it brings neither "not
    // found" nor a refresh.
    bool changed = ApplySetRow(*object, var, valueText, value);
    bool matched = changed;
    // Leaves changed false: the move has already placed the object, so it needs no second removal
    // and placing.
    if (var == "location") {
        matched = true;
        SetLocation(issuer, *object, valueText);
    }
    CMobile* mobile = IsObjectAlive(serial, object) ? object->AsMobile() : nullptr;
    if (var == "name" && mobile) {
        matched = true;
        changed = SetMobileName(*mobile, valueText.c_str());
        if (!changed) Tell(issuer, "Unacceptable name.");
    }
    if ((var == "skill" || var == "skillmod") && mobile) {
        SetSkill(issuer, *mobile, valueText, var == "skillmod");
        matched = changed = true;
    }
    // Setting a value or moving may have ended the object; from here on it would be read through a
    // dead pointer.
    if (!IsObjectAlive(serial, object)) return;
    // Only an object standing in the world itself is placed again; one inside a container would
    // otherwise be pulled out of it.
    if (changed && !object->IsDetached() && object->GetContainer() == nullptr) {
        // Every client sees it anew.
        const Location at = object->GetLocation();
        // The location is copied beforehand, since the object is placed again from it, and the
        // object is tested once more because leaving the world may end it.
        object->RemoveFromWorld();
        if (IsObjectAlive(serial, object)) object->PlaceInWorld(at);
    }
    if (!matched) {
        Tell(issuer, ("Variable '" + var + "' not found.").c_str());
        return;
    }
    // Location never sets changed, so it is named here to get its log line.
    if (changed || var == "location") LogChange(issuer, "set ", text);
}

void GmQueryCommand(CPlayer* issuer, const char* text) {
    if (issuer && !StaffGateOpens(*issuer, StaffRole::kGameMaster, "command query")) return;
    std::string target, var;
    const char* p = text ? text : "";
    if (!NextWord(p, target) || !RestOfLine(p, var)) {
        Tell(issuer, "Format: query <target> <variable>");
        Tell(issuer, (std::string("Vars: ") + kVitalVars).c_str());
        return;
    }
    CMobile* m = FindMobileTarget(issuer, target);
    if (!m) {
        Tell(issuer, "Target not found.");
        return;
    }
    // Stays 0 when no name below matches, and that is the answer sent for an unknown variable.
    int value = 0;
    bool found = false;
    for (int i = 0; i < 3 && !found; ++i) {
        if (Names(var, kStatNames[i])) value = m->GetBaseStat(i), found = true;
        else if (Names(var, kStatModNames[i])) value = m->GetStatMod(i), found = true;
    }
    if (!found) {
        if (var == "hunger") value = m->GetSatiety();
        else if (var == "maxhp") value = m->GetMaxHits();
        else if (var == "curhp") value = m->GetCurHits();
        else if (var == "maxmana") value = m->GetMaxMana();
        else if (var == "curmana") value = m->GetCurMana();
        else if (var == "maxfatigue") value = m->GetMaxFatigue();
        else if (var == "curfatigue") value = m->GetCurFatigue();
        else if (var == "notoriety") value = m->GetNotoriety();
        else if (var == "fame") value = m->GetFame();
        else if (var == "karma") value = m->GetKarma();
        else if (var == "adjfame") value = m->GetFame();
        else if (var == "adjkarma") value = m->GetEffectiveKarma();
    }
    char answer[32];
    // The longest answer, "Value: -2147483648", takes 18 characters and the terminator, so 32 are
    // enough.
    std::snprintf(answer, sizeof answer, "Value: %d", value);
    Tell(issuer, answer);
}

void GmAddCommand(CPlayer* issuer, const char* text) {
    if (issuer && !StaffGateOpens(*issuer, StaffRole::kGameMaster, "command add")) return;
    char target[256] = {}, var[256] = {};
    int amount = 0;
    // All three fields must parse, so an amount that is not a number shows the usage text and
    // changes nothing.
    if (!text || std::sscanf(text, "%255s %255s %d", target, var, &amount) < 3) {
        Tell(issuer, "Format: add <target> <variable> <value>");
        Tell(issuer, (std::string("vars: ") + kVitalVars).c_str());
        return;
    }
    CMobile* m = FindMobileTarget(issuer, target);
    if (!m) {
        Tell(issuer, "Target not found.");
        return;
    }
    const std::string v = var;
    // The stats have an adding call of their own; the vitals are read, summed and set again, so
    // their setters see the total: maxhp 50 with amount -10 calls SetMaxHits(40). Short names such
    // as "s" are not accepted here.
    if (v == "strength") m->AddToBaseStatRaw(0, amount);
    else if (v == "dexterity") m->AddToBaseStatRaw(1, amount);
    else if (v == "intelligence") m->AddToBaseStatRaw(2, amount);
    else if (v == "maxhp") m->SetMaxHits(m->GetMaxHits() + amount);
    else if (v == "curhp") m->SetCurHits(m->GetCurHits() + amount);
    else if (v == "maxmana") m->SetMaxMana(m->GetMaxMana() + amount);
    else if (v == "curmana") m->SetCurMana(m->GetCurMana() + amount);
    else if (v == "maxfatigue") m->SetMaxFatigue(m->GetMaxFatigue() + amount);
    else if (v == "curfatigue") m->SetCurFatigue(m->GetCurFatigue() + amount);
    else Tell(issuer, "Variable not found.");
}
