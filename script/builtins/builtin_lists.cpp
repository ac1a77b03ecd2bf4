// The list builtins: appending, inserting, replacing and removing items, counting, searching,
// concatenating and sorting.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "script/builtins/language_builtins.h"
#include "script/language/script_value.h"
#include "script/runtime/script_list.h"
#include "script/runtime/script_world_link.h"

namespace {

std::string PastTheEnd(const char* builtin, s32 index, const CScriptList& list) {
    return std::string(builtin) + ": index " + std::to_string(index) + " outside a list of " +
           std::to_string(list.Count()) + " items";
}

void ListAppend(BuiltinCall& c) {
    c.List(0).Append(TypeOfArg(c.Arg(1)), ValueOfArg(c.Arg(1)));
}
void ListPrepend(BuiltinCall& c) {
    c.List(0).Prepend(TypeOfArg(c.Arg(1)), ValueOfArg(c.Arg(1)));
}
// A negative index of insert and removeItem means the front of the list; other builtins
// refuse negative indexes.
void ListInsert(BuiltinCall& c) {
    const s32 index = c.Int(2);
    if (index > c.List(0).Count()) {
        c.host.Stop(PastTheEnd("insert", index, c.List(0)));
        return;
    }
    c.List(0).InsertAt(TypeOfArg(c.Arg(1)), ValueOfArg(c.Arg(1)), index);
}
void ListSetItem(BuiltinCall& c) {
    const s32 index = c.Int(2);
    CScriptList& list = c.List(0);
    if (index < 0 || index > list.Count()) {
        c.host.Stop(PastTheEnd("setItem", index, list));
        return;
    }
    // The value may be an item of this very list: insert the copy before removing. A copy
    // the list cannot take leaves the list as it was.
    const s32 before = list.Count();
    list.InsertAt(TypeOfArg(c.Arg(1)), ValueOfArg(c.Arg(1)), index);
    if (list.Count() == before) return;
    list.RemoveAt(index + 1);
}
void ListCount(BuiltinCall& c) {
    c.SetInt(c.List(0).Count());
}
void ListContains(BuiltinCall& c) {
    c.SetInt(c.List(0).Contains(TypeOfArg(c.Arg(1)), ValueOfArg(c.Arg(1))));
}
void ListConcat(BuiltinCall& c) {
    c.List(0).AppendCopyOf(c.List(1));
}
void ListTruncate(BuiltinCall& c) {
    const s32 n = c.Int(1);
    if (n < 0) return;
    CScriptList& list = c.List(0);
    while (list.Count() > n)
        list.RemoveAt(list.Count() - 1);
}
void ListRemoveItem(BuiltinCall& c) {
    const s32 index = c.Int(1);
    CScriptList& list = c.List(0);
    if (index > list.Count()) {
        c.host.Stop(PastTheEnd("removeItem", index, list));
        return;
    }
    if (index < list.Count()) list.RemoveAt(index);
}
void ListRemoveSpecific(BuiltinCall& c) {
    c.List(0).RemoveValue(TypeOfArg(c.Arg(1)), ValueOfArg(c.Arg(1)));
}
void ListClear(BuiltinCall& c) {
    c.List(0).Clear();
}
void ListItemType(BuiltinCall& c) {
    const s32 index = c.Int(1);
    CScriptListNode* n = index >= 0 ? c.List(0).NodeAt(index) : nullptr;
    c.SetInt(n ? static_cast<s32>(n->tag) : static_cast<s32>(kTypeUnknown));
}
void ListPrint(BuiltinCall&) {}

// Answers >0 when a should go after b. Wrong types stop the thread and compare equal.
int SortCompare(BuiltinCall& c, int mode, const CScriptListNode* a, const CScriptListNode* b) {
    switch (mode) {
        case 0:
            if (a->tag != kTypeInt || b->tag != kTypeInt) {
                c.host.Stop("sortList: an item that is not an int in an int sort");
                return 0;
            }
            return a->value.i > b->value.i ? 1 : (a->value.i < b->value.i ? -1 : 0);
        case 2: {
            if (a->tag != kTypeString || b->tag != kTypeString) return 0;
            const CStr& x = *a->value.s;
            const CStr& y = *b->value.s;
            return x > y ? 1 : (x < y ? -1 : 0);
        }
        default: {
            if (a->tag != kTypeObject || b->tag != kTypeObject) {
                c.host.Stop("sortList: an item that is not an object in an object sort");
                return 0;
            }
            int ka = 0, kb = 0;
            ScriptObjectServices& objects = GetScriptObjectServices();
            if (!objects.SortKeyOf(static_cast<u32>(a->value.i), ka) ||
                !objects.SortKeyOf(static_cast<u32>(b->value.i), kb))
                return 0;
            return ka > kb ? 1 : (ka < kb ? -1 : 0);
        }
    }
}

// One pass of the exchange sort: each item against its successor, the later one moved in
// front when the pair is out of order.
void ExchangePass(BuiltinCall& c, CScriptList& list, int mode, bool descending) {
    CScriptList::Cursor cur{&list, list.Head()};
    while (cur.node) {
        CScriptListNode* a = cur.node;
        CScriptListNode* b = list.Next(a);
        if (!b) break;
        const int cmp = descending ? SortCompare(c, mode, b, a) : SortCompare(c, mode, a, b);
        if (cmp > 0) {
            CScriptList::Cursor at{&list, b};
            CScriptListNode* taken = list.Unlink(at);
            CScriptList::Cursor before{&list, a};
            list.LinkBefore(before, taken);
        } else {
            cur.node = b;
        }
    }
}

// 16 bytes: a long list's sort makes two arrays of them.
struct SortItem {
    CScriptListNode* node;
    union {
        s32 key;     // int mode: the value; object mode: the misc word
        u64 prefix;  // string mode: TextPrefix of the string
    };
};

// The first eight characters of a text as one number that orders as the texts do (by
// unsigned character value, the first character most significant, zeros past the end): two
// texts whose prefixes differ order as their prefixes, and only texts that share their first
// eight characters need their characters compared.
u64 TextPrefix(const CStr& s) {
    unsigned char bytes[8] = {};
    std::memcpy(bytes, s.CText(), static_cast<size_t>(std::min(s.GetLength(), 8)));
    u64 prefix = 0;
    for (const unsigned char b : bytes)
        prefix = (prefix << 8) | b;
    return prefix;
}

// The order is the one the exchange sort of sortList gives (passes of adjacent exchanges
// until nothing moves; equal items keep their order), found in O(n log n):
// - An item that compares equal with everything (a non-string in string mode, an object
//   without a misc word in object mode) is never exchanged, so it stays where it is and no
//   item passes it: each run of items between such fixed items is sorted on its own, and a
//   stable sort gives exactly the exchange sort's order.
// - A wrong type in integer or object mode stops the thread at the first pass, which the
//   exchange sort still finishes and then ends: that one pass is run as it is.
void ListSort(BuiltinCall& c) {
    CScriptList& list = c.List(0);
    const s32 modeArg = c.Int(1);
    const bool descending = (modeArg & 1) != 0;
    const int mode = modeArg & ~1;
    if (mode != 0 && mode != 2 && mode != 4) {
        c.host.Stop("sortList: no sort of mode " + std::to_string(modeArg));
        return;
    }
    if (list.Count() < 2) return;
    const u8 wanted = mode == 0 ? kTypeInt : (mode == 2 ? kTypeString : kTypeObject);
    if (mode != 2) {
        for (CScriptListNode* n = list.Head(); n; n = list.Next(n)) {
            if (n->tag != wanted) {
                ExchangePass(c, list, mode, descending);
                return;
            }
        }
    }
    std::vector<SortItem> items;
    std::vector<bool> fixed;
    items.reserve(static_cast<size_t>(list.Count()));
    fixed.reserve(static_cast<size_t>(list.Count()));
    for (CScriptListNode* n = list.Head(); n; n = list.Next(n)) {
        SortItem item{n, {0}};
        bool movable = true;
        if (mode == 0) {
            item.key = n->value.i;
        } else if (mode == 2) {
            movable = n->tag == kTypeString;
            if (movable) item.prefix = TextPrefix(*n->value.s);
        } else {
            int key = 0;
            movable = GetScriptObjectServices().SortKeyOf(static_cast<u32>(n->value.i), key);
            item.key = key;
        }
        items.push_back(item);
        fixed.push_back(!movable);
    }
    const auto before = [mode, descending](const SortItem& x, const SortItem& y) {
        // Strings order by unsigned character value, as CStr's own comparison does.
        if (mode == 2) {
            if (x.prefix != y.prefix) return descending ? x.prefix > y.prefix : x.prefix < y.prefix;
            const int cmp = std::strcmp(x.node->value.s->CText(), y.node->value.s->CText());
            return descending ? cmp > 0 : cmp < 0;
        }
        return descending ? x.key > y.key : x.key < y.key;
    };
    for (size_t first = 0; first < items.size();) {
        if (fixed[first]) {
            ++first;
            continue;
        }
        size_t last = first;
        while (last < items.size() && !fixed[last])
            ++last;
        std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(first),
                         items.begin() + static_cast<std::ptrdiff_t>(last), before);
        first = last;
    }
    std::vector<CScriptListNode*> order;
    order.reserve(items.size());
    for (const SortItem& item : items)
        order.push_back(item.node);
    list.Relink(order.data(), static_cast<s32>(order.size()));
}

constexpr BuiltinBinding kBindings[] = {
    {"clearlist", "vl", ListClear},
    {"append", "vlu", ListAppend},
    {"appendToList", "vlu", ListAppend},
    {"prepend", "vlu", ListPrepend},
    {"prependToList", "vlu", ListPrepend},
    {"insert", "vlui", ListInsert},
    {"insertInList", "vlui", ListInsert},
    {"setitem", "vlui", ListSetItem},
    {"setItem", "vlui", ListSetItem},
    {"setLocItem", "vlci", ListSetItem},
    {"numinlist", "il", ListCount},
    {"numInList", "il", ListCount},
    {"isinlist", "ilu", ListContains},
    {"isInList", "ilu", ListContains},
    {"concatList", "vll", ListConcat},
    {"truncateList", "vli", ListTruncate},
    {"removeitem", "vli", ListRemoveItem},
    {"removeItem", "vli", ListRemoveItem},
    {"removespecificitem", "vlu", ListRemoveSpecific},
    {"removeSpecificItem", "vlu", ListRemoveSpecific},
    {"clearList", "vl", ListClear},
    {"getListItemType", "ili", ListItemType},
    {"printList", "vl", ListPrint},
    {"sortList", "vli", ListSort},
};

}  // namespace

std::span<const BuiltinBinding> ListBuiltins() {
    return kBindings;
}
