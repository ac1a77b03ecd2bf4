#pragma once
// The rule that the running program holds no test scaffolding: every subsystem it installs is
// its own, so no production file says a part is "not built" (but the few absences the game
// really has, listed by the caller), and no production header keeps a recorder: a `Record(`
// member or a public list of the calls it saw. Test doubles live in tests/doubles/.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace source_rules {

// Where a file may say "not built", and how many lines of it do.
using AllowedAbsences = std::map<std::string, int>;

// Every line of the production folders (platform, core, script, server, client, movie, app)
// that breaks the rule, as "file:LINE: why", sorted; a file of `allowed` whose count of "not
// built" lines differs is named too, so that the list follows the tree.
std::vector<std::string> FindStaging(const std::filesystem::path& root,
                                     const AllowedAbsences& allowed);

}  // namespace source_rules
