/*
 * Turns the two book files into a shared table of read-only texts and back, and keeps the text of
 * writable books in each item's object variables. LoadReadOnlyBooks fills the table through
 * ParseBookFiles, which gives ParseBookRecord the byte range of one index entry at a time. The
 * header and page calls choose by graphic: a writable book answers from its variables, any other
 * item from the table record that its "bookNum" selects. PrepareBookHeader also moves a fresh
 * writable book off status 0, which IsOpenForWriting and a CopyBook destination depend on.
 */
#include "server/world/items/books.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/cstr.h"
#include "core/log_sink.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "server/world/items/item.h"
#include "server/world/map/tile_data.h"

namespace {

constexpr const char* kDefaultBookTitle = "a book";
constexpr const char* kDefaultBookAuthor = "Bramwick the Llamaherder";

u32 LoadLe32(const u8* p) {
    return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
}
void StoreLe32(std::vector<u8>& out, u32 v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
}
// A text field of `width` bytes: up to its first 0, never past the width.
std::string FixedText(const u8* p, size_t width) {
    size_t n = 0;
    while (n < width && p[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}
void StoreFixedText(std::vector<u8>& out, const std::string& text, size_t width) {
    // One byte is held back for the closing 0, so width must be at least 1. In a 60-byte field a
    // 70-character title keeps 59 characters and one 0; a 10-character title gets 50 zeros.
    const size_t n = std::min(text.size(), width - 1);
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    out.insert(out.end(), width - n, 0);
}

// The name is the key under which a page is stored, read and removed, so another format would
// orphan pages already saved. Page 3 gives bookPage03 and page 100 gives bookPage100; 24 bytes
// hold the name for any int.
void PageName(int page, char (&out)[24]) {
    std::snprintf(out, sizeof out, "bookPage%02d", page);
}

void SetString(CItem& book, const char* name, const std::string& text) {
    CStr s(text.c_str());
    ObjVars::Set(book.ScriptAttachments(), name, kTypeString, ScriptListValue::Ptr(&s));
}
void SetInt(CItem& book, const char* name, s32 value) {
    ObjVars::Set(book.ScriptAttachments(), name, kTypeInt, ScriptListValue::Int(value));
}
std::string StringOr(const CItem& book, const char* name, const char* fallback) {
    const CStr* s = ObjVars::GetString(book.ScriptAttachments(), name);
    return s ? std::string(s->CText()) : std::string(fallback);
}

// The book number of a read-only book: its "bookNum", 16 bits used.
int BookNumber(const CItem& book) {
    s32 n = 0;
    ObjVars::GetInt(book.ScriptAttachments(), "bookNum", n);
    // Negative and large numbers fold into 0..65535: 65537 selects record 1, while -1 becomes
    // 65535, which Find answers with null.
    return n & 0xFFFF;
}

}  // namespace

// ---------------------------------------------------------------- read-only table

void ReadOnlyBooks::Clear() {
    for (auto& slot : slots_) slot.reset();
}
const BookRecord* ReadOnlyBooks::Find(int n) const {
    // Tested before the cast, which would turn a negative n into a huge index. The pointer handed
    // out belongs to the table and dies when Clear or Set replaces the slot.
    if (n < 0 || n >= kReadOnlyBookSlots) return nullptr;
    return slots_[static_cast<size_t>(n)].get();
}
void ReadOnlyBooks::Set(int n, BookRecord record) {
    if (n < 0 || n >= kReadOnlyBookSlots) return;
    slots_[static_cast<size_t>(n)] = std::make_unique<BookRecord>(std::move(record));
}
int ReadOnlyBooks::Count() const {
    int count = 0;
    for (const auto& slot : slots_) count += slot ? 1 : 0;
    return count;
}

ReadOnlyBooks& GetReadOnlyBooks() {
    static ReadOnlyBooks books;
    return books;
}

// On false, out may hold the title and some of the pages, so the caller has to discard it. The
// shortest record accepted is 94 bytes: the count, both fields and no pages.
bool ParseBookRecord(const u8* bytes, size_t length, BookRecord& out) {
    out = BookRecord{};
    size_t at = 0;
    // Subtracting avoids the overflow that at + n could have. It relies on at never passing
    // length, so each advance of at must follow a successful check.
    auto need = [&](size_t n) { return length - at >= n; };
    if (!need(4 + kBookTitleWidth + kBookAuthorWidth)) return false;
    const u32 pageCount = LoadLe32(bytes);
    at = 4;
    out.title = FixedText(bytes + at, kBookTitleWidth);
    at += kBookTitleWidth;
    out.author = FixedText(bytes + at, kBookAuthorWidth);
    at += kBookAuthorWidth;
    // Each page takes at least its 4-byte line count: a count past that cannot be real.
    if (pageCount > (length - at) / 4) return false;
    // The count is bounded by now, so a damaged one cannot ask for a huge allocation: with 40
    // bytes left, at most 10 pages are made.
    out.pages.resize(pageCount);
    for (auto& page : out.pages) {
        if (!need(4)) return false;
        const u32 lineCount = LoadLe32(bytes + at);
        at += 4;
        if (lineCount > length - at) return false;  // a line takes at least its length byte
        page.reserve(lineCount);
        for (u32 i = 0; i < lineCount; ++i) {
            if (!need(1)) return false;
            // The length byte counts the closing 0: "Hi" is stored as 3, H, i, 0. A length of 0 is
            // accepted as an empty line without any text bytes.
            const size_t n = bytes[at++];
            if (!need(n)) return false;
            // The last of the n bytes is the text's terminating 0.
            page.push_back(FixedText(bytes + at, n > 0 ? n - 1 : 0));
            at += n;
        }
    }
    return true;
}

int ParseBookFiles(const std::vector<u8>& index, const std::vector<u8>& data, ReadOnlyBooks& out) {
    out.Clear();
    int read = 0;
    for (int n = 0; n < kReadOnlyBookSlots; ++n) {
        const size_t entry = static_cast<size_t>(n) * kBookIndexEntrySize;
        if (index.size() < entry + kBookIndexEntrySize) break;
        // Read as signed so that the -1 of an empty slot fails the test below, as does any value
        // with the top bit set.
        const s32 offset = static_cast<s32>(LoadLe32(&index[entry]));
        const s32 length = static_cast<s32>(LoadLe32(&index[entry + 4]));
        if (offset < 0 || length <= 0) continue;
        const size_t from = static_cast<size_t>(offset);
        const size_t size = static_cast<size_t>(length);
        // The offset is tested first, so the subtraction cannot wrap. With 100 bytes of data,
        // offset 90 and length 20 are skipped because only 10 bytes remain.
        if (from > data.size() || size > data.size() - from) continue;
        BookRecord record;
        if (!ParseBookRecord(data.data() + from, size, record)) continue;
        out.Set(n, std::move(record));
        ++read;
    }
    return read;
}

void LoadReadOnlyBooks(const DataFileReader& read) {
    ReadOnlyBooks& books = GetReadOnlyBooks();
    books.Clear();
    std::vector<u8> index, data;
    if (!read(kBooksIndexPath, index) || !read(kBooksDataPath, data)) {
        const std::string line = std::string("books: ") + kBooksIndexPath + " or " +
                                 kBooksDataPath + " is missing: every read-only book is blank";
        GetLogSink().Log(0, 0, 0, "", "load", "warning", line.c_str());
        return;
    }
    ParseBookFiles(index, data, books);
}

const char* GetReadOnlyBookTitle(int n) {
    const BookRecord* record = GetReadOnlyBooks().Find(n);
    return record ? record->title.c_str() : kBuggyBookTitle;
}

void AppendBookRecord(const BookRecord& book, std::vector<u8>& out) {
    StoreLe32(out, static_cast<u32>(book.pages.size()));
    StoreFixedText(out, book.title, kBookTitleWidth);
    StoreFixedText(out, book.author, kBookAuthorWidth);
    for (const auto& page : book.pages) {
        StoreLe32(out, static_cast<u32>(page.size()));
        for (const std::string& line : page) {
            // The length byte covers the text and its 0, so 254 characters are the most it can
            // express; a 300-character line is cut to 254.
            const size_t n = std::min<size_t>(line.size(), 254);
            out.push_back(static_cast<u8>(n + 1));
            out.insert(out.end(), line.begin(), line.begin() + static_cast<std::ptrdiff_t>(n));
            out.push_back(0);
        }
    }
}

void WriteBookFiles(const std::vector<std::pair<int, BookRecord>>& books, std::vector<u8>& index,
                    std::vector<u8>& data) {
    index.clear();
    data.clear();
    for (int n = 0; n < kReadOnlyBookSlots; ++n) {
        StoreLe32(index, 0xFFFFFFFFu);
        StoreLe32(index, 0);
        StoreLe32(index, 0);
    }
    for (const auto& [n, book] : books) {
        if (n < 0 || n >= kReadOnlyBookSlots) continue;
        const size_t offset = data.size();
        AppendBookRecord(book, data);
        std::vector<u8> entry;
        StoreLe32(entry, static_cast<u32>(offset));
        StoreLe32(entry, static_cast<u32>(data.size() - offset));
        StoreLe32(entry, 0xFFFFFFFFu);
        // Slot 5 starts at byte 60. If a number occurs twice, the later book takes the entry and
        // the earlier record stays in the data with nothing pointing to it.
        std::copy(entry.begin(), entry.end(), index.begin() + static_cast<std::ptrdiff_t>(
                                                  static_cast<size_t>(n) * kBookIndexEntrySize));
    }
}

// ---------------------------------------------------------------- book items

bool IsReadOnlyBook(const CItem& item) {
    return item.GetType() == 4079 || item.GetType() == 4080;
}
bool IsWritableBook(const CItem& item) {
    return item.GetType() == 4081 || item.GetType() == 4082;
}

bool IsOpenForWriting(const CItem& book) {
    s32 status = 0;
    ObjVars::GetInt(book.ScriptAttachments(), "bookStatus", status);
    return IsWritableBook(book) && (status & 0xFF) == 1;
}

std::string GetBookTitle(const CItem& book) {
    return StringOr(book, "bookTitle", kDefaultBookTitle);
}
std::string GetBookAuthor(const CItem& book) {
    return StringOr(book, "bookAuthor", kDefaultBookAuthor);
}
u32 GetBookAuthorId(const CItem& book) {
    u32 serial = 0;
    ObjVars::GetObject(book.ScriptAttachments(), "authorId", serial);
    return serial;
}
int GetBookPageCount(const CItem& book) {
    s32 pages = 0;
    // A stored count wins over the graphic, so a later change of graphic leaves an opened book's
    // length alone. A stored 0 or negative count makes every page number out of range.
    if (ObjVars::GetInt(book.ScriptAttachments(), "bookPages", pages)) return pages;
    return static_cast<int>(GetTileData().Static(book.GetType()).value);
}

std::vector<std::string> GetBookPageLines(const CItem& book, int page) {
    std::vector<std::string> lines;
    if (page < 1 || page > GetBookPageCount(book)) return lines;
    char name[24];
    PageName(page, name);
    const CScriptList* list = ObjVars::GetList(book.ScriptAttachments(), name);
    for (CScriptListNode* n = list ? list->Head() : nullptr; n; n = list->Next(n)) {
        lines.push_back(n->tag == kTypeString && n->value.s ? n->value.s->CText() : "");
    }
    return lines;
}

void SetBookTitle(CItem& book, const std::string& title) {
    SetString(book, "bookTitle", title);
}
void SetBookAuthor(CItem& book, const std::string& name, u32 authorId) {
    SetString(book, "bookAuthor", name);
    ObjVars::Set(book.ScriptAttachments(), "authorId", kTypeObject,
                 ScriptListValue::Int(static_cast<s32>(authorId)));
}

void SetBookPageText(CItem& book, int page, const std::vector<std::string>& lines) {
    if (page < 1 || page > GetBookPageCount(book)) return;
    char name[24];
    PageName(page, name);
    CScriptList list;
    for (const std::string& line : lines) {
        CStr s(line.c_str());
        list.Append(kTypeString, ScriptListValue::Ptr(&s));
    }
    ObjVars::Set(book.ScriptAttachments(), name, kTypeList, ScriptListValue::Ptr(&list));
}

void ClearBook(CItem& book) {
    // Taken before the removals, since "bookPages" is among them. With 40 pages stored and a tile
    // value of 20, counting afterwards would leave pages 21 to 40 behind. "bookStatus" is not
    // removed, so a cleared book still counts as opened.
    const int pages = GetBookPageCount(book);
    CObjAttachments*& vars = book.ScriptAttachments();
    for (const char* name : {"bookTitle", "bookAuthor", "bookPages", "authorId"})
        ObjVars::Remove(vars, name);
    for (int page = 1; page <= pages; ++page) {
        char name[24];
        PageName(page, name);
        ObjVars::Remove(vars, name);
    }
}

void SetBookNumber(CItem& book, int n) {
    SetInt(book, "bookNum", n & 0xFFFF);
}

bool CopyBook(CItem& destination, const CItem& source) {
    // The same book twice must be refused: ClearBook would wipe the pages before they are copied.
    if (&destination == &source || !IsWritableBook(destination) || !IsWritableBook(source))
        return false;
    s32 status = 0;
    ObjVars::GetInt(destination.ScriptAttachments(), "bookStatus", status);
    if ((status & 0xFF) == 0) return false;
    const std::string title = GetBookTitle(source);
    const std::string author = GetBookAuthor(source);
    const u32 authorId = GetBookAuthorId(source);
    ClearBook(destination);
    // The destination's own graphic decides how many pages it has.
    const int pages = GetBookPageCount(destination);
    SetBookTitle(destination, title);
    SetBookAuthor(destination, author, authorId);
    SetInt(destination, "bookPages", pages);
    // A 20-page destination takes the first 20 pages of a 64-page source. The other way round,
    // pages past the source's end have no variable after the clearing and read as empty.
    const int copied = std::min(pages, GetBookPageCount(source));
    for (int page = 1; page <= copied; ++page)
        SetBookPageText(destination, page, GetBookPageLines(source, page));
    return true;
}

BookHeader PrepareBookHeader(CItem& book, const CItem& opener) {
    BookHeader header;
    if (IsWritableBook(book)) {
        s32 status = 0;
        ObjVars::GetInt(book.ScriptAttachments(), "bookStatus", status);
        // Runs at the first opening only, since the status it stores is no longer 0; a later
        // opener therefore does not become the author.
        if ((status & 0xFF) == 0) {
            SetInt(book, "bookStatus", 1);
            SetInt(book, "bookPages", GetBookPageCount(book));
            SetBookTitle(book, kDefaultBookTitle);
            SetBookAuthor(book, opener.GetRealName() ? opener.GetRealName() : "",
                          opener.GetSerial());
            SetString(book, "lookAtText", kDefaultBookTitle);
            // The local copy must follow the stored value, or the first opening would report the
            // book as not writable.
            status = 1;
        }
        header.writable = (status & 0xFF) == 1;
        header.pageCount = GetBookPageCount(book);
        header.title = GetBookTitle(book);
        header.author = GetBookAuthor(book);
        return header;
    }
    if (const BookRecord* record = GetReadOnlyBooks().Find(BookNumber(book))) {
        header.pageCount = static_cast<int>(record->pages.size());
        header.title = record->title;
        header.author = record->author;
    } else {
        header.title = kBuggyBookTitle;
    }
    return header;
}

int BookPagesShown(const CItem& book) {
    if (IsWritableBook(book)) return GetBookPageCount(book);
    const BookRecord* record = GetReadOnlyBooks().Find(BookNumber(book));
    return record ? static_cast<int>(record->pages.size()) : 0;
}

std::vector<std::string> BookPageShown(const CItem& book, int page) {
    if (IsWritableBook(book)) return GetBookPageLines(book, page);
    const BookRecord* record = GetReadOnlyBooks().Find(BookNumber(book));
    if (!record || page < 1 || page > static_cast<int>(record->pages.size())) return {};
    return record->pages[static_cast<size_t>(page - 1)];
}

void ChangeBookHeader(CItem& book, const std::string& title, const std::string& author,
                      u32 authorId) {
    SetBookTitle(book, title);
    SetBookAuthor(book, author, authorId);
    // "  Diary" is looked at as "Diary", while the stored title keeps its blanks. An empty title
    // or one of blanks alone finds no first character and gets the default text.
    const size_t first = title.find_first_not_of(" \t\r\n");
    SetString(book, "lookAtText", first == std::string::npos ? kDefaultBookTitle
                                                            : title.substr(first));
}
