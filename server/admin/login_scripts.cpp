#include "server/admin/login_scripts.h"

#include <cctype>

#include "core/archive.h"
#include "script/runtime/triggers.h"
#include "server/admin/editor_commands.h"
#include "server/world/players/player.h"

namespace {

constexpr int kLineSize = 512;  // 511 characters and the terminator

std::vector<std::string>& List() {
    static std::vector<std::string> list;
    return list;
}

void TakeLine(const char* line) {
    while (*line && std::isspace(static_cast<unsigned char>(*line)))
        ++line;
    const char* end = line;
    while (*end && !std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    if (end > line) List().emplace_back(line, static_cast<size_t>(end - line));
}

}  // namespace

bool LoadLoginScripts(const char* path) {
    ClearLoginScripts();
    ArchiveHandle file = ArchiveOpen(path, "r");
    if (!file) return false;
    // The archive answers null for a last line without a line end, yet hands it over: that
    // line names a class as any other does.
    char line[kLineSize];
    for (;;) {
        line[0] = '\0';
        const bool more = ArchiveGets(line, sizeof line, file) != nullptr;
        TakeLine(line);
        if (!more) break;
    }
    ArchiveClose(file);
    return true;
}

const std::vector<std::string>& LoginScripts() {
    return List();
}

void ClearLoginScripts() {
    List().clear();
}

void AttachLoginScripts(CPlayer& player) {
    const u32 serial = player.GetSerial();
    for (const std::string& name : List()) {
        AttachScript(&player, name.c_str(), 1);
        if (!IsObjectAlive(serial, &player)) return;  // a creation handler ended the player
    }
}

void StaffConnectionServices::LoadLoginScriptList() {
    LoadLoginScripts();
}

void StaffConnectionServices::SetWorldName(const char* name) {
    LocalConnectionServices::SetWorldName(name);
    ComputeServerAreaName(name);
}

bool StaffConnectionServices::IsEditLockHeld() {
    return EditLockState() != 0;
}

void StaffConnectionServices::CheckEditLockIdle() {
    CheckEditLockTimeout();
}
