// The builtin records without a handler once the server has bound the language's and the
// world's, listed under the group the record table keeps them in. Run with
// `ctest --preset test -R UnboundBuiltins -V` to read the list (it is empty: every record is
// bound, which BuiltinTable.EveryRecordIsBound asserts).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "script/language/builtin_table.h"
#include "script/runtime/builtin_binding.h"
#include "tests/server/server_services_scope.h"
#include "tests/test_paths.h"

namespace {

struct Row {
    std::string group;
    std::string name;
    std::string signature;
};

// The text between the first two double quotes from `from` on; `from` moves past them.
bool Quoted(const std::string& line, size_t& from, std::string& out) {
    const size_t open = line.find('"', from);
    if (open == std::string::npos) return false;
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos) return false;
    out = line.substr(open + 1, close - open - 1);
    from = close + 1;
    return true;
}

// The rows of the record table as its source lists them, each with the group comment above it.
std::vector<Row> RowsWithGroups() {
    std::ifstream in(std::string(TestSourceDir()) + "/script/language/builtin_records.cpp");
    std::vector<Row> rows;
    std::string group;
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find("const BuiltinRecord kRecords[] = {") != std::string::npos) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        if (line.find("{nullptr, nullptr}") != std::string::npos) break;
        if (line.rfind("    // ", 0) == 0) {
            group = line.substr(7);
            continue;
        }
        size_t at = line.find('{');
        Row row{group, "", ""};
        if (at != std::string::npos && Quoted(line, at, row.name) &&
            Quoted(line, at, row.signature))
            rows.push_back(row);
    }
    return rows;
}

TEST(UnboundBuiltins, ListedByTheirGroup) {
    const ServerServicesScope services;
    const std::vector<Row> rows = RowsWithGroups();
    const auto table = BuiltinTable();
    // The source read is the table the server binds: same rows, same order.
    ASSERT_EQ(rows.size(), table.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].name, table[i].name) << i;
        ASSERT_EQ(rows[i].signature, table[i].signature) << i;
        ASSERT_FALSE(rows[i].group.empty()) << rows[i].name << " has no group";
    }

    std::map<std::string, std::vector<std::string>> unbound;  // group -> "name signature"
    std::vector<std::string> groups;                          // in table order
    size_t count = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (BoundHandler(table[i]) != nullptr) continue;
        if (unbound[rows[i].group].empty()) groups.push_back(rows[i].group);
        unbound[rows[i].group].push_back(rows[i].name + " " + rows[i].signature);
        ++count;
    }
    std::string listing = "Builtin records with no handler: " + std::to_string(count) + " of " +
                          std::to_string(rows.size()) + "\n";
    for (const std::string& group : groups) {
        listing += "\n" + group + " (" + std::to_string(unbound[group].size()) + "):\n";
        for (const std::string& row : unbound[group])
            listing += "  " + row + "\n";
    }
    std::fputs(listing.c_str(), stdout);
}

// Every record of the table has a handler.
TEST(BuiltinTable, EveryRecordIsBound) {
    const ServerServicesScope services;
    const std::set<std::string> none = {};
    std::set<std::string> unbound;
    for (const BuiltinRecord& row : BuiltinTable())
        if (BoundHandler(row) == nullptr)
            unbound.insert(std::string(row.name) + " " + row.signature);
    EXPECT_EQ(unbound, none);
    // The table's size as the language knows it: 766 records under 735 names.
    std::set<std::string> names;
    for (const BuiltinRecord& row : BuiltinTable())
        names.insert(row.name);
    EXPECT_EQ(BuiltinTable().size(), 766u);
    EXPECT_EQ(names.size(), 735u);
}

}  // namespace
