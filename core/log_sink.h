#pragma once
// The server's log: every notable event is reported with the acting player, a source tag
// ("timing", "badness", "godmode", ...), a severity tag ("error", "misc", "panic", "timing")
// and a message. The sink writes its entries to the output set on it: the game sets its log
// file (core/log_file.h); a program that sets none writes nothing.
#include "platform/types.h"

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
};

class LogSink {
public:
    // Hands an entry to the output (when set); answers 0. Entries about a player pass two
    // numbers that identify the acting player, the actor's serial and name; system entries pass
    // 0, 0, 0 and an empty name. Null texts are taken as empty.
    int Log(u32 playerNumber, u8 playerSlot, u32 serial, const char* actorName, const char* source,
            const char* severity, const char* message);

    void SetEnabled(bool value) { enabled_ = value; }
    bool IsEnabled() const { return enabled_; }

    // Sets where the entries are written (null: nowhere); returns the previous output. The
    // caller keeps it alive while set.
    LogOutput* SetOutput(LogOutput* output);

private:
    bool enabled_ = true;
    LogOutput* output_ = nullptr;
};

// The one log of the server (server thread only).
LogSink& GetLogSink();

// The print mask read from the environment variable "printl" (a decimal number): the bits
// 0x3FF0 select kinds of output and the low four bits a level. Nothing reads it in this
// build.
struct PrintMask {
    int mask = 0;
    int level = 0;
    int third = 4;

    // Reads the variable "printl" from the environment.
    PrintMask();
    // The same from a given text; null stands for an unset variable.
    explicit PrintMask(const char* text);
};

const PrintMask& GetPrintMask();
