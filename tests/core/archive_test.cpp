/*
 * Checks reading, writing, seeking and opening of archive members through handles, and how the
 * archive reacts to damaged files. A typical test adds members to a builder, has Open write the
 * file and make it the process's archive, works through handles, and calls Reopen where it must
 * see what reached the disk. There is one archive per process and one stream per member, so a
 * handle has to be closed before its member can be opened again, as ReadAll does internally. Later
 * tests put hand-made bytes in the file instead, to reach the directory and trailer checks that
 * the builder's own output would pass.
 */
#include "core/archive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/archive_builder.h"
#include "platform/random.h"
#include "tests/core/archive_fixture.h"

namespace {

// Reads the file from disk, past any state the open archive holds. A file that cannot be opened
// gives an empty vector, not an error.
std::vector<u8> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file. Truncation matters where one path is reused for cases of different
// lengths: a shorter case must not keep the tail of a longer one.
void WriteFileBytes(const std::string& path, const std::vector<u8>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Compares with the stored name exactly, so callers pass it lower-cased and with ".q". The pointer
// leads into the current archive's own entries, so look the member up again after a reopen. Null
// means that no entry has the name.
const ArchiveEntry* EntryNamed(const std::string& name) {
    DataArchive* a = GetDataArchive();
    for (int i = 0; i < a->EntryCount(); ++i) {
        if (a->Entry(i).name == name) return &a->Entry(i);
    }
    return nullptr;
}

// The deciphered stored bytes of a member, as they lie in the archive file.
std::vector<u8> StoredPlain(const std::string& file, const std::string& name) {
    const ArchiveEntry* e = EntryNamed(name);
    EXPECT_NE(e, nullptr) << name;
    if (e == nullptr) return {};
    std::vector<u8> all = FileBytes(file);
    // Offsets count from the end of the directory, not from the start of the file.
    size_t start = GetDataArchive()->DirectorySize() + e->offset;
    std::vector<u8> stored(all.begin() + start, all.begin() + start + e->size);
    // The cipher runs from its start for each member, so the member's bytes are cut out first and
    // deciphered as a piece. This works on a copy; the file stays enciphered.
    GetDataArchive()->Cipher().Apply(stored.data(), stored.size());
    return stored;
}

// Padding and trailer: every logical length is stored as its bytes, zero padding up to a
// multiple of 4, then the length; reading gives back exactly the bytes, then the end test.
// 4092 and 8188 bytes make stored sizes that are whole pages.
TEST_F(ArchiveTest, StoredLayoutAndReadBackForEveryLength) {
    const size_t lengths[] = {0, 1, 3, 4, 10, 4091, 4092, 4093, 4096, 8188, 8192, 10000};
    ArchiveBuilder b;
    for (size_t n : lengths) {
        // The length is also the seed, so members differ in content as well as size and a read
        // from the wrong member shows up.
        ASSERT_TRUE(b.Add("m" + std::to_string(n), Pattern(n, u32(n))));
    }
    Open(b);
    for (size_t n : lengths) {
        SCOPED_TRACE(n);
        std::string name = "m" + std::to_string(n) + ".q";
        std::vector<u8> stored = StoredPlain(path_, name);
        // Rounds up to a multiple of 4: 10 gives 13 / 4 * 4 = 12, and 16 bytes stored with the
        // trailer. Length 0 gives 0, which leaves just the 4-byte trailer.
        size_t padded = (n + 3) / 4 * 4;
        ASSERT_EQ(stored.size(), padded + 4);
        EXPECT_TRUE(std::equal(stored.begin(), stored.begin() + n, Pattern(n, u32(n)).begin()));
        for (size_t i = n; i < padded; ++i)
            EXPECT_EQ(stored[i], 0);
        u32 trailer;
        std::memcpy(&trailer, &stored[padded], 4);
        EXPECT_EQ(trailer, n);

        // One byte at a time, a page at a time, and more than the longest member in one call.
        // ReadAll stops at the first short read, so a length that is a multiple of the chunk takes
        // one further read that returns 0.
        for (size_t chunk : {size_t(1), size_t(4096), size_t(20000)}) {
            EXPECT_EQ(ReadAll(("m" + std::to_string(n)).c_str(), chunk), Pattern(n, u32(n)));
        }
    }
}

// Ten logical bytes: 10 content, 2 padding, 4 length; the eleventh read sets the end test.
TEST_F(ArchiveTest, TenByteMemberEndTest) {
    ArchiveBuilder b;
    ASSERT_TRUE(b.Add("ten", std::string_view("0123456789")));
    Open(b);
    EXPECT_EQ(EntryNamed("ten.q")->size, 16u);
    ArchiveHandle h = ArchiveOpen("ten", "r");
    ASSERT_NE(h, nullptr);
    char buf[32];
    EXPECT_EQ(ArchiveRead(buf, 1, 10, h), 10u);
    EXPECT_EQ(ArchiveEof(h), 0);
    EXPECT_EQ(ArchiveTell(h), 10);
    EXPECT_EQ(ArchiveRead(buf, 1, 1, h), 0u);
    EXPECT_NE(ArchiveEof(h), 0);
    EXPECT_EQ(ArchiveClose(h), 0);
}

// Reads of every size and after seeks land on the right bytes across page boundaries.
TEST_F(ArchiveTest, PagingReadsAndSeeks) {
    const std::vector<u8> data = Pattern(20000, 7);
    ArchiveBuilder b;
    ASSERT_TRUE(b.Add("big.bin", data));
    Open(b);
    // Sizes just under, at and just over a page, and three pages plus one byte, so that reads
    // start and end at shifting places within the pages.
    for (size_t chunk : {1, 7, 4095, 4096, 4097, 12289}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(ReadAll("big.bin", chunk), data);
    }
    struct Case {
        long offset;
        int whence;
        long expectPos;
    };
    // The second number is the origin: 0 the start, 1 the current offset, 2 the end. From the end
    // of 20000 bytes, -1 lands on 19999 and -4096 on 15904.
    const Case cases[] = {
        {0, 0, 0},      {4095, 0, 4095},   {4096, 0, 4096}, {4097, 0, 4097},
        {-1, 2, 19999}, {-4096, 2, 15904}, {100, 1, 100},   {12288, 0, 12288},
    };
    ArchiveHandle h = ArchiveOpen("big.bin", "r");
    ASSERT_NE(h, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectPos);
        // A relative seek depends on where the case before it stopped, so the stream first goes
        // back to 0; then 100 from there is 100.
        if (c.whence == 1) {
            ASSERT_EQ(ArchiveSeek(h, 0, 0), 0);
        }
        ASSERT_EQ(ArchiveSeek(h, c.offset, c.whence), 0);
        EXPECT_EQ(ArchiveTell(h), c.expectPos);
        u8 got[300];
        // Cut to what is left: 1 byte at 19999, the full 300 at the other positions.
        size_t want = std::min<size_t>(sizeof got, data.size() - size_t(c.expectPos));
        ASSERT_EQ(ArchiveRead(got, 1, want, h), want);
        EXPECT_EQ(std::memcmp(got, &data[size_t(c.expectPos)], want), 0);
        // The next byte is missing only when the read stopped exactly at 20000, which is the case
        // that began at 19999. The seek of the following case must then work from a stream that
        // has hit its end.
        EXPECT_EQ(ArchiveGetc(h) == -1, c.expectPos + long(want) == 20000);
    }
    // A seek to before the start is refused.
    EXPECT_NE(ArchiveSeek(h, -1, 0), 0);
    ArchiveClose(h);
}

// Gets and Getc at the end of the data.
TEST_F(ArchiveTest, GetsAndGetcAtTheEnd) {
    struct Case {
        std::string content;
        int size;
        std::vector<std::string> lines;  // buffer after each call
        std::vector<bool> null;          // whether each call answered null
    };
    // Gets differs from fgets at the end of the data: a last line without a newline is put in the
    // buffer, yet the answer is null. A byte 0xFF ends a line just as a newline does. With size 4,
    // three characters and the terminator fit, so "abcdef\n" comes out as "abc", "def", "\n", and
    // then an empty buffer with null. The literal with 0xFF is split so that the "b" is not taken
    // as another hex digit.
    const Case cases[] = {
        {"ab", 64, {"ab"}, {true}},
        {"ab\n", 64, {"ab\n", ""}, {false, true}},
        {"a\r\nb\n", 64, {"a\r\n", "b\n", ""}, {false, false, true}},
        {"a\xff"
         "b",
         64,
         {"a\xff", "b"},
         {false, true}},
        {"abcdef\n", 4, {"abc", "def", "\n", ""}, {false, false, false, true}},
        {"", 64, {""}, {true}},
    };
    ArchiveBuilder b;
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_TRUE(b.Add("t" + std::to_string(i), std::string_view(cases[i].content)));
    }
    Open(b);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        ArchiveHandle h = ArchiveOpen(("t" + std::to_string(i)).c_str(), "r");
        ASSERT_NE(h, nullptr);
        for (size_t k = 0; k < c.lines.size(); ++k) {
            char buf[64];
            // Filled with a visible character so that the terminator, and the empty string at the
            // end, must come from ArchiveGets itself.
            std::memset(buf, 'x', sizeof buf);
            char* r = ArchiveGets(buf, c.size, h);
            EXPECT_EQ(std::string(buf), c.lines[k]) << k;
            EXPECT_EQ(r == nullptr, bool(c.null[k])) << k;
        }
        EXPECT_NE(ArchiveEof(h), 0);
        EXPECT_EQ(ArchiveGetc(h), -1);
        // Reading past the end leaves the offset one beyond the length, and further attempts do
        // not move it: "ab" ends at 3 after both the Gets and the Getc. The end test goes with
        // this offset, so it stays set.
        EXPECT_EQ(ArchiveTell(h), long(c.content.size()) + 1);
        ArchiveClose(h);
    }
}

// Byte values come back unsigned, so a 0xFF in the data is 255 and cannot be mistaken for the -1
// at the end.
TEST_F(ArchiveTest, GetcReadsEveryByteThenAnswersMinusOne) {
    ArchiveBuilder b;
    const std::string text = "x\xff\n\x01";
    ASSERT_TRUE(b.Add("g", std::string_view(text)));
    Open(b);
    ArchiveHandle h = ArchiveOpen("g", "r");
    ASSERT_NE(h, nullptr);
    for (char c : text) {
        // The cast through u8 is needed where char is signed: there '\xff' would widen to -1. The
        // end test stays clear even after the last byte; it takes a read beyond it to set it.
        EXPECT_EQ(ArchiveGetc(h), int(u8(c)));
        EXPECT_EQ(ArchiveEof(h), 0);
    }
    EXPECT_EQ(ArchiveGetc(h), -1);
    EXPECT_NE(ArchiveEof(h), 0);
    // Nothing is pushed back into an archive stream.
    EXPECT_EQ(ArchiveUngetc('x', h), 0);
    // The character offered to Ungetc is dropped, so the stream is still at its end.
    EXPECT_EQ(ArchiveGetc(h), -1);
    ArchiveClose(h);
}

// Names: stored lower-cased with ".q"; found whatever the case of the path opened.
TEST_F(ArchiveTest, NamesAreLowerCased) {
    ArchiveBuilder b;
    ASSERT_TRUE(b.Add("../.rundir/X/Server.TXT", std::string_view("<id 3>")));
    ASSERT_TRUE(b.Add("../.rundir/hues.mul", std::string_view("h")));
    Open(b);
    EXPECT_NE(EntryNamed("../.rundir/x/server.txt.q"), nullptr);
    EXPECT_NE(EntryNamed("../.rundir/hues.mul.q"), nullptr);
    for (const char* path :
         {"../.rundir/X/Server.TXT", "../.rundir/x/server.txt", "../.RUNDIR/X/SERVER.TXT"}) {
        ArchiveHandle h = ArchiveOpen(path, "r");
        EXPECT_NE(h, nullptr) << path;
        // Close answers EOF for a null handle, so a failed open above is reported and the loop
        // goes on.
        ArchiveClose(h);
    }
    // Opening by path appends ".q" itself, so a stored name given here is looked up with ".q.q"
    // and missed. The next check shows that the directory part is part of the name: a bare file
    // name finds nothing.
    EXPECT_EQ(ArchiveOpen("../.rundir/x/server.txt.q", "r"), nullptr);
    EXPECT_EQ(ArchiveOpen("server.txt", "r"), nullptr);
    EXPECT_EQ(ArchiveMemberName("A/b.C"), "a/b.c.q");
}

// The exact form takes the stored name itself: nothing is appended, only A-Z are folded.
TEST_F(ArchiveTest, OpenExactTakesTheStoredName) {
    ArchiveBuilder b;
    ASSERT_TRUE(b.Add("../.rundir/hues.mul", std::string_view("hues")));
    ASSERT_TRUE(b.Add("ro", std::string_view("fixed"), true));
    Open(b);
    struct Case {
        const char* name;
        const char* mode;
        const char* content;  // null: refused
    };
    const Case cases[] = {
        {"../.rundir/hues.mul.q", "r", "hues"},
        {"../.RUNDIR/Hues.Mul.Q", "r", "hues"},
        {"../.rundir/hues.mul", "r", nullptr},  // the path, not the member's name
        {"../.rundir/hues.mul.q.q", "r", nullptr},
        {"ro.q", "r", "fixed"},
        {"ro.q", "r+", nullptr},  // read-only
        {"missing.q", "r", nullptr},
        {".q", "r", nullptr},
        {"q", "r", nullptr},
        {"", "r", nullptr},
    };
    for (const Case& c : cases) {
        ArchiveHandle h = ArchiveOpenExact(c.name, c.mode);
        ASSERT_EQ(h != nullptr, c.content != nullptr) << c.name << " " << c.mode;
        if (h == nullptr) continue;
        char buf[32] = {};
        // The answer is ignored on purpose: these contents have no newline, so Gets returns null
        // although it fills the buffer.
        ArchiveGets(buf, sizeof buf, h);
        EXPECT_STREQ(buf, c.content) << c.name;
        // One stream per member, whichever way it was opened.
        EXPECT_EQ(ArchiveOpenExact(c.name, c.mode), nullptr) << c.name;
        ArchiveClose(h);
    }
    EXPECT_EQ(ArchiveOpenExact(nullptr, "r"), nullptr);
    // A name longer than any the builder would store is refused like a null one. The temporary
    // string lives until the call has returned.
    EXPECT_EQ(ArchiveOpenExact(std::string(300, 'a').append(".q").c_str(), "r"), nullptr);
}

// Read-only members refuse every write open; a 'w' open of a writable member starts empty.
TEST_F(ArchiveTest, ReadOnlyAndWriteOpens) {
    ArchiveBuilder b;
    ASSERT_TRUE(b.Add("ro", std::string_view("fixed"), true));
    ASSERT_TRUE(b.Add("rw", std::string_view("old contents"), false, 64));
    Open(b);
    struct Case {
        const char* path;
        const char* mode;
        bool opens;
    };
    // The order counts: the 'w' open empties "rw", so it comes after the other opens of that
    // member, and the check below relies on it having been the last.
    const Case cases[] = {
        {"ro", "r", true},   {"ro", "rb", true},     {"ro", "w", false}, {"ro", "wb", false},
        {"ro", "r+", false}, {"ro", "a+", false},    {"rw", "r", true},  {"rw", "r+", true},
        {"rw", "w", true},   {"absent", "r", false},
    };
    for (const Case& c : cases) {
        ArchiveHandle h = ArchiveOpen(c.path, c.mode);
        EXPECT_EQ(h != nullptr, c.opens) << c.path << " " << c.mode;
        // Without this close the next case on the same member would be refused because a stream is
        // already open, whatever its mode.
        if (h != nullptr) ArchiveClose(h);
    }
    // The 'w' open above emptied the member.
    EXPECT_TRUE(ReadAll("rw").empty());
    // The refused 'w' opens left the read-only member whole: "fixed" is 5 bytes.
    EXPECT_EQ(ReadAll("ro").size(), 5u);
    // Writing to a member opened for reading does nothing.
    ArchiveHandle h = ArchiveOpen("ro", "r");
    EXPECT_EQ(ArchiveWrite("x", 1, 1, h), 0u);
    ArchiveClose(h);
}

// The access modes (O_RDONLY, O_WRONLY, O_RDWR) of this process's open descriptors of `path`.
std::vector<int> OpenModesOf(const std::string& path) {
    std::vector<int> modes;
    std::error_code ec;
    // The links under /proc/self/fd hold resolved absolute paths, so the path is resolved too;
    // otherwise a temporary directory reached through a link would match nothing.
    const auto target = std::filesystem::canonical(path, ec);
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        // A link that cannot be read yields an empty path, which would equal the target if that
        // could not be resolved either; hence the second test on the error.
        if (std::filesystem::read_symlink(fd.path(), linkError) != target || linkError) continue;
        std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
        std::string key;
        // Goes through the file word by word to the one after "flags:", which is octal. A value of
        // 0100002 masked with O_ACCMODE leaves 2, which is O_RDWR.
        while (info >> key) {
            if (key == "flags:") {
                std::string octal;
                info >> octal;
                modes.push_back(static_cast<int>(std::stol(octal, nullptr, 8)) & O_ACCMODE);
                break;
            }
        }
    }
    return modes;
}

// An archive the demo only reads is never opened for writing, so a read-only file serves;
// it is opened for writing only when a member is.
TEST_F(ArchiveTest, TheArchiveFileIsWrittenOnlyWhenAMemberIs) {
    ArchiveBuilder b;
    ASSERT_TRUE(b.Add("config", std::string_view("<width 64>"), true));
    ASSERT_TRUE(b.Add("save", std::string_view("old"), false, 64));
    Open(b);
    // Comparing with a one-element list also checks that there is a single descriptor on the file,
    // not just that none is writable.
    EXPECT_EQ(OpenModesOf(path_), std::vector<int>{O_RDONLY});
    EXPECT_EQ(ReadAll("config").size(), 10u);
    EXPECT_EQ(ReadAll("save").size(), 3u);
    EXPECT_EQ(OpenModesOf(path_), std::vector<int>{O_RDONLY});
    // A write open reopens the file for writing; streams open for reading go on.
    ArchiveHandle reader = ArchiveOpen("config", "r");
    ASSERT_NE(reader, nullptr);
    char first[4] = {};
    ASSERT_EQ(ArchiveRead(first, 1, 3, reader), 3u);
    ArchiveHandle writer = ArchiveOpen("save", "w");
    ASSERT_NE(writer, nullptr);
    // The writable descriptor has taken the place of the read-only one; there are not two side by
    // side. The open reader must carry on over the new one.
    EXPECT_EQ(OpenModesOf(path_), std::vector<int>{O_RDWR});
    EXPECT_EQ(ArchiveWrite("new!", 1, 4, writer), 4u);
    EXPECT_EQ(ArchiveClose(writer), 0);
    char rest[8] = {};
    // The text has 10 bytes and 3 were read before the switch, so 7 are left of the 8 asked for.
    // The zeroed buffer supplies the terminator for the string built next.
    EXPECT_EQ(ArchiveRead(rest, 1, sizeof rest, reader), 7u);
    EXPECT_EQ(std::string(first) + rest, "<width 64>");
    ArchiveClose(reader);
    // Loads the file anew, so the saved text is read from disk and not from pages kept in memory.
    Reopen();
    std::vector<u8> saved = ReadAll("save");
    EXPECT_EQ(std::string(saved.begin(), saved.end()), "new!");
}

// Reading must need no write permission, and a refused write open must leave the archive usable.
// The two branches make the file unwritable in different ways, but the checks after them are the
// same.
TEST_F(ArchiveTest, AnArchiveThatMayNotBeWrittenIsReadAndRefusesWriteOpens) {
    ArchiveBuilder b;
    ASSERT_TRUE(b.Add("config", std::string_view("<width 64>"), true));
    ASSERT_TRUE(b.Add("save", std::string_view("old"), false, 64));
    // The steps of Open are done by hand because the permissions have to change between writing
    // the file and opening it as the archive.
    path_ = TestFilePath(".dat");
    ASSERT_TRUE(b.Write(path_)) << b.Error();
    const std::vector<u8> before = FileBytes(path_);
    const std::string moved = path_ + ".moved";
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
        ASSERT_TRUE(InitDataArchive(path_.c_str())) << DataArchiveError();
    } else {
        // Permissions do not bind the superuser: the file is moved away under the open
        // archive and a directory takes its name, which no one can open for writing.
        ASSERT_TRUE(InitDataArchive(path_.c_str())) << DataArchiveError();
        ASSERT_EQ(std::rename(path_.c_str(), moved.c_str()), 0);
        ASSERT_EQ(mkdir(path_.c_str(), 0755), 0);
    }
    // In the superuser's branch the path is now a directory, so this read works only through the
    // descriptor opened before the move.
    EXPECT_EQ(ReadAll("config").size(), 10u);
    EXPECT_EQ(ArchiveOpen("save", "w"), nullptr);
    EXPECT_EQ(ArchiveOpen("save", "r+"), nullptr);
    EXPECT_NE(GetDataArchive()->Error().find("cannot write to the data archive"), std::string::npos)
        << GetDataArchive()->Error();
    // The refused opens changed nothing: the member still reads as it was.
    std::vector<u8> saved = ReadAll("save");
    EXPECT_EQ(std::string(saved.begin(), saved.end()), "old");
    // The archive is closed before the file is compared, so anything written as late as the
    // shutdown would be seen too.
    ShutdownDataArchive();
    // The directory has to go before the file can take its name back. The comparison below and the
    // removal at teardown both use the original path.
    if (geteuid() == 0) {
        rmdir(path_.c_str());
        std::rename(moved.c_str(), path_.c_str());
    }
    chmod(path_.c_str(), 0644);
    EXPECT_EQ(FileBytes(path_), before);
}

// A write past a non-zero capacity is cut so that the padding and the trailer still fit,
// and the cut content reads back after a reopen.
TEST_F(ArchiveTest, CapacityCutsWrites) {
    struct Case {
        u32 capacity;
        size_t write;
        size_t accepted;
    };
    // What fits is the longest length whose padded bytes and 4-byte trailer stay within the
    // capacity. For 64 that is 60: 61 would pad to 64 and need 68. For 7 it is 0, as a single byte
    // would need 4 + 4 = 8.
    const Case cases[] = {
        {64, 10, 10},       {64, 60, 60},       {64, 61, 60}, {64, 1000, 60},
        {8192, 8188, 8188}, {8192, 9000, 8188}, {7, 10, 0},
    };
    ArchiveBuilder b;
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_TRUE(b.Add("c" + std::to_string(i), std::string_view(""), false, cases[i].capacity));
    }
    // Lies behind the limited members, so a write that ran over its capacity would damage it.
    ASSERT_TRUE(b.Add("after", std::string_view("neighbour")));
    Open(b);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        std::string name = "c" + std::to_string(i);
        std::vector<u8> data = Pattern(cases[i].write, u32(i));
        ArchiveHandle h = ArchiveOpen(name.c_str(), "w");
        ASSERT_NE(h, nullptr);
        // A cut write reports the smaller count, and the close still succeeds; the count is the
        // only sign of the cut.
        EXPECT_EQ(ArchiveWrite(data.data(), 1, data.size(), h), cases[i].accepted);
        EXPECT_EQ(ArchiveClose(h), 0);
    }
    Reopen();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        std::vector<u8> data = Pattern(cases[i].write, u32(i));
        // The bytes kept are the first ones of the write, so the expected data is the pattern cut
        // to the accepted count.
        data.resize(cases[i].accepted);
        EXPECT_EQ(ReadAll(("c" + std::to_string(i)).c_str()), data);
    }
    std::vector<u8> after = ReadAll("after");
    EXPECT_EQ(std::string(after.begin(), after.end()), "neighbour");
}

// A writable member without a capacity may not grow into the next member's bytes; the last
// member may grow without limit.
TEST_F(ArchiveTest, GrowthStopsAtTheNextMember) {
    ArchiveBuilder b;
    ASSERT_TRUE(b.Add("first", std::string_view("12345678"), false));  // stored 12 bytes
    ASSERT_TRUE(b.Add("second", std::string_view("neighbour")));
    ASSERT_TRUE(b.Add("last", std::string_view(""), false));
    Open(b);
    std::vector<u8> big = Pattern(50000, 3);
    ArchiveHandle h = ArchiveOpen("first", "r+");
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(ArchiveSeek(h, 0, 2), 0);
    // The member fills its 12 bytes and the next one starts right behind. One more byte would pad
    // to 12 and need 16, so none of the 100 are taken.
    EXPECT_EQ(ArchiveWrite(big.data(), 1, 100, h), 0u);
    ASSERT_EQ(ArchiveSeek(h, 0, 0), 0);
    EXPECT_EQ(ArchiveWrite("ABCDEFGH", 1, 8, h), 8u);  // in place: fits
    ArchiveClose(h);
    h = ArchiveOpen("last", "w");
    ASSERT_NE(h, nullptr);
    // Nothing follows this member, so it may lengthen the file itself.
    EXPECT_EQ(ArchiveWrite(big.data(), 1, big.size(), h), big.size());
    ArchiveClose(h);
    Reopen();
    EXPECT_EQ(ReadAll("first"), std::vector<u8>({'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}));
    std::vector<u8> second = ReadAll("second");
    EXPECT_EQ(std::string(second.begin(), second.end()), "neighbour");
    EXPECT_EQ(ReadAll("last"), big);
}

// Writes of many sizes, in place, appended and past the end, all read back after a reopen.
TEST_F(ArchiveTest, WritesReadBackAfterReopen) {
    ArchiveBuilder b;
    ASSERT_TRUE(b.Add("data", Pattern(10000, 1), false));
    Open(b);
    std::vector<u8> expect = Pattern(10000, 1);

    // Overwrite across a page boundary, then append in uneven pieces through 5 pages.
    ArchiveHandle h = ArchiveOpen("data", "r+");
    ASSERT_NE(h, nullptr);
    std::vector<u8> patch = Pattern(300, 9);
    // Bytes 4000 to 4299 are replaced, which crosses the page boundary at 4096.
    ASSERT_EQ(ArchiveSeek(h, 4000, 0), 0);
    ASSERT_EQ(ArchiveWrite(patch.data(), 1, patch.size(), h), patch.size());
    std::copy(patch.begin(), patch.end(), expect.begin() + 4000);
    ASSERT_EQ(ArchiveSeek(h, 0, 2), 0);
    std::vector<u8> more = Pattern(21000, 5);
    size_t at = 0;
    // Pieces of 1, 4, 13, 40 and so on up to 9841 bytes, 14757 together, then the remaining 6243.
    // The first ones fall within a page, the later ones span several.
    for (size_t step = 1; at < more.size(); step = step * 3 + 1) {
        size_t n = std::min(step, more.size() - at);
        ASSERT_EQ(ArchiveWrite(&more[at], 1, n, h), n);
        at += n;
    }
    expect.insert(expect.end(), more.begin(), more.end());
    // Reading back through the same stream, before it is closed.
    ASSERT_EQ(ArchiveSeek(h, 3990, 0), 0);
    u8 got[400];
    ASSERT_EQ(ArchiveRead(got, 1, sizeof got, h), sizeof got);
    EXPECT_EQ(std::memcmp(got, &expect[3990], sizeof got), 0);
    // A write past the end leaves zeros in the gap.
    ASSERT_EQ(ArchiveSeek(h, 5000, 2), 0);
    // The data ends at 31000, so the three bytes go to 36000 and the member becomes 36003 long.
    ASSERT_EQ(ArchiveWrite("end", 1, 3, h), 3u);
    expect.resize(expect.size() + 5000, 0);
    expect.insert(expect.end(), {'e', 'n', 'd'});
    EXPECT_EQ(ArchiveClose(h), 0);

    // Read once through the archive that is still open and once after loading it from disk, so
    // that its entry in memory and the one in the file are both checked.
    EXPECT_EQ(ReadAll("data"), expect);
    Reopen();
    EXPECT_EQ(ReadAll("data", 333), expect);
    const ArchiveEntry* e = EntryNamed("data.q");
    // The directory entry must have grown with the data: 36003 pads to 36004, plus 4 is 36008.
    EXPECT_EQ(e->size, (expect.size() + 3) / 4 * 4 + 4);
}

// Random seeks, reads, writes, single bytes and reopens on a growing member, against a
// plain byte vector: every paging path (loads of several pages, growth, pages written out
// ahead of the offset, writes past the end) must agree with it.
TEST_F(ArchiveTest, RandomOperationsMatchAModel) {
    ArchiveBuilder b;
    // Sits in front of the growing member to show any write that lands too early. The growing
    // member comes last, since only there is its length unlimited.
    ASSERT_TRUE(b.Add("before", std::string_view("x")));
    ASSERT_TRUE(b.Add("m", Pattern(5000, 2), false));
    Open(b);
    std::vector<u8> model = Pattern(5000, 2);
    size_t pos = 0;
    // A fixed seed, so that a failing operation number can be reached again.
    platform::SeedRandom(99);
    auto big = [&](size_t n) {
        // Drawn in its own statement because the order in which two calls within one expression
        // run is not fixed, and the sequence must repeat. Two draws are joined to get values well
        // above 15 bits; n must not be 0.
        const size_t high = size_t(platform::Rand());
        return (high << 15 | size_t(platform::Rand())) % n;
    };
    ArchiveHandle h = ArchiveOpen("m", "r+");
    ASSERT_NE(h, nullptr);
    for (int op = 0; op < 3000; ++op) {
        SCOPED_TRACE(op);
        switch (platform::Rand() % 6) {
            case 0:
                // Up to 99 bytes past the end, so that later reads find nothing and later writes
                // leave a gap.
                pos = big(model.size() + 100);
                ASSERT_EQ(ArchiveSeek(h, long(pos), SEEK_SET), 0);
                break;
            case 1: {
                size_t n = big(20000);
                std::vector<u8> got(n);
                size_t k = ArchiveRead(got.data(), 1, n, h);
                size_t expect = pos < model.size() ? std::min(n, model.size() - pos) : 0;
                ASSERT_EQ(k, expect);
                ASSERT_TRUE(std::equal(got.begin(), got.begin() + long(k),
                                       model.begin() + long(std::min(pos, model.size()))));
                pos += k;
                // A short read moves the offset to one past the end, but not back if it was
                // already further out. With 5000 bytes, reading 20 at 4990 returns 10 and leaves
                // 5001; at 5050 it returns 0 and stays at 5050.
                if (k < n) pos = std::max(pos, model.size() + 1);
                break;
            }
            case 2:
            case 3: {
                // One write in four may reach nearly ten pages; the others stay below one.
                size_t n = big(platform::Rand() % 4 == 0 ? 40000 : 3000);
                std::vector<u8> data = Pattern(n, u32(op));
                ASSERT_EQ(ArchiveWrite(data.data(), 1, n, h), n);
                // The gap up to the offset is filled with zeros. This also applies right after a
                // read that hit the end: the offset is then one past the length, so the write
                // leaves one zero byte before its data.
                if (pos > model.size()) model.resize(pos, 0);
                if (pos + n > model.size()) model.resize(pos + n);
                std::copy(data.begin(), data.end(), model.begin() + long(pos));
                pos += n;
                break;
            }
            case 4: {
                int c = ArchiveGetc(h);
                ASSERT_EQ(c, pos < model.size() ? int(model[pos]) : -1);
                pos = pos < model.size() ? pos + 1 : std::max(pos, model.size() + 1);
                break;
            }
            default:
                // Closes and reopens about once in 60 operations, which makes the stream start
                // again from what was stored rather than from its loaded pages.
                if (platform::Rand() % 10 == 0) {
                    ASSERT_EQ(ArchiveClose(h), 0);
                    h = ArchiveOpen("m", "r+");
                    ASSERT_NE(h, nullptr);
                    pos = 0;
                }
                break;
        }
        ASSERT_EQ(ArchiveTell(h), long(pos));
        // The end test follows from the offset alone, so a seek past the end sets it as well,
        // unlike with stdio, and a seek back clears it.
        ASSERT_EQ(ArchiveEof(h) != 0, pos > model.size());
    }
    ASSERT_EQ(ArchiveClose(h), 0);
    Reopen();
    EXPECT_TRUE(ReadAll("m", 7777) == model);
    std::vector<u8> before = ReadAll("before");
    EXPECT_EQ(std::string(before.begin(), before.end()), "x");
}

// One stream per member; a closed handle is refused rather than treated as a FILE*.
TEST_F(ArchiveTest, HandlesAreCheckedOnEveryCall) {
    ArchiveBuilder b;
    ASSERT_TRUE(b.Add("one", std::string_view("1")));
    Open(b);
    ArchiveHandle h = ArchiveOpen("one", "r");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ArchiveOpen("one", "r"), nullptr);
    EXPECT_EQ(ArchiveClose(h), 0);
    // The handle's value is still the old one here, but it no longer stands for an open stream, so
    // each call must notice that before using it.
    EXPECT_EQ(ArchiveClose(h), EOF);
    EXPECT_EQ(ArchiveGetc(h), EOF);
    EXPECT_EQ(ArchiveClose(nullptr), EOF);
    // The close released the member, so it can be opened again.
    h = ArchiveOpen("one", "r");
    EXPECT_NE(h, nullptr);
    ArchiveClose(h);
}

// The API also works over a plain runtime file.
TEST_F(ArchiveTest, PlainFilesPassThrough) {
    std::string plain = TestFilePath(".txt");
    WriteFileBytes(plain, {'a', 'b', '\n', 'c'});
    std::FILE* f = std::fopen(plain.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[16];
    // Over a FILE* the calls behave as stdio does: Gets answers the buffer, and Ungetc really
    // pushes the character back, where an archive stream answers 0 and drops it.
    EXPECT_EQ(ArchiveGets(buf, sizeof buf, f), buf);
    EXPECT_STREQ(buf, "ab\n");
    EXPECT_EQ(ArchiveGetc(f), 'c');
    EXPECT_EQ(ArchiveUngetc('c', f), 'c');
    EXPECT_EQ(ArchiveGetc(f), 'c');
    EXPECT_EQ(ArchiveGetc(f), EOF);
    EXPECT_NE(ArchiveEof(f), 0);
    // This closes the FILE* itself; a further fclose would close it twice.
    EXPECT_EQ(ArchiveClose(f), 0);
    std::remove(plain.c_str());
}

TEST_F(ArchiveTest, BuilderIsDeterministicAndChecksItsInput) {
    auto make = [](ArchiveBuilder& b) {
        EXPECT_TRUE(b.Add("a.txt", std::string_view("alpha")));
        EXPECT_TRUE(b.Add("B.bin", Pattern(5000), false, 8192));
    };
    ArchiveBuilder x, y;
    make(x);
    make(y);
    EXPECT_EQ(x.Build(), y.Build());
    // Three directory entries of 280 bytes, the third being the end entry, then 12 bytes for
    // "alpha" (5 padded to 8, plus 4). The second member takes its full capacity of 8192, not the
    // 5004 its content needs: 9044 in all.
    EXPECT_EQ(x.Build().size(), 3u * 280 + 12 + 8192);

    ArchiveBuilder c;
    EXPECT_TRUE(c.Add("dup", std::string_view("1")));
    // Names are folded to lower case before they are compared, so this is the same member.
    EXPECT_FALSE(c.Add("DUP", std::string_view("2")));
    EXPECT_FALSE(c.Add("small", std::string_view("12345"), false, 8));  // needs 12
    // Exactly full: 8 bytes that need no padding, plus the trailer.
    EXPECT_TRUE(c.Add("fits", std::string_view("12345678"), false, 12));
    // With ".q" added, 257 characters become 259, the longest name accepted; one more is refused.
    EXPECT_FALSE(c.Add(std::string(258, 'n'), std::string_view("")));
    EXPECT_TRUE(c.Add(std::string(257, 'n'), std::string_view("")));
    EXPECT_FALSE(c.Add("", std::string_view("")));
}

// --- A malformed archive file -----------------------------------------------------------

class ArchiveFileTest : public ::testing::Test {
protected:
    // The archive is shut down before its file goes. A test may have deleted the file already, so
    // the result of the removal is ignored.
    void TearDown() override {
        ShutdownDataArchive();
        std::remove(path_.c_str());
    }
    // Set when the fixture is built, which is already within the running test, so the path can
    // carry the test's name. The tests write the file themselves.
    std::string path_ = TestFilePath(".dat");
};

// Makes one directory entry as it lies in the file. Each entry is enciphered on its own from the
// same initial counter, so entries made here can be joined in any order and number, including ones
// the builder would refuse.
std::vector<u8> EncipheredEntry(const std::string& name, u32 offset = 0, u32 size = 0) {
    ArchiveEntry e;
    e.name = name;
    e.offset = offset;
    e.size = size;
    std::vector<u8> raw(kArchiveEntrySize);
    EncodeArchiveEntry(e, raw.data());
    GostCipher cipher(kArchiveKey);
    GostCounterMode(cipher, kArchiveInitialCounter).Apply(raw.data(), raw.size());
    return raw;
}

// Each case differs from a valid directory in one way and must end in its own message. The cases
// run over one another without a shutdown between them, so each load also has to replace what the
// last one left.
TEST_F(ArchiveFileTest, MalformedDirectoriesAreErrorsNotCrashes) {
    ArchiveBuilder b;
    ASSERT_TRUE(b.Add("a", std::string_view("aaaa")));
    ASSERT_TRUE(b.Add("b", std::string_view("bbbb")));
    std::vector<u8> good = b.Build();

    std::vector<u8> noEnd;
    // Runs one past the limit, giving 3001 entries and no end entry.
    for (int i = 0; i <= kArchiveMaxEntries; ++i) {
        std::vector<u8> e = EncipheredEntry("m" + std::to_string(i) + ".q");
        noEnd.insert(noEnd.end(), e.begin(), e.end());
    }
    std::vector<u8> atLimit;
    for (int i = 0; i < kArchiveMaxEntries; ++i) {
        // Empty members at offsets 0 to 2999 share no bytes, so the overlap check has nothing to
        // object to.
        std::vector<u8> e = EncipheredEntry("m" + std::to_string(i) + ".q", u32(i));
        atLimit.insert(atLimit.end(), e.begin(), e.end());
    }
    std::vector<u8> end = EncipheredEntry(kArchiveEndName);
    atLimit.insert(atLimit.end(), end.begin(), end.end());
    // One byte of data per member, so that the highest offset, 2999, still lies within the file.
    // The end entry does not count towards the 3000.
    atLimit.resize(atLimit.size() + kArchiveMaxEntries, 0);

    std::vector<u8> unterminated = good;
    {
        // No zero byte anywhere in the entry, so the name has no terminator. It replaces the first
        // entry and leaves the rest of the good archive as it was.
        std::vector<u8> raw(kArchiveEntrySize, 'z');
        GostCipher cipher(kArchiveKey);
        GostCounterMode(cipher, kArchiveInitialCounter).Apply(raw.data(), raw.size());
        std::copy(raw.begin(), raw.end(), unterminated.begin());
    }
    // Member x.q covers bytes 0 to 7 and y.q bytes 4 to 7. The 8 data bytes added below keep both
    // inside the file, so that the overlap is the only thing wrong.
    std::vector<u8> overlap = EncipheredEntry("x.q", 0, 8);
    for (const std::vector<u8>& e : {EncipheredEntry("y.q", 4, 4), end}) {
        overlap.insert(overlap.end(), e.begin(), e.end());
    }
    overlap.resize(overlap.size() + 8, 0);
    // Claims 100 bytes, but the file ends right after the directory.
    std::vector<u8> pastEnd = EncipheredEntry("x.q", 0, 100);
    pastEnd.insert(pastEnd.end(), end.begin(), end.end());

    struct Case {
        const char* what;
        std::vector<u8> bytes;
        const char* message;  // empty: opens
    };
    const Case cases[] = {
        {"good", good, ""},
        {"empty file", {}, "cut short after 0 entries"},
        {"cut in the first entry", std::vector<u8>(good.begin(), good.begin() + 100),
         "cut short after 0 entries"},
        {"cut before the end entry", std::vector<u8>(good.begin(), good.begin() + 2 * 280),
         "cut short after 2 entries"},
        {"no end entry within 3000", noEnd, "no end entry within 3000 entries"},
        {"3000 members and the end entry", atLimit, ""},
        {"unterminated name", unterminated, "entry 0 has an unterminated name"},
        {"member past the end of the file", pastEnd, "member x.q runs past the end"},
        {"members sharing bytes", overlap, "members x.q and y.q overlap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(path_, c.bytes);
        const bool ok = InitDataArchive(path_.c_str());
        if (std::string(c.message).empty()) {
            EXPECT_TRUE(ok) << DataArchiveError();
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(DataArchiveError().find(c.message), std::string::npos) << DataArchiveError();
            EXPECT_NE(DataArchiveError().find(path_), std::string::npos);
            // The first case did open an archive with this member, so a failed load must not leave
            // the earlier one in use.
            EXPECT_EQ(ArchiveOpen("a", "r"), nullptr);
        }
    }
    // The last case failed: the archive object is still there to be asked, but holds no entries.
    EXPECT_EQ(GetDataArchive()->EntryCount(), 0);
    ShutdownDataArchive();
    std::remove(path_.c_str());
    EXPECT_FALSE(InitDataArchive(path_.c_str()));
    EXPECT_NE(DataArchiveError().find("cannot open the data archive"), std::string::npos);
    EXPECT_EQ(ArchiveOpen("a", "r"), nullptr);
}

// A trailer that disagrees with the stored size makes the member unreadable, not garbage.
TEST_F(ArchiveFileTest, CorruptTrailerRefusesTheOpen) {
    ArchiveBuilder b;
    ASSERT_TRUE(b.Add("a", std::string_view("0123456789")));
    ASSERT_TRUE(b.Add("b", std::string_view("ok")));
    // The data starts after three entries of 280 bytes, at 840. In counter mode a bit changed in
    // the file changes the same bit of the deciphered byte, so the stored length is no longer 10
    // and cannot match a size of 16.
    std::vector<u8> bytes = b.Build();
    // Flip a bit in the last byte of a's trailer (stored bytes 12..15).
    bytes[3 * 280 + 15] ^= 0x40;
    WriteFileBytes(path_, bytes);
    // The directory is intact, so the archive itself loads. The trailer is checked when a member
    // is opened, which confines the damage to "a" and leaves "b" usable.
    ASSERT_TRUE(InitDataArchive(path_.c_str()));
    EXPECT_EQ(ArchiveOpen("a", "r"), nullptr);
    ArchiveHandle h = ArchiveOpen("b", "r");
    EXPECT_NE(h, nullptr);
    ArchiveClose(h);
}

}  // namespace
