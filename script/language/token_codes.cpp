/*
 * Maps token class numbers to their names and type keywords to their classes. Classes below
 * TR_FIRST read a fixed array, while trigger classes take a name derived from the trigger table,
 * so the two name sources meet at class 66.
 */
#include "script/language/token_codes.h"

#include <array>
#include <cctype>
#include <string>

#include "script/language/trigger_table.h"

namespace {

// Indexed by TokenClass, so the order must follow the enumeration; unused classes keep an empty
// string to hold their place.
const char* const kCodeClassNames[66] = {
    "",
    "",
    "SM_LPAREN",
    "SM_RPAREN",
    "SM_COMMA",
    "",
    "SM_SEMI",
    "SM_LBRACE",
    "SM_RBRACE",
    "SM_LBRACKET",
    "SM_RBRACKET",
    "OP_NOT",
    "OP_ADD",
    "OP_SUB",
    "OP_MUL",
    "OP_DIV",
    "OP_MOD",
    "OP_ISEQ",
    "OP_ISNEQ",
    "OP_LT",
    "OP_GT",
    "OP_LTEQ",
    "OP_GTEQ",
    "OP_ASSIGN",
    "OP_LOGAND",
    "OP_LOGOR",
    "OP_XOR",
    "OP_INC",
    "OP_DEC",
    "TK_INT",
    "TK_STRING",
    "TK_USTRING",
    "TK_LOC",
    "TK_OBJ",
    "TK_LIST",
    "TK_VOID",
    "T_OFFSET",
    "TK_IF",
    "TK_ELSE",
    "TK_ENDIF",
    "TK_WHILE",
    "TK_ENDWHILE",
    "TK_FOR",
    "TK_ENDFOR",
    "TK_CONTINUE",
    "TK_BREAK",
    "TK_GOTO",
    "TK_SWITCH",
    "TK_ENDSWITCH",
    "TK_CASE",
    "TK_DEFAULT",
    "TK_RETURN",
    "TK_FUNCTION",
    "TK_TRIGGER",
    "TK_MEMBER",
    "TK_INHERITS",
    "TK_FORWARD",
    "",
    "T_STR",
    "",
    "T_BYTE",
    "T_WORD",
    "T_DWORD",
    "",
    "",
    "T_ID",
};

// "TR_" and the upper-case trigger name, built once.
const std::array<std::string, kTriggerCount>& TriggerClassNames() {
    // Built on the first call and kept until the program ends, which keeps the c_str() pointers
    // handed out by TokenClassName valid.
    static const std::array<std::string, kTriggerCount> names = [] {
        std::array<std::string, kTriggerCount> out;
        for (int i = 0; i < kTriggerCount; ++i) {
            std::string n = "TR_";
            for (const char* p = GetTriggerInfo(i).name; *p; ++p) {
                // The cast matters because toupper is undefined for negative char values other
                // than EOF.
                n += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
            }
            out[i] = n;
        }
        return out;
    }();
    return names;
}

}  // namespace

const char* TokenClassName(int cls) {
    if (cls < 0 || cls >= kTokenClassCount) return "";
    if (cls < TR_FIRST) return kCodeClassNames[cls];
    // Trigger n has class 66 + n: class 89 is row 23, "use", and gives "TR_USE".
    return TriggerClassNames()[cls - TR_FIRST].c_str();
}

// The comparison is exact and case-sensitive, so "Int" gives -1.
int TypeKeywordClass(std::string_view word) {
    if (word == "int") return TK_INT;
    if (word == "string") return TK_STRING;
    if (word == "ustring") return TK_USTRING;
    if (word == "loc" || word == "location") return TK_LOC;
    if (word == "obj" || word == "object") return TK_OBJ;
    if (word == "list") return TK_LIST;
    if (word == "void") return TK_VOID;
    return -1;
}
