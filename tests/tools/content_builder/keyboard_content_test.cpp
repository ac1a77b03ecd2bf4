/*
 * Checks the keyboard and language files that the builder ships and how a rebuild treats them.
 * AddKeyboardAndLanguageFiles fills a map from file name to bytes. The first test pins the macro
 * text and feeds the map's entries to the client's parsers, key names before macros because the
 * macro parser takes the key list. The second test writes the same map to a scratch directory
 * twice, with a player's edit in between.
 */
#include "tools/content_builder/keyboard_content.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "client/data/skills/macro_file.h"
#include "client/data/text/language_manager.h"
#include "platform/keys.h"
#include "tools/content_builder/client_files.h"

namespace {

std::string Text(const std::vector<u8>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The demo's keys, read back through the client's reader from the files the builder ships.
TEST(KeyboardContent, TheShippedMacrosReadBackAsTheDemoKeys) {
    std::map<std::string, std::vector<u8>> files;
    AddKeyboardAndLanguageFiles(files);
    EXPECT_EQ(Text(files.at("macros.txt")),
              "F1 0 0 0\nSay Hail, traveller!\n########\n"
              "F2 0 0 0\nEmote waves\n########\n"
              "F3 0 0 0\nOpen Backpack\n########\n"
              "F4 0 0 0\nOpen Overview\n########\n"
              "F5 0 0 0\nOpen Journal\n########\n"
              "F6 0 0 0\nOpen Status\n########\n"
              "F7 0 0 0\nOpen Skills\n########\n"
              "F9 0 0 0\nAllNames \n########\n"
              "F10 0 0 0\nOpenDoor \n########\n"
              "B 1 0 0\nBow \n########\n"
              "S 1 0 0\nSalute \n########\n"
              "Q 0 1 1\nQuitGame \n########\n");
    const std::vector<std::string> keys = ParseKeyNames(Text(files.at("keynames.txt")));
    EXPECT_EQ(keys, PlatformKeyNames());
    const std::vector<Macro> macros = ParseMacros(Text(files.at("macros.txt")), keys, {});
    // Has to be an ASSERT: macros[0] and macros.back() below are undefined on an empty list.
    ASSERT_EQ(macros.size(), DemoMacros().size());
    EXPECT_EQ(macros[0].virtualKey, u32(platform::kVkF1));
    EXPECT_EQ(macros[0].actions[0].text, "Hail, traveller!");
    EXPECT_EQ(macros.back().virtualKey, u32('Q'));
    // The last macro is written as "Q 0 1 1", so the first flag after the key is ctrl, and the two
    // set ones are alt and shift.
    EXPECT_TRUE(macros.back().alt && macros.back().shift && !macros.back().ctrl);
    // The language sections read back by name.
    LanguageSection help;
    ASSERT_TRUE(ParseLanguageSection(Text(files.at("lang/genhelp.txt")), "genhelp", "English", help));
    EXPECT_EQ(help.count, 1);
    LanguageSection general;
    ASSERT_TRUE(ParseLanguageSection(Text(files.at("lang/gt_0000.txt")), nullptr, "English", general));
    EXPECT_EQ(general.name, "gt_0000");
}

// A rebuild never replaces the macros the player saved.
TEST(KeyboardContent, ARebuildKeepsThePlayersMacros) {
    // The process id keeps test processes that run side by side out of each other's directory.
    const std::string dir = ::testing::TempDir() + "/keyboard_content_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::map<std::string, std::vector<u8>> files;
    AddKeyboardAndLanguageFiles(files);
    std::string error;
    ASSERT_TRUE(WriteClientFiles(dir, files, &error)) << error;
    { std::ofstream(dir + "/macros.txt", std::ios::trunc) << "F12 0 0 0\nBow\n#\n"; }
    // The map still holds the builder's own macros.txt, so this write must succeed and yet leave
    // the player's file as it is.
    ASSERT_TRUE(WriteClientFiles(dir, files, &error)) << error;
    std::ifstream in(dir + "/macros.txt");
    // The extra parentheses round the first iterator stop the line from being parsed as a function
    // declaration.
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "F12 0 0 0\nBow\n#\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
