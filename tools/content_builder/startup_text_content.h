#pragma once
// The start-up texts of the demo: content/texts/login.txt (the greeting at world entry),
// update.txt and tips/tipN.txt, stored under the paths the server's table reads them from.
#include <string>

class ArchiveBuilder;

// Adds every text of the server's start-up table that content/texts holds; the others stay
// absent. False with `error` naming the file that cannot be read or added.
bool AddStartupTexts(ArchiveBuilder& builder, const std::string& contentDir, std::string* error);
