// The shopkeeper's entry points for its scripts: open the shop window, offer to buy from a
// player's pack, whether it would buy an item, and whether spoken words ask for trade.
#include "core/cstr.h"
#include "script/language/script_value.h"
#include "script/runtime/script_list.h"
#include "server/rules/shop_keeper.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/players/player.h"

namespace {

// Reads the shopkeeper from argument 0. The IsShopKeeper test must come before the static_cast,
// which checks nothing itself; any other object gives null.
CShopKeeper* ShopKeeperArg(BuiltinCall& c, const char* who) {
    CItem* object = ResolveObject(static_cast<u32>(c.Int(0)), who);
    return object && object->IsShopKeeper() ? static_cast<CShopKeeper*>(object) : nullptr;
}

// Reads argument 1, so it fits only builtins that take the shopkeeper first and the player second.
CPlayer* PlayerArg(BuiltinCall& c, const char* who) {
    CItem* object = ResolveObject(static_cast<u32>(c.Int(1)), who, ScriptObjectKind::Player);
    return object ? object->AsPlayer() : nullptr;
}

// The player is looked up only once the shopkeeper is found. If either is missing nothing opens,
// and the script gets no result to tell it so.
void OpenBusiness(BuiltinCall& c) {
    CShopKeeper* shop = ShopKeeperArg(c, "shopKeeperOpenBusiness");
    CPlayer* player = shop ? PlayerArg(c, "shopKeeperOpenBusiness") : nullptr;
    if (player) shop->OpenBusiness(player);
}

void OpenBuying(BuiltinCall& c) {
    CShopKeeper* shop = ShopKeeperArg(c, "shopKeeperOpenBuying");
    CPlayer* player = shop ? PlayerArg(c, "shopKeeperOpenBuying") : nullptr;
    if (player) shop->OpenBuying(player);
}

// A non-null item implies a non-null shop, so the call through shop is guarded. A bad serial
// answers 0, the same as a refusal.
void WillBuy(BuiltinCall& c) {
    CShopKeeper* shop = ShopKeeperArg(c, "mobileWillBuy");
    CItem* item = shop ? ResolveObject(static_cast<u32>(c.Int(1)), "mobileWillBuy") : nullptr;
    c.SetInt(item && shop->WillBuy(item) ? 1 : 0);
}

// hasShopKeyword (words): whether a word of the list (ignoring case) asks for trade.
void HasShopKeyword(BuiltinCall& c) {
    // An entry must equal one of these as a whole: "BUY" matches, "buying" or "buy now" does not.
    static const char* const kWords[] = {"buy",      "trade",      "commerce", "merchant",
                                         "shop",     "purchase",   "business", "open",
                                         "shopkeeper", "trader", "tradesman", "shopkeep"};
    int found = 0;
    const CScriptList& words = c.List(0);
    for (const CScriptListNode* n = words.Head(); n && !found; n = words.Next(n)) {
        // Entries that are not strings, or hold a null one, are passed over before the text is
        // read.
        if (n->tag != kTypeString || !n->value.s) continue;
        for (const char* word : kWords)
            if (StrCompareNoCase(n->value.s->CText(), word) == 0) found = 1;
    }
    c.SetInt(found);
}

// In each signature the first letter is the result (v for none) and the rest are the arguments in
// order, which must agree with the indexes the handler reads.
constexpr BuiltinBinding kBindings[] = {
    {"shopKeeperOpenBusiness", "voo", OpenBusiness},
    {"shopKeeperOpenBuying", "voo", OpenBuying},
    {"mobileWillBuy", "ioo", WillBuy},
    {"hasShopKeyword", "il", HasShopKeyword},
};

}  // namespace

// The span only views kBindings, whose static storage keeps it valid after the return.
std::span<const BuiltinBinding> ShopBuiltins() {
    return kBindings;
}
