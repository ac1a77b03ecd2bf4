/*
 * Checks each script against the limits of the server's reader before adding it to the archive,
 * and stops at the first that fails, with the earlier ones already added.
 */
#include "tools/content_builder/escript_content.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/archive_builder.h"
#include "server/admin/escript.h"

namespace {

// The longest line of the text as the reader splits lines (at CR or LF).
size_t LongestLine(const std::string& text) {
    size_t longest = 0, length = 0;
    for (const char c : text) {
        // A CR LF pair just resets the count twice: "ab\r\ncde" counts 1, 2, 0, 0, 1, 2, 3 and
        // gives 3.
        length = c == '\n' || c == '\r' ? 0 : length + 1;
        longest = std::max(longest, length);
    }
    return longest;
}

}  // namespace

bool AddEScripts(ArchiveBuilder& builder, const std::string& contentDir, std::string* error) {
    const std::filesystem::path dir = std::filesystem::path(contentDir) / "escripts";
    std::error_code ec;
    // Having no scripts directory is no error.
    if (!std::filesystem::is_directory(dir, ec)) return true;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".esc") files.push_back(entry.path());
    // The directory iterator promises no order; sorting makes the order of adding repeatable.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& source : files) {
        const std::string name = source.stem().string();
        std::ifstream in(source, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        std::string why;
        // A file that did not open has its fail bit set without end-of-file, so it stops here
        // instead of passing as an empty script.
        if (!in.good() && !in.eof()) {
            why = "cannot be read";
        } else if (text.size() > kEScriptMaxFileBytes) {
            why = "is longer than the reader takes";
        } else if (LongestLine(text) > static_cast<size_t>(kEScriptMaxLine)) {
            why = "has a line longer than 255 characters";
        } else if (name.empty() || name.find("..") != std::string::npos ||
                   name.find('\\') != std::string::npos) {
            why = "has a name the reader refuses";
        }
        // A refusal by the builder fills `why` too, so both kinds of failure leave through the
        // block below.
        if (why.empty() && !builder.Add(EScriptPath(name), text))
            why = "cannot be added: " + builder.Error();
        if (!why.empty()) {
            if (error) *error = source.string() + " " + why;
            return false;
        }
    }
    return true;
}
