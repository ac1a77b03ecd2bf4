#pragma once
// Script arrays: two-dimensional tables that scripts keep by a number of their choosing, with
// typed columns (integer, string or ustring cells). They live for the whole run of the server,
// shared by every script, until a script deletes them; nothing saves them. Scripts fill them
// cell by cell, from a list, or from a tab-separated data file of the scripts directory:
//
//   line 1   the column types: type keywords of the script language, separated by tabs (the
//            first word that is none ends them; at most 256 are read)
//   line 2   a title line, never read (column names for the reader of the file)
//   line 3.. one row each: fields separated by tabs; an empty field leaves its cell as it
//            was; an integer cell reads the field's decimal value, a string cell the text, a
//            ustring cell groups of four hex digits, one UTF-16 unit each, up to the
//            first space (as the save writes wide text; a group cut short ends it)
//
// Lines are read up to 4,095 characters (the rest of a longer line is skipped); a carriage
// return before the line feed is no part of the line.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/cstr.h"
#include "core/custr.h"
#include "platform/types.h"

class CScriptList;

class ScriptArray {
public:
    static constexpr int kMaxSide = 1024;
    // A column's cells: integers, strings or ustrings (every other type is an integer column).
    enum ColumnType : u8 { kIntColumn = 0, kStringColumn = 1, kUStringColumn = 2 };

    bool IsInitialised() const { return width_ > 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // A new block of zeroed cells, the old one freed: column i takes its type from types[i]
    // (missing entries: integer). False, and nothing changes, for a side outside 1..1024.
    bool Init(int width, int height, const std::vector<u8>& types);
    // The column types from the type tags of a list's items, as Init takes them.
    static std::vector<u8> TypesOfList(const CScriptList& list);
    // The column's type; -1 outside the array.
    int ColumnTypeOf(int column) const;

    // Cell access: false (or the empty answer) outside the array or for a column of another
    // type. A string cell holds nothing until its first store, and reads empty until then.
    bool SetInt(int column, int row, s32 value);
    s32 GetInt(int column, int row) const;
    bool SetString(int column, int row, const CStr& text);
    const CStr* GetString(int column, int row) const;
    bool SetUString(int column, int row, const CUStr& text);
    const CUStr* GetUString(int column, int row) const;

private:
    struct Cell {
        s32 value = 0;
        std::unique_ptr<CStr> text;
        std::unique_ptr<CUStr> wide;
    };
    Cell* At(int column, int row, int type);
    const Cell* At(int column, int row, int type) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<u8> types_;
    std::vector<Cell> cells_;
};

class ScriptArrayRegistry {
public:
    // The array of the number, registered (empty, not initialised) when it was not.
    ScriptArray& FindOrCreate(s32 number) { return arrays_[number]; }
    // The array of the number, or null.
    ScriptArray* Find(s32 number);
    // The array initialised under the number, or null.
    const ScriptArray* FindInitialised(s32 number) const;
    // Frees the array and forgets the number.
    void Remove(s32 number) { arrays_.erase(number); }
    void Clear() { arrays_.clear(); }
    size_t Count() const { return arrays_.size(); }

private:
    std::map<s32, ScriptArray> arrays_;
};

// The server's arrays.
ScriptArrayRegistry& ScriptArrays();

// The longest line an array file has read (the rest of a longer line is skipped).
constexpr size_t kArrayFileLineMax = 4095;
// The most column types its first line gives.
constexpr int kArrayFileMaxTypes = 256;
// The largest array file read: a larger one reads as unreadable.
constexpr size_t kArrayFileMaxBytes = 16u << 20;

// Builds the array of the number from an array file's bytes: a width or height of 0 or less
// is taken from the file (the number of column types; the number of rows after the title).
// False when the sides so found are outside 1..1024: the number is then registered and the
// array as it was.
bool LoadScriptArray(ScriptArrayRegistry& registry, s32 number, int width, int height,
                     std::string_view bytes);
// Reads the named file of the scripts directory (through the data archive) into the array of
// the number. False, the array untouched, when it cannot be read (or is over
// kArrayFileMaxBytes); `error` (may be null) then names the file.
bool LoadScriptArrayFile(ScriptArrayRegistry& registry, s32 number, int width, int height,
                         const char* name, std::string* error);