#pragma once
// The demo's world-edit scripts: every content/escripts/<name>.esc, stored under the path the
// server's EScript reader opens (escripts/<name>.esc). The game plays none of them; a staff
// script may run them with `escript`.
#include <string>

class ArchiveBuilder;

// Adds every script of content/escripts (in name order). False with `error` naming a file that
// cannot be read, is longer than the reader takes, has a line longer than 255 characters or a
// name the reader refuses.
bool AddEScripts(ArchiveBuilder& builder, const std::string& contentDir, std::string* error);
