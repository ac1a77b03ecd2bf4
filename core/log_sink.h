#pragma once
// The server's log: every notable event is reported with the acting player, a source tag
// ("timing", "badness", "godmode", ...), a severity tag ("error", "misc", "panic", "timing")
// and a message. The sink writes its entries to the output set on it: the game sets its log
// file (core/log_file.h); a program that sets none writes nothing.
//
// Work that may log without end (a script's handler run, with the handlers it starts, may
// call a refused builtin a million times) opens a fold around itself. While it is open:
// - an entry logged with LogRepeating names its site (a fixed text for the call that logs
//   it): the first entry of a site is written, the ones after it are only counted;
// - at most kMaxEntriesPerFold entries are written in all; the rest are only counted.
// Closing the fold writes one entry per site that came again ("N more like this in <the
// work>: <the first message>") and one for the entries held back past the bound. So one run
// of work writes a bounded number of lines whatever it does. Folds nest; the outermost
// counts.
//
// A larger piece of work that runs many such runs (a world tick, which may run a thousand
// handlers) opens a bound on them as well: while it is open, at most
// kMaxFoldedEntriesPerBound of the entries the folds write (their own and their closing
// lines) are written in all, the rest only counted, and closing the bound writes one entry
// counting them. So a tick's handlers cannot push the log's history out, however many log at
// their fold's bound; the server's own entries are not bounded so.
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

// The most entries one fold writes before its end.
inline constexpr int kMaxEntriesPerFold = 64;
// The most sites one fold tells apart; the entries of further sites count as plain entries.
inline constexpr size_t kMaxFoldSites = 64;
// The most entries the folds within one bound write.
inline constexpr int kMaxFoldedEntriesPerBound = 256;

// One entry as handed to the output. The texts are only valid during the call.
struct LogEntryView {
    u32 playerNumber;
    u8 playerSlot;
    u32 serial;
    const char* actorName;
    const char* source;
    const char* severity;
    const char* message;
};

// Where the entries are written.
class LogOutput {
public:
    virtual ~LogOutput() = default;
    virtual void Write(const LogEntryView& entry) = 0;
    // The server has started: the entries written so far are its start-up entries.
    virtual void EndStartup() = 0;
};

class LogSink {
public:
    // Hands an entry to the output (when set); answers 0. Entries about a player pass two
    // numbers that identify the acting player, the actor's serial and name; system entries pass
    // 0, 0, 0 and an empty name. Null texts are taken as empty.
    int Log(u32 playerNumber, u8 playerSlot, u32 serial, const char* actorName, const char* source,
            const char* severity, const char* message);
    // The same for an entry that a call may make again and again: within a fold only the
    // first of its site is written (see above); outside one, as Log.
    int LogRepeating(const char* site, u32 playerNumber, u8 playerSlot, u32 serial,
                     const char* actorName, const char* source, const char* severity,
                     const char* message);

    void OpenFold();
    // Whether the open fold holds back anything (CloseFold then writes its lines).
    bool FoldHeldBack() const { return foldPending_; }
    // Closes a fold; the outermost writes its lines with the source tag given, each naming
    // the work (the context, such as: the run of trigger use of "door" on object 7).
    void CloseFold(const char* source, std::string_view context);

    // Opens a bound on what the folds within it write; bounds nest, the outermost counts.
    void OpenBound();
    // Closes a bound; the outermost writes, when it held anything back, one entry with the
    // source given, naming the work ("the world tick").
    void CloseBound(const char* source, std::string_view work);

    // The server has started (see LogOutput::EndStartup).
    void EndStartup();

    void SetEnabled(bool value) { enabled_ = value; }
    bool IsEnabled() const { return enabled_; }

    // Sets where the entries are written (null: nowhere); returns the previous output. The
    // caller keeps it alive while set.
    LogOutput* SetOutput(LogOutput* output);

private:
    struct FoldSite {
        const char* site;
        u32 playerNumber;
        u8 playerSlot;
        u32 serial;
        std::string actorName, source, severity, message;  // of its first entry
        bool written;  // its first entry was (not held back by the bound)
        u64 repeats;   // entries after the first
    };
    // Hands the entry to the output, the message cut to kMaxLogMessageBytes.
    void Emit(u32 playerNumber, u8 playerSlot, u32 serial, const char* actorName,
              const char* source, const char* severity, const char* message);
    // Whether an open bound lets a fold's entry through (counting it either way); true when
    // none is open.
    bool BoundAdmits();

    bool enabled_ = true;
    LogOutput* output_ = nullptr;
    int foldDepth_ = 0;
    int foldWritten_ = 0;
    u64 foldHeld_ = 0;          // plain entries past the bound
    bool foldPending_ = false;  // something held back: CloseFold has lines to write
    std::vector<FoldSite> foldSites_;
    int boundDepth_ = 0;
    int boundWritten_ = 0;
    u64 boundHeld_ = 0;
};

// The one log of the server (server thread only).
LogSink& GetLogSink();
