#pragma once
// The running client's bulletin-board windows for the board handler (0x71): a board opens
// centred or comes to the front, its message summaries become lines, and a message body opens
// a message window that keeps the thread the player asked from. At the bottom of the shell's
// text-window hooks: only one set is installed.
#include "client/net/text_window_hooks.h"

class ShellBoardWindows : public TextWindowHooks {
public:
    int RaiseBoardWindows(u32 board) override;
    void OpenBoardWindow(u32 board, const std::string& name) override;
    bool BoardWindowOpen(u32 board) override;
    void AddBoardSummary(const BoardSummary& summary) override;
    void EndBoardMessageRequest() override;
    void OpenBoardMessage(const BoardMessage& message) override;
};

// A message came onto a board: an open window of the board asks the server for its summary.
void AskBoardSummary(u32 board, u32 message);
// A board's contents changed: an open window of the board drops the lines of messages gone.
void DropGoneBoardLines(u32 board);
