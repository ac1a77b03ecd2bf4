// Fuzz target: the conversation compiler over any three files, then the writer and the
// compiler again. The input holds define.lst, fragment.lst and the fragment file that every
// listed name reads, separated by NUL bytes. What compiled must write back (unless a text
// cannot be quoted) and compile again to the same number of replies in every table.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>
#include <string>

#include "platform/types.h"
#include "server/rules/convo/convo_manager.h"
#include "tools/content_builder/convo_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string parts[3];
    size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t nul = i < 2 ? input.find('\0', from) : std::string::npos;
        parts[i] = input.substr(from, nul == std::string::npos ? std::string::npos : nul - from);
        from = nul == std::string::npos ? input.size() : nul + 1;
    }
    CConvoManager manager;
    std::string error;
    manager.Load(
        [&](const std::string& name, std::string& text, std::string*) {
            text = name == "define.lst" ? parts[0] : name == "fragment.lst" ? parts[1] : parts[2];
            return true;
        },
        &error);
    if (manager.Tables().empty()) return 0;
    // Every table into one fragment file (a file may hold many): the list stays short.
    std::map<std::string, std::string> files;
    for (const auto& table : manager.Tables()) {
        std::string text;
        if (!WriteConvoFragmentFile(*table, text, &error)) return 0;
        files["all.frg"] += text;
    }
    // The defines the tables were compiled with are not needed again: the values are numbers.
    files["define.lst"] = "";
    files["fragment.lst"] = WriteConvoFragmentList({"all"});
    CConvoManager again;
    const bool ok = again.Load(
        [&](const std::string& name, std::string& text, std::string*) {
            auto it = files.find(name);
            if (it == files.end()) return false;
            text = it->second;
            return true;
        },
        &error);
    if (!ok || !again.Warnings().empty()) std::abort();
    for (const auto& table : manager.Tables()) {
        const ConvoTable* other = again.FindTable(table->Name());
        if (!other || other->PairCount() != table->PairCount()) std::abort();
    }
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    using namespace std::string_literals;
    const std::string seeds[] = {
        "#define W 2\0#fragment t\0"s +
            "#fragment a, b, t { #attitude W, 4 { #key \"*hi*\", \"@x\" { \"r _name_\" } } }",
        "\0#fragment t #fragment u\0"s +
            "#fragment a, b, t { #sophistication low { #notoriety 1 { #key \"k\" { \"a\" \"b\" } } } }",
        "// c\0/* d */\0"s + "#fragment a,b,c{#key \"*\"{\"[time] %0 #a/b#\"}}",
    };
    for (const std::string& s : seeds) emit(reinterpret_cast<const u8*>(s.data()), s.size());
}
