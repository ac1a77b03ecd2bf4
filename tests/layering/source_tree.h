#pragma once
// The source files of the tree that the source checks read: every `.h` and `.cpp` under the
// named top-level folders. Only those folders are walked: build trees beside them change while
// other tests run, and a file vanishing under the walk would end it.
#include <filesystem>
#include <initializer_list>
#include <vector>

namespace source_tree {

std::vector<std::filesystem::path> SourceFiles(const std::filesystem::path& root,
                                               std::initializer_list<const char*> folders);

}  // namespace source_tree
