#pragma once
// Script array files: the tables scripts read with initArrayFromFile (the column types, a
// title line, tab-separated rows; server/script_api/script_arrays.h), written from readable
// sources in content/arrays/. A source is laid out as its file, but for lines beginning with
// '#' (comments, left out) and its ustring columns, which hold plain ASCII text there and
// four hex digits a character in the file. Each file is read back with the server's reader
// before it goes into the archive's scripts directory as <name>.tab.
#include <string>
#include <vector>

class ArchiveBuilder;

struct ScriptArraySource {
    std::vector<std::string> types;  // type keywords of the script language, one a column
    std::string title;               // the title line, as it is
    std::vector<std::vector<std::string>> rows;
};

// Reads a source; false with "line N: why" in `error` (may be null) for a first line with a
// word that is no type keyword, no title line, a line longer than the reader takes, or a
// ustring field that is not ASCII.
bool ParseScriptArraySource(const std::string& text, ScriptArraySource& out, std::string* error);
// The array file of a source: the types, the title and the rows, each line ended by a line
// feed, the ustring columns in hex.
std::string WriteScriptArrayFile(const ScriptArraySource& source);
// Adds every content/arrays/<name>.txt as scripts/<name>.tab (nothing when there are none),
// checked with the server's reader: as many columns and rows as the source has.
bool AddScriptArrays(ArchiveBuilder& builder, const std::string& contentDir, std::string* error);
