/*
 * Reads the production folders line by line for two signs of test scaffolding: the words "not
 * built" in any file, and a recorder in a header. Both checks look at one line at a time, so a
 * phrase or declaration broken over two lines is not matched. The "not built" lines are also
 * counted per file, and after the walk the counts are compared with the caller's list.
 */
#include "layering/staging_scan.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "layering/source_tree.h"

namespace source_rules {

namespace fs = std::filesystem;

namespace {

bool IsNamePart(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// A member named Record taking arguments, or a list of recorded calls.
bool KeepsARecorder(const std::string& line) {
    // The character before the match must not belong to a name: `GetRecord(` is passed over, `void
    // Record(` is found.
    for (size_t at = line.find("Record("); at != std::string::npos;
         at = line.find("Record(", at + 1))
        if (at == 0 || !IsNamePart(line[at - 1])) return true;
    const std::string list = "std::vector<std::string>";
    for (size_t at = line.find(list); at != std::string::npos; at = line.find(list, at + 1)) {
        size_t name = at + list.size();
        while (name < line.size() && std::isspace(static_cast<unsigned char>(line[name])))
            ++name;
        // The name must be exactly `calls`: `calls;` matches, `callsMade` does not.
        if (line.compare(name, 5, "calls") == 0 &&
            (name + 5 == line.size() || !IsNamePart(line[name + 5])))
            return true;
    }
    return false;
}

// Takes a copy, because the line is lowered in place and the caller still needs the original.
bool SaysNotBuilt(std::string line) {
    std::transform(line.begin(), line.end(), line.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return line.find("not built") != std::string::npos;
}

}  // namespace

std::vector<std::string> FindStaging(const fs::path& root, const AllowedAbsences& allowed) {
    std::vector<std::string> found;
    std::map<std::string, int> absences;
    for (const fs::path& path : source_tree::SourceFiles(
             root, {"platform", "core", "script", "server", "client", "movie", "app"})) {
        const std::string file = fs::relative(path, root).generic_string();
        const bool header = path.extension() == ".h";
        std::ifstream in(path);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string where = file + ":" + std::to_string(number) + ": ";
            if (SaysNotBuilt(line)) {
                // Counted for listed files as well, since the comparison after the walk needs
                // their totals.
                ++absences[file];
                if (!allowed.count(file)) found.push_back(where + "says a part is not built");
            }
            if (header && KeepsARecorder(line))
                found.push_back(where + "keeps a recorder");
        }
    }
    // A listed file that was never met counts as 0, so an entry for a deleted file is reported
    // until it is taken off the list.
    for (const auto& [file, count] : allowed) {
        const auto it = absences.find(file);
        const int seen = it == absences.end() ? 0 : it->second;
        if (seen != count)
            found.push_back(file + ": " + std::to_string(seen) + " lines say not built, " +
                            std::to_string(count) + " listed");
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace source_rules
