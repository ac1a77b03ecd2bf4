/*
 * Copies the start-up texts from the content directory into the archive, each under the full path
 * the server's table gives it. The first text that cannot be read, is too long or is refused by
 * the builder ends the run, with earlier texts already added.
 */
#include "tools/content_builder/startup_text_content.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/archive_builder.h"
#include "server/net/login/startup_texts.h"

bool AddStartupTexts(ArchiveBuilder& builder, const std::string& contentDir, std::string* error) {
    // Each table path has to begin with this prefix. sizeof also counts the closing NUL, hence the
    // minus 1 that cuts exactly 11 characters.
    constexpr const char kRunDir[] = "../.rundir/";
    for (int i = 0; i < kStartupTextCount; ++i) {
        const std::string path = StartupTextPath(i);
        // The table's path under the run directory names the file under content/texts.
        const std::filesystem::path source =
            std::filesystem::path(contentDir) / "texts" / path.substr(sizeof kRunDir - 1);
        std::error_code ec;
        if (!std::filesystem::exists(source, ec)) continue;
        std::ifstream in(source, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            if (error) *error = "cannot read " + source.string();
            return false;
        }
        if (text.size() > kMaxStartupTextBytes) {
            if (error) *error = source.string() + " is longer than the server reads";
            return false;
        }
        if (!builder.Add(path, text)) {
            if (error) *error = "cannot add " + path + ": " + builder.Error();
            return false;
        }
    }
    return true;
}
