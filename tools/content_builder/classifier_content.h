#pragma once
// The item-effect definitions of the demo: the files of content/classifier/ go into the
// archive's classifier directory as they are, after the server's own parser has read them
// from "start.cls" on, as the world load does. Our files are held to it strictly: any error
// of the parser, a script `globalscripts` names that is not one of ours, a table drawing an
// undefined effect, no table "main", or a file that no `runfile` reaches fails the build with
// "classifier/file:line: message".
#include <map>
#include <set>
#include <string>

class ArchiveBuilder;

// The files of the directory by name (none when it does not exist).
std::map<std::string, std::string> ReadClassifierFiles(const std::string& classifierDir);
// Parses the files from start.cls; `scripts` holds the known script classes.
bool CheckClassifierFiles(const std::map<std::string, std::string>& files,
                          const std::set<std::string>& scripts, std::string* error);
// Reads, checks and adds content/classifier/ (nothing when the content has none).
bool AddClassifierContent(ArchiveBuilder& builder, const std::string& contentDir,
                          std::string* error);
