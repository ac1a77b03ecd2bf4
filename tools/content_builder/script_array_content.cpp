/*
 * Turns readable table sources into the array files the server loads. AddScriptArrays takes the
 * sources in sorted order and passes each through ParseScriptArraySource, WriteScriptArrayFile and
 * a trial load before handing it to the builder. The column types from the first line steer both
 * halves: they pick the fields checked for ASCII when parsing and the fields turned into hex when
 * writing. The first failure ends the run.
 */
#include "tools/content_builder/script_array_content.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/archive_builder.h"
#include "script/compiler/script_compiler.h"
#include "script/language/token_codes.h"
#include "server/script_api/world/script_arrays.h"
#include "server/world/objects/object_fields.h"

namespace {

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t'))
        out.push_back(field);
    // getline yields nothing after a final tab, so the empty last field is added here: "a", tab,
    // "b", tab gives three fields. An empty line gives none.
    if (!line.empty() && line.back() == '\t') out.emplace_back();
    return out;
}

bool IsUStringColumn(const ScriptArraySource& source, size_t column) {
    // Fields beyond the typed columns count as plain text, so a row longer than the type line does
    // not index past `types`.
    return column < source.types.size() && TypeKeywordClass(source.types[column]) == TK_USTRING;
}

}  // namespace

bool ParseScriptArraySource(const std::string& text, ScriptArraySource& out, std::string* error) {
    out = ScriptArraySource{};
    std::stringstream in(text);
    std::string line;
    int number = 0;
    bool haveTypes = false, haveTitle = false;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Skipped before the length check, so a comment may be of any length, but it still counts
        // in the line numbers of errors. A title or row cannot begin with '#'.
        if (!line.empty() && line[0] == '#') continue;
        const std::string at = "line " + std::to_string(number) + ": ";
        if (line.size() > kArrayFileLineMax)
            return Fail(error,
                        at + "longer than " + std::to_string(kArrayFileLineMax) + " characters");
        if (!haveTypes) {
            out.types = SplitTabs(line);
            if (out.types.empty()) return Fail(error, at + "no column types");
            for (const std::string& word : out.types) {
                if (TypeKeywordClass(word) < 0)
                    return Fail(error, at + "'" + word + "' is no type of the script language");
            }
            haveTypes = true;
            continue;
        }
        if (!haveTitle) {
            out.title = line;
            haveTitle = true;
            continue;
        }
        std::vector<std::string> row = SplitTabs(line);
        for (size_t column = 0; column < row.size(); ++column) {
            if (!IsUStringColumn(out, column)) continue;
            const std::string& field = row[column];
            if (std::any_of(field.begin(), field.end(),
                            [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
                return Fail(error, at + "a ustring field holds ASCII text only");
        }
        // A blank line after the title is kept, as a row without fields.
        out.rows.push_back(std::move(row));
    }
    if (!haveTitle) return Fail(error, "no title line");
    return true;
}

std::string WriteScriptArrayFile(const ScriptArraySource& source) {
    std::string out;
    for (size_t i = 0; i < source.types.size(); ++i)
        out += (i ? "\t" : "") + source.types[i];
    out += "\n" + source.title + "\n";
    for (const std::vector<std::string>& row : source.rows) {
        for (size_t column = 0; column < row.size(); ++column) {
            if (column) out += "\t";
            if (IsUStringColumn(source, column)) {
                // Each byte widens to one 16-bit unit, which is right only for ASCII: where char
                // is signed, byte 0xE9 would become 0xFFE9. ParseScriptArraySource refuses such
                // bytes.
                const std::u16string units(row[column].begin(), row[column].end());
                AppendHexUnits(out, units.c_str());
            } else {
                out += row[column];
            }
        }
        out += "\n";
    }
    return out;
}

bool AddScriptArrays(ArchiveBuilder& builder, const std::string& contentDir, std::string* error) {
    const std::filesystem::path dir = std::filesystem::path(contentDir) / "arrays";
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return true;
    std::vector<std::filesystem::path> sources;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".txt") sources.push_back(entry.path());
    // Directory iteration has no set order; sorting keeps the order of the members, and which bad
    // source is reported first, the same from run to run.
    std::sort(sources.begin(), sources.end());
    for (const std::filesystem::path& path : sources) {
        const std::string name = "arrays/" + path.filename().string();
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ScriptArraySource source;
        std::string why;
        // The parser is not called when the stream has failed, so `why` is still empty then and
        // the message falls back to "cannot be read".
        if (!in || !ParseScriptArraySource(text.str(), source, &why))
            return Fail(error, name + ": " + (why.empty() ? "cannot be read" : why));
        const std::string file = WriteScriptArrayFile(source);
        // A fresh registry for each file, so that looking up 0 cannot find the table of an earlier
        // source.
        ScriptArrayRegistry check;
        const ScriptArray* read =
            LoadScriptArray(check, 0, 0, 0, file) ? check.FindInitialised(0) : nullptr;
        if (!read || read->Width() != static_cast<int>(source.types.size()) ||
            read->Height() != static_cast<int>(source.rows.size()))
            return Fail(error, name +
                                   ": the server reads it with other sides (no rows, or more "
                                   "than 1,024 rows or columns)");
        const std::string member =
            std::string(kScriptDataDirectory) + path.stem().string() + ".tab";
        if (!builder.Add(member, std::string_view(file)))
            return Fail(error, "cannot add " + member + ": " + builder.Error());
    }
    return true;
}
