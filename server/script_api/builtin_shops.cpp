// The shopkeeper's entry points for its scripts: open the shop window, offer to buy from a
// player's pack, and whether it would buy an item.
#include "server/rules/shop_keeper.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/player.h"

namespace {

// Argument 0 as a shopkeeper. The IsShopKeeper test must come before the downcast; an unresolved
// object or one of another kind gives null.
CShopKeeper* ShopKeeperArg(BuiltinCall& c, const char* who) {
    CItem* object = ResolveObject(static_cast<u32>(c.Int(0)), who);
    return object && object->IsShopKeeper() ? static_cast<CShopKeeper*>(object) : nullptr;
}

// Argument 1 as a player, null when it does not resolve to one.
CPlayer* PlayerArg(BuiltinCall& c, const char* who) {
    CItem* object = ResolveObject(static_cast<u32>(c.Int(1)), who, ScriptObjectKind::Player);
    return object ? object->AsPlayer() : nullptr;
}

// The player is looked up only once the shop is found; if either is null, the call does nothing.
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

// Has a result to give, so a failed lookup of the shop or the item answers 0, the same as an
// unwanted item.
void WillBuy(BuiltinCall& c) {
    CShopKeeper* shop = ShopKeeperArg(c, "mobileWillBuy");
    CItem* item = shop ? ResolveObject(static_cast<u32>(c.Int(1)), "mobileWillBuy") : nullptr;
    c.SetInt(item && shop->WillBuy(item) ? 1 : 0);
}

// In each signature the first letter is the result and the rest are the arguments: "ioo" returns
// an int and takes two objects, "voo" returns nothing.
constexpr BuiltinBinding kBindings[] = {
    {"shopKeeperOpenBusiness", "voo", OpenBusiness},
    {"shopKeeperOpenBuying", "voo", OpenBuying},
    {"mobileWillBuy", "ioo", WillBuy},
};

}  // namespace

std::span<const BuiltinBinding> ShopBuiltins() {
    return kBindings;
}
