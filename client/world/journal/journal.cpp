/*
 * Keeps a bounded list of shown texts, copies lines to an optional log and redraws the attached
 * windows. AddLine and AddUnicodeLine take the same path: measure and append the entry, write it
 * if a log is open, then refresh the windows; AddText and AddUnicodeText stop after the append.
 * Windows hold raw pointers into the entry list, so code that drops entries must also correct
 * topEntry. The current speaker is separate shared state, used up by the next call that builds a
 * speaker line.
 */
#include "client/world/journal/journal.h"

#include <algorithm>

#include "client/data/client_settings.h"
#include "client/data/logs/client_log.h"
#include "client/data/text/fonts.h"
#include "client/data/text/unicode_fonts.h"
#include "client/data/text/ustr.h"

CJournal::~CJournal() {
    CloseLog();
}

// Searches by address, not by content, which works because list nodes do not move when others come
// or go. Null comes back both for the newest entry and for a pointer that is not in the list.
const JournalEntry* CJournal::Newer(const JournalEntry* entry) const {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (&*it != entry) continue;
        ++it;
        return it == entries_.end() ? nullptr : &*it;
    }
    return nullptr;
}

void CJournal::Append(JournalEntry entry) {
    if (entries_.size() >= kCapacity) {
        // Windows must move off the oldest entry before pop_front frees it, or their topEntry
        // would dangle. With 100 entries held, adding another sends such windows to the second
        // one.
        const JournalEntry* oldest = &entries_.front();
        const JournalEntry* next = Newer(oldest);
        for (JournalWindow* w : windows_)
            if (w->topEntry == oldest) w->topEntry = next;
        entries_.pop_front();
    }
    entries_.push_back(std::move(entry));
}

void CJournal::AddText(const std::string& text, int hue) {
    JournalEntry e;
    e.text = text;
    e.hue = hue;
    int width = 0;
    GetFontTable().MeasureText(kFont, text, width, e.height, e.baseline);
    Append(std::move(e));
}

void CJournal::AddUnicodeText(const std::u16string& text, int hue) {
    JournalEntry e;
    e.wideText = text;
    e.hue = hue;
    e.unicode = true;
    int width = 0;
    UnicodeMeasureText(e.wideText.c_str(), width, e.height, e.baseline);
    Append(std::move(e));
}

namespace {

// Splitting units by hand puts the low byte first on every host: 0x0041 is written as 41 00. The 4
// extra reserved bytes hold the two closing units.
void PutWide(std::FILE* f, const std::u16string& text) {
    std::string bytes;
    bytes.reserve(text.size() * 2 + 4);
    auto put = [&bytes](char16_t u) {
        bytes.push_back(char(u & 0xFF));
        bytes.push_back(char(u >> 8));
    };
    for (char16_t u : text)
        put(u);
    put(10);
    put(13);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
}

std::u16string Widen(const std::string& text) {
    std::u16string wide;
    wide.reserve(text.size());
    // Going through unsigned char prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (char c : text)
        wide.push_back(char16_t(static_cast<unsigned char>(c)));
    return wide;
}

}  // namespace

void CJournal::AddLine(const std::string& text, int hue) {
    if (suppress) return;
    AddText(text, hue);
    // Log() has to run before logWide_ is read, because opening the file is what sets it.
    if (std::FILE* f = Log()) {
        if (logWide_) {
            PutWide(f, Widen(text));
        } else {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fputc('\n', f);
        }
        std::fflush(f);
    }
    RefreshWindows();
}

void CJournal::AddUnicodeLine(const std::u16string& text, int hue) {
    if (suppress) return;
    AddUnicodeText(text, hue);
    if (std::FILE* f = Log()) {
        if (logWide_) {
            PutWide(f, text);
        } else {
            const std::string narrow = UStrToAscii(text.c_str());
            std::fwrite(narrow.data(), 1, narrow.size(), f);
            std::fputc('\n', f);
        }
        std::fflush(f);
    }
    RefreshWindows();
}

void CJournal::RefreshWindows() {
    // A window may close itself while it redraws: walk a copy.
    const std::vector<JournalWindow*> windows = windows_;
    for (JournalWindow* w : windows) {
        // A window removed by an earlier redraw may be gone, so its copied pointer is only
        // compared here, not followed.
        if (std::find(windows_.begin(), windows_.end(), w) == windows_.end()) continue;
        if (!w->held) w->ScrollToEnd();
        w->SyncThumb();
        w->DrawText();
    }
}

void CJournal::AddWindow(JournalWindow* window) {
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end())
        windows_.push_back(window);
}

void CJournal::RemoveWindow(JournalWindow* window) {
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
}

bool CJournal::LogIsWide() const {
    const ClientOptions& o = TheClientSettings().options;
    return o.journalSaveUnicode == 1 || (o.journalSaveUnicode == -1 && o.unicodeSpeech);
}

std::FILE* CJournal::Log() {
    if (logTried_) return log_;
    // Set before the name is checked, so an empty name or a failed open is remembered and the
    // error is logged once, not for every line. CloseLog clears it.
    logTried_ = true;
    const std::string& name = TheClientSettings().options.journalSaveFile;
    if (name.empty()) return nullptr;
    // The width is fixed at the open; a later option change cannot mix bytes and 16-bit units
    // until the log is reopened.
    logWide_ = LogIsWide();
    log_ = std::fopen(name.c_str(), "ab");
    if (!log_)
        LogClientError("journal", ("the journal log " + name + " does not open").c_str());
    return log_;
}

void CJournal::CloseLog() {
    if (log_) std::fclose(log_);
    log_ = nullptr;
    logTried_ = false;
}

void CJournal::Reset() {
    CloseLog();
    entries_.clear();
    // Clearing the list has freed the entries these pointers led to; the windows themselves stay
    // attached.
    for (JournalWindow* w : windows_)
        w->topEntry = nullptr;
    suppress = false;
}

CJournal& TheJournal() {
    static CJournal journal;
    return journal;
}

BarkSpeaker& TheBarkSpeaker() {
    static BarkSpeaker speaker;
    return speaker;
}

namespace {

// The journal prefix of the current speaker, which returns to kPlain.
std::string TakeSpeakerPrefix() {
    BarkSpeaker& s = TheBarkSpeaker();
    std::string prefix = s.mode == BarkSpeaker::kNamed   ? s.name + ": "
                         : s.mode == BarkSpeaker::kLabel ? "You see: "
                                                         : std::string();
    // The prefix serves one text: with kNamed and the name "Guard", "Halt" becomes "Guard: Halt",
    // and the next text is plain unless a speaker is set again.
    s.mode = BarkSpeaker::kPlain;
    s.name.clear();
    return prefix;
}

}  // namespace

std::string TakeSpeakerLine(const std::string& text) {
    return TakeSpeakerPrefix() + text;
}

std::u16string TakeUnicodeSpeakerLine(const std::u16string& text) {
    const std::string prefix = TakeSpeakerPrefix();
    std::u16string line;
    for (unsigned char c : prefix)
        line.push_back(char16_t(c));
    return line + text;
}
