/*
 * Finds script classes by name, compiling each from its token file on first use, and owns both the
 * classes and the instances made from them. A lookup tries the loaded classes, then the remembered
 * failures, and only then the source; loading a class first loads its parents by recursion. A
 * loaded class is reachable through the name map, the linked list from head_ and the owning
 * vector, and these three change together. Instances leave in two steps: release tears one down
 * and queues it, and a later call deletes it once no script activity remains.
 */
#include "script/runtime/script_manager.h"

#include <algorithm>
#include <cstring>

#include "core/archive.h"
#include "script/language/script_parser.h"
#include "script/language/token_file.h"
#include "script/runtime/script_instance.h"
#include "script/runtime/script_thread.h"

bool ScriptClassSource::LoadStringTable(ScriptStringTable& table, std::string& error) {
    return table.LoadFromArchive(error);
}

bool ScriptClassSource::LoadTokens(const std::string& className, std::vector<u8>& out,
                                   std::string& error) {
    return LoadTokenFile(className, out, error);
}

std::string_view ClassNameOf(const char* text) {
    return text ? std::string_view(text, strnlen(text, kMaxScriptClassNameBytes + 1))
                : std::string_view();
}

std::string LowerClassName(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        c = ArchiveFoldChar(c);
    return lower;
}

bool SameClassName(std::string_view a, std::string_view b) {
    // With equal lengths, the prefix test compares every byte and so becomes equality.
    return a.size() == b.size() && ClassNameStartsWith(a, b);
}

bool ClassNameStartsWith(std::string_view className, std::string_view text) {
    if (className.size() < text.size()) return false;
    for (size_t k = 0; k < text.size(); ++k)
        if (ArchiveFoldChar(className[k]) != ArchiveFoldChar(text[k])) return false;
    return true;
}

size_t CScriptManager::ClassNameHash::operator()(std::string_view name) const noexcept {
    // FNV-1a over the folded bytes: every spelling of a name hashes alike.
    u64 h = 0xcbf29ce484222325ull;
    for (char c : name) {
        h ^= static_cast<u8>(ArchiveFoldChar(c));
        h *= 0x100000001b3ull;
    }
    return static_cast<size_t>(h);
}

CScriptManager::CScriptManager() = default;

// Released instances stay in live_ until they are deleted, so this one loop frees the queued ones
// too; walking released_ as well would delete them twice.
CScriptManager::~CScriptManager() {
    for (CScriptInstance* i : live_)
        delete i;
}

const CScriptClass* CScriptManager::FindClass(std::string_view name) {
    if (name.size() > kMaxScriptClassNameBytes) return nullptr;
    if (auto found = byName_.find(name); found != byName_.end()) return found->second;
    if (missing_.find(name) != missing_.end()) return nullptr;
    const CScriptClass* loaded = LoadScriptClass(LowerClassName(name));
    if (!loaded) RememberMissing(name);
    return loaded;
}

void CScriptManager::ForgetMissing() {
    missing_.clear();
    missingOrder_.clear();
}

void CScriptManager::RememberMissing(std::string_view name) {
    // At 4096 names the oldest 2048 go, from the set and the order list alike, so the two keep
    // holding the same names.
    if (missingOrder_.size() >= kMaxRememberedMissingClasses) {
        const size_t forget = missingOrder_.size() / 2;
        for (size_t k = 0; k < forget; ++k)
            missing_.erase(missingOrder_[k]);
        missingOrder_.erase(missingOrder_.begin(),
                            missingOrder_.begin() + static_cast<std::ptrdiff_t>(forget));
    }
    // A name already in the set is not added to the order list again, which keeps one entry there
    // for each name in the set.
    if (missing_.emplace(name).second) missingOrder_.emplace_back(name);
}

const CScriptClass* CScriptManager::LoadScriptClass(const std::string& name) {
    std::vector<std::string> loading;
    return LoadWithStack(name, loading);
}

const CScriptClass* CScriptManager::LoadWithStack(const std::string& name,
                                                  std::vector<std::string>& loading) {
    // Counts attempts, not successes: a failed load and each parent loaded on the way add one as
    // well.
    ++loads_;
    // The flag is set only on success, so after a failure the next load tries the string table
    // again.
    if (!stringsLoaded_) {
        std::string error;
        if (!source_->LoadStringTable(strings_, error)) {
            lastError_ = error;
            return nullptr;
        }
        stringsLoaded_ = true;
    }
    // A class that (through its parents) inherits from itself cannot load.
    if (std::find(loading.begin(), loading.end(), name) != loading.end()) {
        lastError_ = "class '" + name + "' inherits from itself";
        return nullptr;
    }
    std::vector<u8> tokens;
    std::string error;
    if (!source_->LoadTokens(name, tokens, error)) {
        lastError_ = error;
        return nullptr;
    }
    // The name stays on the stack just while its class compiles, since that is when resolve may
    // recurse. If a names parent b and b names a, the stack holds a and b when a is asked for
    // again, and the check above ends the recursion. The returns above come before the push, so
    // push and pop stay paired.
    loading.push_back(name);
    auto resolve = [&](const std::string& parent, std::string& err) -> const CScriptClass* {
        // A parent that is already loaded is shared. One loaded here is registered in its own
        // right and stays loaded even if the child then fails to compile.
        if (auto found = byName_.find(parent); found != byName_.end()) return found->second;
        const CScriptClass* p = LoadWithStack(LowerClassName(parent), loading);
        if (!p) err = "cannot load parent class '" + parent + "'";
        return p;
    };
    CompileReport report;
    std::unique_ptr<CScriptClass> cls =
        CompileScriptClass(tokens.data(), tokens.size(), strings_, name, resolve, report);
    loading.pop_back();
    if (!cls) {
        lastError_ = name + ": " + report.error;
        return nullptr;
    }
    cls->next = head_;
    head_ = cls.get();
    byName_.emplace(head_->name, head_);
    // Moving the unique_ptr leaves the class at its address, so head_ and the pointer in byName_
    // stay valid.
    classes_.push_back(std::move(cls));
    return head_;
}

// The set keeps each string in a node of its own, so the pointer survives later insertions and
// rehashing. UnloadAll leaves these strings in place.
const char* CScriptManager::InternString(std::string_view text) {
    if (auto found = interned_.find(text); found != interned_.end()) return found->c_str();
    return interned_.emplace(text).first->c_str();
}

// Classes and strings already loaded from the earlier source are kept; only the failed lookups are
// dropped.
void CScriptManager::SetClassSource(ScriptClassSource* source) {
    source_ = source ? source : &archiveSource_;
    ForgetMissing();
}

void CScriptManager::UnloadAll() {
    // Instances go before the classes they point to.
    for (CScriptInstance* i : live_)
        delete i;
    live_.clear();
    released_.clear();
    head_ = nullptr;
    byName_.clear();
    classes_.clear();
    retired_.clear();
    strings_.Clear();
    stringsLoaded_ = false;
    loads_ = 0;
    ForgetMissing();
}

CScriptInstance* CScriptManager::NewScriptInstance(const CScriptClass* cls) {
    if (!cls) return nullptr;
    auto* instance = new CScriptInstance(cls);
    live_.insert(instance);
    return instance;
}

// The torn-down test keeps an instance from being queued twice. A queued instance still counts as
// live until FreeReleasedInstances deletes it.
void CScriptManager::ReleaseInstance(CScriptInstance* instance) {
    if (!instance || instance->IsTornDown()) return;
    instance->TearDown();
    released_.push_back(instance);
}

void CScriptManager::FreeReleasedInstances() {
    // A running thread or a dispatch in progress may still hold a released instance.
    if ((released_.empty() && retired_.empty()) || ScriptActivity()) return;
    for (CScriptInstance* i : released_) {
        live_.erase(i);
        delete i;
    }
    released_.clear();
    if (retired_.empty()) return;
    // Built after the released instances have left live_, so a class used only by them can be
    // freed in this same call.
    std::unordered_set<const CScriptClass*> inUse;
    for (const CScriptInstance* i : live_)
        inUse.insert(i->GetClass());
    std::erase_if(retired_, [&](const std::unique_ptr<CScriptClass>& c) {
        return inUse.count(c.get()) == 0;
    });
}

void CScriptManager::CollectLiveInstances(std::vector<CScriptInstance*>& out) const {
    out.insert(out.end(), live_.begin(), live_.end());
}

bool CScriptManager::RetireClass(const std::string& name) {
    ForgetMissing();
    const auto entry = byName_.find(name);
    if (entry == byName_.end()) return false;
    CScriptClass* found = entry->second;
    // Looking at direct parents is enough: if c inherits from b and b from a, b cannot be retired
    // while c is loaded, and b in turn blocks a.
    for (const CScriptClass* c = head_; c; c = c->next) {
        if (c->parent == found) return false;
    }
    byName_.erase(entry);
    // Walks the links rather than the nodes, so removing the first class needs no special case.
    // The loop has no end test because a class in byName_ is also on this list.
    CScriptClass** link = &head_;
    while (*link != found)
        link = &(*link)->next;
    *link = found->next;
    found->next = nullptr;
    auto owned = std::find_if(classes_.begin(), classes_.end(),
                              [&](const std::unique_ptr<CScriptClass>& c) { return c.get() == found; });
    // Ownership moves to retired_ before the emptied slot is erased; erasing first would delete
    // the class.
    retired_.push_back(std::move(*owned));
    classes_.erase(owned);
    return true;
}

CScriptManager& GetScriptManager() {
    static CScriptManager manager;
    return manager;
}
