/*
 * Turns conversation tables into the text the conversation compiler reads, and packs a directory
 * of such text into the archive. The three Write functions produce text only and touch no files.
 * AddConversationData works in two passes: it compiles the directory through a reader that keeps a
 * copy of each file read, then adds those copies to the builder. The archive is therefore not
 * touched until the whole set has compiled without errors or warnings.
 */
#include "tools/content_builder/convo_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/archive_builder.h"
#include "core/file_layer.h"
#include "server/rules/convo/convo_tokens.h"

namespace {

constexpr int kConvoDataFileId = 48;

bool Quote(const char* text, std::string& out, std::string* error) {
    const std::string_view t(text);
    // The limit has to cover the two added quotes as well as the text: with a limit of 100, 96
    // characters pass and 97 do not. A backslash at the end would escape the closing quote. An
    // empty text is allowed and comes out as two quotes.
    bool ok = t.size() + 3 < ConvoTokenizer::kTokenLimit && (t.empty() || t.back() != '\\');
    for (size_t i = 0; ok && i < t.size(); ++i) {
        // Unsigned, so that bytes from 128 up are not taken for negative values and refused as
        // control characters.
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c < 32 || c == 127 || (c == '"' && (i == 0 || t[i - 1] != '\\'))) ok = false;
    }
    if (!ok) {
        if (error) *error = "cannot write the text \"" + std::string(t) + "\" in quotes";
        return false;
    }
    out += '"';
    out += t;
    out += '"';
    return true;
}

}  // namespace

std::string WriteConvoDefineList(const std::vector<ConvoDefine>& defines) {
    std::string out;
    for (const ConvoDefine& d : defines) out += "#define " + d.name + " " + d.value + "\n";
    return out;
}

std::string WriteConvoFragmentList(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += "#fragment " + name + "\n";
    return out;
}

bool WriteConvoFragmentFile(const ConvoTable& table, std::string& out, std::string* error) {
    static const char* const kLevels[] = {"", "low", "medium", "high"};
    // Replaces what the caller had in out. If a pair cannot be quoted later on, out is left
    // holding the part written so far, so use it only after a true result.
    out = "#fragment Written, Table, " + table.Name() + " {\n";
    for (int s = 0; s < ConvoTable::kSophistications; ++s) {
        for (int a = 0; a < ConvoTable::kBands; ++a) {
            for (int n = 0; n < ConvoTable::kBands; ++n) {
                for (const ConvoPair& pair : table.List(s, a, n)) {
                    int open = 0;
                    // Index 0 stands for no condition and opens no block. For s = 2, a = 1, n = 0
                    // the line reads #sophistication medium { #attitude 1 { #key "hi" { "yo" } }
                    // }, where open is 2 and gives the last two braces.
                    if (s) out += std::string(" #sophistication ") + kLevels[s] + " {", ++open;
                    if (a) out += " #attitude " + std::to_string(a) + " {", ++open;
                    if (n) out += " #notoriety " + std::to_string(n) + " {", ++open;
                    out += " #key ";
                    if (!Quote(pair.key, out, error)) return false;
                    out += " { ";
                    if (!Quote(pair.reply, out, error)) return false;
                    out += " }";
                    for (int i = 0; i < open; ++i) out += " }";
                    out += "\n";
                }
            }
        }
    }
    out += "}\n";
    return true;
}

ConvoFileReader ConvoDirectoryReader(const std::string& dir) {
    // The directory is captured by value, so the reader stays usable after the argument is gone.
    return [dir](const std::string& name, std::string& text, std::string* error) {
        const std::filesystem::path path = std::filesystem::path(dir) / name;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            if (error) *error = "The conversation file " + path.string() + " is missing.";
            return false;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    };
}

bool AddConversationData(ArchiveBuilder& builder, const std::string& contentDir,
                         std::string* error) {
    const std::string dir = contentDir + "/Convo";
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return true;
    // The files as the compiler reads them, in that order: the archive gets exactly those.
    std::vector<std::pair<std::string, std::string>> files;
    const ConvoFileReader read = ConvoDirectoryReader(dir);
    const ConvoFileReader keep = [&](const std::string& name, std::string& text,
                                     std::string* why) {
        if (!read(name, text, why)) return false;
        files.emplace_back(name, text);
        return true;
    };
    CConvoManager manager;
    std::string message;
    // A warning stops the build just as an error does; the first one is reported when Load itself
    // left no message.
    if (!manager.Load(keep, &message) || !manager.Warnings().empty()) {
        if (error) {
            *error = "the conversation data does not compile: " +
                     (message.empty() ? manager.Warnings().front() : message);
        }
        return false;
    }
    const char* base = DataFilePath(kConvoDataFileId)->path;
    for (const auto& [name, text] : files) {
        // Joined without a separator, so the path from the data file table has to end in one.
        const std::string path = std::string(base) + name;
        if (!builder.Add(path, std::string_view(text))) {
            if (error) *error = "cannot add " + path + ": " + builder.Error();
            return false;
        }
    }
    return true;
}
