/*
 * Keeps numbered tables of script data, each column holding integers, text or wide text, and fills
 * them from tab-separated files. A load by file name reads the bytes whole and passes them to the
 * parser, which takes the column types from the first line, skips the second and stores each later
 * line as a row. Init fixes the shape and drops the old cells, so it comes before any store. Every
 * cell access then passes through At, which refuses a wrong position or column type. All callers
 * of ScriptArrays share one registry.
 */
#include "server/script_api/world/script_arrays.h"

#include <cstdio>
#include <string>

#include "core/file_layer.h"
#include "script/language/script_value.h"
#include "script/language/token_codes.h"
#include "script/runtime/script_list.h"
#include "server/world/objects/object_fields.h"

namespace {

// The data-file table's scripts directory.
constexpr int kScriptsDirectory = 49;

bool ValidSide(int n) {
    return n >= 1 && n <= ScriptArray::kMaxSide;
}

// The lines of a file: each up to its line feed, the line feed and a carriage return before
// it left out; a line longer than kArrayFileLineMax keeps its first kArrayFileLineMax
// characters. The last line counts only when it holds something.
class LineReader {
public:
    // Only a view is kept, so the bytes must outlive the reader and every line it hands out.
    explicit LineReader(std::string_view bytes) : rest_(bytes) {}
    bool Next(std::string_view& line) {
        if (rest_.empty()) return false;
        const size_t end = rest_.find('\n');
        line = rest_.substr(0, end);
        // Without another line feed the rest becomes empty and the next call ends the walk.
        // "a\r\n\nb" gives "a", an empty line and "b".
        rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
        // The carriage return goes before the cut, so it does not count towards the length limit.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kArrayFileLineMax) line = line.substr(0, kArrayFileLineMax);
        return true;
    }

private:
    std::string_view rest_;
};

// The fields of a line, split at every tab and carriage return (two separators side by side
// make an empty field).
class FieldReader {
public:
    explicit FieldReader(std::string_view line) : rest_(line), left_(true) {}
    bool Next(std::string_view& field) {
        // The flag, not an empty rest, ends the walk: "a\t" still owes an empty second field, and
        // an empty line gives one empty field.
        if (!left_) return false;
        const size_t end = rest_.find_first_of("\t\r");
        field = rest_.substr(0, end);
        if (end == std::string_view::npos) {
            left_ = false;
        } else {
            rest_ = rest_.substr(end + 1);
        }
        return true;
    }

private:
    std::string_view rest_;
    bool left_;
};

// A column type from a header word: the script language's type keyword, its index 0..6.
int TypeIndexOf(std::string_view word) {
    const int cls = TypeKeywordClass(word);
    return cls < 0 ? -1 : cls - TK_INT;
}

void StoreField(ScriptArray& array, int column, int row, std::string_view field) {
    // The view has no terminator of its own, and the conversions below need a C string.
    const std::string text(field);
    switch (array.ColumnTypeOf(column)) {
        case ScriptArray::kStringColumn:
            array.SetString(column, row, CStr(text.c_str()));
            break;
        case ScriptArray::kUStringColumn: {
            std::u16string units;
            DecodeHexUnits(text.data(), text.data() + text.size(), units);
            CUStr value;
            value = units.c_str();
            array.SetUString(column, row, value);
            break;
        }
        default:
            array.SetInt(column, row, ScriptStrToInt(text.c_str()));
            break;
    }
}

}  // namespace

// ---------------------------------------------------------------- ScriptArray

bool ScriptArray::Init(int width, int height, const std::vector<u8>& types) {
    if (!ValidSide(width) || !ValidSide(height)) return false;
    width_ = width;
    height_ = height;
    // Columns beyond the given types stay integer columns, as does any column whose type is
    // neither of the two text kinds; types beyond the width are ignored.
    types_.assign(static_cast<size_t>(width), kIntColumn);
    for (size_t i = 0; i < types_.size() && i < types.size(); ++i) {
        if (types[i] == kStringColumn || types[i] == kUStringColumn) types_[i] = types[i];
    }
    // Clearing first makes every cell new; a resize alone would carry old values into the new
    // shape.
    cells_.clear();
    cells_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    return true;
}

std::vector<u8> ScriptArray::TypesOfList(const CScriptList& list) {
    std::vector<u8> types;
    // Nodes past kMaxSide are ignored, since no array can be wider.
    for (const CScriptListNode* n = list.Head(); n && types.size() < kMaxSide; n = list.Next(n))
        types.push_back(n->tag == kTypeString    ? kStringColumn
                        : n->tag == kTypeUString ? kUStringColumn
                                                 : kIntColumn);
    return types;
}

int ScriptArray::ColumnTypeOf(int column) const {
    // An unknown column answers -1, which StoreField sends to SetInt, where At refuses it.
    return column >= 0 && column < width_ ? types_[static_cast<size_t>(column)] : -1;
}

const ScriptArray::Cell* ScriptArray::At(int column, int row, int type) const {
    // The range test must come first, because the column indexes types_ on the next line.
    if (column < 0 || column >= width_ || row < 0 || row >= height_) return nullptr;
    if (types_[static_cast<size_t>(column)] != type) return nullptr;
    // Cells lie row after row: with a width of 3, column 1 of row 2 is cell 2 * 3 + 1 = 7.
    return &cells_[static_cast<size_t>(row) * static_cast<size_t>(width_) +
                   static_cast<size_t>(column)];
}

ScriptArray::Cell* ScriptArray::At(int column, int row, int type) {
    return const_cast<Cell*>(static_cast<const ScriptArray*>(this)->At(column, row, type));
}

bool ScriptArray::SetInt(int column, int row, s32 value) {
    Cell* cell = At(column, row, kIntColumn);
    if (cell) cell->value = value;
    return cell != nullptr;
}

s32 ScriptArray::GetInt(int column, int row) const {
    const Cell* cell = At(column, row, kIntColumn);
    // A refused position or type reads as 0, just like a stored 0; ColumnTypeOf can tell a wrong
    // column apart.
    return cell ? cell->value : 0;
}

bool ScriptArray::SetString(int column, int row, const CStr& text) {
    Cell* cell = At(column, row, kStringColumn);
    if (!cell) return false;
    // The text is made on the first store and overwritten in place afterwards, so a pointer from
    // GetString sees later stores until Init drops the cells.
    if (!cell->text) cell->text = std::make_unique<CStr>("");
    *cell->text = text;
    return true;
}

const CStr* ScriptArray::GetString(int column, int row) const {
    const Cell* cell = At(column, row, kStringColumn);
    // Null means either a refused position or type, or a text cell never stored to.
    return cell ? cell->text.get() : nullptr;
}

bool ScriptArray::SetUString(int column, int row, const CUStr& text) {
    Cell* cell = At(column, row, kUStringColumn);
    if (!cell) return false;
    if (!cell->wide) cell->wide = std::make_unique<CUStr>();
    *cell->wide = text;
    return true;
}

const CUStr* ScriptArray::GetUString(int column, int row) const {
    const Cell* cell = At(column, row, kUStringColumn);
    return cell ? cell->wide.get() : nullptr;
}

// ---------------------------------------------------------------- registry

ScriptArray* ScriptArrayRegistry::Find(s32 number) {
    // An array that was created but never given a shape is found here too; FindInitialised filters
    // those out.
    auto it = arrays_.find(number);
    return it == arrays_.end() ? nullptr : &it->second;
}

const ScriptArray* ScriptArrayRegistry::FindInitialised(s32 number) const {
    auto it = arrays_.find(number);
    return it != arrays_.end() && it->second.IsInitialised() ? &it->second : nullptr;
}

ScriptArrayRegistry& ScriptArrays() {
    static ScriptArrayRegistry registry;
    return registry;
}

// ---------------------------------------------------------------- array files

bool LoadScriptArray(ScriptArrayRegistry& registry, s32 number, int width, int height,
                     std::string_view bytes) {
    LineReader lines(bytes);
    std::string_view line;
    std::vector<u8> types;
    int typeCount = 0;
    if (lines.Next(line)) {
        FieldReader fields(line);
        std::string_view word;
        while (typeCount < kArrayFileMaxTypes && fields.Next(word)) {
            const int index = TypeIndexOf(word);
            // The first unknown word ends the header: if the third of four words is unknown, two
            // types remain, and a width of 0 then becomes 2.
            if (index < 0) break;
            types.push_back(static_cast<u8>(index));
            ++typeCount;
        }
    }
    if (width <= 0) width = typeCount;
    if (height <= 0) {
        // Every line after the title is a row.
        int rows = 0;
        // Counting needs its own reader, as a reader only moves forward.
        LineReader count(bytes);
        for (int n = 0; count.Next(line); ++n) {
            // The count stops one above kMaxSide, enough for Init to refuse a file with too many
            // rows instead of cutting it short.
            if (n >= 2 && rows < ScriptArray::kMaxSide + 1) ++rows;
        }
        height = rows;
    }
    ScriptArray& array = registry.FindOrCreate(number);
    // Init checks both sides before it writes, so a refused size leaves an existing array of this
    // number unchanged.
    if (!array.Init(width, height, types)) return false;

    LineReader rows(bytes);
    // Passes over the type line and the title, the same two lines the row count leaves out.
    for (int skip = 0; skip < 2 && rows.Next(line); ++skip) {
    }
    // Surplus lines and fields are dropped; where the file has fewer, the remaining cells stay as
    // Init made them.
    for (int row = 0; row < height && rows.Next(line); ++row) {
        FieldReader fields(line);
        std::string_view field;
        for (int column = 0; column < width && fields.Next(field); ++column) {
            // An empty field stores nothing, so a text cell there still reads as null rather than
            // as an empty text.
            if (!field.empty()) StoreField(array, column, row, field);
        }
    }
    return true;
}

bool LoadScriptArrayFile(ScriptArrayRegistry& registry, s32 number, int width, int height,
                         const char* name, std::string* error) {
    ArchiveHandle file = name ? net_openfile(kScriptsDirectory, name, "rb") : nullptr;
    std::vector<u8> bytes;
    bool read = false;
    if (file) {
        // The size first: a file too large is not read at all.
        const bool sized = ArchiveSeek(file, 0, SEEK_END) == 0;
        // A failed seek counts as size -1, which the test below turns into a failed read.
        const long size = sized ? ArchiveTell(file) : -1;
        read = size >= 0 && static_cast<unsigned long>(size) <= kArrayFileMaxBytes &&
               ReadWholeArchiveFile(file, bytes);
        ArchiveClose(file);
    }
    if (!read) {
        // A null name, a file that does not open, one that is too large and a failed read all give
        // this message, and the registry is not touched.
        if (error)
            *error =
                std::string("initArrayFromFile: Unable to open file '") + (name ? name : "") + "'.";
        return false;
    }
    LoadScriptArray(registry, number, width, height,
                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return true;
}
