#pragma once
// The script class registry: classes load on demand the first time anything names them and
// stay loaded for the life of the process; the interned names of object variables and
// scripts; the registry of script instances with its deferred free.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/types.h"
#include "script/language/script_class.h"
#include "script/language/string_table.h"

class CScriptInstance;

// A class name is at most this long (the longest a message name may be): a longer one names no
// class, and is refused before anything copies it.
constexpr size_t kMaxScriptClassNameBytes = 255;
// How many names whose lookup failed are remembered at most; past it the oldest half is
// forgotten, so that names made up without end cannot grow the memory.
constexpr size_t kMaxRememberedMissingClasses = 4096;

// The class name a text gives: the text to its end, or for a text longer than a class name may
// be, its first kMaxScriptClassNameBytes + 1 bytes (a name FindClass refuses). The rest of a
// long text is never read. Null gives the empty name.
std::string_view ClassNameOf(const char* text);

// Class names know no letter case. The archive keeps a class's token file under its name with
// A-Z lower-cased (and the compiler takes only lower-case names), so every spelling of a name
// reads the one file and gives the one class, whose own name is the lower-case spelling.
// Wherever a name is given (attach, has, detach, a save's script records, a world fix...) it
// is compared with a class's name this way.
std::string LowerClassName(std::string_view name);
bool SameClassName(std::string_view a, std::string_view b);
// Whether the class name begins with the text, letter case aside.
bool ClassNameStartsWith(std::string_view className, std::string_view text);

// Where class files come from: by default the data archive's "scripts/" directory (the
// string table "sdb.txt" and one token file "<class>.m" per class).
class ScriptClassSource {
public:
    virtual ~ScriptClassSource() = default;
    virtual bool LoadStringTable(ScriptStringTable& table, std::string& error);
    // The whole token file of a class; false when there is none.
    virtual bool LoadTokens(const std::string& className, std::vector<u8>& out, std::string& error);
};

class CScriptManager {
public:
    CScriptManager();
    ~CScriptManager();
    CScriptManager(const CScriptManager&) = delete;
    CScriptManager& operator=(const CScriptManager&) = delete;

    // The loaded class of that name in any spelling (one hash look-up), loading it when
    // needed; null when it cannot be loaded. A name whose load failed is remembered, in any
    // spelling, and not tried again (a script may ask for a missing class on every call) until
    // a class is reloaded (RetireClass) or another source is put in place; a name longer than
    // kMaxScriptClassNameBytes is refused at once.
    //
    // So the loaded classes are at most one per token file the source holds (the archive
    // holds at most kArchiveMaxEntries members), plus retired ones still in use, however
    // many names scripts make up.
    const CScriptClass* FindClass(std::string_view name);
    // The stored copy of a text, added when absent; the same text gives the same pointer.
    const char* InternString(std::string_view text);

    // Puts a class source in place (the caller keeps it alive); null puts back the archive.
    void SetClassSource(ScriptClassSource* source);
    // Forgets every loaded class, the string table and every instance (tests: no script may
    // run and no object may hold an instance).
    void UnloadAll();
    int LoadCount() const { return loads_; }
    int LoadedClassCount() const { return static_cast<int>(byName_.size()); }
    const std::string& LastError() const { return lastError_; }

    // Instances: new ones belong to the registry. Release tears an instance down and queues
    // it; FreeReleasedInstances deletes the queued ones when no script runs (and the retired
    // classes no instance uses any more).
    CScriptInstance* NewScriptInstance(const CScriptClass* cls);
    void ReleaseInstance(CScriptInstance* instance);
    void FreeReleasedInstances();
    // Whether the pointer is an instance of the registry that has not been freed yet.
    bool IsLive(const CScriptInstance* instance) const {
        return live_.count(const_cast<CScriptInstance*>(instance)) != 0;
    }
    int LiveInstanceCount() const { return static_cast<int>(live_.size()); }
    // Every live instance (released ones included), in no particular order.
    void CollectLiveInstances(std::vector<CScriptInstance*>& out) const;

    // Takes the loaded class of that name (any spelling) out of the registry, so that the
    // next FindClass compiles it afresh from its file. Refused (false) when no class of that
    // name is loaded or a loaded class inherits from it (the child shares its handlers). The
    // retired class stays in memory while any instance still uses it; FreeReleasedInstances
    // frees it after that. Either way the failed lookups are forgotten: the class files may
    // have changed, and a class that failed (or whose parent did) may load now.
    bool RetireClass(const std::string& name);
    int RetiredClassCount() const { return static_cast<int>(retired_.size()); }
    int ReleasedInstanceCount() const { return static_cast<int>(released_.size()); }

private:
    // Loads a class under its lower-case name: on the first load reads the string table, then
    // compiles the class's token file (its parent first). Null when the file is missing or
    // does not compile.
    const CScriptClass* LoadScriptClass(const std::string& name);
    void RememberMissing(std::string_view name);
    void ForgetMissing();
    const CScriptClass* LoadWithStack(const std::string& name, std::vector<std::string>& loading);

    CScriptClass* head_ = nullptr;  // most recently loaded first
    std::vector<std::unique_ptr<CScriptClass>> classes_;
    ScriptStringTable strings_;
    bool stringsLoaded_ = false;
    int loads_ = 0;
    std::string lastError_;
    ScriptClassSource archiveSource_;
    ScriptClassSource* source_ = &archiveSource_;
    // Looked up by a view of the text, so a name already interned costs no string.
    struct InternHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_set<std::string, InternHash, std::equal_to<>> interned_;
    // Class names hashed and compared letter case aside, looked up by a view of the text.
    struct ClassNameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const noexcept;
    };
    struct ClassNameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept {
            return SameClassName(a, b);
        }
    };
    // The loaded classes by name.
    std::unordered_map<std::string, CScriptClass*, ClassNameHash, ClassNameEqual> byName_;
    // The names whose load failed, in the order they failed.
    std::unordered_set<std::string, ClassNameHash, ClassNameEqual> missing_;
    std::vector<std::string> missingOrder_;
    std::unordered_set<CScriptInstance*> live_;
    std::vector<CScriptInstance*> released_;
    std::vector<std::unique_ptr<CScriptClass>> retired_;
};

// The one registry of the server.
CScriptManager& GetScriptManager();
