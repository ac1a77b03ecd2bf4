/*
 * Forwards the skill-list handler's requests to the player's skill window and the skill gump's
 * free functions, with the desktop's skillGump pointer telling whether that window is open.
 */
#include "client/app/hooks/shell_skill_windows.h"

#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/ingame/player/skill_gump.h"

bool ShellSkillWindows::SkillWindowOpen() {
    return TheGumpDesktop().skillGump != nullptr;
}

void ShellSkillWindows::RaiseSkillWindow() {
    CGump* window = TheGumpDesktop().skillGump;
    if (window == nullptr) return;
    window->BringToFront(false);
    if (window->minimised) window->Restore();
}

void ShellSkillWindows::RefreshSkillWindow() {
    RefreshPlayerSkillWindow();
}

void ShellSkillWindows::OpenSkillWindow() {
    OpenPlayerSkillWindow();
}

// The leading :: reaches the free function; without it the method would call itself.
void ShellSkillWindows::OpenSkillValuesWindow(
    const std::array<u16, SkillRecords::kSkills>& values) {
    ::OpenSkillValuesWindow(values);
}
