#pragma once
// Books and spellbooks under test: the player's windows' fixture with the shell's book
// windows installed behind the handlers, fixture art for the book (its page corners in colours
// of their own) and the spellbook, and helpers that play the server's book packets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/app/hooks/shell_status_windows.h"
#include "client/gumps/ingame/reading/book_gump.h"
#include "tests/client/gumps/ingame/player/player_windows_fixture.h"

namespace book_art {
constexpr u16 kBook = 0x2A0A, kBackCorner = 0x2A0B, kForwardCorner = 0x2A0C;
constexpr int kWidth = 400, kHeight = 230, kCorner = 24;
}  // namespace book_art

class BookWindowsTest : public PlayerWindowsTest {
protected:
    BookWindowsTest() : previousText_(SetTextWindowHooks(&books)) {
        using namespace book_art;
        art.Solid(510, kWidth, kHeight, kBook);
        art.Solid(511, kCorner, kCorner, kBackCorner);
        art.Solid(512, kCorner, kCorner, kForwardCorner);
    }
    ~BookWindowsTest() override {
        TheGumpDesktop().DeleteAllGumps();
        SetTextWindowHooks(previousText_);
    }

    // A book item lying at the player's feet.
    void BookItem(u32 serial) {
        TheClientWorld().UpdateObject(serial, 0x0FEF, 0, 1, 10, 10, 0, 0, 0, 0);
    }
    // 0x93: the book's header.
    void ServerOpensBook(u32 serial, u16 pages, bool writable, const std::string& title = "Tales",
                         const std::string& author = "Ann") {
        Bytes body;
        PutLong(body, serial);
        body.push_back(writable ? 1 : 0);
        PutShort(body, pages);
        PutText(body, title, 60);
        PutText(body, author, 30);
        net.ServerSends(ServerPacket(0x93, body, false));
    }
    // 0x66: pages of a book, each its number and lines.
    void ServerSendsPages(u32 serial,
                          const std::vector<std::pair<u16, std::vector<std::string>>>& pages) {
        Bytes body;
        PutLong(body, serial);
        PutShort(body, u16(pages.size()));
        for (const auto& [number, lines] : pages) {
            PutShort(body, number);
            PutShort(body, u16(lines.size()));
            for (const std::string& line : lines) {
                body.insert(body.end(), line.begin(), line.end());
                body.push_back(0);
            }
        }
        net.ServerSends(ServerPacket(0x66, body, true));
    }
    // The page request 0x66 for a page of the book.
    static Bytes PageRequest(u32 serial, u16 page) {
        Bytes p{0x66, 0x00, 0x0D};
        PutLong(p, serial);
        p.insert(p.end(), {0x00, 0x01});
        PutShort(p, page);
        p.insert(p.end(), {0xFF, 0xFF});
        return p;
    }
    int Sounds(int sound) const {
        int n = 0;
        for (const std::string& c : hooks.calls)
            n += c == "PlaySound " + std::to_string(sound);
        return n;
    }
    // A click (press, release, then the double-click time passing) at a window point.
    void ClickAt(CGump* g, int px, int py) {
        g->OnLeftDown(px, py);
        g->OnLeftUp(px, py);
        Clock().Advance(600);
        g->OnHover();
    }
    void DoubleClickAt(CGump* g, int px, int py) {
        g->OnLeftDown(px, py);
        g->OnLeftUp(px, py);
        g->OnLeftDown(px, py);
        g->OnLeftUp(px, py);
    }

    ShellStatusWindows books;

private:
    TextWindowHooks* previousText_;
};
