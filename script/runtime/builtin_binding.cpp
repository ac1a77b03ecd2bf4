/*
 * Keeps one table of handlers for the whole process, indexed like the builtin table, and fills and
 * reads it. BindBuiltins checks the whole list before it changes anything, so one run reports the
 * faults of several entries, then puts an altered copy of the table in force through
 * SetBuiltinHandlers. BoundHandler goes the other way, from a record's address to its row and
 * handler.
 */
#include "script/runtime/builtin_binding.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace {

// By row index; empty until the first binding.
BuiltinHandlers g_handlers;

void AddFault(std::string& error, const BuiltinBinding& b, const char* what) {
    error += std::string("builtin '") + (b.name ? b.name : "(null)") + "' (" +
             (b.signature ? b.signature : "(null)") + ") " + what + "\n";
}

}  // namespace

bool BindBuiltins(std::span<const BuiltinBinding> bindings, std::string& error) {
    const size_t rows = BuiltinTable().size();
    std::vector<std::vector<int>> found(bindings.size());
    // Rows claimed by earlier entries of this list. The table in force does not show them, since
    // it stays unchanged until every entry has passed.
    std::vector<bool> named(rows, false);
    bool ok = true;
    for (size_t k = 0; k < bindings.size(); ++k) {
        const BuiltinBinding& b = bindings[k];
        std::vector<int> matching;
        if (b.name && b.signature) matching = BuiltinRowsOf(b.name, b.signature);
        if (matching.empty()) {
            AddFault(error, b, "has no row in the builtin table");
            ok = false;
            continue;
        }
        if (!b.handler) {
            AddFault(error, b, "is bound to no handler");
            ok = false;
            continue;
        }
        // One name and signature may match several rows. They are bound together below, so the
        // first stands for all of them here.
        const size_t r = static_cast<size_t>(matching.front());
        const BuiltinHandler bound = r < g_handlers.size() ? g_handlers[r] : nullptr;
        if (named[r] || (bound && bound != b.handler)) {
            AddFault(error, b, "is bound twice");
            ok = false;
            continue;
        }
        for (const int row : matching)
            named[static_cast<size_t>(row)] = true;
        found[k] = std::move(matching);
    }
    if (!ok) return false;
    // Starting from a copy keeps what earlier lists bound; rows that no list has named are null.
    BuiltinHandlers handlers = g_handlers;
    handlers.resize(rows, nullptr);
    for (size_t k = 0; k < bindings.size(); ++k) {
        for (const int row : found[k])
            handlers[static_cast<size_t>(row)] = bindings[k].handler;
    }
    SetBuiltinHandlers(std::move(handlers));
    return true;
}

BuiltinHandlers SetBuiltinHandlers(BuiltinHandlers handlers) {
    g_handlers.swap(handlers);
    return handlers;
}

BuiltinHandler BoundHandler(const BuiltinRecord& record) {
    const std::span<const BuiltinRecord> table = BuiltinTable();
    // Compared as addresses: a row made elsewhere (a test's) is none of the table's.
    const auto at = reinterpret_cast<std::uintptr_t>(&record);
    const auto first = reinterpret_cast<std::uintptr_t>(table.data());
    // The range test must come first: the division below gives a true row only for an address
    // inside the table.
    if (at < first || at >= first + table.size() * sizeof(BuiltinRecord)) return nullptr;
    const size_t row = (at - first) / sizeof(BuiltinRecord);
    return row < g_handlers.size() ? g_handlers[row] : nullptr;
}
