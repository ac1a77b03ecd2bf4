// The scripts the game ships, compiled as the content builder compiles them, against the
// builtins the server binds: which builtins each class calls that have no handler yet. A call
// of one stops its script thread, so a shipped script should call none; until the builtin
// issues have bound them all, the list is pinned here and may only shrink.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "script/compiler/script_compiler.h"
#include "script/language/script_class.h"
#include "script/runtime/builtin_binding.h"
#include "server/script_api/world_builtins.h"
#include "tests/server/script_api/world_builtins_fixture.h"
#include "tests/test_paths.h"

namespace {

using Unbound = std::map<std::string, std::set<std::string>>;

// The builtins still without a handler that the shipped classes call, by class. Remove a
// line as its builtin is bound; a class or builtin added here is a script calling something
// that would stop it.
const Unbound kPinned = {};

void CollectCalls(const ScriptNode* node, std::unordered_set<const ScriptNode*>& seen,
                  std::set<const BuiltinRecord*>& out) {
    for (; node && seen.insert(node).second; node = node->next) {
        if (node->builtin) out.insert(node->builtin);
        CollectCalls(node->child, seen, out);
        for (const SwitchCase* c = node->cases; c; c = c->next)
            CollectCalls(c->target, seen, out);
    }
}

class ShippedScripts : public WorldBuiltinsTest {
protected:
    void SetUp() override {
        WorldBuiltinsTest::SetUp();
        std::string error;
        std::vector<std::pair<std::string, std::vector<u8>>> members;
        const std::string dir =
            (std::filesystem::path(TestSourceDir()) / "content" / "scripts").string();
        ASSERT_TRUE(CompileScriptDirectory(dir, members, error)) << error;
        for (auto& [name, bytes] : members) {
            if (name == "sdb.txt") {
                source.strings.assign(bytes.begin(), bytes.end());
            } else if (name.size() > 2 && name.compare(name.size() - 2, 2, ".m") == 0) {
                classes.push_back(name.substr(0, name.size() - 2));
                source.files[classes.back()] = std::move(bytes);
            }
        }
    }
    std::vector<std::string> classes;
};

// Each class's own bodies (its functions and handlers, not those it shares with its parent).
std::set<const BuiltinRecord*> CallsOf(const CScriptClass& cls) {
    std::unordered_set<const ScriptVarTable*> inherited;
    if (cls.parent) {
        for (const ScriptFunction& fn : cls.parent->functions)
            inherited.insert(fn.vars);
        for (const TriggerHandler* h : cls.parent->handlers)
            for (; h; h = h->next)
                inherited.insert(h->vars);
    }
    std::vector<const ScriptVarTable*> bodies;
    for (const ScriptFunction& fn : cls.functions)
        if (fn.vars && !inherited.count(fn.vars)) bodies.push_back(fn.vars);
    for (const TriggerHandler* h : cls.handlers)
        for (; h; h = h->next)
            if (h->vars && !inherited.count(h->vars)) bodies.push_back(h->vars);
    std::unordered_set<const ScriptNode*> seen;
    std::set<const BuiltinRecord*> calls;
    for (const ScriptVarTable* vars : bodies)
        CollectCalls(vars->body, seen, calls);
    return calls;
}

TEST_F(ShippedScripts, NoneCallsABuiltinWithoutAHandlerBeyondThePinnedList) {
    ASSERT_GT(classes.size(), 50u);
    Unbound found;
    for (const std::string& name : classes) {
        const CScriptClass* cls = manager.FindClass(name);
        ASSERT_NE(cls, nullptr) << name << ": " << manager.LastError();
        for (const BuiltinRecord* record : CallsOf(*cls)) {
            // The language's statement tokens run in the interpreter itself.
            if (std::string(record->name).rfind("TK_", 0) == 0) continue;
            if (!BoundHandler(*record)) found[name].insert(record->name);
        }
    }
    std::string listed;
    for (const auto& [cls, names] : found)
        for (const std::string& n : names)
            listed += cls + ": " + n + "\n";
    for (const auto& [cls, names] : found)
        for (const std::string& n : names)
            EXPECT_TRUE(kPinned.count(cls) && kPinned.at(cls).count(n))
                << cls << " calls " << n << ", which has no handler bound\n"
                << listed;
    // A pinned call that is bound now (or gone from its script) leaves the list.
    for (const auto& [cls, names] : kPinned)
        for (const std::string& n : names)
            EXPECT_TRUE(found.count(cls) && found.at(cls).count(n))
                << cls << " no longer calls an unbound " << n << ": take it off the pinned list";
}

}  // namespace
