/*
 * Turns a content directory's town tables into archive members, then makes the town itself by
 * running the server's own world code on the archive being built. AddTownContent and AddDemoTown
 * both start from ReadTownContent, which reads the texts and checks them in an order where later
 * checks rely on earlier ones. AddDemoTown works on the archive as it stands at the call, so the
 * tables the world loads must already be in the builder. It loads them into process-wide globals,
 * creates the placements in list order and adds the resulting objects back as two members.
 * ArchiveWorld ties those globals to one scope and empties them on the way out. Failures travel as
 * false plus an optional message, which gains the file and line where it arises and the directory
 * further up.
 */
#include "tools/content_builder/town_content.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/archive.h"
#include "core/archive_builder.h"
#include "core/next_word.h"
#include "platform/random.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_manager.h"
#include "server/admin/login_scripts.h"
#include "server/area/effect_def_parser.h"
#include "server/area/regions.h"
#include "server/area/sector_resources.h"
#include "server/frame/server_services.h"
#include "server/server_config.h"
#include "server/world/items/item.h"
#include "server/world/items/weapon.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/npc.h"
#include "server/world/mobiles/skill_table.h"
#include "server/world/multis/multi_table.h"
#include "server/world/objects/name_tables.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/object_templates.h"
#include "server/world/objects/template_creation.h"
#include "server/world/persistence/world_data_files.h"
#include "server/world/persistence/world_init.h"
#include "server/world/persistence/world_save.h"
#include "tools/content_builder/classifier_content.h"
#include "tools/content_builder/house_content.h"
#include "tools/content_builder/reading_content.h"

namespace {

// The result is false whatever the input, so a caller can report and leave in one statement. A
// null `error` is allowed and simply drops the message.
bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// Builds the prefix of a message about one line: At("town.txt", 12) gives "town.txt:12: ".
std::string At(const char* file, int line) {
    return std::string(file) + ":" + std::to_string(line) + ": ";
}

// One bracket entry with the line it starts on.
struct Entry {
    std::string text;
    int line = 0;
};

// The entries of a text grouped as the server reads them: each group runs to an end entry.
// `unterminated` tells whether the text ended inside a group.
struct EntryReader {
    // The text is copied because fmemopen takes a writable buffer, which must also outlive the
    // stream. For an empty text no stream is opened and `file` stays null; Next then returns false
    // at once with `atEnd` still false, so a caller that tells the two endings apart has to look
    // at `file` as well.
    explicit EntryReader(const std::string& text) : copy(text) {
        if (!copy.empty()) file = fmemopen(copy.data(), copy.size(), "r");
    }
    ~EntryReader() {
        if (file) std::fclose(file);
    }
    // The next entry; false at an end entry or the end of the text.
    bool Next(Entry& out) {
        if (!file) return false;
        const char* e = ReadBracketEntry(file, &lines);
        if (!e) {
            // A null entry means either an end entry or the end of the text. The stream's
            // end-of-file state is what separates them, and the callers use it to find a group
            // that was never closed.
            atEnd = std::feof(file) != 0;
            return false;
        }
        out.text = e;
        out.line = lines.entry;
        return true;
    }
    std::string copy;
    std::FILE* file = nullptr;
    // Line numbers kept up by ReadBracketEntry. The checks report `entry` for something that was
    // read, and `next` when the text ran out and there is no entry to point at.
    BracketEntryLines lines;
    bool atEnd = false;
};

// A file that is not there reads as empty: a world may do without any of these tables.
bool ReadFile(const std::string& path, std::string& out, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        out.clear();
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, "cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Moves `p` past the word it returns, so repeated calls walk through an entry from left to right.
// Callers take an empty result to mean that no words are left.
std::string FirstWord(const char*& p) {
    char word[1024];
    p = NextWord(p, word);
    return word;
}

// Accepts digits only: "12" passes, while "", "-5" and "1.5" do not. A caller that allows negative
// numbers strips the minus sign first.
bool IsNumber(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The archive being built, opened as the process's data archive for as long as the town is
// made in it, and the world's tables emptied again afterwards.
class ArchiveWorld {
public:
    // The stream reads directly from `bytes_`, so the vector is moved into the member before the
    // stream is opened and has to stay unchanged while the archive is in use. Failure of either
    // step leaves `open_` false, which the caller must test through Open().
    explicit ArchiveWorld(std::vector<u8> bytes) : bytes_(std::move(bytes)) {
        std::FILE* file = fmemopen(bytes_.data(), bytes_.size(), "rb");
        open_ = file && InitDataArchiveFromFile(file, "the archive being built");
    }
    // Teardown runs from the users to what they use: world objects first, then the script
    // instances and values they released, then the script classes, then the tables. The archive is
    // shut down in the body because `bytes_` is destroyed only after the body ends.
    ~ArchiveWorld() {
        DestroyWorldObjects();
        GetScriptManager().FreeReleasedInstances();
        FreeReleasedValues();
        GetScriptManager().UnloadAll();
        g_templateTable.Unload();
        g_weaponTemplates.Clear();
        g_regionManager.Clear();
        g_multiTable.Clear();
        ShutdownDataArchive();  // before the bytes it reads go
    }
    // A copy would run the teardown of the shared globals a second time, so copying is ruled out.
    ArchiveWorld(const ArchiveWorld&) = delete;
    ArchiveWorld& operator=(const ArchiveWorld&) = delete;
    bool Open() const { return open_; }

private:
    std::vector<u8> bytes_;
    bool open_ = false;
};

}  // namespace

// A class is known by its file name without the extension: scripts/baker.zqs gives "baker".
// Subdirectories are not searched. With the error_code form a missing directory gives an empty set
// instead of an exception, and any table that then names a script fails its check.
std::set<std::string> ContentScriptClasses(const std::string& contentDir) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(contentDir + "/scripts", ec)) {
        if (e.path().extension() == ".zqs") out.insert(e.path().stem().string());
    }
    return out;
}

// Reads the town as one flat list with no groups. For example <place 12 100 200 0 sits 4> gives
// template 12 at 100,200,0, sitting and facing 4. Placements are appended to `out` in text order,
// which BuildDemoTown depends on, and those read before a failure stay there.
bool ParseTownPlacements(const std::string& text, std::vector<TownPlacement>& out,
                         std::string* error) {
    EntryReader reader(text);
    Entry e;
    bool hasLeader = false;
    for (;;) {
        if (!reader.Next(e)) {
            // Running out of text, or having had none, is the normal finish. The one other reason
            // for Next to return false is an end entry, which has no group to close here.
            if (reader.atEnd || !reader.file) return true;
            return Fail(error, At("town.txt", reader.lines.entry) + "unexpected end entry");
        }
        const char* p = e.text.c_str();
        const std::string key = FirstWord(p);
        if (key != "place" && key != "house")
            return Fail(error, At("town.txt", e.line) + "unknown entry \"" + key + "\"");
        // The number of the template or house, then X, Y and Z, each with an optional leading
        // minus. The words are checked before conversion because atoi would quietly turn a word
        // such as "north" into 0.
        std::string fields[4];
        for (std::string& f : fields) {
            f = FirstWord(p);
            const bool negative = !f.empty() && f[0] == '-';
            if (!IsNumber(negative ? f.substr(1) : f)) {
                return Fail(error,
                            At("town.txt", e.line) + "a placement is <place TEMPLATE X Y Z>");
            }
        }
        // The first number goes to `houseType` for a house and to `templateNumber` otherwise. The
        // later steps tell the two apart by whether `houseType` is negative, so a plain placement
        // relies on its default value.
        TownPlacement placement;
        // A house takes no role, so its role word is never read; anything written after its Z is
        // refused below as text after the placement.
        const std::string role = key == "house" ? std::string() : FirstWord(p);
        if (role == "loiter") {
            placement.role = TownRole::kLoiter;
        } else if (role == "leads") {
            placement.role = TownRole::kLeads;
            // Stays set for the rest of the text, so one leader is enough for any number of
            // followers after it.
            hasLeader = true;
        } else if (role == "follows") {
            placement.role = TownRole::kFollows;
            if (!hasLeader)
                return Fail(error, At("town.txt", e.line) + "a follower before any leader");
        } else if (role == "sits" || role == "stands") {
            const bool sits = role == "sits";
            placement.role = sits ? TownRole::kSits : TownRole::kStands;
            const std::string facing = FirstWord(p);
            // Exactly one character from 0 to 7 may pass, which keeps the subtraction below within
            // range: "4" becomes 4, while "8", "12" and a missing word are refused.
            if (facing.size() != 1 || facing[0] < '0' || facing[0] > '7') {
                return Fail(error, At("town.txt", e.line) +
                                       (sits ? "a sitter faces 0-7 (sits FACING)"
                                             : "a post faces 0-7 (stands FACING)"));
            }
            placement.facing = facing[0] - '0';
        } else if (!role.empty()) {
            return Fail(error, At("town.txt", e.line) + "unknown role \"" + role +
                                   "\" (loiter, leads, follows, sits or stands)");
        }
        if (!FirstWord(p).empty())
            return Fail(error, At("town.txt", e.line) + "text after the placement");
        (key == "house" ? placement.houseType : placement.templateNumber) =
            std::atoi(fields[0].c_str());
        placement.at = Location(std::atoi(fields[1].c_str()), std::atoi(fields[2].c_str()),
                                std::atoi(fields[3].c_str()));
        // Kept so that CheckTownPlacements and BuildDemoTown can still name the line once the text
        // itself is gone.
        placement.line = e.line;
        out.push_back(placement);
    }
}

// The outer loop reads a set's number and the inner one its names up to the end entry. An empty
// text has no sets and passes.
bool CheckNameTable(const std::string& text, std::string* error) {
    EntryReader reader(text);
    Entry e;
    std::set<int> seen;
    while (reader.Next(e)) {
        if (!IsNumber(e.text))
            return Fail(error, At("namestable.dat", e.line) + "expected a name set number");
        const int number = std::atoi(e.text.c_str());
        // Numbers are compared after conversion, so "7" and "007" count as the same set.
        if (!seen.insert(number).second) {
            return Fail(error,
                        At("namestable.dat", e.line) + "name set " + e.text + " is defined twice");
        }
        while (reader.Next(e)) {
            // The probe is thrown away; only AddNameEntry's verdict on the entry is wanted.
            NameSet probe;
            if (!AddNameEntry(probe, e.text.c_str())) {
                return Fail(error, At("namestable.dat", e.line) + "unknown name kind in \"" +
                                       e.text + "\" (male, female or other)");
            }
        }
        // The inner loop stops the same way for a closed set and for a text that breaks off, so
        // the missing end entry has to be looked for here.
        if (reader.atEnd)
            return Fail(error, At("namestable.dat", reader.lines.next) + "name set " +
                                   std::to_string(number) + " has no end entry");
    }
    return true;
}

// Checks each template's own form and its references to name sets and script classes. The name
// sets go into a local table, so the global one is left alone, and `names` should have passed
// CheckNameTable before this runs.
bool CheckTemplateTable(const std::string& text, const std::string& names,
                        const std::set<std::string>& scripts, std::string* error) {
    CTemplateTable sets;
    sets.LoadNamesText(names);
    EntryReader reader(text);
    Entry e;
    std::set<int> seen;
    const char* file = "templatestable.dat";
    while (reader.Next(e)) {
        if (!IsNumber(e.text)) return Fail(error, At(file, e.line) + "expected a template number");
        const int number = std::atoi(e.text.c_str());
        const std::string t = "template " + e.text + ": ";
        if (!seen.insert(number).second) return Fail(error, At(file, e.line) + t + "defined twice");
        // The inner loop overwrites `e`, so the line of the number is saved for the errors that
        // concern the template as a whole.
        const int numberLine = e.line;
        int count = 0;
        while (reader.Next(e)) {
            const char* p = e.text.c_str();
            const std::string key = FirstWord(p);
            const int code = TemplateKeyCodeOf(key.c_str());
            if (code < 0) return Fail(error, At(file, e.line) + t + "unknown key \"" + key + "\"");
            // `count` is still 0 only at the first entry of a template, so this test fixes what
            // the opening line must be.
            if (count == 0 && code != kKeyType)
                return Fail(error, At(file, e.line) + t + "the type line must come first");
            ++count;
            // Only the first word after the key is looked at; further words of the entry pass
            // unexamined here.
            const std::string value = FirstWord(p);
            if (code == kKeyType && value != "normal" && value != "guard" &&
                value != "shopkeeper" && value != "item" && value != "none") {
                return Fail(error, At(file, e.line) + t + "unknown kind \"" + value + "\"");
            }
            if (code == kKeyName && !sets.FindNameSet(std::atoi(value.c_str()))) {
                return Fail(error,
                            At(file, e.line) + t + "no name set " + value + " in namestable.dat");
            }
            if (code == kKeyScript && !scripts.count(value)) {
                return Fail(error,
                            At(file, e.line) + t + "no script class \"" + value + "\" in scripts/");
            }
        }
        // Tested before the missing end entry, so a text that breaks off right after a template's
        // number is reported as having no type line.
        if (count == 0) return Fail(error, At(file, numberLine) + t + "has no type line");
        // The type line is counted too, and a template with exactly kMaxTemplateEntries lines
        // still passes.
        if (count > kMaxTemplateEntries) {
            return Fail(error, At(file, numberLine) + t + "holds more than " +
                                   std::to_string(kMaxTemplateEntries) + " entries");
        }
        if (reader.atEnd) return Fail(error, At(file, reader.lines.next) + t + "has no end entry");
    }
    return true;
}

// Feeds every region to one throwaway RegionManager, so a line is judged together with those
// accepted before it and a repeated region can be noticed.
bool CheckRegions(const std::string& text, std::string* error) {
    RegionManager probe;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    u16 version = kRegionOldFileVersion;
    while (std::getline(in, line)) {
        ++number;
        // The version is looked for on the first line only. Without one the old file version
        // holds, and that first line is parsed as a region like the others.
        if (number == 1) {
            unsigned v = 0;
            if (std::sscanf(line.c_str(), "version %u", &v) == 1) {
                version = static_cast<u16>(v);
                continue;
            }
        }
        // The carriage return is in the list so that an empty line of a file with CRLF endings
        // also counts as blank.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::istringstream fields(line);
        std::string field;
        // The body is empty on purpose: each pass overwrites `field`, which ends up holding the
        // ninth word, taken as the region's name. On a shorter line it keeps the last word there
        // was.
        for (int i = 0; i < 9 && fields >> field; ++i) {
        }
        if (field.size() >= static_cast<size_t>(kRegionTextCapacity)) {
            return Fail(error, At("regions.txt", number) + "the region name \"" + field +
                                   "\" is longer than 39 characters");
        }
        if (!probe.ParseRegionLine(version, line.c_str()))
            return Fail(error, At("regions.txt", number) + "not a region, or one already given");
    }
    return true;
}

bool CheckLoginScripts(const std::string& text, const std::set<std::string>& scripts,
                       std::string* error) {
    std::istringstream lines(text);
    std::string line;
    // Blank lines are counted although they are skipped, so the reported number matches the line
    // in the file. Only the first word of a line is read as a class name.
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line);
        std::string name;
        if (!(words >> name)) continue;  // a blank line names nothing
        if (!scripts.contains(name))
            return Fail(error, At("loginscr.txt", number) + "no script class " + name);
    }
    return true;
}

// Looks the templates up in a local table made from the text. Houses are passed over because they
// have no template; a house type that cannot be built comes to light in BuildDemoHouse.
bool CheckTownPlacements(const std::vector<TownPlacement>& placements, const std::string& templates,
                         std::string* error) {
    CTemplateTable table;
    table.LoadTemplatesText(templates);
    for (const TownPlacement& p : placements) {
        if (p.houseType < 0 && !table.Contains(p.templateNumber)) {
            return Fail(error, At("town.txt", p.line) + "no template " +
                                   std::to_string(p.templateNumber) + " in templatestable.dat");
        }
    }
    return true;
}

bool ReadTownContent(const std::string& contentDir, TownContent& out, std::string* error) {
    // The raw town text stays local; only the placements parsed from it reach the caller.
    std::string town;
    if (!ReadFile(contentDir + "/templatestable.dat", out.templates, error) ||
        !ReadFile(contentDir + "/namestable.dat", out.names, error) ||
        !ReadFile(contentDir + "/defines", out.defines, error) ||
        !ReadFile(contentDir + "/regions.txt", out.regions, error) ||
        !ReadFile(contentDir + "/bankdefs.txt", out.bankdefs, error) ||
        !ReadFile(contentDir + "/loginscr.txt", out.loginScripts, error) ||
        !ReadFile(contentDir + "/town.txt", town, error)) {
        return false;
    }
    std::string why;
    const std::set<std::string> scripts = ContentScriptClasses(contentDir);
    // The && chain stops at the first failure, so `why` holds that one message. Name sets are
    // checked before the templates that refer to them, and the town is parsed before its
    // placements are looked up.
    const bool ok =
        CheckNameTable(out.names, &why) &&
        CheckTemplateTable(out.templates, out.names, scripts, &why) &&
        CheckRegions(out.regions, &why) && CheckLoginScripts(out.loginScripts, scripts, &why) &&
        ParseTownPlacements(town, out.placements, &why) &&
        CheckTownPlacements(out.placements, out.templates, &why);
    // The checks name only the bare file, so the directory is put in front here. ReadFile's own
    // messages already carry the full path and are returned as they are.
    if (!ok) return Fail(error, contentDir + "/" + why);
    return true;
}

// Adds the tables only. The placements are read and checked along with them but get no member of
// their own; AddDemoTown turns them into saved objects.
bool AddTownContent(ArchiveBuilder& builder, const std::string& contentDir,
                    const std::string& world, std::string* error) {
    TownContent content;
    if (!ReadTownContent(contentDir, content, error)) return false;
    const std::string bank = "../.rundir/bank/";
    // Pointers avoid copying the texts, and `content` outlives the loop that uses them. Only the
    // regions are stored under the world's own name.
    const std::pair<std::string, const std::string*> members[] = {
        {bank + "templatestable.dat", &content.templates},
        {bank + "namestable.dat", &content.names},
        {bank + "defines", &content.defines},
        {"../.rundir/" + world + "/regions.txt", &content.regions},
        {kBankDefinitionsPath, &content.bankdefs},
        {kLoginScriptPath, &content.loginScripts},
    };
    for (const auto& [path, text] : members) {
        if (text->empty()) continue;  // not in the content: the server's table stays empty
        if (!builder.Add(path, *text))
            return Fail(error, "cannot add " + path + ": " + builder.Error());
    }
    return true;
}

namespace {

// The name set a template draws its creatures' names from (its `<name N>` line), or 0.
int NameSetOfTemplate(int templateNumber) {
    // 0 answers both for an unknown template and for one without a name line. If there are several
    // name lines, the first counts.
    const ObjectTemplate* t = g_templateTable.Find(templateNumber);
    if (!t) return 0;
    for (const TemplateEntry& e : t->entries)
        if (e.code == kKeyName) return std::atoi(e.value.c_str());
    return 0;
}

// Nobody of the town shares a name with another: a creature whose drawn name someone placed
// before it already has takes the first name of its set's list (for its sex) that nobody has
// yet. A list of one name for all (the beasts' "a grey wolf") keeps it; no random number is
// drawn, so everything the seed gives after stays as it was.
void GiveNameOfItsOwn(CItem& made, int templateNumber, std::set<std::string>& taken) {
    CMobile* mobile = made.AsMobile();
    if (!mobile) return;
    const std::string drawn = mobile->GetRealName();
    // One insert both records the name and tells whether it was free. If two creatures draw "Ann"
    // from a list of Ann and Bob, the first keeps it; for the second this insert fails, the loop
    // passes over Ann and settles on Bob.
    if (taken.insert(drawn).second) return;
    const NameSet* set = g_templateTable.FindNameSet(NameSetOfTemplate(templateNumber));
    const std::vector<std::string>* list = set ? set->ForSex(mobile->GetSex()) : nullptr;
    if (!list) return;
    // When every name on the list is taken the loop runs out, and the creature keeps the name it
    // drew, shared with another.
    for (const std::string& name : *list) {
        if (!taken.insert(name).second) continue;
        mobile->SetName(name.c_str());
        return;
    }
}

}  // namespace

// Needs the sector grid and the template tables set up beforehand. Each placement made adds one
// serial, in placement order, a house being represented by its master object. A failure stops the
// build and leaves what was already made in the world, for the caller's teardown to remove.
bool BuildDemoTown(const std::vector<TownPlacement>& placements, std::vector<u32>& serials,
                   std::string* error) {
    // Seeding at the start makes the same content draw the same random numbers in every build.
    platform::SeedRandom(kDemoTownSeed);
    // Serial of the latest leader, or 0 before there is one. The parser refuses a follower that
    // comes before any leader, so a parsed list does not look up 0.
    u32 leader = 0;
    std::set<std::string> names;
    for (const TownPlacement& p : placements) {
        if (p.houseType >= 0) {
            std::string why;
            CItem* master = BuildDemoHouse(p.houseType, p.at, &why);
            if (!master) return Fail(error, At("town.txt", p.line) + why);
            serials.push_back(master->GetSerial());
            continue;
        }
        // Resource factor 1: each object holds its template's resources once, in full (with
        // 0 a creature would hold none of them, and want and fear nothing).
        CItem* made = CreateTemplateObject(p.templateNumber, p.at, 0, 1, nullptr);
        if (!made) {
            return Fail(error, At("town.txt", p.line) + "template " +
                                   std::to_string(p.templateNumber) + " made nothing at " +
                                   std::to_string(p.at.x) + "," + std::to_string(p.at.y));
        }
        serials.push_back(made->GetSerial());
        GiveNameOfItsOwn(*made, p.templateNumber, names);
        // Plain items and creatures without a role are finished here. The name is settled before
        // this point, so it covers creatures with and without a role.
        if (p.role == TownRole::kNone) continue;
        CNPC* npc = made->AsNPC();
        if (!npc) {
            return Fail(error, At("town.txt", p.line) + "template " +
                                   std::to_string(p.templateNumber) +
                                   " makes no creature to give a role");
        }
        switch (p.role) {
            case TownRole::kLoiter:
                npc->SetNpcFlags(kNpcLoiterMode);
                npc->ai.loiterLoc = p.at;
                break;
            case TownRole::kLeads:
                leader = npc->GetSerial();
                break;
            case TownRole::kFollows:
                // Followers join the leader nearest above them in the list. With leads A, follows
                // B, follows C, leads D, follows E, creatures B and C go to A and E goes to D.
                if (CItem* head = g_objectManager.FindBySerial(leader); head && head->AsMobile())
                    head->AsMobile()->AddFollower(npc);
                break;
            case TownRole::kSits:
            case TownRole::kStands:
                // Still, and never stepping off the seat or the post even when spoken to.
                npc->SetNpcFlags(kNpcHoldsStill | kNpcNeverMoves);
                npc->SetDirection(p.facing);
                break;
            // Cannot be reached, as placements without a role have already moved on; it keeps the
            // switch complete over the roles.
            case TownRole::kNone:
                break;
        }
    }
    return true;
}

// An empty list of placements succeeds without adding anything. Otherwise the order matters: open
// the archive, create the grid, load the tables, make the objects, and only then save them.
bool AddDemoTown(ArchiveBuilder& builder, const std::string& contentDir, const std::string& world,
                 int x0, int y0, int width, int height, std::string* error) {
    TownContent content;
    if (!ReadTownContent(contentDir, content, error)) return false;
    if (content.placements.empty()) return true;  // the server starts with an empty world
    // A snapshot of the members added so far. The builder itself is still used at the end, when
    // the saved objects are added to it.
    std::vector<u8> bytes = builder.Build();
    if (bytes.empty()) return Fail(error, "cannot build the archive: " + builder.Error());
    // Declared before anything is loaded, so each return from here on, failed or not, empties the
    // global tables.
    ArchiveWorld archive(std::move(bytes));
    if (!archive.Open())
        return Fail(error, "cannot read the archive being built: " + DataArchiveError());
    // The map cells come before the first object, since everything made below is placed at a map
    // position.
    g_sectorGrid.SetCorner(x0, y0);
    if (g_sectorGrid.Create(width, height) != 0)
        return Fail(error, "the world size gives no map cells");
    InstallServerServices();
    // The server's start-up up to its saved objects: the data files, then the tables that
    // creation from templates reads.
    std::string why;
    if (LoadWorldDataFiles(ReadArchiveFile, world, nullptr, &why) != 0) return Fail(error, why);
    g_skillTable.Load();
    g_templateTable.Load();
    g_weaponTemplates.LoadAll();
    g_regionManager.Load();
    // The item-effect definitions, for the templates' magic lines (a content without them
    // makes no magic items).
    g_effectDefParser.Reset();
    if (!ReadClassifierFiles(contentDir + "/classifier").empty() &&
        !RunStartupEffectDefinitions(&why))
        return Fail(error, "classifier/" + why);
    g_multiTable.LoadMultiText();
    std::vector<u32> serials;
    if (!BuildDemoTown(content.placements, serials, &why))
        return Fail(error, contentDir + "/" + why);
    if (!FurnishDemoReadingMatter(serials, x0, y0, width, height, &why)) return Fail(error, why);
    // The land's resource holders, under the town's seed: the saved world holds them, so the
    // server does not build them at start-up.
    platform::SeedRandom(kDemoTownSeed);
    RebuildSectorResources();
    // Taken once everything has been made, because an object created later would be missing from
    // the save. Index and data come from the same call and belong together, so both have to be
    // added.
    const SectorPair pair = BuildDynamicPair();
    for (const auto& [name, member] :
         {std::pair{"dynidx0.mul", &pair.index}, std::pair{"dynamic0.mul", &pair.data}}) {
        const std::string path = WorldDataPath(world, name);
        if (!builder.Add(path, *member))
            return Fail(error, "cannot add " + path + ": " + builder.Error());
    }
    return true;
}
