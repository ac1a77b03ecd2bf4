/*
 * Builds world objects from numbered text templates, or runs a template's entries on an object
 * that already exists. CreateTemplateObject calls ApplyTemplate, which reads kind and graphic from
 * the first entry, makes or retypes the object and runs the remaining entries in order; it then
 * finishes a new object with its number, scripts, resources, place and shop gold. Equip entries go
 * to ApplyEquipLine, which may call CreateTemplateObject again, so templates nest. One TemplateRun
 * carries hair hue, labels, copies and layout counter from entry to entry, so entry order matters.
 * Scripts can delete objects midway, so a serial is noted before such steps and checked after
 * them.
 */
#include "server/world/objects/template_creation.h"

#include <cstdlib>
#include <cstring>

#include "core/log_sink.h"
#include "core/next_word.h"
#include "core/random_numbers.h"
#include "core/service_slot.h"
#include "platform/random.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/triggers.h"
#include "server/world/area_services.h"
#include "server/world/items/container.h"
#include "server/world/items/magic_item_links.h"
#include "server/world/map/map_queries.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/mobile_alignment.h"
#include "server/world/mobiles/mobile_name.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/multis/multi_instance.h"
#include "server/world/multis/multi_table.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/object_templates.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/items/weapon.h"
#include "server/world/objects/world_utilities.h"
#include "server/world/mobiles/guard.h"
#include "server/world/mobiles/npc.h"

namespace {

ServiceSlot<TemplateLinks> g_templateLinks;

// The outermost list counts as level 1, so a list inside three others is still read and one inside
// that is skipped. This bounds the recursion of ReadHueList.
constexpr int kMaxHueListDepth = 4;
constexpr u16 kGoldPileGraphic = 0xEED;
constexpr int kBackpackLayer = 21;
// Static tile data is read by graphic, so graphics at or above this limit are turned away before
// the lookup.
constexpr int kItemGraphicLimit = 0x4000;
const char* const kFragmentPrefix = "SORVENMAR_";

const char* SkipBlanks(const char* p) {
    return SkipTemplateBlanks(p);
}

int DecimalValue(const char* text) {
    return TemplateDecimal(text);
}

// Moves the caller's pointer past the word, so repeated calls walk along a line. The loops here
// take an empty word as the end of the text.
std::string Word(const char*& p) {
    char buffer[1024];
    p = NextWord(p, buffer);
    return buffer;
}

void LogCreation(const std::string& text) {
    // Made by a script over and over, a template says its fault once a run (the log folds it).
    GetLogSink().LogRepeating("template creation", 0, 0, 0, "", "templates", "error", text.c_str());
}

void DeleteObject(CItem* object) {
    if (object) object->DeleteSelf();
}

using HuePair = std::pair<std::string, std::string>;

// Skips the rest of a brace list whose '{' was read, nested lists included.
void SkipBraceList(const char*& p) {
    // Starts at 1 for the brace already read. For "1 2 { 3 4 1 } 5 }" the depth goes 1, 2, 1, 0
    // and the pointer ends just past the outer brace.
    int depth = 1;
    while (depth > 0) {
        const std::string w = Word(p);
        // A list that is never closed ends with the text; without this test the loop would not
        // end.
        if (w.empty()) return;
        if (w == "{") ++depth;
        if (w == "}") --depth;
    }
}

// A list of (low, high) pairs or nested lists, each with a weight, up to '}' (the '{' read):
// one pair drawn, ("0", "0") when none can be.
HuePair ReadHueList(const char*& p, int depth, int templateNumber) {
    CWeightedList<HuePair> list;
    for (;;) {
        std::string w = Word(p);
        if (w.empty() || w == "}") break;
        HuePair entry;
        if (w == "{") {
            if (depth >= kMaxHueListDepth) {
                LogCreation("Template " + std::to_string(templateNumber) +
                            ": hue lists nested deeper than " + std::to_string(kMaxHueListDepth) +
                            " levels; that list gives no hue");
                // The refused list must still be read to its closing brace, or its words would be
                // taken for the pairs and weights of this list.
                SkipBraceList(p);
                entry = {"0", "0"};
            } else {
                entry = ReadHueList(p, depth + 1, templateNumber);
            }
        } else {
            entry.first = w;
            entry.second = Word(p);
        }
        const std::string weight = Word(p);
        // An entry joins the list only when something follows its weight, normally the next entry
        // or the closing brace. If the text ends right after the weight, the entry just read is
        // dropped and the draw is made among the earlier ones.
        const char* after = SkipBlanks(p);
        if (!after || *after == '\0') break;
        list.Add(entry, DecimalValue(weight.c_str()), 1);
    }
    auto pos = list.Pick();
    // An empty list has nothing to pick, and the ("0", "0") returned instead is what ParseHueSpec
    // reads as no hue.
    if (auto* picked = list.GetAt(pos)) return picked->value;
    return {"0", "0"};
}

CItem* LayerItem(CMobile* mobile, int layer) {
    return mobile ? mobile->GetLayer(layer) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- the links' own answers

CItem* TemplateLinks::MakeMultiInstance(int type, const Location& at, int option,
                                        CItem* master) {
    int code = 0;
    return g_multiTable.MakeInstanceChecked(type, at, option, 0, code, master);
}

CItem* TemplateLinks::BuildMultiAt(int type, const Location& at) {
    // The spot is tested before anything is built, so a multi that does not fit costs nothing to
    // undo. ApplyEquipLine gives its line up on null.
    if (g_multiTable.CanExistAt(type, at, 1) <= 0) return nullptr;
    return g_multiTable.BuildInstance(type, at, 1, nullptr);
}

bool TemplateLinks::CanCreateFromBank(CItem*, const Location&) {
    // With this answer the refusal branch of ApplyEquipLine, which deletes the item and returns -1
    // or 0, is not taken.
    return true;
}

bool TemplateLinks::BankAllowsTemplate(int number) {
    return g_templateTable.Contains(number) == 1;
}

// The resource banks grant every resource in this design: the answer is always yes.
int TemplateLinks::IsResourceAvailableAt(const Location&, const char*) {
    return 1;
}

void TemplateLinks::RegisterNpcSerial(u32 serial) {
    g_mobileTable.QueueImmediateHeartbeat(serial);
}

void TemplateLinks::SettleBankGold(CShopKeeper* shopkeeper) {
    shopkeeper->Replenish();
}

bool TemplateLinks::HasStock(CShopKeeper* shopkeeper) {
    return shopkeeper->HasStock();
}

int TemplateLinks::PutMoneyInBank(CMobile* mobile, CItem* pile, int amount) {
    return mobile->PutMoneyInBank(pile, amount);
}

TemplateLinks& GetTemplateLinks() {
    return g_templateLinks.Get();
}

TemplateLinks* SetTemplateLinks(TemplateLinks* links) {
    return g_templateLinks.Set(links);
}

// ---------------------------------------------------------------- value forms

std::string PickGraphicSpec(const char*& p) {
    // The graphic is either a plain word or a weighted list in braces from which one word is
    // drawn, so the same text can give different graphics on different calls. A list that yields
    // nothing gives "0", which the callers treat as no graphic.
    std::string w = Word(p);
    if (w != "{") return w;
    CWeightedList<CStr> list;
    ParseWeightedWordsFrom(p, list);
    auto* picked = list.GetAt(list.Pick());
    return picked ? picked->value.CText() : "0";
}

// Returns -1 for no hue, and callers must test for it before narrowing the result to 16 bits.
// "match_hair" hands back hairHue as it stands, which is also -1 while no hair hue is known.
// Otherwise two words, or a pair drawn from a list, give the two ends of a range, each of which
// may be dice.
int ParseHueSpec(const char*& p, int hairHue, int templateNumber) {
    const std::string w1 = Word(p);
    if (w1 == "match_hair") return hairHue;
    HuePair pair;
    if (w1 == "{") {
        pair = ReadHueList(p, 1, templateNumber);
    } else {
        pair = {w1, Word(p)};
    }
    if (pair.first == "0" && pair.second == "0") return -1;
    const int low = RollTemplateDice(pair.first.c_str(), templateNumber);
    int high = RollTemplateDice(pair.second.c_str(), templateNumber);
    // A high end of 0 means one fixed hue: "33 0" gives low 33 and high 33, so the range can only
    // yield 33.
    if (high == 0) high = low;
    return RandomRange(low, high);
}

bool IsHairGraphic(int graphic) {
    // The range test has to come before the tile lookup, because the graphic is used to index the
    // static tile data.
    if (graphic < 0 || graphic >= kItemGraphicLimit) return false;
    const StaticTileRecord& r = GetTileData().Static(graphic);
    return (r.flags & kTileWearable) != 0 && (r.layer == 11 || r.layer == 16);
}

// Tells whether an object survived a step that may have run scripts. The pointer is only compared,
// not followed, so it may already be dangling; the serial noted beforehand is what finds the
// object. A null object with serial 0 passes, which lets templates of kind "none" carry on.
bool IsStillObject(u32 serial, CItem* object) {
    if (!object && serial == 0) return true;
    if (object && g_objectManager.FindBySerial(serial) == object) return true;
    GetLogSink().LogRepeating("template object deleted", 0, 0, 0, "", "restemplate", "error",
                              "In-use template object deleted");
    return false;
}

int GetTemplateMoveType(int number) {
    // 0xFFFF is the number ResetForTemplate leaves on an object, and it gets the same default of 1
    // as a number not in the table. A move type set in the template, anything but -1, wins over
    // the guess from resources below.
    if (number == 0xFFFF) return 1;
    const ObjectTemplate* t = g_templateTable.Find(number);
    if (!t) return 1;
    if (t->moveType != -1) return t->moveType;
    // Creatures of the water: only water among the shelter needs swims, water and land both.
    const int water = GetResourceTypes().FindNumber("water");
    bool hasWater = false, hasOther = false;
    for (const ResourceEntry* e = t->resources; e; e = e->next) {
        if (e->kind != 1) continue;
        if (water != 0 && e->type == water) {
            hasWater = true;
        } else {
            hasOther = true;
        }
    }
    if (hasWater && !hasOther) return 3;
    if (hasWater) return 5;
    return 1;
}

u16 CTemplateTable::GetTemplateGraphic(int number) const {
    const ObjectTemplate* t = Find(number);
    if (!t || t->entries.empty()) return 0;
    const char* p = t->entries[0].value.c_str();
    // The first word of the first entry is the kind, so it is read and dropped to reach the
    // graphic. If the graphic is a list, a fresh draw is made here and need not match the graphic
    // of an object made earlier.
    Word(p);
    return static_cast<u16>(DecimalValue(PickGraphicSpec(p).c_str()));
}

// ---------------------------------------------------------------- making the object

// A weapon or armour piece made here takes the number of the weapon template its graphic names,
// which is what the loader gives it from its graphic: the object made is the object a save and
// a load give back. Recorded once it is placed, as a loaded one is, so that a template dresses
// a mobile whatever the template's equip rules say.
namespace {
void RecordWeaponTemplate(CItem* item) {
    if (CWeapon* weapon = item ? item->AsWeapon() : nullptr) weapon->SetTemplateFromGraphic();
}
}  // namespace

// Answers false only for an unknown kind word. True does not promise an object: "none" leaves out
// null on purpose, and "item" leaves it null when the item could not be created. Items are placed
// in the world at once, while creatures stay detached until CreateTemplateObject places them after
// their entries have run.
bool MakeObjectOfKind(CItem*& out, const char* kindWord, int graphic, const Location& at) {
    out = nullptr;
    const std::string kind = kindWord;
    if (kind == "normal" || kind == "guard" || kind == "shopkeeper") {
        CNPC* npc = kind == "normal"  ? new CNPC
                    : kind == "guard" ? static_cast<CNPC*>(new CGuard)
                                      : static_cast<CNPC*>(new CShopKeeper);
        npc->SetBodyType(graphic);
        // Done before any entry runs, because sellable, invent and buyable equip lines look for
        // boxes on the shop layers and lose their goods when there is none.
        if (kind == "shopkeeper") static_cast<CShopKeeper*>(npc)->EnsureContainers();
        out = npc;
        return true;
    }
    if (kind == "item") {
        out = g_objectManager.CreateItem(graphic);
        if (out) out->PlaceInWorld(at);
        RecordWeaponTemplate(out);
        return true;
    }
    return kind == "none";
}

// Changes the graphic only when the kind fits the object, so an item template does not alter a
// creature's body. A mismatch still answers true, and ApplyTemplate ignores the answer, so the
// entries run on the target either way.
bool RetypeObject(CItem* object, const char* kindWord, int graphic) {
    const std::string kind = kindWord;
    if (kind == "normal" || kind == "guard" || kind == "shopkeeper") {
        if (object->IsMobile()) object->SetType(graphic);
        return true;
    }
    if (kind == "item") {
        if (!object->IsMobile()) object->SetType(graphic);
        return true;
    }
    return kind == "none";
}

// Adds resources once per copy, so a quantity of 3 gives the type's resources three times over.
// With fromTemplate set, the resources listed by the object's own template are added each time as
// well, which needs the template number to be on the object already. Copies of 0 count as one, and
// a negative number gives nothing.
void GiveTemplateResources(int bankCheck, CItem* object, int copies, const Location& at, int factor,
                           int fromTemplate) {
    if (!object) return;
    if (copies == 0) copies = 1;
    // The object is out of the world while its resources change. Only one that was placed before
    // is put back, so a detached object stays detached for its caller to place.
    const bool wasPlaced = !object->IsDetached();
    if (wasPlaced) object->RemoveFromWorld();
    const int number = object->GetTemplateId();
    const ObjectTemplate* t = fromTemplate ? g_templateTable.Find(number) : nullptr;
    for (int i = 0; i < copies; ++i) {
        // The bank is asked again for each copy, so a refusal partway keeps the copies already
        // given.
        if (bankCheck) {
            const bool allowed = fromTemplate ? GetTemplateLinks().BankAllowsTemplate(number)
                                              : GetTemplateLinks().CanCreateFromBank(object, at);
            if (!allowed) break;
        }
        object->AddTypeResources(at, factor);
        if (t) {
            for (const ResourceEntry* e = t->resources; e; e = e->next)
                object->AddScaledCopy(*e, factor);
        }
    }
    if (wasPlaced) object->ReturnToLastPlace();
}

// Reads one equip line: graphic, optional "magic" with three numbers, hue, quantity, placement
// with its arguments, optional "label" with a name, then a script. "5062 0 0 1 wear" is graphic
// 5062, no hue, quantity 1, worn. Returns 1 when the item was given, 0 when it was not, and -1
// when the bank refused an item already worn, which RunEntry treats more severely.
int ApplyEquipLine(CItem* target, const char* text, TemplateRun& run, const Location& at,
                   int bankCheck, int factor) {
    TemplateLinks& links = GetTemplateLinks();
    const char* p = text;
    const std::string g = PickGraphicSpec(p);
    if (g == "0") return 0;
    long long c = DecimalValue(g.c_str());
    const u32 serial = target ? target->GetSerial() : 0;
    CItem* item = nullptr;
    bool magic = false;
    MagicItemRecipe recipe;
    // Reads ahead with a second pointer, and p moves only if the word is "magic". Otherwise that
    // word is the start of the hue and must still be there for ParseHueSpec.
    const char* peek = p;
    if (Word(peek) == "magic") {
        p = peek;
        const int chance = DecimalValue(Word(p).c_str());
        const int low = DecimalValue(Word(p).c_str());
        const int high = DecimalValue(Word(p).c_str());
        if (RandomRange(0, 99) > chance) return 0;
        if (!GetMagicItemLinks().ChooseMagicItem(recipe, g.c_str(), low, high)) return 0;
        item = recipe.CreateItem();
        if (!item) return 0;
        magic = true;
        // The recipe made the item, so the graphic word no longer counts. Zero puts the item in
        // the range below 100000, where it gets its type script and type resources like a plain
        // graphic.
        c = 0;
    } else {
        // The size of the number picks its meaning: 100057 makes an object from template 57,
        // 200057 builds multi 57, 300057 runs template 57 on the target itself, and anything else
        // is an item graphic in the low 16 bits. The later steps test the same ranges.
        const u32 uc = static_cast<u32>(c);
        if (uc >= 100000 && uc < 200000) {
            item = CreateTemplateObject(static_cast<int>(uc - 100000), at, 1, 0, nullptr);
            if (!IsStillObject(serial, target) || !item) return 0;
            // An item made by CreateTemplateObject already stands in the world, and it has to
            // leave it before it can be worn or put in a container below.
            if (!item->IsDetached()) item->RemoveFromWorld();
        } else if (uc >= 200000 && uc < 300000) {
            item = links.BuildMultiAt(static_cast<int>(uc - 200000), at);
            if (!IsStillObject(serial, target) || !item) return 0;
        } else if (uc >= 300000 && uc < 400000) {
            // Success is the target itself coming back, and the rest of the line is then not read.
            // With no target the template makes a new object, which has no use here and is
            // deleted.
            CItem* result = CreateTemplateObject(static_cast<int>(uc - 300000), at, 1, 0, target);
            if (!IsStillObject(serial, target)) return 0;
            if (result && result == target) return 1;
            DeleteObject(result);
            return 0;
        } else {
            if (uc == 0 || (uc & 0xFFFF) >= kItemGraphicLimit) return 0;
            item = g_objectManager.CreateItem(static_cast<int>(uc & 0xFFFF));
            if (!item) return 0;
        }
    }

    const int hue = ParseHueSpec(p, run.hairHue, run.templateNumber);
    if (hue != -1) item->SetHue(static_cast<u16>(hue));
    // The first hair item sets the hue that later "match_hair" words use, so the hair line has to
    // come before the lines that match it.
    if (run.hairHue == -1 && IsHairGraphic(item->GetType())) run.hairHue = hue;

    const std::string quantityWord = Word(p);
    // The quantity becomes the number of copies passed to GiveTemplateResources, not a number of
    // items. "-1" skips the roll, and a roll below 1 is raised to 1.
    int quantity = 1;
    if (quantityWord != "-1") {
        quantity = RollTemplateDice(quantityWord.c_str(), run.templateNumber);
        if (quantity < 1) quantity = 1;
    }

    std::string placement = Word(p);
    static const char* const kPlacements[] = {"wear",    "selfcontained", "contained", "sellable",
                                              "buyable", "invent",        "at",        "in"};
    bool known = false;
    for (const char* k : kPlacements)
        known = known || placement == k;
    // An unknown word has still been consumed as the placement, and the item is treated as one to
    // wear.
    if (!known) placement = "wear";

    CItem* destination = nullptr;
    bool worn = false;
    CMobile* mobile = target ? target->AsMobile() : nullptr;
    if (placement == "in") {
        // Only items labelled by earlier lines of the same run can be found. A missing label or
        // one that names no container leaves no destination, and the item is deleted further down.
        auto it = run.labels.find(Word(p));
        if (it != run.labels.end() && it->second->IsContainer()) destination = it->second;
    } else if (placement == "at") {
        const int dx = DecimalValue(Word(p).c_str());
        const int dy = DecimalValue(Word(p).c_str());
        const int dz = DecimalValue(Word(p).c_str());
        // The offsets count from where the template is being made: "at 2 -1 0" at (100, 200, 0)
        // asks for a spot near (102, 199, 0).
        Location spot(at.x + dx, at.y + dy, at.z + dz);
        if (!g_worldMap.FindGoodSpotNear(spot, 0, 3, item->GetHeight(), 0, item)) {
            DeleteObject(item);
            return 0;
        }
        if (!item->IsDetached()) item->RemoveFromWorld();
        item->PlaceInWorld(spot);
    } else if (placement == "selfcontained") {
        if (target && target->IsContainer()) destination = target;
    } else if (placement == "wear") {
        const int graphic = item->GetType();
        const bool wearable = graphic < kItemGraphicLimit &&
                              (GetTileData().Static(graphic).flags & kTileWearable) != 0;
        if (mobile && wearable) {
            const int layer = GetTileData().Static(graphic).layer;
            if (layer >= 1 && layer <= 29) {
                if (item->EquipOn(mobile, layer)) {
                    worn = true;
                } else {
                    // Changing the word rather than placing the item here hands it to the
                    // container search below, which is why that search stands outside this chain.
                    // Items that cannot be worn, or whose target is no mobile, go the same way.
                    placement = "contained";
                }
            } else {
                // Worn on no layer it would be placed nowhere, held by no one.
                LogCreation("Template " + std::to_string(run.templateNumber) + ": item graphic " +
                            std::to_string(graphic) + " has no equipment layer; deleted");
                DeleteObject(item);
                return 0;
            }
        } else {
            placement = "contained";
        }
    } else if (placement == "sellable" || placement == "invent" || placement == "buyable") {
        // Shop goods need a shopkeeper with a container on the matching layer. With any other
        // target there is no destination and the goods are deleted.
        if (target && target->IsShopKeeper()) {
            const int layer = placement == "sellable" ? kShopSellLayer
                              : placement == "invent" ? kShopInventoryLayer
                                                      : kShopBuyLayer;
            CItem* box = LayerItem(mobile, layer);
            if (box && box->IsContainer()) destination = box;
        }
    }
    if (placement == "contained" && mobile) {
        // Goes from layer 25 down and takes the first usable container, so the backpack on layer
        // 21 is used unless one on layers 22 to 25 comes first.
        for (int layer = 25; layer >= 0 && !destination; --layer) {
            CItem* worn_item = mobile->GetLayer(layer);
            if (worn_item && worn_item->IsUsableContainer()) destination = worn_item;
        }
    }

    std::string labelName;
    std::string scriptWord = Word(p);
    // A label puts two extra words before the script: "label box" names the item so that a later
    // line can place things "in box".
    if (scriptWord == "label") {
        labelName = Word(p);
        scriptWord = Word(p);
    }
    const bool afterShop = placement == "sellable";

    if (destination) {
        if (item->GetMultiLink() != nullptr) {
            DeleteObject(item);
            return 0;
        }
        // A stock item's script joins what the shop makes of it when it is sold.
        if (afterShop && !scriptWord.empty()) {
            const CStr name(scriptWord.c_str());
            SetObjectVariable(item, "afterShopScript", kTypeString, ScriptListValue::Ptr(&name));
        }
        Location position(-1, -1, 0);
        if (destination->GetType() == kLayoutContainerGraphic) {
            int minX, maxX, minY, maxY;
            destination->AsContainer()->GetGumpBounds(minX, maxX, minY, maxY);
            // Items in a container of this graphic are laid side by side in the order of the
            // lines: with minX at 20 they get x 20, 21, 22, all at minY. The counter belongs to
            // the run, so a second such container carries on from where the first stopped.
            position = Location(minX + run.layoutCounter, minY, 0);
            ++run.layoutCounter;
        }
        const u32 serial = item->GetSerial();
        if (!item->AddToContainer(destination, position)) {
            // Refused (a container nested as deep as items may lie): it is not left nowhere.
            if (IsObjectAlive(serial, item) && item->IsDetached()) DeleteObject(item);
            return 0;
        }
    } else if (placement != "at" && !worn) {
        // Nothing wears, holds or has placed the item, so it would otherwise be left without an
        // owner.
        DeleteObject(item);
        return 0;
    }
    RecordWeaponTemplate(item);

    // Labelled only once it is placed, so the items thrown away above do not leave a label behind.
    if (!labelName.empty()) run.labels.emplace(labelName, item);

    const u32 itemSerial = item->GetSerial();
    // Objects made by a nested template had their type script attached in CreateTemplateObject, so
    // they are left out here. An answer of 0 is taken to mean the item is gone, and it is not
    // touched again.
    if (c < 100000 && AttachTypeScript(item) == 0) return 0;
    // The script of sellable goods is kept in their "afterShopScript" variable instead, so it is
    // not attached now.
    if (!scriptWord.empty() && !afterShop) {
        AttachScript(item, scriptWord.c_str(), 1);
        if (!IsObjectAlive(itemSerial, item)) return 0;
    }
    if (magic && links.IsResourceAvailableAt(at, "magic") == 1) {
        GetMagicItemLinks().NameMagicItem(recipe, item);
        // The effects' scripts ran their creation handlers, which may delete the item.
        if (!IsObjectAlive(itemSerial, item)) return 0;
    }
    const u32 uc = static_cast<u32>(c);
    // Objects from a nested template are left out because CreateTemplateObject has already given
    // them their resources; a second round would double them.
    if (uc < 100000 || (uc >= 200000 && uc < 300000)) {
        if (!bankCheck) {
            GiveTemplateResources(0, item, quantity, at, factor, 0);
        } else if (!links.CanCreateFromBank(item, at)) {
            // Must be read before the item is deleted. On an "eq" line -1 deletes a newly made
            // creature, while 0 loses only this item.
            const int answer = item->IsEquipped() ? -1 : 0;
            DeleteObject(item);
            return answer;
        } else {
            GiveTemplateResources(1, item, quantity, at, factor, 0);
        }
    }
    return 1;
}

namespace {

// The value is either the stat's own word, which copies the base stat as it stands when the entry
// runs into both maximum and current, or two dice for them. A current value of 0 means full: "50
// 0" gives 50 of 50.
void SetVital(CMobile* m, const char* value, const char* statWord, int stat,
              int (CMobile::*setMax)(int), int (CMobile::*setCur)(int), int number) {
    const char* p = value;
    const std::string w1 = Word(p);
    if (w1 == statWord) {
        const int s = m->GetBaseStat(stat);
        (m->*setMax)(s);
        (m->*setCur)(s);
        return;
    }
    const int max = RollTemplateDice(w1.c_str(), number);
    int cur = RollTemplateDice(Word(p).c_str(), number);
    if (cur == 0) cur = max;
    (m->*setMax)(max);
    (m->*setCur)(cur);
}

// Runs one entry on the object; false when the entry failed so that the template stops.
enum class EntryResult { Go, Stop, Fail };

// Go carries on, Stop ends the entries but keeps the object, and Fail makes ApplyTemplate return
// null. The object is passed by reference so that a failed equip line can delete it and clear the
// caller's pointer. Entries meant for creatures do nothing on other objects, because m or npc is
// null there.
EntryResult RunEntry(const TemplateEntry& e, CItem*& object, TemplateRun& run, const Location& at,
                     int bankCheck, CItem* target, int factor) {
    const char* value = e.value.c_str();
    const char* p = value;
    CMobile* m = object ? object->AsMobile() : nullptr;
    CNPC* npc = object ? object->AsNPC() : nullptr;
    const int n = run.templateNumber;
    auto roll = [&](const char* text) { return RollTemplateDice(text, n); };
    auto firstWord = [&]() {
        const char* q = value;
        return Word(q);
    };
    switch (e.code) {
        case kKeyAttitude:
            if (m) m->SetAttitude(roll(firstWord().c_str()));
            break;
        case kKeyConvFrag:
            if (npc) npc->AddFragment(SkipBlanks(value));
            break;
        case kKeyDexterity:
            if (m) m->SetRealStat(kStatDexterity, roll(firstWord().c_str()));
            break;
        case kKeyIntelligence:
            if (m) m->SetRealStat(kStatIntelligence, roll(firstWord().c_str()));
            break;
        case kKeyStrength:
            if (m) m->SetRealStat(kStatStrength, roll(firstWord().c_str()));
            break;
        case kKeyHp:
            if (m)
                SetVital(m, value, "str", kStatStrength, &CMobile::SetMaxHits, &CMobile::SetCurHits,
                         n);
            break;
        case kKeyMana:
            if (m)
                SetVital(m, value, "int", kStatIntelligence, &CMobile::SetMaxMana,
                         &CMobile::SetCurMana, n);
            break;
        case kKeyStamina:
            if (m)
                SetVital(m, value, "dex", kStatDexterity, &CMobile::SetMaxFatigue,
                         &CMobile::SetCurFatigue, n);
            break;
        case kKeyHue:
        case kKeyPartialHue: {
            if (!object) break;
            int hue = ParseHueSpec(p, run.hairHue, n);
            if (hue == -1) break;
            // The top bit marks a partial hue on a mobile: 1102, or 0x44E, becomes 0x844E. Other
            // objects get the plain hue.
            if (e.code == kKeyPartialHue && m) hue |= 0x8000;
            object->SetHue(static_cast<u16>(hue));
            if (!object->IsDetached()) {
                object->RemoveFromWorld();
                object->ReturnToLastPlace();
            }
            break;
        }
        case kKeyNotoriety:
            if (m) m->SetNotoriety(roll(firstWord().c_str()));
            break;
        case kKeyFame:
            if (m) m->SetFame(static_cast<u16>(roll(firstWord().c_str())));
            break;
        case kKeyKarma:
            if (m) m->SetKarma(static_cast<s16>(roll(firstWord().c_str())));
            break;
        case kKeyName:
            g_templateTable.PickName(object, value);
            break;
        case kKeyRealName:
            if (m) {
                char name[1024];
                NextQuotedWord(value, name);
                SetMobileName(*m, name);
            }
            break;
        case kKeySex:
            if (m) {
                const std::string w = firstWord();
                // "random" takes the lowest bit of the inverted random number, so a draw of 6
                // gives 1. A word that is none of the three gives 2.
                m->SetSex(w == "male"     ? 0
                          : w == "female" ? 1
                          : w == "random" ? (~platform::Rand()) & 1
                                          : 2);
            }
            break;
        case kKeyScript: {
            // Scripts go only on newly made objects. A target being turned into a template keeps
            // the scripts it has and gains none from these entries.
            if (!object || target) break;
            const std::string name = Word(p);
            const int chance = DecimalValue(Word(p).c_str());
            // Both 0 and 100 mean certain. A chance of 25 attaches the script on rolls 1 to 25.
            if (chance != 0 && chance != 100 && RandomRange(1, 100) > chance) break;
            AttachScript(object, name.c_str(), 1);
            break;
        }
        case kKeySkill:
            if (m) {
                const int skill = DecimalValue(Word(p).c_str());
                const int level = roll(Word(p).c_str());
                if (skill >= 0 && skill < kMobileSkills) m->SetSkill(skill, level);
            }
            break;
        case kKeySfxNotice:
        case kKeySfxIdle:
        case kKeySfxHit:
        case kKeySfxWasHit:
        case kKeySfxDie:
            // The sound slot is the distance from the first of these keys, so the five codes must
            // stay consecutive and in this order.
            if (m) m->SetSoundId(e.code - kKeySfxNotice, DecimalValue(value) & 0xFFFF);
            break;
        case kKeyMulti: {
            if (!m || target) break;
            // Multi types are spaced eight apart from 2000 and the direction is added: value 3
            // with direction 2 gives 24 + 2000 + 2 = 2026.
            const int type = DecimalValue(value) * 8 + 2000 + (m->GetDirection() & 0x7F);
            if (!m->IsDetached()) m->RemoveFromWorld();
            if (!GetTemplateLinks().MakeMultiInstance(type, at, m->GetMoveType(), m))
                return EntryResult::Fail;
            // What stands on a multi a creature carries does not ride along.
            if (CMultiInstance* multi = m->GetMultiInstance()) multi->SetCarry(0);
            break;
        }
        case kKeyObjVar: {
            if (!object) break;
            const std::string type = Word(p);
            char name[1024];
            // The variable's name keeps its case, unlike a plain Word read. An "int" value may be
            // dice, rolled once here, a "string" is stored as text, and other types are ignored.
            p = NextWordKeepCase(p, name);
            char text[1024];
            NextQuotedWord(p, text);
            if (type == "int") {
                ObjVars::Set(object->ScriptAttachments(), name, kTypeInt,
                             ScriptListValue::Int(roll(text)));
            } else if (type == "string") {
                const CStr s(text);
                ObjVars::Set(object->ScriptAttachments(), name, kTypeString,
                             ScriptListValue::Ptr(&s));
            }
            break;
        }
        case kKeyQuantity:
            if (DecimalValue(value) != -1) {
                // Sets how many times CreateTemplateObject gives the finished object its
                // resources; it does not make more objects.
                run.copies = roll(value);
                if (run.copies < 1) run.copies = 1;
            } else {
                run.copies = 1;
            }
            break;
        case kKeyNaturalAc:
            if (m) m->SetNaturalArmor(roll(value));
            break;
        case kKeyNaturalWc:
            if (m) m->SetNaturalWeapon(Dice(firstWord().c_str()));
            break;
        case kKeyJob:
            if (npc) {
                npc->AddFragment((std::string(kFragmentPrefix) + value).c_str());
                npc->SetJob(value);
            }
            break;
        case kKeyFleeVal:
            if (npc) {
                // The entry only says that a flee value applies. The number comes from the
                // template record, and the entry's own text is not read.
                if (const ObjectTemplate* t = g_templateTable.Find(n))
                    npc->SetFleeValue(t->fleeValue);
            }
            break;
        case kKeyEq:
        case kKeyReq: {
            const int answer = ApplyEquipLine(object, value, run, at, bankCheck, factor);
            // The two keys differ in what a failure costs. A lost "eq" item is passed over unless
            // it was refused while worn, which deletes a newly made creature but not a target. A
            // "req" line that gives nothing stops the entries after it and keeps the object.
            if (e.code == kKeyEq && answer == -1 && !target) {
                DeleteObject(object);
                object = nullptr;
                return EntryResult::Fail;
            }
            if (e.code == kKeyReq && answer <= 0) return EntryResult::Stop;
            break;
        }
        default:
            break;
    }
    return EntryResult::Go;
}

}  // namespace

// Makes the object, or takes the target, and runs the entries on it. A new object comes back
// without its template number, type script or resources, and a creature is usually not yet placed;
// CreateTemplateObject does those steps. Copies is set to 1 first, so callers have a valid count
// even when null is returned.
CItem* ApplyTemplate(int number, const Location& at, int& copies, int bankCheck, CItem* target,
                     int factor) {
    copies = 1;
    TemplateRun run;
    run.templateNumber = number;
    const ObjectTemplate* t = g_templateTable.Find(number);
    if (!t || t->entries.empty()) return nullptr;
    const char* p = t->entries[0].value.c_str();
    const std::string kind = Word(p);
    const u16 graphic = static_cast<u16>(DecimalValue(PickGraphicSpec(p).c_str()));
    // A new object needs a graphic unless its kind is "none"; a target already has a body, so a 0
    // does not stop it.
    if (kind != "none" && graphic == 0 && !target) return nullptr;
    CItem* object = nullptr;
    if (!target) {
        if (!MakeObjectOfKind(object, kind.c_str(), graphic, at)) return nullptr;
    } else {
        object = target;
        RetypeObject(target, kind.c_str(), graphic);
    }
    // Entry 0 held the kind and graphic, so the rest start at 1.
    for (size_t i = 1; i < t->entries.size(); ++i) {
        const TemplateEntry& e = t->entries[i];
        // With kind "none" there is no object, and only equip lines make sense: they can still put
        // items in the world with "at".
        if (!object && e.code != kKeyEq && e.code != kKeyReq) continue;
        const u32 serial = object ? object->GetSerial() : 0;
        const EntryResult result = RunEntry(e, object, run, at, bankCheck, target, factor);
        if (result == EntryResult::Fail) {
            // A mobile left out of the world by a failed "multi" entry is held by no one.
            if (e.code == kKeyMulti && object && IsObjectAlive(serial, object)) {
                LogCreation("Template " + std::to_string(number) +
                            ": its multi could not be built; the creature is deleted");
                DeleteObject(object);
            }
            copies = run.copies;
            return nullptr;
        }
        // These keys can run scripts or nested templates, which may delete the object. The check
        // stands before the test for Stop, so a vanished object is not returned as a success.
        if (e.code == kKeyEq || e.code == kKeyReq || e.code == kKeyScript || e.code == kKeyMulti) {
            if (!IsStillObject(serial, object)) return nullptr;
        }
        if (result == EntryResult::Stop) break;
    }
    copies = run.copies;
    return object;
}

// Runs the template and finishes the result. Null means nothing was made or it did not survive, so
// callers need not clean up after a refusal by the bank or an unstocked shop. With a target, the
// same pointer coming back means success.
CItem* CreateTemplateObject(int number, const Location& at, int bankCheck, int factor,
                            CItem* target) {
    if (!g_sectorGrid.Contains(at.x, at.y)) return nullptr;
    int copies = 1;
    CItem* object = ApplyTemplate(number, at, copies, bankCheck, target, factor);
    if (!object) return nullptr;
    // A target gets the entries only. Its template number, resources, move type, alignment and
    // place are left as they are.
    if (target && object == target) return object;
    // Must come before the resources are given, because GiveTemplateResources looks the template
    // up by the number on the object.
    object->SetTemplateId(number);
    if (AttachTypeScript(object) == 0) return nullptr;
    if (!bankCheck) {
        GiveTemplateResources(0, object, copies, at, factor, 1);
    } else if (!GetTemplateLinks().BankAllowsTemplate(number)) {
        DeleteObject(object);
        return nullptr;
    } else {
        GiveTemplateResources(1, object, copies, at, factor, 1);
    }
    if (CMobile* m = object->AsMobile()) {
        m->SetMoveType(GetTemplateMoveType(number));
        // A move type of 0 means the creature does not move, so it is also flagged frozen.
        if (m->GetMoveType() == 0) m->SetMobFlag(kMobFrozen, true);
        const ObjectTemplate* made = g_templateTable.Find(number);
        m->SetAlignment(made ? made->alignment : kAlignmentNeutral);
        DeriveAlignmentFlags(*m);
    }
    if (CNPC* npc = object->AsNPC()) {
        // Creatures are built detached and enter the world only here, after their entries,
        // resources and alignment are done.
        if (npc->IsDetached()) npc->PlaceInWorld(at);
        if (npc->GetBody() == 400 || npc->GetBody() == 401) AssignNpcTown(npc, at);
        GetTemplateLinks().RegisterNpcSerial(npc->GetSerial());
    }
    if (object->IsShopKeeper()) {
        CMobile* shopkeeper = object->AsMobile();
        // A shopkeeper is kept only if its goods for sale are worth something and it still has
        // stock once its gold is settled. Otherwise it is deleted.
        if (!StockShopGold(shopkeeper)) {
            DeleteObject(object);
            return nullptr;
        }
        GetTemplateLinks().SettleBankGold(static_cast<CShopKeeper*>(object));
        if (!GetTemplateLinks().HasStock(static_cast<CShopKeeper*>(object))) {
            DeleteObject(object);
            return nullptr;
        }
    }
    return object;
}

// ---------------------------------------------------------------- towns and shops

std::string RegionNameWord(const char* name) {
    // Takes the part between the first and second underscore, cut to 39 characters:
    // "CITY_stone@harbor_2" gives "stone@harbor". A null name or one without an underscore gives
    // an empty word, which AssignNpcTown skips.
    const char* underscore = name ? std::strchr(name, '_') : nullptr;
    if (!underscore) return "";
    std::string word;
    for (const char* p = underscore + 1; *p && *p != '_' && word.size() < 39; ++p)
        word += *p;
    return word;
}

std::string TownDisplayName(const std::string& word) {
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        // "stone@harbor" becomes "Stone Harbor": the first letter and each letter after a blank
        // are raised, the others lowered, and '@' turns into a blank. The first character has its
        // own branch, so out is never empty when its last character is read.
        if (i == 0) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        } else if (c == '@') {
            c = ' ';
        } else if (out.back() == ' ') {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        out += c;
    }
    return out;
}

void AssignNpcTown(CNPC* npc, const Location& at) {
    std::vector<std::string> cities, towns;
    AreaServices& area = GetAreaServices();
    area.CollectRegionNames(at, "CITY_", cities);
    area.CollectRegionNames(at, "TOWN_", towns);
    std::vector<std::string> words;  // distinct, compared without regard to case
    for (const std::string& name : cities) {
        const std::string w = RegionNameWord(name.c_str());
        if (w.empty()) continue;
        bool seen = false;
        for (const std::string& s : words)
            seen = seen || StrCompareNoCase(s.c_str(), w.c_str()) == 0;
        if (!seen) words.push_back(w);
    }
    // Towns are set before cities, so where the spot lies in both, the last SetTown call is for a
    // city. Only cities add a conversation fragment.
    for (const std::string& name : towns) {
        const std::string w = RegionNameWord(name.c_str());
        if (!w.empty()) npc->SetTown(w.c_str());
    }
    for (const std::string& w : words) {
        const std::string display = TownDisplayName(w);
        npc->SetTown(display.c_str());
        // The fragment uses only the first word of the city: "Stone Harbor" gives the prefix
        // followed by "Stone". A name without a blank is used whole, since substr then runs to the
        // end.
        npc->AddFragment((kFragmentPrefix + display.substr(0, display.find(' '))).c_str());
    }
}

int ShopGoldForStock(CMobile* shopkeeper) {
    CItem* sell = LayerItem(shopkeeper, kShopSellLayer);
    if (!sell || !sell->IsContainer()) return 0;
    s64 total = 0;
    for (CItem* c = sell->AsContainer()->GetFirstChild(); c; c = c->GetNextSibling()) {
        const int value = c->GetValue(0, 1);
        // Cheap goods count for more: values of 100, 1500 and 2500 add 900, 3000 and 2500, in all
        // 6400. Exactly 1000 still counts ninefold and exactly 2000 twofold.
        const int multiplier = value > 2000 ? 1 : value > 1000 ? 2 : 9;
        total += static_cast<s64>(value) * multiplier;
    }
    // The sum is kept in 64 bits and capped here, so a very full shop gives the largest int
    // instead of wrapping to a negative amount.
    return total > 2147483647 ? 2147483647 : static_cast<int>(total);
}

// Gives the shopkeeper gold matched to the worth of its goods. False means no sell container,
// goods worth nothing or no pile, and CreateTemplateObject then deletes the shopkeeper.
bool StockShopGold(CMobile* shopkeeper) {
    CItem* sell = LayerItem(shopkeeper, kShopSellLayer);
    if (!sell || !sell->IsContainer()) return false;
    const int total = ShopGoldForStock(shopkeeper);
    if (total == 0) return false;
    CItem* pile = g_objectManager.CreateItem(kGoldPileGraphic);
    if (!pile) return false;
    const int gold = GetResourceTypes().FindNumber("gold");
    if (gold != 0) pile->AddResource(gold, kResourceHeld, total, 0, total);
    // The pile only carries the amount to the bank. It is deleted here for every answer except -1,
    // on which it is left alone.
    if (GetTemplateLinks().PutMoneyInBank(shopkeeper, pile, total) != -1) pile->DeleteSelf();
    return true;
}

void ResetForTemplate(CItem* object) {
    if (!object) return;
    object->SetHue(0);
    object->LeaveTemplateList();
    // GetTemplateMoveType reads this number as no template and answers with its default.
    object->SetTemplateField(0xFFFF);
    object->DetachMulti();
    if (CMobile* m = object->AsMobile()) {
        for (int stat = 0; stat < 3; ++stat)
            m->SetRealStat(stat, 0);
        m->SetNotoriety(0);
        m->SetFame(0);
        m->SetKarma(0);
        for (int skill = 0; skill < kMobileSkills; ++skill)
            m->SetSkill(skill, 0);
    }
}

// Turns this mobile into the given template and returns 1 if it came through. Without replace, the
// entries run on top of what it already wears and is; with replace, it is stripped and its hue,
// stats, fame, karma, notoriety and skills are cleared first.
int CMobile::BecomeTemplate(int number, int replace) {
    const u32 serial = GetSerial();
    if (replace) {
        // The backpack stays, and so does the bank box: a player's bank outlives any template.
        for (int layer = 0; layer < 30; ++layer) {
            if (layer == kBackpackLayer || layer == kBankBoxLayer) continue;
            CItem* item = GetLayer(layer);
            if (!item) continue;
            item->RemoveFromWorld();
            item->DeleteSelf();
        }
        DeleteContents();
        // Deleting the contents may have deleted the mobile as well, so the serial noted at the
        // start is checked before any member is used again.
        if (!IsObjectAlive(serial, this)) return 0;
        ResetForTemplate(this);
    }
    return CreateTemplateObject(number, GetWorldLocation(), 0, 1, this) == this ? 1 : 0;
}
