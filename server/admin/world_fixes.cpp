/*
 * Replays a text of edit lines against the objects in the sector grid, one line at a time. Both
 * entry points cut their input into pieces, number them and hand each to ApplyLine, which picks
 * the action by the first letter, parses the fields, looks up the target object and then creates,
 * deletes or changes it. Parsing helpers move a shared cursor along the line, so fields must be
 * read in their written order. Creation, deletion and script changes first test the present state,
 * so a repeated line that finds its work done changes nothing.
 */
#include "server/admin/world_fixes.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/archive.h"
#include "core/text_utils.h"
#include "core/log_sink.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "script/runtime/script_manager.h"
#include "script/runtime/triggers.h"
#include "server/world/items/item.h"
#include "server/world/objects/object_manager.h"
#include "server/world/map/sector_grid.h"

namespace {

constexpr int kPieceSize = 512;  // 511 characters and the terminator
constexpr size_t kWordCap = 255;

void Log(const char* message, int line) {
    char text[96];
    std::snprintf(text, sizeof text, "%s (line %d)", message, line);
    GetLogSink().Log(0, 0, 0, "", "dynfix", "misc", text);
}

// scanf's "%d": blanks, an optional sign, digits. False when none, or when it does not fit.
bool ScanInt(const char*& p, int& out) {
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) {
        p = start;
        return false;
    }
    // strtol reports overflow only through errno, so errno is cleared first. The INT_MIN and
    // INT_MAX tests then catch numbers such as 3000000000, which fit a 64-bit long but not an int.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(start, &end, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    p = end;
    out = static_cast<int>(v);
    return true;
}

// scanf's "%s", bounded: false when there is no word or it is longer than 255 characters.
bool ScanWord(const char*& p, std::string& out) {
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const char* start = p;
    while (*p && !std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const size_t n = static_cast<size_t>(p - start);
    // An overlong word is refused rather than cut, so a shortened class or variable name can't
    // match something else.
    if (n == 0 || n > kWordCap) return false;
    out.assign(start, n);
    return true;
}

struct FixLine {
    int x = 0, y = 0, z = 0, graphic = 0;
    std::string word, name;
};

// The letter and the four numbers; then up to `words` words. Answers the fields parsed.
int ParseFields(const char* line, int words, FixLine& f) {
    const char* p = line + 1;
    int fields = 0;
    // Parsing stops at the first field that fails, and the count so far tells ApplyLine that the
    // line is incomplete. The cursor starts right behind the letter, and ScanInt skips the blanks
    // before each number.
    for (int* v : {&f.x, &f.y, &f.z, &f.graphic}) {
        if (!ScanInt(p, *v)) return fields;
        ++fields;
    }
    if (words >= 1) {
        if (!ScanWord(p, f.word)) return fields;
        ++fields;
    }
    if (words >= 2) {
        if (!ScanWord(p, f.name)) return fields;
        ++fields;
    }
    return fields;
}

// Walks only the sibling chain of the cell that covers x, y, so the contents of containers are not
// searched. A cell covers more than one tile, which is why x and y are compared again for each
// object. When several objects match, the first in the chain is taken.
CItem* FindTarget(const FixLine& f) {
    SectorCell* cell = g_sectorGrid.CellAt(f.x, f.y);
    if (!cell) return nullptr;
    for (CItem* item = cell->objects; item; item = item->GetNextSibling()) {
        const Location& at = item->GetLocation();
        if (item->GetType() == f.graphic && at.x == f.x && at.y == f.y && at.z == f.z) return item;
    }
    return nullptr;
}

bool HasClass(CItem* target, const CScriptClass* cls) {
    return ObjScripts::FindClass(target->ScriptAttachments(), cls) != nullptr;
}

// Runs after ApplyLine has parsed six fields, so f.word holds the type and f.name a variable name
// of at least one character. A malformed line is logged even when the object is missing, but an
// unknown type is logged only when the object exists.
void ApplyVariable(const char* line, const FixLine& f, CItem* target, int n) {
    // The value: the rest after the seventh whitespace character of the line.
    const char* value = line;
    // In "v 10 20 0 3578 int hits 5" the seventh whitespace character is the one after "hits", so
    // the value is "5". Single characters are counted here, not runs of blanks, so the fields
    // before the value must be one blank apart.
    for (int seen = 0; seen < 7; ++value) {
        if (!*value) return Log("V Fix: Invalid args", n);
        if (std::isspace(static_cast<unsigned char>(*value))) ++seen;
    }
    if (!std::isalnum(static_cast<unsigned char>(f.name[0]))) return Log("V Fix: Invalid args", n);
    if (!target) return;
    char type[4] = {};
    for (size_t i = 0; i < 3 && i < f.word.size(); ++i)
        type[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(f.word[i])));
    // Only three characters are copied into type, so the length is tested too; otherwise "integer"
    // would pass as "int".
    const bool threeLetters = f.word.size() == 3;
    if (threeLetters && std::strcmp(type, "int") == 0) {
        int v = 0;
        const char* p = value;
        if (!ScanInt(p, v)) v = 0;  // atoi: no digits is 0
        SetObjectVariable(target, f.name.c_str(), kTypeInt, ScriptListValue::Int(v));
    } else if (threeLetters && std::strcmp(type, "str") == 0) {
        std::string text = value;
        // One leading quote goes, and then trailing blanks, line ends and quotes go together, so
        // "red rose" in quotes with a line feed behind it becomes red rose. Quotes inside the text
        // stay.
        if (!text.empty() && text[0] == '"') text.erase(0, 1);
        while (!text.empty() && (std::isspace(static_cast<unsigned char>(text.back())) || text.back() == '"'))
            text.pop_back();
        CStr s(text.c_str());
        SetObjectVariable(target, f.name.c_str(), kTypeString, ScriptListValue::Ptr(&s));
    } else if (threeLetters && std::strcmp(type, "loc") == 0) {
        int x = 0, y = 0, z = 0;
        const char* p = value;
        if (!ScanInt(p, x) || !ScanInt(p, y) || !ScanInt(p, z)) return Log("V Fix: Invalid args", n);
        const Location at(x, y, z);
        SetObjectVariable(target, f.name.c_str(), kTypeLocation, ScriptListValue::Ptr(&at));
    } else {
        return Log("V Fix: invalid var type", n);
    }
    Log("V Fix: Applied", n);
}

void ApplyLine(char* line, int n) {
    // The letter must be the first character of the piece; a line that starts with a blank is
    // skipped. An empty piece has the terminator here and falls out at the letter test below.
    line[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
    const char letter = line[0];
    const int words = letter == 'v' ? 2 : (letter == 'r' || letter == 's') ? 1 : 0;
    if (letter != 'c' && letter != 'd' && letter != 'r' && letter != 's' && letter != 'v') return;
    FixLine f;
    const int fields = ParseFields(line, words, f);
    // Needs four fields for c and d, five for r and s, and six for v.
    if (fields < 4 + words) {
        const char* bad = letter == 'c'   ? "C Fix: Invalid args"
                          : letter == 'd' ? "D Fix: Invalid args"
                          : letter == 'r' ? "R Fix: Invalid args"
                          : letter == 's' ? "S Fix: Invalid args"
                                          : "V Fix: Invalid args";
        return Log(bad, n);
    }
    // Must come before FindTarget and creation, so that neither works with a place off the map.
    if (!g_sectorGrid.Contains(f.x, f.y)) return;
    CItem* target = FindTarget(f);
    switch (letter) {
        case 'c': {
            // An object of this type already at the place ends the line without a log entry, which
            // keeps a second replay from stacking duplicates.
            if (target) return;
            CItem* made = g_objectManager.CreateItem(f.graphic);
            if (!made) return Log("C Fix: Not applied, could not create object", n);
            made->PlaceInWorld(Location(f.x, f.y, f.z));
            // Attached last, once the object has its place in the world. The type script may
            // delete the object, so the pointer is not used after this call.
            AttachTypeScript(made);
            return Log("C Fix: Applied", n);
        }
        case 'd':
            if (!target) return;
            Log("D Fix: Applied", n);
            target->DeleteSelf();
            return;
        case 'r':
        case 's': {
            // The class is looked up before the target is tested, so a misspelt class name is
            // logged even when no object stands at the place.
            const CScriptClass* cls = GetScriptManager().FindClass(f.word);
            if (!cls) return Log(letter == 'r' ? "R Fix: no such script" : "S Fix: no such script", n);
            if (!target) return;
            // Detaching needs the class to be there and attaching needs it to be absent. In the
            // other two cases nothing changes and nothing is logged.
            const bool attached = HasClass(target, cls);
            if (letter == 'r' && attached) {
                DetachScript(target, f.word.c_str());
                Log("R Fix: Applied", n);
            } else if (letter == 's' && !attached) {
                AttachScript(target, f.word.c_str(), 1);
                Log("S Fix: Applied", n);
            }
            return;
        }
        default:
            return ApplyVariable(line, f, target, n);
    }
}

}  // namespace

int ReplayWorldFixText(std::string_view text) {
    int n = 0;
    size_t at = 0;
    char piece[kPieceSize];
    // Skipped and empty pieces are counted as well, so the number in the log is the position in
    // the input.
    while (NextLinePiece(text, at, piece, sizeof piece))
        ApplyLine(piece, ++n);
    return n;
}

bool ReplayWorldFixes(const char* path) {
    ArchiveHandle file = path ? ArchiveOpen(path, "r") : nullptr;
    if (!file) return false;
    char piece[kPieceSize];
    int n = 0;
    while (ArchiveGets(piece, sizeof piece, file))
        ApplyLine(piece, ++n);
    // A failing close also gives false, although the lines have been applied by then.
    return ArchiveClose(file) == 0;
}
