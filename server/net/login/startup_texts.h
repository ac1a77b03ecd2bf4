#pragma once
// The start-up texts: "login.txt" (the greeting sent at world entry), "update.txt" and the
// fifty tips "tip0.txt" to "tip49.txt", read from the data archive by the world load. A text
// keeps at most 64 KB (a longer file is cut and the log says so); an absent file leaves its
// record without a text, an empty one too.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

inline constexpr size_t kMaxStartupTextBytes = 64 * 1024;
inline constexpr int kStartupTextCount = 52;

// Reads at most `limit` bytes of the file at `path` into `out`; false when there is none.
using StartupTextReader =
    std::function<bool(const std::string& path, size_t limit, std::vector<u8>& out)>;

// (Re)loads every record through the reader; answers how many texts were loaded.
int LoadTextFiles(const StartupTextReader& read);
// The same through the data archive.
int LoadTextFiles();
// The loaded text of the record of that name (case ignored), or null.
const char* GetStartupText(const char* name);
// The record names and paths, in table order.
const char* StartupTextName(int index);
const char* StartupTextPath(int index);
