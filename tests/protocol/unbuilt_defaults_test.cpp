// No default that the running game leaves in force says it is not built, but for those of the
// list below (empty now). The list fails both ways: a default that says "not built" and is not
// on it, and an entry that no longer is in force.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "tests/protocol/unbuilt_defaults.h"

namespace {

using unbuilt::Findings;
using unbuilt::InstalledService;

// The defaults still in force in the running game, by the work that will replace them: none.
const std::set<std::string> kStillNotBuilt = {};

std::string Lines(const std::set<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        out += "\n  " + n;
    return out;
}

TEST(UnbuiltDefaults, TheRunningGameLeavesNoNotBuiltDefaultInForceButTheListedOnes) {
    const unbuilt::SourceModel model =
        unbuilt::ReadSources(ZQ_SOURCE_DIR, {"server", "client"});
    ASSERT_GT(model.notBuiltDefaults.size(), 10u) << "the reader found the unbuilt defaults";
    std::vector<InstalledService> rows = unbuilt::InstallServerServicesAsTheGameDoes();
    for (const InstalledService& row : unbuilt::InstallClientServicesAsTheGameDoes())
        rows.push_back(row);
    unbuilt::RemoveClientServices();
    unbuilt::RemoveServerServices();
    for (const InstalledService& row : rows)
        EXPECT_TRUE(row.installedClass == unbuilt::kEveryLeaf ||
                    model.classes.count(row.installedClass))
            << row.interfaceName << ": the installed class " << row.installedClass
            << " is not found in the sources";

    const Findings found = unbuilt::FindDefaultsInForce(model, rows);
    EXPECT_TRUE(found.withoutRow.empty())
        << "classes with defaults that say not built, whose installed object no row names "
           "(add a row in unbuilt_defaults_server.cpp or _client.cpp):"
        << Lines(found.withoutRow);
    std::set<std::string> unexpected, stale;
    std::set_difference(found.inForce.begin(), found.inForce.end(), kStillNotBuilt.begin(),
                        kStillNotBuilt.end(), std::inserter(unexpected, unexpected.end()));
    std::set_difference(kStillNotBuilt.begin(), kStillNotBuilt.end(), found.inForce.begin(),
                        found.inForce.end(), std::inserter(stale, stale.end()));
    EXPECT_TRUE(unexpected.empty())
        << "defaults the game leaves in force that say they are not built:" << Lines(unexpected);
    EXPECT_TRUE(stale.empty()) << "listed, but no longer in force (take them off the list):"
                               << Lines(stale);
}

// The reader on small sources: a default says it is not built through a helper of its own
// file pair or through a helper named so anywhere; comments and texts with braces mislead
// nothing; only virtual methods are defaults; an override anywhere between the installed
// class and the default's class hides it; an installed class of another branch leaves it out.
TEST(UnbuiltDefaults, TheReaderFindsDefaultsHelpersAndOverrides) {
    const std::map<std::string, std::string> files = {
        {"a/hooks.h", R"(
#pragma once
class Hooks {
public:
    virtual ~Hooks() = default;
    virtual void Open(int kind);
    virtual void Close() { Say("close"); }
    virtual int Count() const;
    virtual void Quiet() {}
    void Helper();  // not built, but no default
};
class Running : public Hooks {
public:
    void Open(int kind) override;
protected:
    void Say(const char* what);
};
class Other : public Hooks {};
)"},
        {"a/hooks.cpp", R"(
#include "a/hooks.h"
namespace {
const char* kBrace = "}{";  // a text with braces; not built (a comment)
}
void Hooks::Open(int) { LogNotBuiltOnce("open"); }
void Running::Say(const char* what) { Log(std::string(what) + ": not built yet"); }
int Hooks::Count() const { return 0; }
void Hooks::Helper() { Log("not built yet"); }
void Running::Open(int kind) { if (kind) { Say("open"); } }
)"},
        {"b/log.cpp", R"(
void LogNotBuiltOnce(const char* what) { Log(std::string(what) + " is not installed"); }
)"},
        {"c/shell.h", R"(
class Shell final : public Running {
public:
    void Close() override;
};
class Loose {
public:
    virtual void Go() { Report("Go is not built yet."); }
};
)"},
    };
    const unbuilt::SourceModel model = unbuilt::ReadTexts(files);
    std::vector<std::string> defaults;
    for (const auto& [name, file] : model.notBuiltDefaults)
        defaults.push_back(name);
    EXPECT_EQ(defaults, (std::vector<std::string>{"Hooks::Close", "Hooks::Open", "Loose::Go",
                                                   "Running::Open"}));
    ASSERT_TRUE(model.classes.count("Shell"));
    EXPECT_EQ(model.classes.at("Shell").bases, std::vector<std::string>{"Running"});

    struct Case {
        const char* what;
        std::vector<InstalledService> rows;
        std::set<std::string> inForce;
        std::set<std::string> withoutRow;
    };
    const Case cases[] = {
        {"the interface itself in force", {{"Hooks", "Hooks"}, {"Loose", "Loose"}},
         {"Hooks::Close", "Hooks::Open", "Loose::Go"}, {}},
        {"the running hooks: their Open still says it", {{"Hooks", "Running"}, {"Loose", "Loose"}},
         {"Hooks::Close", "Loose::Go", "Running::Open"}, {}},
        {"the shell over them closes", {{"Hooks", "Shell"}, {"Loose", "Loose"}},
         {"Loose::Go", "Running::Open"}, {}},
        {"another branch leaves Running's out", {{"Hooks", "Other"}, {"Loose", "Loose"}},
         {"Hooks::Close", "Hooks::Open", "Loose::Go"}, {}},
        {"no row for Loose", {{"Hooks", "Shell"}}, {"Running::Open"}, {"Loose"}},
        {"every kind of a hierarchy: Shell's and Other's", {{"Hooks", unbuilt::kEveryLeaf}},
         {"Hooks::Close", "Hooks::Open", "Running::Open"}, {"Loose"}},
    };
    for (const Case& c : cases) {
        const Findings found = unbuilt::FindDefaultsInForce(model, c.rows);
        EXPECT_EQ(found.inForce, c.inForce) << c.what;
        EXPECT_EQ(found.withoutRow, c.withoutRow) << c.what;
    }
}

namespace {
struct Local {
    virtual ~Local() = default;
};
}  // namespace

TEST(UnbuiltDefaults, AnInstalledObjectIsNamedAsTheSourcesNameItsClass) {
    Local local;
    const Local& ref = local;
    EXPECT_EQ(unbuilt::PlainClassName(typeid(ref).name()), "Local");
    EXPECT_EQ(unbuilt::PlainClassName(typeid(InstalledService).name()), "InstalledService");
}

}  // namespace
