#pragma once
// The shell's sound made or started last is the running client's (TheShellSound): the one in
// the client's installed services claims it when InstallClientServices first makes them, and
// starting the sound claims it again. A test that did either leaves no running sound behind,
// as it found none, so that the options window of a later test reads the client's options, not
// a sound that test never made: a sound made and gone here takes the claim with it.
#include "client/app/sound/shell_sound.h"

inline void LeaveNoRunningSound() {
    ShellSound gone;
}
