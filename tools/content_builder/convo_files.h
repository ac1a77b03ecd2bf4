#pragma once
// The NPC conversation files: define.lst, fragment.lst and the fragment files, written from
// compiled tables (the writer the tests build their fixtures with), and the demo's files from
// content/Convo, compiled with the server's own compiler before they join the archive.
#include <string>
#include <vector>

#include "server/rules/convo/convo_manager.h"

class ArchiveBuilder;

// "#define NAME VALUE" lines.
std::string WriteConvoDefineList(const std::vector<ConvoDefine>& defines);
// "#fragment NAME" lines.
std::string WriteConvoFragmentList(const std::vector<std::string>& names);
// A fragment file whose compilation gives the table back: every list of the table, each pair
// in its order. False with a message when a key or reply cannot be written in quotes (a
// line break or tab, a quote without a backslash before it, a trailing backslash, too long).
bool WriteConvoFragmentFile(const ConvoTable& table, std::string& out, std::string* error);

// Reads conversation files from a directory.
ConvoFileReader ConvoDirectoryReader(const std::string& dir);

// Compiles `<contentDir>/Convo` and adds its files to the conversation directory of the
// archive. A world without that directory has no conversation data. False with the
// compiler's "file:line: message" on an error or a warning.
bool AddConversationData(ArchiveBuilder& builder, const std::string& contentDir,
                         std::string* error);
