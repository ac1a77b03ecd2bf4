/*
 * Reads the bracketed template text into one table keyed by template number and answers questions
 * about it. Load takes name sets, defines and then templates; the defines must be there first,
 * because ReadTemplateBody expands each value while reading it. Each body becomes an
 * ObjectTemplate: ApplyLoadEffect turns some entries into fields, while the entries themselves are
 * kept in file order. A creates-creatures value is handed from one template to the next during a
 * load, so the order of templates in the data matters. The text readers and the archive readers
 * share the same code through file handles.
 */
#include "server/world/objects/object_templates.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/file_layer.h"
#include "core/log_sink.h"
#include "core/next_word.h"
#include "core/random_numbers.h"
#include "server/server_config.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"

CTemplateTable g_templateTable;

namespace {

constexpr int kBankDataFile = 50;
// Counts the '#', so a description holds at most 77 characters.
constexpr int kDescriptionPeek = 78;

struct KeyRow {
    const char* key;
    int code;
};
// Compared in this order; the first match wins.
constexpr KeyRow kKeyTable[] = {
    {"type", kKeyType},
    {"frequency", kKeyLoadOnly},
    {"movetype", kKeyLoadOnly},
    {"attitude", kKeyAttitude},
    {"alignment", kKeyLoadOnly},
    {"convfrag", kKeyConvFrag},
    {"dexterity", kKeyDexterity},
    {"eq", kKeyEq},
    {"req", kKeyReq},
    {"sk", kKeySkill},
    {"skill", kKeySkill},
    {"hp", kKeyHp},
    {"hue", kKeyHue},
    {"partialhue", kKeyPartialHue},
    {"intelligence", kKeyIntelligence},
    {"mana", kKeyMana},
    {"notoriety", kKeyNotoriety},
    {"fame", kKeyFame},
    {"karma", kKeyKarma},
    {"name", kKeyName},
    {"realname", kKeyRealName},
    {"resource", kKeyResource},
    {"corpsename", kKeyCorpseName},
    {"createsnpcs", kKeyCreatesNpcs},
    {"fleeval", kKeyFleeVal},
    {"strength", kKeyStrength},
    {"sex", kKeySex},
    {"stamina", kKeyStamina},
    {"script", kKeyScript},
    {"region", kKeyRegion},
    {"sfxnotice", kKeySfxNotice},
    {"sfxidle", kKeySfxIdle},
    {"sfxhit", kKeySfxHit},
    {"sfxwashit", kKeySfxWasHit},
    {"sfxdie", kKeySfxDie},
    {"objvar", kKeyObjVar},
    {"multi", kKeyMulti},
    {"movetype", kKeyMoveTypeUnused},
    {"quality", kKeyQuality},
    {"quantity", kKeyQuantity},
    {"height", kKeyHeight},
    {"weight", kKeyWeight},
    {"naturalwc", kKeyNaturalWc},
    {"naturalac", kKeyNaturalAc},
    {"resistances", kKeyResistances},
    {"immunities", kKeyImmunities},
    {"job", kKeyJob},
    {"regionlimit", kKeyRegionLimit},
    {"friends", kKeyFriends},
};

const char* SkipBlanks(const char* p) {
    return SkipTemplateBlanks(p);
}

int DecimalValue(const char* text) {
    return TemplateDecimal(text);
}

// Changes A-Z and leaves other bytes alone, independent of the locale.
std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

void LogTemplate(const std::string& text) {
    GetLogSink().Log(0, 0, 0, "", "templates", "error", text.c_str());
}

}  // namespace

// The text is read as a 64-bit number and then clamped, so "99999999999" gives 2147483647 instead
// of wrapping. Longer digit runs are already held to the 64-bit limits by strtoll and end in the
// same clamp.
int TemplateDecimal(const char* text) {
    if (!text) return 0;
    const long long v = std::strtoll(text, nullptr, 10);
    if (v > 2147483647LL) return 2147483647;
    if (v < -2147483647LL - 1) return -2147483647 - 1;
    return static_cast<int>(v);
}

// The terminating zero is not a blank, so the walk stops at the end of the text.
const char* SkipTemplateBlanks(const char* p) {
    while (p && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f'))
        ++p;
    return p;
}

// The -1 for an unknown key makes ReadTemplateBody drop the entry. A new key therefore needs a row
// in the table before its entries are kept.
int TemplateKeyCodeOf(const char* key) {
    for (const KeyRow& row : kKeyTable) {
        if (StrCompareNoCase(key, row.key) == 0) return row.code;
    }
    return -1;
}

// The template owns its resource chain. The next pointer is read before the entry is freed, since
// the entry must not be touched afterwards.
ObjectTemplate::~ObjectTemplate() {
    while (resources) {
        ResourceEntry* next = resources->next;
        FreeResourceEntry(resources);
        resources = next;
    }
}

// Both vectors get their full size here, so a number checked against kTemplateDescriptionSlots can
// index them directly.
CTemplateTable::CTemplateTable()
    : descriptions_(kTemplateDescriptionSlots), hasDescription_(kTemplateDescriptionSlots) {}

CTemplateTable::~CTemplateTable() {
    Unload();
}

void CTemplateTable::Load() {
    LoadNames();
    LoadDefines();
    LoadTemplates();
}

void CTemplateTable::Unload() {
    UnloadNames();
    UnloadDefines();
    UnloadTemplates();
}

void CTemplateTable::UnloadDefines() {
    defines_.clear();
}

// Destroys the templates, so pointers obtained from Find become invalid. The script classes were
// gathered from these templates and go with them.
void CTemplateTable::UnloadTemplates() {
    templates_.clear();
    scriptClasses_.clear();
}

// ---------------------------------------------------------------- defines

void CTemplateTable::LoadDefines() {
    ArchiveHandle file = net_openfile(kBankDataFile, "defines", "r");
    if (!file) return;
    LoadDefinesFrom(file);
    ArchiveClose(file);
}

// One define per line: the first word is the name and the rest of the line is its text. A name
// standing alone gets an empty text, which makes it vanish from values that use it.
void CTemplateTable::LoadDefinesFrom(ArchiveHandle file) {
    if (!file) return;
    char line[1024];
    while (ArchiveGets(line, sizeof line, file)) {
        char name[1024];
        const char* rest = NextWord(line, name);
        if (name[0] == '\0') continue;
        // NextWord answers the position after the word and the one separator after it.
        std::string text = rest ? rest : "";
        if (!text.empty() && text.back() == '\n') text.pop_back();
        defines_.emplace(name, text);  // a name already defined keeps its first text
    }
}

// The asked name is lower-cased first, so a define is found when its stored key is in lower case.
const std::string* CTemplateTable::FindDefine(const char* name) const {
    auto it = defines_.find(Lower(name ? name : ""));
    return it == defines_.end() ? nullptr : &it->second;
}

// Splits the value into words, replaces those that are defines and joins the result with single
// spaces. If gold is defined as "3d6 2", then "x gold" becomes "x 3d6 2" and the answer is 1. A
// replacement is not scanned again, so a define named inside another define's text stays as
// written.
int CTemplateTable::ExpandDefines(const char* value, std::string& out) const {
    out.clear();
    int substituted = 0;
    const CStr text(value ? value : "");
    int position = 0;
    int lines = 0;
    bool first = true;
    CStr token;
    while (text.NextToken(position, lines, token, " \t\n", "")) {
        if (!first) out += ' ';
        first = false;
        if (const std::string* replacement = FindDefine(token.CText())) {
            out += *replacement;
            substituted = 1;
        } else {
            out += token.CText();
        }
    }
    return substituted;
}

// ---------------------------------------------------------------- templates

void CTemplateTable::LoadTemplates() {
    ArchiveHandle table = net_openfile(kBankDataFile, "templatestable.dat", "r");
    if (table) {
        LoadTemplatesFrom(table);
        ArchiveClose(table);
        return;
    }
    // Without the table, one file per template number.
    int running = 0;
    // The bound is inclusive, so 4096 is probed too; that template can load, but it has no
    // description slot, as the slots end at 4095.
    for (int n = 0; n <= kLastTemplateNumber; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "template.%d", n);
        ArchiveHandle file = net_openfile(kBankDataFile, name, "r");
        if (!file) continue;
        ReadDescription(file, n);
        // With false the entries past the limit are not skipped: the file is closed right after,
        // so they cannot be taken for another template.
        ReadTemplateBody(file, n, running, false);
        ArchiveClose(file);
    }
}

// Expects the handle to stand before a number entry. Each round takes the number, peeks at the
// description and lets ReadTemplateBody consume the entries up to the template's end, which leaves
// the handle before the next number. A null entry where a number should be ends the load.
void CTemplateTable::LoadTemplatesFrom(ArchiveHandle file) {
    if (!file) return;
    int running = 0;  // the creates-creatures value runs over the whole load
    for (;;) {
        const char* entry = ReadBracketEntry(file);
        if (!entry) break;
        const int n = DecimalValue(entry);
        ReadDescription(file, n);
        ReadTemplateBody(file, n, running, true);
        // The test comes after the body is read, so the template that reaches the last number is
        // still stored.
        if (n >= kLastTemplateNumber) break;
    }
}

// Peeks at the text right after the number entry and then returns the handle to where it was. The
// '#' must be the very first character. The text ends at a line end, at '<' or at the peek limit:
// "#orc<type normal>" gives "orc". A later description for the same number replaces the earlier
// one, while the template itself keeps the first.
void CTemplateTable::ReadDescription(ArchiveHandle file, int number) {
    const long start = ArchiveTell(file);
    char peek[kDescriptionPeek + 1];
    int length = 0;
    while (length < kDescriptionPeek) {
        const int c = ArchiveGetc(file);
        // The end value is tested while still an int; after the cast to char it could not be told
        // from a data byte.
        if (c == -1) break;
        peek[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    peek[length] = '\0';
    // Goes back even when there was no '#', because the peek may have run into the first entries
    // of the body.
    ArchiveSeek(file, start, SEEK_SET);
    if (peek[0] != '#') return;
    std::string text;
    for (int i = 1; i < length && peek[i] != '\r' && peek[i] != '\n' && peek[i] != '<'; ++i)
        text += peek[i];
    if (number < 0 || number >= kTemplateDescriptionSlots) return;
    descriptions_[number] = text;
    hasDescription_[number] = true;
}

// Reads entries until the reader answers null or the limit is reached, then stores the template
// under its number. `running` is both input and output: it arrives with the value left by the
// previous template and leaves with this one's.
void CTemplateTable::ReadTemplateBody(ArchiveHandle file, int number, int& running,
                                      bool tableFile) {
    auto t = std::make_unique<ObjectTemplate>();
    bool ended = false;
    while (static_cast<int>(t->entries.size()) < kMaxTemplateEntries) {
        const char* entry = ReadBracketEntry(file);
        if (!entry) {
            ended = true;
            break;
        }
        char key[1024];
        const char* rest = NextWord(entry, key);
        const int code = TemplateKeyCodeOf(key);
        // Skipped before it is stored, so an unknown key does not count towards the entry limit.
        if (code < 0) continue;
        TemplateEntry e;
        e.code = code;
        e.value = SkipBlanks(rest ? rest : "");
        std::string expanded;
        // The expanded text is used only if something was replaced; otherwise the value keeps its
        // own spacing, which expansion would have reduced to single spaces.
        if (ExpandDefines(e.value.c_str(), expanded) == 1) e.value = expanded;
        // Must run before the push below, which moves the value out of `e`. It sees the value
        // after expansion, so a define can supply a type word or a number.
        ApplyLoadEffect(*t, key, e, running);
        t->entries.push_back(std::move(e));
    }
    if (!ended && tableFile) {
        // The entries past the limit are not part of the template; skipping them to its end
        // keeps them from being read as the next templates.
        int skipped = 0;
        while (ReadBracketEntry(file))
            ++skipped;
        LogTemplate("Template " + std::to_string(number) + " holds more than " +
                    std::to_string(kMaxTemplateEntries) + " entries; " + std::to_string(skipped) +
                    " skipped");
    }
    // Taken after the last entry, so a template that sets no value inherits the previous one. If
    // 1600 is `type normal` and 1601 is `type item` without a createsnpcs entry, both get 1, as
    // the item type leaves the running value alone.
    t->createsCreatures = running;
    // The object stays at the same address when its pointer moves into the map, so this reference
    // remains good after a successful insertion.
    const ObjectTemplate& kept = *t;
    // A number already loaded keeps its template.
    if (!templates_.emplace(number, std::move(t)).second) return;
    for (const TemplateEntry& e : kept.entries) {
        if (e.code != kKeyScript) continue;
        char name[1024];
        NextWord(e.value.c_str(), name);
        if (name[0] != '\0') scriptClasses_.emplace(name);
    }
}

// Entries whose code has no case here have no effect at load; they are just kept in the list. A
// malformed value leaves the fields at their earlier values in the type and resource cases, and
// the entry is stored all the same.
void CTemplateTable::ApplyLoadEffect(ObjectTemplate& t, const char* key, const TemplateEntry& e,
                                     int& running) {
    const char* value = e.value.c_str();
    char word[1024];
    switch (e.code) {
        case kKeyType: {
            NextWord(value, word);
            if (std::strcmp(word, "normal") == 0) {
                t.kind = TemplateKind::Normal;
                running = 1;
            } else if (std::strcmp(word, "guard") == 0) {
                t.kind = TemplateKind::Guard;
                running = 1;
            } else if (std::strcmp(word, "shopkeeper") == 0) {
                t.kind = TemplateKind::ShopKeeper;
                running = 1;
            } else if (std::strcmp(word, "item") == 0) {
                t.kind = TemplateKind::Item;
            }
            break;
        }
        case kKeyLoadOnly: {
            // frequency, movetype and alignment share the code; the entry's own key decides.
            NextWord(value, word);
            if (StrCompareNoCase(key, "frequency") == 0) t.frequency = DecimalValue(word);
            if (StrCompareNoCase(key, "movetype") == 0) t.moveType = DecimalValue(word);
            if (StrCompareNoCase(key, "alignment") == 0) t.alignment = ParseAlignmentWord(value);
            break;
        }
        case kKeyCorpseName: {
            NextQuotedWord(value, word);
            t.corpseName = word;
            break;
        }
        case kKeyCreatesNpcs:
            // Holds for this template and those after it until another createsnpcs entry or a
            // creature type changes it.
            running = DecimalValue(value);
            break;
        case kKeyFleeVal:
            NextWord(value, word);
            // Keeps the low byte: 300 is stored as 44 and -1 as 255.
            t.fleeValue = static_cast<u8>(DecimalValue(word) & 0xFF);
            break;
        case kKeyRegion:
            ParseWeightedWords(value, t.regions);
            break;
        case kKeyRegionLimit:
            ParseWeightedWords(value, t.regionLimits);
            break;
        case kKeyFriends:
            ParseWeightedWords(value, t.friends);
            break;
        // The value reads kind, two amounts, type name. With a known type meat, "food 5 10 meat"
        // gives kind 0 and amounts 5, 10, 5, since the first amount fills both the first and the
        // third place. An unknown kind or type adds nothing.
        case kKeyResource: {
            // The position in this list is the number stored in the entry's kind, so reordering
            // the words would change the loaded data.
            static const char* const kKinds[] = {"food", "shelter", "desire", "production"};
            const char* p = NextWord(value, word);
            int kind = -1;
            for (int k = 0; k < 4; ++k) {
                if (std::strcmp(word, kKinds[k]) == 0) kind = k;
            }
            if (kind < 0) break;
            char a[64], b[64];
            p = NextWord(p, a);
            p = NextWord(p, b);
            // Everything after the second amount is the type name, so a name of several words is
            // looked up whole.
            p = SkipBlanks(p);
            const CResourceType* type = GetResourceTypes().FindByName(p ? p : "");
            if (!type) break;
            // Allocated after the last check, so the early exits above have nothing to free.
            ResourceEntry* r = AllocResourceEntry();
            r->kind = static_cast<u8>(kind);
            r->type = static_cast<u16>(type->GetNumber());
            r->amounts[0] = DecimalValue(a);
            r->amounts[1] = DecimalValue(b);
            r->amounts[2] = DecimalValue(a);
            // Linked at the head: the old head becomes the next entry and has its back pointer set
            // before `resources` moves on.
            r->next = t.resources;
            if (t.resources) t.resources->prev = r;
            t.resources = r;
            break;
        }
        default:
            break;
    }
}

ObjectTemplate* CTemplateTable::Find(int number) const {
    auto it = templates_.find(number);
    return it == templates_.end() ? nullptr : it->second.get();
}

// Numbers 0 to 1499 answer 1 without a lookup, even when no such template is loaded. From 1500 on
// the loaded value decides, and a missing template gives 0.
int CTemplateTable::CreatesCreatures(int number) const {
    if (number >= 0 && number < 1500) return 1;
    const ObjectTemplate* t = Find(number);
    return t ? t->createsCreatures : 0;
}

int CTemplateTable::IsShopKeeperTemplate(int number) const {
    const ObjectTemplate* t = Find(number);
    return t && t->kind == TemplateKind::ShopKeeper ? 1 : 0;
}

std::vector<int> CTemplateTable::TemplateNumbers() const {
    std::vector<int> out;
    for (const auto& [n, t] : templates_)
        out.push_back(n);
    return out;
}

// The separate flag tells an empty description, which answers "", from a number that has none,
// which answers null.
const char* CTemplateTable::GetDescription(int number) const {
    if (number < 0 || number >= kTemplateDescriptionSlots || !hasDescription_[number])
        return nullptr;
    return descriptions_[number].c_str();
}

// The comparison is exact, and a word not listed counts as neutral, 0.
int CTemplateTable::ParseAlignmentWord(const char* text) {
    char word[64];
    NextWord(text, word);
    if (std::strcmp(word, "good") == 0) return 1;
    if (std::strcmp(word, "evil") == 0) return 2;
    if (std::strcmp(word, "chaotic") == 0) return 3;
    return 0;
}

std::string TemplateDescription(int number) {
    if (const char* d = g_templateTable.GetDescription(number)) return d;
    return "Template #" + std::to_string(number);
}

// The brace must be a word of its own to open a list; an empty value adds nothing.
void ParseWeightedWords(const char* value, CWeightedList<CStr>& list) {
    char word[1024];
    const char* p = NextWord(value, word);
    if (std::strcmp(word, "{") != 0) {
        if (word[0] != '\0') list.Add(CStr(word), 1, 0);
        return;
    }
    ParseWeightedWordsFrom(p, list);
}

// With "a 2 b 3 }" both pairs are added and `p` ends behind the brace. With "a 2 b 3" the first
// pair is added, but b is dropped because nothing follows its 3.
void ParseWeightedWordsFrom(const char*& p, CWeightedList<CStr>& list) {
    for (;;) {
        char name[1024], weight[64];
        p = NextWord(p, name);
        if (name[0] == '\0' || std::strcmp(name, "}") == 0) return;
        p = NextWord(p, weight);
        // A pair counts only when more text follows its weight (normally the closing brace).
        const char* after = SkipBlanks(p);
        if (!after || *after == '\0') return;
        list.Add(CStr(name), DecimalValue(weight), 1);
    }
}

// Reads the leading count only to judge its size, then hands the untouched text to RollDice.
// "1000d6" is rolled, "2000d6" is refused with 0, and a plain "5000" passes because no 'd' follows
// the digits.
int RollTemplateDice(const char* text, int templateNumber) {
    if (!text) return 0;
    const char* p = SkipBlanks(text);
    if (*p == '+' || *p == '-' || *p == '!') ++p;
    long long count = 0;
    bool big = false;
    while (*p >= '0' && *p <= '9') {
        count = count * 10 + (*p - '0');
        if (count > kMaxTemplateDiceCount) big = true;
        // Holding the count here keeps the next multiplication within 64 bits however many digits
        // follow; `big` has already been set by then.
        if (count > 1000000000LL) count = 1000000000LL;
        ++p;
    }
    if (big && (*p == 'd' || *p == 'D')) {
        LogTemplate("Template " + std::to_string(templateNumber) + ": dice \"" + text +
                    "\" roll more than " + std::to_string(kMaxTemplateDiceCount) +
                    " dice; refused");
        return 0;
    }
    return RollDice(text);
}

// The handle is closed here once `read` returns, so `read` must neither close it nor keep it. If
// it cannot be opened, `read` is not called.
void WithTextHandle(std::string_view text, void (*read)(void* context, ArchiveHandle file),
                    void* context) {
    if (text.empty()) return;
    // fmemopen wants a writable buffer, and it works on that buffer directly, so the copy has to
    // outlive the handle.
    std::string copy(text);
    std::FILE* file = fmemopen(copy.data(), copy.size(), "r");
    if (!file) return;
    read(context, file);
    std::fclose(file);
}

// A lambda without captures converts to the plain function pointer WithTextHandle takes, so the
// table travels through the context argument instead.
void CTemplateTable::LoadTemplatesText(std::string_view text) {
    WithTextHandle(
        text,
        [](void* self, ArchiveHandle f) {
            static_cast<CTemplateTable*>(self)->LoadTemplatesFrom(f);
        },
        this);
}

void CTemplateTable::LoadNamesText(std::string_view text) {
    WithTextHandle(
        text,
        [](void* self, ArchiveHandle f) { static_cast<CTemplateTable*>(self)->LoadNamesFrom(f); },
        this);
}
