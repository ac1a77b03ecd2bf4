#pragma once
// The login scripts: the script classes named in `loginscr.txt` (the first word of each line;
// lines without a word are skipped; at most 511 characters a line), attached to every player
// when it is created and whenever it enters the world; a class already attached is not
// attached twice. The list is read at each world load (emptied first); without the file it
// stays empty.
#include <string>
#include <vector>

#include "server/net/services/local_connection.h"

class CPlayer;

inline constexpr const char* kLoginScriptPath = "../.rundir/loginscr.txt";

// Empties the list, then reads the file through the data archive; false when it is missing.
bool LoadLoginScripts(const char* path = kLoginScriptPath);
const std::vector<std::string>& LoginScripts();
void ClearLoginScripts();
// Attaches every listed class, in list order.
void AttachLoginScripts(CPlayer& player);

// The local link's services, with the world load reading the login script list, naming the
// server's area (and logging its identity) and the world tick asking the editing lock
// (server/admin/editor_commands.h).
class StaffConnectionServices : public LocalConnectionServices {
public:
    void LoadLoginScriptList() override;
    void SetWorldName(const char* name) override;
    bool IsEditLockHeld() override;
    void CheckEditLockIdle() override;
};
