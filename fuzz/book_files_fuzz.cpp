// Fuzz target: the read-only book files, books.idx and books.mul, as they come from the data
// archive. Every record is read within its index length, titles and authors stay within
// their fields, and what was read writes and reads again to the same books.
//
// Input: u16 (little-endian) length of the index part, the index bytes, then the data bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/byte_order.h"
#include "platform/types.h"
#include "server/world/items/books.h"

namespace {

std::vector<u8> Input(const std::vector<u8>& index, const std::vector<u8>& data) {
    std::vector<u8> in(2);
    StoreLe16(in.data(), static_cast<u16>(index.size()));
    in.insert(in.end(), index.begin(), index.end());
    in.insert(in.end(), data.begin(), data.end());
    return in;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t split = std::min<size_t>(LoadLe16(data), size - 2);
    const std::vector<u8> index(data + 2, data + 2 + split);
    const std::vector<u8> bytes(data + 2 + split, data + size);
    ReadOnlyBooks books;
    const int read = ParseBookFiles(index, bytes, books);
    if (read != books.Count()) std::abort();
    std::vector<std::pair<int, BookRecord>> all;
    for (int n = 0; n < kReadOnlyBookSlots; ++n) {
        const BookRecord* book = books.Find(n);
        if (!book) continue;
        if (book->title.size() > kBookTitleWidth || book->author.size() > kBookAuthorWidth)
            std::abort();
        all.emplace_back(n, *book);
    }
    std::vector<u8> index2, bytes2;
    WriteBookFiles(all, index2, bytes2);
    ReadOnlyBooks again;
    if (ParseBookFiles(index2, bytes2, again) != read) std::abort();
    for (const auto& [n, book] : all)
        if (!again.Find(n) || again.Find(n)->pages != book.pages) std::abort();
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    std::vector<u8> index, data;
    WriteBookFiles({{0, BookRecord{"A Chronicle", "A Scribe", {{"first", ""}, {}, {"last"}}}},
                    {2, BookRecord{"Short", "", {{"x"}}}}},
                   index, data);
    // Only the first entries: the seed stays small and the rest of the index is cut.
    index.resize(4 * kBookIndexEntrySize);
    const std::vector<u8> in = Input(index, data);
    emit(in.data(), in.size());
}
