#pragma once
// Names the calling thread as the system shows it (in a thread listing, /proc/<pid>/task/*/comm):
// the game's threads can then be told apart from outside. Names are cut to 15 characters.
namespace platform {

void NameThisThread(const char* name);

}  // namespace platform
