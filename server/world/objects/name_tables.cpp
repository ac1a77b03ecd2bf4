/*
 * Loads numbered sets of names and draws random ones for mobiles. LoadNames fills the map from one
 * combined file or from a file per set; both ways go through ReadOneNameSet, which has
 * AddNameEntry sort the entries by kind. PickName later turns template text into a set number, and
 * DrawName picks from the list for the mobile's sex. Call UnloadNames before loading again, since
 * a number already in the map keeps its old set.
 */
#include "server/world/objects/name_tables.h"

#include <cstdio>
#include <cstring>

#include "core/file_layer.h"
#include "core/next_word.h"
#include "core/random_numbers.h"
#include "server/server_config.h"
#include "server/world/items/item.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/mobile_name.h"
#include "server/world/objects/object_templates.h"

const std::vector<std::string>* NameSet::ForSex(int sex) const {
    switch (sex) {
        case 0:
            return &male;
        case 1:
            return &female;
        case 2:
            return &other;
        default:
            return nullptr;
    }
}

bool AddNameEntry(NameSet& set, const char* entry) {
    char kind[1024];
    const char* rest = NextWord(entry, kind);
    while (rest && (*rest == ' ' || *rest == '\t' || *rest == '\r' || *rest == '\n'))
        ++rest;
    std::vector<std::string>* list = nullptr;
    if (std::strcmp(kind, "male") == 0) list = &set.male;
    if (std::strcmp(kind, "female") == 0) list = &set.female;
    if (std::strcmp(kind, "other") == 0) list = &set.other;
    if (!list) return false;
    // A kind word with nothing after it adds an empty name, which DrawName can draw.
    list->emplace_back(rest ? rest : "");
    return true;
}

void CTemplateTable::UnloadNames() {
    nameSets_.clear();
}

void CTemplateTable::LoadNames() {
    ArchiveHandle table = net_openfile(50, "namestable.dat", "r");
    if (table) {
        LoadNamesFrom(table);
        ArchiveClose(table);
        return;
    }
    // A number without a file is skipped, so the numbering may have gaps.
    for (int n = 0; n <= kLastTemplateNumber; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "names.%d", n);
        ArchiveHandle file = net_openfile(50, name, "r");
        if (!file) continue;
        ReadOneNameSet(file, n);
        ArchiveClose(file);
    }
}

void CTemplateTable::LoadNamesFrom(ArchiveHandle file) {
    if (!file) return;
    for (;;) {
        // This entry holds the set's number, and ReadOneNameSet consumes the names up to the null
        // that ends them. A null here ends the whole table.
        const char* entry = ReadBracketEntry(file);
        if (!entry) break;
        const int n = static_cast<int>(std::strtol(entry, nullptr, 10));
        ReadOneNameSet(file, n);
        if (n >= kLastTemplateNumber) break;
    }
}

void CTemplateTable::ReadOneNameSet(ArchiveHandle file, int number) {
    auto set = std::make_unique<NameSet>();
    while (const char* entry = ReadBracketEntry(file))
        AddNameEntry(*set, entry);
    nameSets_.emplace(number, std::move(set));  // a number read twice keeps its first set
}

const NameSet* CTemplateTable::FindNameSet(int number) const {
    auto it = nameSets_.find(number);
    return it == nameSets_.end() ? nullptr : it->second.get();
}

std::string CTemplateTable::DrawName(int number, int sex) const {
    const NameSet* set = FindNameSet(number);
    const std::vector<std::string>* list = set ? set->ForSex(sex) : nullptr;
    // Testing for an empty list also keeps the range below from becoming 0 to -1; three names give
    // 0 to 2.
    if (!list || list->empty()) return "error";
    const int k = RandomRange(0, static_cast<int>(list->size()) - 1);
    return (*list)[k];
}

void CTemplateTable::PickName(CItem* object, const char* value) const {
    CMobile* mobile = object ? object->AsMobile() : nullptr;
    if (!mobile) return;
    char word[64];
    NextWord(value, word);
    // Text that does not start with a number reads as 0 and selects set 0.
    const int number = static_cast<int>(std::strtol(word, nullptr, 10));
    SetMobileName(*mobile, DrawName(number, mobile->GetSex()).c_str());
}
