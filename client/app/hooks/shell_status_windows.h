#pragma once
// The running client's status windows for the status handlers (0x11 and the bar updates), on
// top of its book and skill windows, the shop windows' money line, and the options window's
// character lists (0x69, 0x6A): only one set of text-window hooks is installed.
#include "client/app/hooks/shell_book_windows.h"

class ShellStatusWindows : public ShellBookWindows {
public:
    void UpdateStatusWindows(const StatusRecord& status, bool renamable) override;
    void UpdateStatusBars(u32 mobile, const StatBars& bars) override;
    void SetShopMoney(u16 gold) override;
    bool OptionsWindowOpen() override;
    void FillOptionsList(int list, const std::vector<std::string>& entries) override;
    void ColourOptionsEntry(int list, int index, u16 hue) override;
    void ColourOptionsEntriesNamed(int list, const std::string& name, u16 hue) override;
    // The chat kit's pop-up window (0xB7).
    void OpenTextPopup(int x, int y, int width, int height, const std::u16string& text) override;
};
