/*
 * Keeps a fixed table of named texts and fills it through a reader function, by default one that
 * reads the data archive. The table is built at first use; after that, loading changes only the
 * texts, not the names, paths or order. A load drops the old text of each record, so a pointer
 * from GetStartupText holds only until the next load.
 */
#include "server/net/login/startup_texts.h"

#include <memory>

#include "core/archive.h"
#include "core/cstr.h"
#include "core/log_sink.h"

namespace {

struct StartupText {
    std::string name;
    std::string path;
    std::unique_ptr<std::string> text;  // null: not loaded
};

std::vector<StartupText>& Table() {
    static std::vector<StartupText> table = [] {
        std::vector<StartupText> t;
        t.push_back({"login.txt", "../.rundir/login.txt", nullptr});
        t.push_back({"update.txt", "../.rundir/update.txt", nullptr});
        // Tip i lands at index i + 2: "tip0.txt" at 2 and "tip49.txt" at 51. The table thus has
        // exactly kStartupTextCount records, which the index checks of StartupTextName and
        // StartupTextPath rely on.
        for (int i = 0; i < kStartupTextCount - 2; ++i) {
            const std::string name = "tip" + std::to_string(i) + ".txt";
            t.push_back({name, "../.rundir/tips/" + name, nullptr});
        }
        return t;
    }();
    return table;
}

bool ReadArchiveBounded(const std::string& path, size_t limit, std::vector<u8>& out) {
    out.clear();
    ArchiveHandle handle = ArchiveOpen(path.c_str(), "rb");
    if (!handle) return false;
    u8 chunk[4096];
    while (out.size() < limit) {
        // The last request shrinks to what the limit leaves: for 65,537 bytes, sixteen full chunks
        // are followed by a request for 1 byte.
        const size_t want = limit - out.size() < sizeof chunk ? limit - out.size() : sizeof chunk;
        const size_t got = ArchiveRead(chunk, 1, want, handle);
        // A read of 0 bytes ends the loop whatever its cause, and what arrived before it is kept.
        if (got == 0) break;
        out.insert(out.end(), chunk, chunk + got);
    }
    ArchiveClose(handle);
    return true;
}

}  // namespace

int LoadTextFiles(const StartupTextReader& read) {
    int loaded = 0;
    std::vector<u8> bytes;
    for (StartupText& record : Table()) {
        // Dropped before the read, so a file that has since disappeared does not leave its old
        // text behind.
        record.text.reset();
        // One byte past the limit tells a file that is too long.
        if (!read(record.path, kMaxStartupTextBytes + 1, bytes) || bytes.empty()) continue;
        // A file of exactly 65,536 bytes passes uncut; the one extra byte asked for above is what
        // brings a longer file here.
        if (bytes.size() > kMaxStartupTextBytes) {
            bytes.resize(kMaxStartupTextBytes);
            const std::string message = record.path + " is longer than " +
                                        std::to_string(kMaxStartupTextBytes) +
                                        " bytes: the rest is not read";
            GetLogSink().Log(0, 0, 0, "", "load", "error", message.c_str());
        }
        record.text = std::make_unique<std::string>(bytes.begin(), bytes.end());
        ++loaded;
    }
    return loaded;
}

int LoadTextFiles() {
    return LoadTextFiles(ReadArchiveBounded);
}

// Null covers both an unknown name and a known record whose text is not loaded.
const char* GetStartupText(const char* name) {
    if (!name) return nullptr;
    for (const StartupText& record : Table()) {
        if (StrCompareNoCase(record.name.c_str(), name) == 0)
            return record.text ? record.text->c_str() : nullptr;
    }
    return nullptr;
}

const char* StartupTextName(int index) {
    return index >= 0 && index < kStartupTextCount ? Table()[index].name.c_str() : nullptr;
}

const char* StartupTextPath(int index) {
    return index >= 0 && index < kStartupTextCount ? Table()[index].path.c_str() : nullptr;
}
