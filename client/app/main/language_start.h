#pragma once
// The shell's language sections: the files of the install directory's "lang" folder are read
// at start-up (a start-up file not shipped is passed over); a failure the language manager
// reports as fatal shows its box and ends the client through its quit message with code 1, so
// the server, which shares the process, still saves the world and ends in order.
#include <string>

void StartLanguageSections(const std::string& installDir);
