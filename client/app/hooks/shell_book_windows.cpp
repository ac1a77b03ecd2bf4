/*
 * Lets the book handlers work on book windows through the book's serial rather than a window
 * pointer. Each call looks the window up afresh, and apart from opening, a book without a window
 * is left alone.
 */
#include "client/app/hooks/shell_book_windows.h"

#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/desktop/window_places.h"
#include "client/gumps/ingame/reading/book_gump.h"

// The handler places a page by the records the window keeps and the page on its left.
bool ShellBookWindows::FindBookWindow(u32 book, BookWindowState& state) {
    const CBookGump* window = FindBookGump(book);
    // On false, state is left untouched, so its fields mean something only after true.
    if (window == nullptr) return false;
    state.writable = window->Writable();
    state.pageCount = window->RecordCount();
    state.firstShownPage = window->CurrentPage();
    return true;
}

void ShellBookWindows::RetitleBookWindow(u32 book, const std::string& title,
                                         const std::string& author) {
    if (CBookGump* window = FindBookGump(book)) window->SetHeader(title, author);
}

// Makes a window without looking for an open one; FindBookWindow can tell the caller beforehand.
void ShellBookWindows::OpenBookWindow(const BookHeader& h) {
    CBookGump* window = TheGumpDesktop().Make<CBookGump>(
        0, 0, CBookGump::kBookArt, h.book, h.title, h.author, int(h.pageCount), h.writable);
    PlaceWindow(*window, PlacedWindow::kBook);
    window->AttachTo(nullptr);
}

void ShellBookWindows::SetBookPage(u32 book, int slot, const std::vector<std::string>& lines) {
    if (CBookGump* window = FindBookGump(book)) window->SetPage(slot, lines);
}

// Drawing is a call of its own, so several SetBookPage calls can share one redraw.
void ShellBookWindows::RedrawBookWindow(u32 book) {
    if (CBookGump* window = FindBookGump(book)) window->DrawPages();
}
