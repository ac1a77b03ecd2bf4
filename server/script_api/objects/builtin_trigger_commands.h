#pragma once
// Trigger commands: object variables that drive the linked objects near their holder. A
// variable named "cmd", a selector character, a digit and a command letter, then a link name
// ("cmdL0aGate"), commands every object within reach holding a link variable (a string
// variable whose name begins with "link") whose text is that link name:
//   a  activate: the script message "activate" (no arguments), the holder as its sender;
//   d  deactivate: the message "deactivate";
//   c  copy: the variable's text "name=source" gives each target the holder's variable
//      `source` under `name` (its type and value); "name=" removes `name` from each target.
// Commands run digit by digit from 0 and stop at the first missing digit. Targets lie in the
// cells within 10 tiles of the holder and closer than 15 tiles (Chebyshev), at most 1024.
//
// Commands may activate objects whose handlers run commands in turn: past 32 nested runs the
// commands switch off for the rest of the run (logged once), which ends any loop of linked
// objects commanding each other.
#include <string>

#include "platform/types.h"

// Runs the holder's commands of the selector (the text's first character). A copy refused by
// the bound on the world's variables stops there with the reason in `refusal` (may be null).
// When a handler deletes the object of the running script thread, that thread is ended and
// nothing more runs.
void ProcessTriggerCommands(u32 holder, const char* selectorText, std::string* refusal);

// The nesting of trigger-command runs and whether they are off for good.
struct TriggerCommandState {
    int nesting = 0;
    bool disabled = false;
};
TriggerCommandState& TriggerCommands();
