#pragma once
// The absolute paths a test program needs: the repository, the build's run directory and the
// programs some tests start. They are defined in one file generated for each test program
// (tests/CMakeLists.txt), so a clone in another folder compiles only that file anew and a
// compiler cache answers for every test file.
#include <string>

const char* TestSourceDir();  // the repository's root
const char* TestRunDir();     // the build's run directory: the game, its archive and data files
// Defined only in the programs that start them.
const char* TestContentBuilderExe();
const char* TestArchiveToolExe();
const char* TestChatGameExe();

// The demo's data archive in the run directory.
inline std::string TestArchivePath() {
    return std::string(TestRunDir()) + "/zqdemo.dat";
}
