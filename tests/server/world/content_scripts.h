#pragma once
// The demo content's script classes as (class name, source text), read from the source tree,
// for tests that compile them (with classes of their own beside them) and serve them from
// memory in place of the archive's.
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_paths.h"
#include "tools/content_builder/town_content.h"

inline std::vector<std::pair<std::string, std::string>> ContentScriptSources() {
    const std::string content = std::string(TestSourceDir()) + "/content";
    std::vector<std::pair<std::string, std::string>> sources;
    for (const std::string& name : ContentScriptClasses(content)) {
        std::ifstream in(content + "/scripts/" + name + ".zqs");
        std::ostringstream text;
        text << in.rdbuf();
        sources.emplace_back(name, text.str());
    }
    return sources;
}
