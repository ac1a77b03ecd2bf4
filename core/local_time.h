#pragma once
// The wall clock's local date and time as text, for what players read (the script builtin
// getCurrentTimeStr). No test clock steps it: the game's own timing reads platform/clock.h.
class CStr;

// Sets `out` to the current local date and time as "YYYY-MM-DD HH:MM".
void GetCurrentTimeText(CStr& out);
