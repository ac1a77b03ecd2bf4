/*
 * Turns the server's book, bulletin board, option list and pop-up packets into calls on the text
 * windows, and keeps the option lists in the link's state record. A handler reads its fields, then
 * asks the reader once whether all of them were there, so a packet cut short is refused before it
 * changes anything; only a short pop-up is dropped quietly. Packets about an object are then
 * ignored unless the client world still knows its serial. The entries of list 2 must have come by
 * 0x69 before 0x6A can name one of them by position.
 */
#include "client/net/handlers/book_board_packet_handlers.h"

#include <string>
#include <vector>

#include "client/net/link/client_link.h"
#include "client/net/packet_texts.h"
#include "client/net/server_packet_dispatcher.h"
#include "client/net/text_window_hooks.h"
#include "client/world/journal/system_message.h"
#include "client/world/objects/cell_grid.h"
#include "client/world/objects/client_world.h"
#include "core/packet_reader.h"

namespace {

constexpr int kPageLines = 20;
constexpr size_t kPageLineLength = 79;
constexpr int kPopupWidth = 160, kPopupHeight = 100;
constexpr u16 kHueOnline = 368, kHueOffline = 902, kHueNoState = 33;
// Index into OptionLists::lists, not the action byte: list 2 of the packet is lists[1].
constexpr int kSecondList = 1;

enum BoardAction : u8 { kOpenBoard = 0, kSummary = 1, kMessage = 2 };
enum OptionAction : u8 { kRequest = 0, kList1 = 1, kList2 = 2, kStates = 3 };

bool Known(u32 serial) {
    return TheClientWorld().FindBySerial(serial) != nullptr;
}

// Poster, subject and time: each a length byte and that many bytes.
bool ReadPostTexts(PacketReader& r, std::string& poster, std::string& subject, std::string& time) {
    // No read is checked inside the loop: the answer at the end also covers whatever the caller
    // read before, which is how the summary case checks its three serials.
    for (std::string* text : {&poster, &subject, &time}) {
        u8 n = 0;
        r.ReadByte(n);
        ReadCountedText(r, n, *text);
    }
    return r.Ok();
}

// One page as parsed, held back until the whole packet has proved complete.
struct BookPage {
    u16 number = 0;
    std::vector<std::string> lines;  // at most a page's worth
};

u16 OnlineHue(bool online) {
    return online ? kHueOnline : kHueOffline;
}

}  // namespace

void BookBoardPacketHandlers::Install(ServerPacketDispatcher& d) {
    using H = BookBoardPacketHandlers;
    static const HandlerRow<H> kRows[] = {
        {0x93, &H::OnBookOpen},    {0x66, &H::OnBookPages},   {0x71, &H::OnBulletinBoard},
        {0x69, &H::OnOptionLists}, {0x6A, &H::OnOnlineState}, {0xB7, &H::OnTextPopup},
    };
    InstallHandlerRows(d, *this, kRows);
}

void BookBoardPacketHandlers::OnBookOpen(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    BookHeader h;
    u8 writable = 0;
    // One byte more than the 60 and 30 read from the packet, room for the ending zero.
    char title[61], author[31];
    r.ReadLong(h.book);
    r.ReadByte(writable);
    r.ReadShort(h.pageCount);
    r.ReadFixedText(title, sizeof title, 60);
    r.ReadFixedText(author, sizeof author, 30);
    if (!r.Ok()) return link_.RefusePacket(r);
    if (!Known(h.book)) return;
    h.writable = writable != 0;
    h.title = title;
    h.author = author;
    TextWindowHooks& windows = TheTextWindowHooks();
    BookWindowState open;
    // A book already open only gets its new title and author; the page count and writable flag of
    // the packet are used just when a window is opened.
    if (windows.FindBookWindow(h.book, open)) {
        windows.RetitleBookWindow(h.book, h.title, h.author);
    } else {
        windows.OpenBookWindow(h);
    }
}

// Works in two passes: every page is parsed into a list first, and only a complete packet for a
// known book with an open window is applied.
void BookBoardPacketHandlers::OnBookPages(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u32 book = 0;
    u16 count = 0;
    r.ReadLong(book);
    r.ReadShort(count);
    std::vector<BookPage> pages;
    // The count comes from the packet and can be as high as 65535; the Ok test ends the loop once
    // the bytes run out.
    for (int i = 0; i < count && r.Ok(); ++i) {
        BookPage page;
        u16 lines = 0;
        r.ReadShort(page.number);
        r.ReadShort(lines);
        for (int k = 0; k < lines && r.Ok(); ++k) {
            std::string line;
            ReadTextOrRest(r, line);
            // Lines past the twentieth are still read, since the next page's number follows them;
            // they are just not kept.
            if (k < kPageLines) page.lines.push_back(CutText(line, kPageLineLength));
        }
        pages.push_back(std::move(page));
    }
    if (!r.Ok()) return link_.RefusePacket(r);
    if (!Known(book)) return;
    TextWindowHooks& windows = TheTextWindowHooks();
    BookWindowState open;
    if (!windows.FindBookWindow(book, open)) return;
    for (const BookPage& page : pages) {
        // A writable book's window is indexed from page 1, so page 6 is slot 5. A read-only one is
        // indexed from the first page shown: with page 5 shown first, page 6 is slot 1.
        const int slot = open.writable ? page.number - 1 : page.number - open.firstShownPage;
        // A page the book does not have changes nothing.
        if (slot < 0 || slot >= open.pageCount) continue;
        windows.SetBookPage(book, slot, page.lines);
        const bool shown =
            page.number == open.firstShownPage || page.number == open.firstShownPage + 1;
        // A writable book is redrawn only when the page is one of the two facing pages on view; a
        // read-only one is redrawn for every page accepted.
        if (!open.writable || shown) windows.RedrawBookWindow(book);
    }
}

void BookBoardPacketHandlers::OnBulletinBoard(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u8 action = 0;
    if (!r.ReadByte(action)) return link_.RefusePacket(r);
    TextWindowHooks& windows = TheTextWindowHooks();
    switch (action) {
        case kOpenBoard: {
            u32 board = 0;
            char name[31];
            r.ReadLong(board);
            r.ReadFixedText(name, sizeof name, 30);
            if (!r.Ok()) return link_.RefusePacket(r);
            if (!Known(board)) return;
            // A count of 0 means no window of this board was there to raise, so one is opened.
            if (windows.RaiseBoardWindows(board) == 0) windows.OpenBoardWindow(board, name);
            return;
        }
        case kSummary: {
            BoardSummary s;
            r.ReadLong(s.board);
            r.ReadLong(s.message);
            r.ReadLong(s.parent);
            if (!ReadPostTexts(r, s.poster, s.subject, s.time)) return link_.RefusePacket(r);
            // A summary needs a board that is known, is a container and has its window open;
            // otherwise it is dropped and the link carries on.
            const CClientObject* board = TheClientWorld().FindBySerial(s.board);
            if (!board || !board->UsesCellShift() || !windows.BoardWindowOpen(s.board)) return;
            windows.AddBoardSummary(s);
            return;
        }
        case kMessage: {
            BoardMessage m;
            u8 pairCount = 0, lineCount = 0;
            r.ReadLong(m.board);
            r.ReadLong(m.message);
            // The result is left unused here because the check after the last line covers these
            // texts too.
            ReadPostTexts(r, m.poster, m.subject, m.time);
            r.ReadShort(m.values[0]);
            r.ReadShort(m.values[1]);
            r.ReadByte(pairCount);
            for (int i = 0; i < pairCount && r.Ok(); ++i) {
                u16 a = 0, b = 0;
                r.ReadShort(a);
                r.ReadShort(b);
                // Pairs beyond the room are read and dropped, so that the line count after them is
                // still found at its place.
                if (m.pairs.size() < BoardMessage::kPairs) m.pairs.emplace_back(a, b);
            }
            r.ReadByte(lineCount);
            for (int i = 0; i < lineCount && r.Ok(); ++i) {
                u8 n = 0;
                std::string line;
                r.ReadByte(n);
                ReadCountedText(r, n, line);
                if (m.lines.size() < BoardMessage::kLines) m.lines.push_back(line);
            }
            if (!r.Ok()) return link_.RefusePacket(r);
            // The request ends before the message is looked up, so an answer about an object that
            // has since gone still ends it.
            windows.EndBoardMessageRequest();
            if (!Known(m.message)) return;
            windows.OpenBoardMessage(m);
            return;
        }
        default:
            return;
    }
}

void BookBoardPacketHandlers::OnOptionLists(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u8 action = 0, count = 0;
    r.ReadByte(action);
    // Every action carries the count byte, even the request, which does not use it.
    r.ReadByte(count);
    if (!r.Ok()) return link_.RefusePacket(r);
    OptionLists& options = link_.state.options;
    TextWindowHooks& windows = TheTextWindowHooks();
    switch (action) {
        case kRequest:
            options.requested = true;
            return;
        case kList1:
        case kList2: {
            // Room for 20 entries: the rest of the list is left unread.
            std::vector<OptionLists::Entry> entries;
            // With a count of 25 the first 20 entries are taken and the last 5 stay unread, which
            // does no harm as nothing follows them that is needed.
            for (int i = 0; i < count && i < OptionLists::kEntries && r.Ok(); ++i) {
                OptionLists::Entry e;
                ReadTextOrRest(r, e.name);
                r.ReadLong(e.id);
                e.name = CutText(e.name, OptionLists::kNameLength);
                entries.push_back(e);
            }
            if (!r.Ok()) return link_.RefusePacket(r);
            const int list = action - kList1;
            // The right list (mode 1) ends a request (mode 0); the left list (mode 2) only
            // replaces what it held.
            if (action == kList1) options.requested = false;
            // The new list replaces the old one whole; a count of 0 empties it.
            options.lists[list] = entries;
            if (list == kSecondList) {
                // Online flags go by position, so without this a new entry would inherit the flag
                // of whoever held its place before.
                for (size_t i = 0; i < entries.size(); ++i)
                    options.online[i] = false;
            }
            // The record is already updated here, so a closed window costs nothing but the
            // drawing.
            if (!windows.OptionsWindowOpen()) return;
            std::vector<std::string> names;
            for (const OptionLists::Entry& e : entries)
                names.push_back(e.name);
            // An extra row shown after the entries; it exists only in the window, not in the
            // stored list.
            names.push_back("(new)");
            windows.FillOptionsList(list, names);
            return;
        }
        case kStates: {
            const u8* states = nullptr;
            // All the bytes counted must be present, though only the first 20 are used.
            if (!r.ReadFixedBytes(states, count)) return link_.RefusePacket(r);
            const int kept = count < OptionLists::kEntries ? count : OptionLists::kEntries;
            for (int i = 0; i < kept; ++i)
                options.second[i] = states[i] != 0;
            if (!windows.OptionsWindowOpen()) return;
            for (int i = 0; i < kept; ++i) {
                // A zero state gives hue 33 whatever the online flag says; a nonzero one gives 368
                // when online and 902 when offline.
                const u16 hue = options.second[i] ? OnlineHue(options.online[i]) : kHueNoState;
                windows.ColourOptionsEntry(kSecondList, i, hue);
            }
            return;
        }
        default:
            return;
    }
}

void BookBoardPacketHandlers::OnOnlineState(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u8 index = 0, online = 0;
    r.ReadByte(index);
    r.ReadByte(online);
    if (!r.Ok()) return link_.RefusePacket(r);
    OptionLists& options = link_.state.options;
    // An index with no entry of list 2 (20 at most) names no one.
    if (size_t(index) >= options.lists[kSecondList].size()) return;
    options.online[index] = online != 0;
    const std::string& name = options.lists[kSecondList][index].name;
    TextWindowHooks& windows = TheTextWindowHooks();
    // The window is coloured by name rather than by index, while the flag is kept for the one
    // index. The system message below appears with the window open or closed.
    if (windows.OptionsWindowOpen())
        windows.ColourOptionsEntriesNamed(kSecondList, name, OnlineHue(online != 0));
    ShowSystemMessage(0, 3, name + (online ? " is now online." : " is now offline."));
}

void BookBoardPacketHandlers::OnTextPopup(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u32 serial = 0;
    // A pop-up too short for its serial names no object: it is dropped, the link stays.
    if (!r.ReadLong(serial)) return;
    // Big-endian 16-bit characters to the packet's end (an odd last byte dropped), up to
    // the first zero.
    const size_t characters = r.Remaining() / 2;
    const u8* at = nullptr;
    // Cannot run short, as the size was taken from what remains: 7 bytes left make 3 characters, 6
    // bytes.
    r.ReadFixedBytes(at, characters * 2);
    std::u16string text;
    for (size_t i = 0; i < characters; ++i) {
        const char16_t c = char16_t(at[2 * i] << 8 | at[2 * i + 1]);
        if (c == 0) break;
        text.push_back(c);
    }
    const CClientObject* o = TheClientWorld().FindBySerial(serial);
    if (!o) return;
    // The pop-up is placed at the middle of the object's box and at its top edge, less the view's
    // scroll: a box from 300 to 344 with a scroll of 100 gives x 222.
    const int x = (o->box.left + o->box.right) / 2 - ViewScrollX;
    const int y = o->box.top - ViewScrollY;
    TheTextWindowHooks().OpenTextPopup(x, y, kPopupWidth, kPopupHeight, text);
}
