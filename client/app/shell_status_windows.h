#pragma once
// The running client's status windows for the status handlers (0x11 and the bar updates), on
// top of its book and skill windows, and the shop windows' money line: only one set of
// text-window hooks is installed.
#include "client/app/shell_book_windows.h"

class ShellStatusWindows : public ShellBookWindows {
public:
    void UpdateStatusWindows(const StatusRecord& status, bool renamable) override;
    void UpdateStatusBars(u32 mobile, const StatBars& bars) override;
    void SetShopMoney(u16 gold) override;
    // The chat kit's pop-up window (0xB7).
    void OpenTextPopup(int x, int y, int width, int height, const std::u16string& text) override;
};
