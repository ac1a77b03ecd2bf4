/*
 * Measures book pages and writes the header and page packets into a PacketWriter. BookPagesThatFit
 * adds up page sizes by the same layout that BuildBookPagesPacket writes, so a change to that
 * layout has to be made in BookPageBytes too.
 */
#include "server/net/packets/book_packets.h"

#include <algorithm>

#include "server/world/items/item.h"

// The 4 bytes are the page number and line count words. A line adds its text and a 0, so the lines
// "ab" and "" take 4 + 3 + 1 = 8.
size_t BookPageBytes(const std::vector<std::string>& lines) {
    size_t bytes = 4;
    for (const std::string& line : lines) bytes += line.size() + 1;
    return bytes;
}

int BookPagesThatFit(const CItem& book, int first, int most) {
    const int last = std::min(BookPagesShown(book), first + most - 1);
    size_t bytes = kBookPagesHeaderLength;
    int fit = 0;
    for (int page = first; page <= last; ++page, ++fit) {
        bytes += BookPageBytes(BookPageShown(book, page));
        // Leaves before ++fit runs, so the page that overflows is not counted.
        if (bytes > PacketWriter::kMaxPacketLength) break;
    }
    return fit;
}

bool BuildBookHeaderPacket(PacketWriter& w, u32 serial, const BookHeader& header) {
    w.Begin(kBookHeaderId, false);
    w.AppendLong(serial);
    w.AppendByte(header.writable ? 1 : 0);
    w.AppendShort(static_cast<u16>(header.pageCount));
    // The last byte of each field stays 0.
    w.AppendFixedText(header.title.substr(0, kBookTitleWidth - 1).c_str(), kBookTitleWidth);
    w.AppendFixedText(header.author.substr(0, kBookAuthorWidth - 1).c_str(), kBookAuthorWidth);
    return w.Ok();
}

bool BuildBookPagesPacket(PacketWriter& w, const CItem& book, int first, int count) {
    const int pages = BookPagesShown(book);
    if (first < 1 || first > pages) {
        first = 1;
        count = 0;
    }
    if (count < 0) count = 0;
    // With 10 pages, first 8 and count 5 become 3 pages (8 to 10).
    if (first + count > pages) count = pages - first + 1;
    w.Begin(kBookPagesId, true);
    w.AppendLong(book.GetSerial());
    w.AppendShort(static_cast<u16>(count));
    for (int page = first; page < first + count && w.Ok(); ++page) {
        const std::vector<std::string> lines = BookPageShown(book, page);
        w.AppendShort(static_cast<u16>(page));
        w.AppendShort(static_cast<u16>(lines.size()));
        for (const std::string& line : lines) w.AppendCText(line.c_str());
    }
    return w.Ok();
}
