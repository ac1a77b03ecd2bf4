#pragma once
// The item-effect definition language and the magic-item chooser that draws from it.
//
// Files of the "classifier" data directory describe magic items: named weighted lists of
// item types (`itemlist`), named lists of effects (`effectlist`), item effects with their
// words, value range, scripts and exclusions (`itemeffect`), weighted effect tables that may
// nest (`effecttable`), the scripts every magic item gets (`globalscripts`), and `runfile`,
// `debug` and `reset`. At world load the server parses "reset ; runfile start.cls ;".
//
// Tokens are cut at spaces, tabs and line feeds; ";" and "," stand alone; double quotes make
// one token of what they hold. So "=", "{", "}" and the comment markers "//", "/*", "*/" must
// stand apart from their neighbours. Block comments nest. Keywords ignore case.
//
// Every error names the file and line ("start.cls:12: Expected ;, found }"); it goes to the
// server log, and the parser keeps the lines for its callers (the content builder fails the
// build on one). A failed statement ends the parse of its text, and a failed `runfile` fails
// the including text in turn; what was parsed before stays.
//
// Lists and tables may name each other, themselves included: the membership tests, pruning
// and the draws through named lists and nested tables visit each list once per question and
// bound their walks, so a loop in the definitions never recurses or runs for ever.
#include <functional>
#include <string>
#include <vector>

#include "core/cstr.h"
#include "core/hash_table.h"
#include "core/linked_list.h"
#include "core/weighted_list.h"
#include "server/world/items/item_effect_records.h"

class CBaseObject;

class EffectDefParser {
public:
    using ItemList = CWeightedList<CStr>;
    using EffectList = CLinkedList<CStr>;
    using EffectTable = CWeightedList<EffectTableEntry>;
    // Reads a named file of the classifier directory whole; false when there is none.
    using FileReader = std::function<bool(const char* name, std::string& text)>;

    EffectDefParser();
    EffectDefParser(const EffectDefParser&) = delete;
    EffectDefParser& operator=(const EffectDefParser&) = delete;

    // Parses a sequence of statements; 1 at the end of the text, 0 when a statement failed
    // ("Terminated parsing"). `source` names the text in messages.
    int Parse(const CStr& text, const char* source = "(text)");
    // Reads the named classifier file and parses it; 0 when it was already read since the
    // last reset, cannot be read, or fails.
    int RunFile(const char* name);
    // Empties the global scripts, the run-file list and the four tables.
    void Reset();
    // Attaches every global script to the object; 1 when every attachment succeeded.
    int AttachGlobalScripts(CBaseObject* object) const;

    // Where RunFile reads files from; null reads the archive's classifier directory.
    void SetFileReader(FileReader reader) { reader_ = std::move(reader); }

    // The error lines since the last ClearErrors ("file:line: message"), the first 100.
    const std::vector<std::string>& Errors() const { return errors_; }
    int ErrorCount() const { return errorCount_; }
    void ClearErrors();

    // Lookups (names ignore case); null when absent.
    ItemEffectDef* FindItemEffect(const CStr& name) const;
    ItemList* FindItemList(const CStr& name) const { return itemLists_.FindValue(name); }
    EffectList* FindEffectList(const CStr& name) const { return effectLists_.FindValue(name); }
    EffectTable* FindEffectTable(const CStr& name) const { return effectTables_.FindValue(name); }
    const CLinkedList<CStr>& GlobalScripts() const { return globalScripts_; }
    int GetLowestLow() const { return lowestLow_; }
    int GetHighestHigh() const { return highestHigh_; }
    int IsDebug() const { return debug_; }

    // ---- the magic-item chooser (magic_item_chooser.cpp)

    // Fills the recipe: an item type drawn from the item choices (item type numbers or item
    // list names), then effects drawn from the table "main" until the total lies in
    // lowTotal..highTotal (then a draw decides whether to go on) or passes highTotal, or the
    // recipe holds maxEffects. Answers 1 when an item type was found (even with no effect).
    int ChooseMagicItem(MagicItemRecipe& recipe, int lowTotal, int highTotal, ItemList& itemChoices,
                        int negativeThreshold, int maxEffects);

    // Whether an enabled entry equals the word, or an enabled named entry's item list holds
    // it.
    int ItemListContains(const CStr& word, const ItemList& list) const;
    // Whether a word of the list equals it, or a word's effect list holds it.
    int EffectListContains(const CStr& word, const EffectList& list) const;
    // Disables every enabled named entry whose list is missing or prunes to nothing; answers
    // the remaining total.
    s64 PruneItemList(ItemList& list);
    // The item type drawn through the list (and the lists it names); 0 for none.
    int PickItemType(ItemList& list);
    // The effect drawn from the named table, through nested tables; null for none.
    const CStr* PickEffect(const CStr& tableName) const;
    // An amount in the effect's range narrowed to lower..upper; sets retry (answering 0) when
    // the effect is not defined.
    int PickAmount(const CStr& effectName, int lower, int upper, bool& retry) const;
    // The filters over all effect tables; each answers whether it disabled anything.
    bool FilterByItem(const CLinkedList<CStr>& itemNames);
    bool FilterByExclusion(const CLinkedList<CStr>& chosen);
    bool FilterByRange(int lower, int upper, bool noNegatives);
    bool PruneEmptyTables();
    void PruneAllEmptyTables();
    void EnableAllItemLists();
    void EnableAllEffectTables();

private:
    class Reader;
    bool ParseStatement(Reader& in, const CStr& keyword);
    bool ParseItemList(Reader& in);
    bool ParseEffectList(Reader& in);
    bool ParseItemEffect(Reader& in);
    bool ParseEffectTable(Reader& in);
    bool ParseGlobalScripts(Reader& in);
    bool ParseRunFile(Reader& in);
    bool ParseDebug(Reader& in);
    bool ReadWeightedPairs(Reader& in, ItemList& list);
    bool ReadList(Reader& in, CLinkedList<CStr>& out);
    bool ReadFile(const char* name, std::string& text) const;
    void Error(const Reader& in, const std::string& message);
    void FileError(const std::string& place, const std::string& message);

    CLinkedList<CStr> globalScripts_;
    CLinkedList<CStr> runFiles_;  // sorted
    CHashTable<CStr, ItemList> itemLists_;
    CHashTable<CStr, EffectList> effectLists_;
    CHashTable<CStr, ItemEffectDef> itemEffects_;
    CHashTable<CStr, EffectTable> effectTables_;
    int lowestLow_ = -1;
    int highestHigh_ = -1;
    int debug_ = 0;

    FileReader reader_;
    std::vector<std::string> errors_;
    int errorCount_ = 0;
};

// The one process-wide parser.
extern EffectDefParser g_effectDefParser;

// The world load's step: "reset ; runfile start.cls ;". False when it failed, with the first
// error line in `error` (may be null); the errors are in the log besides.
bool RunStartupEffectDefinitions(std::string* error);
