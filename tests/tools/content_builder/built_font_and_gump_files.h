#pragma once
// The font and gump art files built once per test program, and a gump art source serving them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/client/data/pictures/gump_art_fixture.h"
#include "tools/content_builder/font_and_gump_files.h"

using FontAndGumpFiles = std::map<std::string, std::vector<u8>>;

inline const FontAndGumpFiles& BuiltFontAndGumpFiles() {
    static const FontAndGumpFiles files = [] {
        FontAndGumpFiles f;
        std::string error;
        EXPECT_TRUE(BuildFontAndGumpFiles(f, &error)) << error;
        return f;
    }();
    return files;
}

// The built gump art in force while it lives.
class BuiltGumpArt : public GumpFilesSource {
public:
    BuiltGumpArt()
        : GumpFilesSource(BuiltFontAndGumpFiles().at("gumpidx.mul"),
                          BuiltFontAndGumpFiles().at("gumpart.mul")) {}
};
