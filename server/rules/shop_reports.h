#pragma once
// What the shop rules tell a player about a shop: the windows and lists the protocol builds.
// This is an interface the rules own, with no answers of its own: the protocol implements it
// (ProtocolShopReports, server/net/senders/shop_senders.h) and the server's start-up installs
// it; asking before then stops the program naming the interface.
#include <string>
#include <vector>

#include "platform/types.h"

class CContainer;
class CPlayer;
class CShopKeeper;

// One line of the list of what a shop would buy from a player (the sell list packet's
// entry): the item, how many it holds and what one of them fetches.
struct ShopSellOffer {
    u32 serial = 0;
    u16 graphic = 0;
    u16 hue = 0;
    u16 amount = 0;
    u16 price = 0;
    std::string name;
};

class ShopReports {
public:
    virtual ~ShopReports() = default;
    // 0x3C: the container's contents to the player, with the stock's units as amounts
    // (`units`, empty stock left out) or with the items' own quantities.
    virtual void SendShopContents(CPlayer* player, const CContainer& container, bool units) = 0;
    // 0x74: the price list of the container at `percent` of the shopkeeper's prices; with
    // `onlyStocked` the items without units are left out.
    virtual void SendShopList(CPlayer* player, const CContainer& container, CShopKeeper& shop,
                              int percent, bool onlyStocked) = 0;
    // 0x24: the gump opens for the object.
    virtual void SendOpenGump(CPlayer* player, u32 serial, int gump) = 0;
    // 0x9E: what the shop would buy.
    virtual void SendSellList(CPlayer* player, u32 vendor,
                              const std::vector<ShopSellOffer>& offers) = 0;
    // 0x3B with flag 0: the shop's windows close.
    virtual void SendShopClose(CPlayer* player, u32 vendor) = 0;
};

// The implementation installed (stops the program when none is).
ShopReports& GetShopReports();
// Installs an implementation (null leaves none); answers the previous one.
ShopReports* SetShopReports(ShopReports* reports);
