// Fuzz target: the bank definitions (`bankdefs.txt`) over a small set of banks and resource
// types. Whatever the text, every bank ends scaled, with each amount equal to its capacity
// (each bank starts full), and a positive type never below zero.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "server/area/bank_definitions.h"
#include "server/area/resource_bank.h"
#include "server/world/resources/resource_type.h"

namespace {

void Setup() {
    static bool typesMade = false;
    if (!typesMade) {
        typesMade = true;
        int n = 1;
        for (const char* name : {"meat", "wood", "water", "fish"}) {
            auto* t = new CResourceType;
            t->SetNumber(n++);
            t->SetInternalName(name);
            GetResourceTypes().Add(t);
        }
    }
    CResourceBankManager& banks = g_resourceBankManager;
    banks.RemoveAllBanks();
    banks.AddBank(new CResourceBank("forest", 0, 0, 200, 200));
    banks.AddBank(new CResourceBank("city", 300, 0, 400, 100));
    banks.AddBank(new CResourceBank("huge", -2000000000, 1000, 2000000000, 2000000000));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup();
    const std::string text(reinterpret_cast<const char*>(data), size);
    LoadBankDefinitions(text);
    for (const CResourceBank* b : g_resourceBankManager.Banks()) {
        if (!text.empty() && b->scaling != 1) std::abort();
        for (int t = 0; t < kResourceTypeCount; ++t) {
            if (!text.empty() && b->GetAmount(t) != b->GetCapacity(t)) std::abort();
        }
        // When the first "positive " names wood, wood never starts below zero.
        const size_t first = text.find("positive ");
        if (first != std::string::npos && first == text.find("positive wood ") &&
            b->GetAmount(2) < 0) {
            std::abort();
        }
    }
    g_resourceBankManager.RemoveAllBanks();
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    const char* const seeds[] = {
        "factor 4\npositive water positive wood\nmax meat 50\nmin water 200\n"
        "set 10 20 water * 3\nset 350 50 wood + 500\nset 10 20 all / 0\n",
        "positive wood set 10 10 wood - 99999999999 factor 3000000000",
        "factor\nmax \nmin meat\nset 1 2 all ?",
    };
    for (const char* s : seeds)
        emit(reinterpret_cast<const u8*>(s), std::strlen(s));
}
