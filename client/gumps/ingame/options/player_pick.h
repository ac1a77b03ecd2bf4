#pragma once
// Filling a field by pointing at a mobile (a values row of the options window's lists): a
// double click on the field says "Select a player." and puts up the client's own target
// cursor; the mobile picked gives the field its serial (the field's number) and the text
// "(mobile)", the field's owner hears of the change, and the server is asked for the mobile's
// name (0x98), which replaces the text when it comes. Anything but a mobile is ignored.
#include <string>

class CGump;

void BeginPlayerPick(CGump* field);
// The server's answer to the name request: the field that asked shows the name (nothing when
// no field waits, or it has gone).
void FillPickedName(const std::string& name);
