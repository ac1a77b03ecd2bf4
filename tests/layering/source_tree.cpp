/*
 * Gathers the `.h` and `.cpp` files below the chosen folders, folder by folder and within each in
 * the directory iterator's unspecified order, so a caller that needs a fixed order must sort.
 */
#include "layering/source_tree.h"

namespace fs = std::filesystem;

namespace source_tree {

std::vector<fs::path> SourceFiles(const fs::path& root,
                                  std::initializer_list<const char*> folders) {
    std::vector<fs::path> sources;
    for (const char* top : folders) {
        std::error_code error;
        // A folder that the root lacks is skipped, so a small planted tree can be scanned too.
        if (!fs::is_directory(root / top, error)) continue;
        for (auto it = fs::recursive_directory_iterator(root / top, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            const auto ext = it->path().extension();
            if (it->is_regular_file(error) && (ext == ".h" || ext == ".cpp"))
                sources.push_back(it->path());
        }
    }
    return sources;
}

}  // namespace source_tree
