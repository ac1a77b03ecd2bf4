#pragma once
// The check that no default the running game leaves in force says "not built": the sources
// are read for the virtual methods whose bodies log that they are not built (directly or
// through a helper of their own file pair), and each is looked up in the class the game
// installs for its interface, read from the installed object itself (its dynamic type) after
// the server's and the client's services are installed as the game installs them.
//
// The server's and the client's rows live in files of their own: the two halves' headers are
// never included together.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace unbuilt {

// The installed class of a row for an object hierarchy rather than a slot: every class below
// the interface that no class derives from must override its not-built defaults.
inline const char kEveryLeaf[] = "*";

// One service slot: the interface's class name and the class of the object in force.
struct InstalledService {
    std::string interfaceName;
    std::string installedClass;
};

// The name of a dynamic type as the sources write it: demangled, without namespaces.
std::string PlainClassName(const char* mangled);

// The rows of the server, its services installed as the main loop installs them (put back
// by RemoveServerServices).
std::vector<InstalledService> InstallServerServicesAsTheGameDoes();
void RemoveServerServices();
// The rows of the client, its services installed and its link made as the client thread does
// (put back by RemoveClientServices).
std::vector<InstalledService> InstallClientServicesAsTheGameDoes();
void RemoveClientServices();

// What the sources say about classes and methods.
struct SourceClass {
    std::vector<std::string> bases;
    std::set<std::string> declared;  // every method declared or defined in the class body
    std::set<std::string> virtuals;  // declared `virtual` or `override`
};
struct SourceModel {
    std::map<std::string, SourceClass> classes;
    // "Class::Method" of every virtual method whose body says it is not built, with the file
    // that defines it.
    std::map<std::string, std::string> notBuiltDefaults;
};

// Reads every .h and .cpp under the folders.
SourceModel ReadSources(const std::filesystem::path& root, const std::vector<std::string>& folders);
// The model of the given files' texts (a name a file), for the fixtures.
SourceModel ReadTexts(const std::map<std::string, std::string>& files);

// What the check finds: the not-built defaults the installed classes leave in force, and the
// classes with such defaults that no row names an installed object for.
struct Findings {
    std::set<std::string> inForce;
    std::set<std::string> withoutRow;
};
Findings FindDefaultsInForce(const SourceModel& model, const std::vector<InstalledService>& rows);

}  // namespace unbuilt
