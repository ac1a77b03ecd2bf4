#include "client/app/hooks/shell_board_windows.h"

#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/desktop/window_places.h"
#include "client/gumps/ingame/reading/board_gump.h"
#include "client/gumps/ingame/reading/board_message_gump.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/world/objects/client_world.h"

namespace {
constexpr u8 kReadSummary = 4;
}  // namespace

int ShellBoardWindows::RaiseBoardWindows(u32 board) {
    int raised = 0;
    for (CGump* g = TheGumpDesktop().head; g != nullptr;) {
        CGump* next = g->nextSibling;
        if (CBBGump* b = g->As<CBBGump>(); b != nullptr && b->object == board) {
            b->BringToFront(false);
            ++raised;
        }
        g = next;
    }
    return raised;
}

// The board opens clear of the windows open while there is room (it is too large to stand
// clear of the player anywhere).
void ShellBoardWindows::OpenBoardWindow(u32 board, const std::string& name) {
    CBBGump* window = TheGumpDesktop().Make<CBBGump>(board, name);
    PlaceWindow(*window, PlacedWindow::kBoard);
    window->AttachTo(nullptr);
}

bool ShellBoardWindows::BoardWindowOpen(u32 board) {
    return FindBoardGump(board) != nullptr;
}

void ShellBoardWindows::AddBoardSummary(const BoardSummary& s) {
    CBBGump* board = FindBoardGump(s.board);
    if (board == nullptr) return;
    // A parent the client does not hold makes the message a thread.
    const u32 parent =
        s.parent != 0 && TheClientWorld().FindBySerial(s.parent) != nullptr ? s.parent : 0;
    board->AddLine(s.message, parent, s.poster, s.subject, s.time);
}

void ShellBoardWindows::EndBoardMessageRequest() {
    TheBoardMessageRequest().pending = false;
}

void ShellBoardWindows::OpenBoardMessage(const BoardMessage& m) {
    // The thread the player asked from (the handler ended the request just before).
    BoardMessageRequest& request = TheBoardMessageRequest();
    const u32 parent = request.parentSerial;
    request = {};
    CBBMsgGump* window =
        TheGumpDesktop().Make<CBBMsgGump>(m.message, parent, m.poster, m.subject, m.time);
    for (const std::string& line : m.lines)
        window->AddTextLine(line);
    window->Redraw();
    PlaceWindow(*window, PlacedWindow::kBoardMessage);
    window->AttachTo(nullptr);
}

void AskBoardSummary(u32 board, u32 message) {
    CBBGump* window = FindBoardGump(board);
    if (window == nullptr || window->LineOf(message) != nullptr) return;
    SendBoardRequest(kReadSummary, board, message);
}

void DropGoneBoardLines(u32 board) {
    if (CBBGump* window = FindBoardGump(board)) window->DropLinesOfGoneMessages();
}
