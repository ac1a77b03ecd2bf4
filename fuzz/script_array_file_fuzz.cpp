// Fuzz target: the script array file reader (initArrayFromFile), on arbitrary bytes and
// arbitrary sides: the array it makes stays within its bounds, and every cell reads back as
// its column's type within the length a line allows.
//
// Input: a byte for the width and one for the height asked for (even: 0, taken from the file;
// odd: the byte times 5, reaching past the 1,024 allowed), then the file's bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/custr.h"
#include "server/script_api/world/script_arrays.h"
#include "tools/content_builder/script_array_content.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

int Side(uint8_t b) {
    return b % 2 ? b * 5 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::string_view file(reinterpret_cast<const char*>(data + 2), size - 2);
    ScriptArrayRegistry registry;
    const bool loaded = LoadScriptArray(registry, 1, Side(data[0]), Side(data[1]), file);
    const ScriptArray* a = registry.FindInitialised(1);
    Check(loaded == (a != nullptr));
    if (!a) return 0;
    Check(a->Width() >= 1 && a->Width() <= ScriptArray::kMaxSide);
    Check(a->Height() >= 1 && a->Height() <= ScriptArray::kMaxSide);
    for (int row = 0; row < a->Height(); ++row) {
        for (int column = 0; column < a->Width(); ++column) {
            switch (a->ColumnTypeOf(column)) {
                case ScriptArray::kStringColumn:
                    if (const CStr* s = a->GetString(column, row))
                        Check(s->GetLength() <= static_cast<int>(kArrayFileLineMax));
                    Check(a->GetInt(column, row) == 0);
                    break;
                case ScriptArray::kUStringColumn:
                    if (const CUStr* q = a->GetUString(column, row))
                        Check(q->GetLength() <= static_cast<int>(kArrayFileLineMax / 4));
                    Check(a->GetString(column, row) == nullptr);
                    break;
                default:
                    Check(a->ColumnTypeOf(column) == ScriptArray::kIntColumn);
                    Check(a->GetString(column, row) == nullptr);
                    a->GetInt(column, row);
            }
        }
    }
    Check(a->ColumnTypeOf(a->Width()) == -1);
    return 0;
}

// Seeds: array files as the content builder writes them, with sides from the file and asked
// for, and one with CRLF line ends.
extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    ScriptArraySource loot;
    loot.types = {"int", "string", "ustring"};
    loot.title = "graphic\tname\tsaid";
    loot.rows = {{"3821", "coins", "A handful of coins."}, {"7154", "ingots", ""}, {"4155"}};
    ScriptArraySource wide;
    wide.types = {"location", "obj", "list", "void", "int"};
    wide.title = "";
    wide.rows = {{"1", "2", "3", "4", "5"}, {"", "", "", "", "-7"}};
    for (const ScriptArraySource* source : {&loot, &wide}) {
        const std::string file = WriteScriptArrayFile(*source);
        std::string crlf;
        for (char c : file)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        for (const std::string& text : {file, crlf}) {
            for (const std::string& sides : {std::string(2, '\0'), std::string("\x01\x01", 2)}) {
                const std::string seed = sides + text;
                emit(reinterpret_cast<const u8*>(seed.data()), seed.size());
            }
        }
    }
}

extern "C" bool ZqFuzzSeedParses(const u8* data, size_t size) {
    if (size < 2) return false;
    ScriptArrayRegistry registry;
    return LoadScriptArray(registry, 1, Side(data[0]), Side(data[1]),
                           std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
}
