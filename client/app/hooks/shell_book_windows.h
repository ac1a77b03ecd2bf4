#pragma once
// The running client's book windows for the book handlers (0x93 and 0x66): a book opens at the
// screen's corner or takes a new title, and the pages the server sends fill the spread on
// show. On top of the skill windows: only one set of text-window hooks is installed.
#include "client/app/hooks/shell_skill_windows.h"

class ShellBookWindows : public ShellSkillWindows {
public:
    bool FindBookWindow(u32 book, BookWindowState& state) override;
    void RetitleBookWindow(u32 book, const std::string& title, const std::string& author) override;
    void OpenBookWindow(const BookHeader& header) override;
    void SetBookPage(u32 book, int slot, const std::vector<std::string>& lines) override;
    void RedrawBookWindow(u32 book) override;
};
