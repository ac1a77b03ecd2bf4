/*
 * Reads the item-effect definition files into memory, runs the server's parser over them and adds
 * them unchanged to the archive. The parser fetches files through a callback that also records
 * each name it finds, and comparing that record with the full set reveals the files no script
 * reaches. AddClassifierContent drives the steps, and nothing goes into the archive until the
 * check has passed.
 */
#include "tools/content_builder/classifier_content.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/archive_builder.h"
#include "core/file_layer.h"
#include "server/area/effect_def_parser.h"
#include "tools/content_builder/town_content.h"

namespace {

// Returns false so that a caller can set the message and fail in one statement; a null `error`
// drops the message.
bool Fail(std::string* error, const std::string& message) {
    if (error != nullptr) *error = message;
    return false;
}

// The script names of a word list that are not known classes, one per line.
void UnknownScripts(const CLinkedList<CStr>& names, const std::set<std::string>& scripts,
                    const std::string& owner, std::string& out) {
    // Only the first unknown name is kept: once `out` holds text, later ones are passed over.
    for (auto* node = names.GetHead(); node != nullptr; node = CLinkedList<CStr>::NextOf(node)) {
        const CStr* name = CLinkedList<CStr>::GetAt(node);
        if (name != nullptr && scripts.count(name->CText()) == 0 && out.empty())
            out = owner + " names the script " + name->CText() + ", which is not in scripts/";
    }
}

}  // namespace

std::map<std::string, std::string> ReadClassifierFiles(const std::string& classifierDir) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    // Given an error code, the iterator does not throw on a missing directory but starts at its
    // end, so the map comes back empty.
    for (const auto& e : std::filesystem::directory_iterator(classifierDir, ec)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()].assign(std::istreambuf_iterator<char>(in),
                                                   std::istreambuf_iterator<char>());
    }
    return files;
}

bool CheckClassifierFiles(const std::map<std::string, std::string>& files,
                          const std::set<std::string>& scripts, std::string* error) {
    EffectDefParser parser;
    std::set<std::string> reached;
    parser.SetFileReader([&](const char* name, std::string& text) {
        // Names must match the file names exactly, case included. A false return tells the parser
        // that there is no such file.
        auto it = files.find(name);
        if (it == files.end()) return false;
        reached.insert(name);
        text = it->second;
        return true;
    });
    parser.Parse(CStr("reset ; runfile start.cls ;"), "start-up");
    if (parser.ErrorCount() != 0) return Fail(error, "classifier/" + parser.Errors().front());
    std::string unknown;
    // The result is held back until the end, so an unreached file, a missing main table or an
    // undefined effect is reported before an unknown script.
    UnknownScripts(parser.GlobalScripts(), scripts, "globalscripts", unknown);
    for (const auto& [name, text] : files) {
        (void)text;
        if (reached.count(name) == 0)
            return Fail(error, "classifier/" + name + ": no runfile from start.cls reads it");
    }
    if (parser.FindEffectTable(CStr("main")) == nullptr)
        return Fail(error, "classifier/start.cls: no effect table main, so no item gets an effect");
    // Every effect a table draws is defined: the chooser would pass an undefined one over
    // without a word.
    parser.EnableAllEffectTables();
    // The exclusion list is empty, so a true result is taken to mean a table entry without a
    // definition. The tables are all enabled first so that none escapes the test.
    if (parser.FilterByExclusion(CLinkedList<CStr>()))
        return Fail(error, "classifier: an effect table draws an effect that is not defined");
    return unknown.empty() ? true : Fail(error, "classifier: " + unknown);
}

bool AddClassifierContent(ArchiveBuilder& builder, const std::string& contentDir,
                          std::string* error) {
    const auto files = ReadClassifierFiles(contentDir + "/classifier");
    if (files.empty()) return true;  // the server then reports start.cls missing
    if (!CheckClassifierFiles(files, ContentScriptClasses(contentDir), error)) return false;
    // File names are joined to this path without a separator, so it has to end in one.
    const std::string directory = DataFilePath(47)->path;
    for (const auto& [name, text] : files) {
        const std::string path = directory + name;
        if (!builder.Add(path, text))
            return Fail(error, "cannot add " + path + ": " + builder.Error());
    }
    return true;
}
