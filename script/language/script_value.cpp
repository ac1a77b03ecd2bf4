/*
 * Backs the script value types with one eight-row table: a type index picks its row, and lookups
 * by signature or keyword class scan the same rows, so their order must match ScriptType. The rest
 * converts between ints and decimal text.
 */
#include "script/language/script_value.h"

#include <charconv>

#include "script/language/token_codes.h"

namespace {

const TypeInfo kTypes[8] = {
    {"int", 'i', 4, TK_INT},  {"str", 's', 4, TK_STRING}, {"ust", 'q', 4, TK_USTRING},
    {"loc", 'c', 6, TK_LOC},  {"obj", 'o', 4, TK_OBJ},    {"lis", 'l', 4, TK_LIST},
    {"voi", 'v', 0, TK_VOID}, {"unk", 'u', 0, -1},
};

}  // namespace

const TypeInfo& GetTypeInfo(int type) {
    if (type < 0 || type > kTypeUnknown) return kTypes[kTypeUnknown];
    return kTypes[type];
}

u8 TypeFromSignature(char c) {
    for (u8 i = 0; i < 8; ++i) {
        if (kTypes[i].signature == c) return i;
    }
    return kTypeNone;
}

u8 TypeFromKeywordClass(int tokenClass) {
    for (u8 i = 0; i < 8; ++i) {
        if (kTypes[i].keywordClass >= 0 && kTypes[i].keywordClass == tokenClass) return i;
    }
    return kTypeNone;
}

char SignatureOfType(int type) {
    if (type < 0 || type > kTypeUnknown) return '?';
    return kTypes[type].signature;
}

int IntAsScriptText(s32 value, char (&out)[16]) {
    // The longest result, -2147483648, has 11 characters, so to_chars cannot run out of room and
    // the terminator fits.
    char* end = std::to_chars(out, out + sizeof out - 1, value).ptr;
    *end = 0;
    return static_cast<int>(end - out);
}

s32 ScriptStrToInt(const char* text) {
    const char* p = text;
    while (IsScriptBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Unsigned arithmetic lets overflow wrap without undefined behaviour: 4294967297 gives 1.
    u32 value = 0;
    while (*p >= '0' && *p <= '9')
        value = value * 10u + static_cast<u32>(*p++ - '0');
    return static_cast<s32>(negative ? 0u - value : value);
}
