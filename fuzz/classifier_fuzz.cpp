// Fuzz target: the item-effect definition parser over any bytes, as a classifier file comes
// from the data archive (a file that runs itself or names a missing one included), then the
// chooser over whatever was defined: it must end, and answer an item type it was offered.
//
// Input: the text of start.cls; "runfile other.cls" reads the same bytes once more.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/random.h"
#include "platform/types.h"
#include "server/area/effect_def_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    EffectDefParser parser;
    parser.SetFileReader([&text](const char* name, std::string& out) {
        if (std::string(name) != "start.cls" && std::string(name) != "other.cls") return false;
        out = text;
        return true;
    });
    parser.Parse(CStr("reset ; runfile start.cls ;"), "start-up");
    platform::SeedRandom(static_cast<u32>(size));
    for (const char* word : {"3937", "swords", "armour", "main", "a"}) {
        MagicItemRecipe recipe;
        CWeightedList<CStr> choices;
        choices.Add(CStr(word), 1, 0);
        const int found = parser.ChooseMagicItem(recipe, 10, 40, choices, 2, 5);
        if (found == 0 && recipe.itemType != 0) std::abort();
        if (recipe.choices.GetCount() > 5) std::abort();
    }
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    for (const char* seed : {
             "itemlist swords = { 3937 3 weapons 1 } ; itemlist weapons = { swords 1 } ;\n"
             "effectlist fire = { flaming } ;\n"
             "itemeffect flaming = { fire flaming \"\" 5 15 { } fire } ;\n"
             "effecttable inner = { 1 effect flaming { swords 1 } } ;\n"
             "effecttable main = { 2 effect flaming { swords 1 } 1 effecttable inner "
             "1 effecttable main } ;\nglobalscripts = { magicitem } ;\n",
             "/* a /* b */ */ */ x /* runfile other.cls ; debug on ; reset ;",
             "itemlist a ={ 1 1 } ; // trailing",
             "runfile start.cls ;",
         })
        emit(reinterpret_cast<const u8*>(seed), std::string(seed).size());
}
