/*
 * Finds builtin records by name and call signature through an index built on first use. The index
 * maps a name to record positions in ascending order, and the lookups walk that list, so table
 * order decides which overload wins. FindBuiltin matches types loosely with wildcards, while
 * BuiltinRowsOf compares the signature text exactly. Results point into the one constant record
 * table, which lets BuiltinIndex recover a position from a reference.
 */
#include "script/language/builtin_table.h"

#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/language/token_codes.h"

namespace builtin_records {
// The array is declared without a bound, so its length is known here only through kRecordCount. A
// const object has internal linkage by default, hence the explicit extern.
extern const BuiltinRecord kRecords[];
extern const int kRecordCount;
}  // namespace builtin_records

namespace {

// The control-flow keyword records come first; record i stands for token class
// TK_IF + i, and every class past TK_RETURN stands for TK_RETURN.
constexpr int kKeywordRecords = 20;

// A 'u' on either side fits anything. Otherwise case is ignored, so a by-reference 'I' in a record
// accepts an 'i' argument.
bool CharsFit(char a, char b) {
    if (a == 'u' || b == 'u' || a == 'U' || b == 'U') return true;
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
}

// Position 0 is the result and is compared exactly unless the call says 'u'; arguments follow from
// position 1. Record "vis|j" fits call "uis": both arguments match, then '|' ends the record just
// as the call runs out. Call "ui" fails because 's' is left over, while "ui*" fits.
bool SignatureMatches(std::string_view recordSig, std::string_view call) {
    if (recordSig.empty() || call.empty()) return false;
    if (call[0] != 'u' && call[0] != recordSig[0]) return false;
    size_t r = 1, c = 1;
    for (;;) {
        // Tested before the end of the record, so '*' also accepts a record with no arguments
        // left.
        if (c < call.size() && call[c] == '*') return true;
        if (r >= recordSig.size() || recordSig[r] == '|') {
            // A 'v' here spells an empty argument list, so call "uv" fits record "v".
            return c >= call.size() || call[c] == 'v';
        }
        if (c >= call.size()) return false;
        if (!CharsFit(recordSig[r], call[c])) return false;
        ++r;
        ++c;
    }
}

// The record indexes of each name in table order; the keyword records are listed under
// their keyword's class name too.
const std::unordered_map<std::string_view, std::vector<int>>& NameIndex() {
    // Built once, on the first call. The keys are views that don't own their text, so the names
    // must outlive the map.
    static const std::unordered_map<std::string_view, std::vector<int>> index = [] {
        std::unordered_map<std::string_view, std::vector<int>> out;
        for (int i = 0; i < builtin_records::kRecordCount; ++i) {
            const BuiltinRecord& r = builtin_records::kRecords[i];
            out[r.name].push_back(i);
            if (i < kKeywordRecords) {
                const int cls = TK_IF + i > TK_RETURN ? TK_RETURN : TK_IF + i;
                std::vector<int>& alias = out[TokenClassName(cls)];
                // When the keyword's class name equals the record's own name, i was already added
                // above; the check keeps it from being listed twice.
                if (alias.empty() || alias.back() != i) alias.push_back(i);
            }
        }
        return out;
    }();
    return index;
}

}  // namespace

std::span<const BuiltinRecord> BuiltinTable() {
    return {builtin_records::kRecords, static_cast<size_t>(builtin_records::kRecordCount)};
}

const BuiltinRecord* FindBuiltin(std::string_view name, std::string_view callSignature) {
    const auto& index = NameIndex();
    const auto found = index.find(name);
    if (found == index.end()) return nullptr;
    for (const int i : found->second) {
        // Every record listed under the name carries it or is its keyword's record.
        const BuiltinRecord& record = builtin_records::kRecords[i];
        if (SignatureMatches(record.signature, callSignature)) return &record;
    }
    return nullptr;
}

bool IsBuiltinName(std::string_view name) {
    const auto& index = NameIndex();
    const auto found = index.find(name);
    if (found == index.end()) return false;
    for (const int i : found->second) {
        // A name may be in the index only as a keyword's class name, so the record's own name has
        // to be compared too.
        if (name == builtin_records::kRecords[i].name) return true;
    }
    return false;
}

std::vector<int> BuiltinRowsOf(std::string_view name, std::string_view signature) {
    std::vector<int> rows;
    const auto& index = NameIndex();
    const auto found = index.find(name);
    if (found == index.end()) return rows;
    for (const int i : found->second) {
        const BuiltinRecord& record = builtin_records::kRecords[i];
        if (name == record.name && signature == record.signature) rows.push_back(i);
    }
    return rows;
}

std::string FormatBuiltinNotFound(const char* name, const char* callSignature) {
    std::string out = "Could not find function with name '";
    out += name ? name : "(null)";
    out += "' and args '";
    out += callSignature ? callSignature : "(null)";
    out += "'";
    return out;
}

char BuiltinResultChar(const BuiltinRecord& record) {
    return record.signature[0];
}

// Counting starts after the result character, so "vis|j" gives 3: two arguments and one hidden
// operand.
int BuiltinArgCount(const BuiltinRecord& record) {
    int n = 0;
    for (const char* p = record.signature + 1; *p; ++p) {
        if (*p != '|') ++n;
    }
    return n;
}

// Works by pointer subtraction, so the record must be a reference into the table itself; a copy
// would give a meaningless result.
int BuiltinIndex(const BuiltinRecord& record) {
    return static_cast<int>(&record - builtin_records::kRecords);
}
