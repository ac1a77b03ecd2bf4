// Operator, assignment and list-subscript builtins.
#include <cstdio>

#include "script/builtins/language_builtins.h"
#include "script/language/script_value.h"
#include "script/runtime/script_list.h"

namespace {

// Wrapping arithmetic: computed in unsigned so that overflow is defined.
s32 Wrap(u32 v) {
    // For example 2147483647 + 1 is 2147483648 in unsigned and comes back as -2147483648.
    return static_cast<s32>(v);
}

void OprNull(BuiltinCall& c) {
    c.SetInt(c.Int(0));
}
void OprNot(BuiltinCall& c) {
    c.SetInt(c.Int(0) == 0);
}
void OprPlus(BuiltinCall& c) {
    c.SetInt(Wrap(static_cast<u32>(c.Int(0)) + static_cast<u32>(c.Int(1))));
}
void OprMinus(BuiltinCall& c) {
    c.SetInt(Wrap(static_cast<u32>(c.Int(0)) - static_cast<u32>(c.Int(1))));
}
void OprMult(BuiltinCall& c) {
    c.SetInt(Wrap(static_cast<u32>(c.Int(0)) * static_cast<u32>(c.Int(1))));
}
void OprDiv(BuiltinCall& c) {
    // Ordinary quotients round toward zero: -7 by 2 gives -3, and OprMod gives the matching
    // remainder -1.
    c.SetInt(ScriptDiv(c.Int(0), c.Int(1)));
}
void OprMod(BuiltinCall& c) {
    c.SetInt(ScriptMod(c.Int(0), c.Int(1)));
}
void OprAnd(BuiltinCall& c) {
    // Any nonzero operand counts as true and the answer is 0 or 1, so 6 and 3 give 1.
    c.SetInt(c.Int(0) != 0 && c.Int(1) != 0);
}
void OprOr(BuiltinCall& c) {
    c.SetInt(c.Int(0) != 0 || c.Int(1) != 0);
}
void OprXor(BuiltinCall& c) {
    // Works on the bits, unlike OprAnd and OprOr: 6 and 3 give 5, not a truth value.
    c.SetInt(c.Int(0) ^ c.Int(1));
}
// Also bound to the object form "ioo", where the two values compared are the objects' integer
// values.
void OprEquiv(BuiltinCall& c) {
    c.SetInt(c.Int(0) == c.Int(1));
}
void OprNEquiv(BuiltinCall& c) {
    c.SetInt(c.Int(0) != c.Int(1));
}
void OprGt(BuiltinCall& c) {
    c.SetInt(c.Int(0) > c.Int(1));
}
void OprLt(BuiltinCall& c) {
    c.SetInt(c.Int(0) < c.Int(1));
}
void OprGtEq(BuiltinCall& c) {
    c.SetInt(c.Int(0) >= c.Int(1));
}
void OprLtEq(BuiltinCall& c) {
    c.SetInt(c.Int(0) <= c.Int(1));
}
void OprInc(BuiltinCall& c) {
    // Written back into the script's variable, with no result set; the largest value steps to the
    // smallest.
    c.IntRef(0) = Wrap(static_cast<u32>(c.Int(0)) + 1u);
}
void OprDec(BuiltinCall& c) {
    c.IntRef(0) = Wrap(static_cast<u32>(c.Int(0)) - 1u);
}
void OprEquivLoc(BuiltinCall& c) {
    c.SetInt(c.Loc(0).EqualsXY(c.Loc(1)));
}
void OprNEquivLoc(BuiltinCall& c) {
    // Negates the very test OprEquivLoc uses, so the two always disagree about a pair of
    // locations.
    c.SetInt(!c.Loc(0).EqualsXY(c.Loc(1)));
}
void ObjToInt(BuiltinCall& c) {
    c.SetInt(c.Int(0));
}

void AssignInt(BuiltinCall& c) {
    c.IntRef(0) = c.Int(1);
}
void AssignStr(BuiltinCall& c) {
    // Compares the addresses, not the texts: assigning a string to itself is skipped.
    if (c.Arg(0).s != c.Arg(1).s) c.Str(0) = c.Str(1);
}
void AssignUst(BuiltinCall& c) {
    if (c.Arg(0).q != c.Arg(1).q) c.UStr(0) = c.UStr(1);
}
void AssignLoc(BuiltinCall& c) {
    c.Loc(0) = c.Loc(1);
}
void AssignList(BuiltinCall& c) {
    // Must come before Clear: with the same list on both sides, clearing the target would empty
    // the source before it is copied.
    if (c.Arg(0).l == c.Arg(1).l) return;
    // AppendCopyOf adds to what is there, so the old items have to go first for this to be an
    // assignment.
    c.List(0).Clear();
    c.List(0).AppendCopyOf(c.List(1));
}
void AssignLocInt(BuiltinCall& c) {
    c.Loc(0).Set(c.Int(1), c.Int(2), c.Int(3));
}
void AssignIntStr(BuiltinCall& c) {
    // Uses the same conversion as the strtoi builtin, so both read a text alike.
    c.IntRef(0) = ScriptStrToInt(c.Str(1).CText());
}
// Numbers become text as "%d" writes them: the strings' own assignment of an int.
void AssignStrInt(BuiltinCall& c) {
    c.Str(0) = c.Int(1);
}
void AssignUstInt(BuiltinCall& c) {
    c.UStr(0) = c.Int(1);
}

void OprListList(BuiltinCall& c) {
    // Made before the lookup so that a missing or wrongly typed item still yields a list, an empty
    // one, rather than null.
    auto* out = new CScriptList();
    if (CScriptListNode* n = GetListItemOfType(c.List(0), c.Int(1), kTypeList))
        out->AppendCopyOf(*n->value.l);
    // The handler does not keep or delete the new list; it is handed to the call.
    c.SetList(out);
}
void OprListInt(BuiltinCall& c) {
    // The record's result letter tells the two bindings apart: "oli" asks for an object item and
    // "ili" for an int. An int item read through "oli" therefore fails the tag check and gives 0.
    const u8 tag = BuiltinResultChar(c.record) == 'o' ? kTypeObject : kTypeInt;
    CScriptListNode* n = GetListItemOfType(c.List(0), c.Int(1), tag);
    c.SetInt(n ? n->value.i : 0);
}
void OprListStr(BuiltinCall& c) {
    // When the lookup fails nothing is assigned, and the result string stays as the call supplied
    // it.
    if (CScriptListNode* n = GetListItemOfType(c.List(0), c.Int(1), kTypeString))
        c.ResultString() = *n->value.s;
}
void OprListUst(BuiltinCall& c) {
    if (CScriptListNode* n = GetListItemOfType(c.List(0), c.Int(1), kTypeUString))
        c.ResultUString() = *n->value.q;
}
void OprListLoc(BuiltinCall& c) {
    CScriptListNode* n = GetListItemOfType(c.List(0), c.Int(1), kTypeLocation);
    // A failed lookup still sets a result, the location (-1, -1, 0).
    c.SetLocation(n ? *n->value.c : Location(-1, -1, 0));
}

// In a signature the first letter is the result and the rest are the arguments, so "ili" takes a
// list and an int and gives an int. Capital letters mark arguments the handler writes to, but
// lists stay lowercase even when changed, as in assignlist. The six oprlist rows differ only in
// their result letter.
constexpr BuiltinBinding kBindings[] = {
    {"oprnull", "ii", OprNull},
    {"oprplus", "iii", OprPlus},
    {"oprminus", "iii", OprMinus},
    {"oprmult", "iii", OprMult},
    {"oprdiv", "iii", OprDiv},
    {"oprand", "iii", OprAnd},
    {"opror", "iii", OprOr},
    {"oprxor", "iii", OprXor},
    {"oprequiv", "iii", OprEquiv},
    {"oprnequiv", "iii", OprNEquiv},
    {"oprgt", "iii", OprGt},
    {"oprlt", "iii", OprLt},
    {"oprmod", "iii", OprMod},
    {"oprgteq", "iii", OprGtEq},
    {"oprlteq", "iii", OprLtEq},
    {"oprnot", "ii", OprNot},
    {"oprlist", "lli", OprListList},
    {"oprlist", "ili", OprListInt},
    {"oprlist", "sli", OprListStr},
    {"oprlist", "qli", OprListUst},
    {"oprlist", "cli", OprListLoc},
    {"oprlist", "oli", OprListInt},
    {"oprinc", "vI", OprInc},
    {"oprdec", "vI", OprDec},
    {"oprequiv", "icc", OprEquivLoc},
    {"oprequiv", "ioo", OprEquiv},
    {"oprnequiv", "icc", OprNEquivLoc},
    {"oprnequiv", "ioo", OprNEquiv},
    {"assignint", "vIi", AssignInt},
    {"assignstr", "vSs", AssignStr},
    {"assignust", "vQq", AssignUst},
    {"assignobj", "vOo", AssignInt},
    {"assignloc", "vCc", AssignLoc},
    {"assignlist", "vll", AssignList},
    {"assignintstr", "vIs", AssignIntStr},
    {"assignstrint", "vSi", AssignStrInt},
    {"assignustint", "vQi", AssignUstInt},
    {"assignlocint", "vCiii", AssignLocInt},
    {"objtoint", "io", ObjToInt},
    {"copylist", "vll", AssignList},
    {"copyList", "vll", AssignList},
};

}  // namespace

std::span<const BuiltinBinding> OperatorBuiltins() {
    // The span views a constant array that lives as long as the program, so callers may keep it.
    return kBindings;
}
