// The shop's rules. Prices follow the item's value, the supply of the other shops in the same
// resource bank and the shop's own shortage; purchases are checked whole (every amount summed
// per item, every item in the shop's sale containers) before anything moves, and paid after
// delivery; sales take only what the shop would buy. Every sum is 64-bit.
#include "server/rules/shop_keeper.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/random_numbers.h"
#include "script/language/script_value.h"
#include "script/language/trigger_table.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "script/runtime/triggers.h"
#include "server/area/resource_bank.h"
#include "server/rules/shop_reports.h"
#include "server/world/items/container.h"
#include "server/world/items/container_layout.h"
#include "server/world/items/content_marks.h"
#include "server/world/map/tile_data.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/object_templates.h"
#include "server/world/objects/object_texts.h"
#include "server/world/objects/template_creation.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"

namespace {

constexpr int kGold = 3821;
constexpr int kRestockPeriod = 200;
constexpr int kShopGump = 0x30;
constexpr int kMaxSaleUnits = 5;
constexpr s64 kBankPaysFrom = 2000;
const Location kUnsetPosition(-1, -1, 0);

// Set by WillBuy when the shop had a sample of an item's graphic; OpenBuying clears it and
// reads it to tell "nothing of interest" from "no money for more".
bool g_cantAfford = false;

// While a shop window is built, the stock figures of this shop and its neighbours, gathered
// once: nothing changes the stock while prices are read.
// A figure per graphic: item graphics in a flat table, anything else (a creature for sale) in
// a map beside it. The flat tables are kept for the next window and only the figures set are
// cleared: a window opened anew neither zeroes nor brings into the cache a table of every
// graphic, which would push out of it the stock the figures are gathered from.
class GraphicFigures {
public:
    static constexpr int kItemGraphics = 0x4000;
    GraphicFigures() {
        std::vector<std::unique_ptr<Tables>>& spare = Spare();
        if (spare.empty()) {
            tables_ = std::make_unique<Tables>();
        } else {
            tables_ = std::move(spare.back());
            spare.pop_back();
        }
    }
    ~GraphicFigures() {
        for (u16 graphic : tables_->set) {
            tables_->values[graphic] = 0;
            tables_->present[graphic] = 0;
        }
        tables_->set.clear();
        Spare().push_back(std::move(tables_));
    }
    GraphicFigures(const GraphicFigures&) = delete;
    GraphicFigures& operator=(const GraphicFigures&) = delete;

    // Each figure set, graphic and value, in no particular order.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (u16 graphic : tables_->set)
            visit(static_cast<int>(graphic), tables_->values[graphic]);
        for (const auto& [graphic, value] : others_)
            visit(graphic, value);
    }
    bool Has(int graphic) const {
        if (graphic >= 0 && graphic < kItemGraphics) return tables_->present[graphic] != 0;
        return others_.count(graphic) != 0;
    }
    s64 Get(int graphic) const {
        if (graphic >= 0 && graphic < kItemGraphics) return tables_->values[graphic];
        auto it = others_.find(graphic);
        return it == others_.end() ? 0 : it->second;
    }
    s64& At(int graphic) {
        if (graphic >= 0 && graphic < kItemGraphics) {
            if (!tables_->present[graphic]) {
                tables_->present[graphic] = 1;
                tables_->set.push_back(static_cast<u16>(graphic));
            }
            return tables_->values[graphic];
        }
        return others_[graphic];
    }

private:
    struct Tables {
        std::vector<s64> values = std::vector<s64>(kItemGraphics, 0);
        std::vector<u8> present = std::vector<u8>(kItemGraphics, 0);
        std::vector<u16> set;  // the graphics present, to clear
    };
    // The tables no window holds now (windows built inside one another hold one each).
    static std::vector<std::unique_ptr<Tables>>& Spare() {
        static std::vector<std::unique_ptr<Tables>> spare;
        return spare;
    }
    std::unique_ptr<Tables> tables_;
    std::unordered_map<int, s64> others_;
};

struct StockSnapshot {
    const CShopKeeper* owner = nullptr;
    bool inBank = false;
    GraphicFigures ownUnits;
    GraphicFigures ownTarget;
    GraphicFigures othersUnits;
};
const StockSnapshot* g_snapshot = nullptr;

int ClampInt(s64 v) {
    return static_cast<int>(std::clamp<s64>(v, INT_MIN, INT_MAX));
}

CContainer* ContainerOn(const CMobile* mobile, int layer) {
    CItem* worn = mobile ? mobile->GetLayer(layer) : nullptr;
    return worn && worn->IsContainer() ? worn->AsContainer() : nullptr;
}

// The player's pack for purchases and sale proceeds: the usable container on the lowest of
// layers 0-25.
CContainer* PurchasePack(const CMobile* player) {
    for (int layer = 0; layer <= 25; ++layer) {
        CItem* worn = player->GetLayer(layer);
        if (worn && worn->IsUsableContainer()) return worn->AsContainer();
    }
    return nullptr;
}

// The bank the shop stands in; null outside every bank (the default bank counts as none).
CResourceBank* BankOf(const CItem& shop) {
    CResourceBank* bank = g_resourceBankManager.FindBankAt(shop.GetWorldLocation());
    if (!bank || bank == g_resourceBankManager.GetDefaultBank()) return nullptr;
    return bank;
}

// Whether a place lies in the bank's rectangle, its far edges left out.
bool InBankRectangle(const CResourceBank& bank, const Location& at) {
    return bank.x1 <= at.x && at.x < bank.x2 && bank.y1 <= at.y && at.y < bank.y2;
}

template <class Visit>
void ForEachNeighbour(const CShopKeeper& shop, const CResourceBank& bank, Visit visit) {
    for (CShopKeeper* other = CShopKeeper::FirstInList(); other; other = other->NextInList()) {
        if (other == &shop || other->IsDetached()) continue;
        if (!InBankRectangle(bank, other->GetWorldLocation())) continue;
        visit(*other);
    }
}

CItem* MakeGold(s64 amount) {
    if (amount <= 0) return nullptr;
    CItem* pile = g_objectManager.CreateItem(kGold);
    if (!pile) return nullptr;
    const int gold = GetResourceTypes().FindNumber("gold");
    const s32 n = ClampInt(amount);
    if (gold != 0) pile->AddResource(gold, kResourceHeld, n, 0, n);
    return pile;
}

// Gold worth `amount` goes into the shop's bank (when the land there grants gold).
void BankNewGold(CShopKeeper& shop, s64 amount) {
    if (amount <= 0) return;
    if (GetTemplateLinks().IsResourceAvailableAt(shop.GetWorldLocation(), "gold") != 1) return;
    CItem* pile = MakeGold(amount);
    if (!pile) return;
    if (shop.PutMoneyInBank(pile, pile->GetQuantity()) != -1) pile->DeleteSelf();
}

int PurchaseSound(s64 amount) {
    return amount < 2 ? 0x35 : amount < 6 ? 0x36 : 0x37;
}

void Say(CShopKeeper& shop, CPlayer* player, const std::string& text) {
    shop.BarkTo(player, &shop, text.c_str());
}

// The detached item into the container (when there is one, at the spot when it is set), else,
// or when the container refuses it, at the place: never nowhere.
void PutInOrAt(CItem& item, CItem* container, const Location& at,
               const Location& spot = kUnsetPosition) {
    const u32 serial = item.GetSerial();
    if (container && item.AddToContainer(container, spot)) return;
    if (IsObjectAlive(serial, &item) && item.IsDetached()) item.PlaceInWorld(at);
}

// The item goes into the player's pack when it fits, else to the player's feet. In the pack it
// lies clear of what lies there when there is room (a pile of goods joins its like instead),
// so that the buyer sees at once what he bought and what he had.
void Deliver(CPlayer& player, CItem* item) {
    if (!item) return;
    if (!item->IsDetached()) item->RemoveFromWorld();
    CContainer* pack = PurchasePack(&player);
    if (!pack || !pack->CanHold(item)) pack = nullptr;
    Location spot = kUnsetPosition;
    if (pack && !item->IsGeneric() && !FindFreeSpotIn(*pack, *item, spot)) spot = kUnsetPosition;
    PutInOrAt(*item, pack, player.GetWorldLocation(), spot);
}

void MakePetOf(CMobile& pet, CPlayer& owner) {
    CScriptList bosses;
    if (const CScriptList* old = ObjVars::GetList(pet.ScriptAttachments(), "myBoss"))
        bosses.AppendCopyOf(*old);
    bosses.Append(kTypeObject, ScriptListValue::Int(static_cast<s32>(owner.GetSerial())));
    SetObjectVariable(&pet, "myBoss", kTypeList, ScriptListValue::Ptr(&bosses));
    SetObjectVariable(&pet, "myLoyalty", kTypeInt, ScriptListValue::Int(100));
    SetObjectVariable(&pet, "isPet", kTypeInt, ScriptListValue::Int(1));
}

// The script named by the stock item's "afterShopScript", when set, joins the new object.
void AttachAfterShopScript(const CItem& stock, CItem* made) {
    const CStr* name = ObjVars::GetString(stock.ScriptAttachments(), "afterShopScript");
    if (!name || name->IsEmpty()) return;
    AttachScript(made, name->GetText(), 1);
}

// A refused item handed to the shop goes back: one held (detached, or on its holder's layer
// 0) returns to where it was lifted from; one lying somewhere stays there.
void GiveBack(CItem* item) {
    CItem* holder = item->GetContainer();
    CMobile* wearer = holder ? holder->AsMobile() : nullptr;
    const bool held = item->IsDetached() || (wearer && wearer->GetLayer(0) == item);
    if (!held) return;
    const u32 serial = item->GetSerial();
    if (!item->IsDetached()) item->RemoveFromWorld();
    if (IsObjectAlive(serial, item)) item->ReturnToLastPlace();
}

// The tile-data name of a graphic, for the quantity refusal.
std::string GraphicName(int graphic) {
    return ResolveTileName(GetTileData().Static(graphic).name, false);
}

}  // namespace

// ---------------------------------------------------------------- unit moves

void TransferTypeResources(CItem* from, CItem* to, int factor) {
    if (!from || !to || from == to || factor <= 0) return;
    const CCountedObject* prototype = g_objectManager.GetResourcePrototype(from->GetType());
    if (!prototype) return;
    struct Out {
        CItem* item;
        u32 serial;
        bool placed;
    };
    Out sides[2] = {{from, from->GetSerial(), !from->IsDetached()},
                    {to, to->GetSerial(), !to->IsDetached()}};
    for (Out& o : sides) {
        if (!o.placed) continue;
        o.item->SetStatus(o.item->GetStatus() | kStatusNoTriggers);
        o.item->RemoveFromWorldQuiet();
    }
    for (const ResourceEntry* e = prototype->GetResources(); e; e = e->next) {
        if (e->kind != kResourceHeld || e->type == 0 || e->amounts[0] <= 0) continue;
        const s64 amount = static_cast<s64>(e->amounts[0]) * factor;
        to->TakeResources(from, ClampInt(amount), e->type);
    }
    for (Out& o : sides) {
        if (!o.placed || !IsObjectAlive(o.serial, o.item)) continue;
        o.item->ReturnToLastPlace();
        if (IsObjectAlive(o.serial, o.item))
            o.item->SetStatus(o.item->GetStatus() & ~kStatusNoTriggers);
    }
}

CItem* SplitUnits(CItem* item, int n) {
    if (!item || n <= 0) return nullptr;
    CItem* part = g_objectManager.CreateItem(item->GetType());
    if (!part) return nullptr;
    part->SetHue(item->GetHue());
    const Location where = item->GetWorldLocation();
    if (CItem* holder = item->GetContainer()) part->SetPlacementContainer(holder->GetSerial());
    part->SetPlacementLocation(where.x, where.y, where.z);
    const u32 serial = item->GetSerial();
    if (!item->IsDetached()) item->RemoveFromWorld();
    if (!IsObjectAlive(serial, item)) return part;
    if (item->TransferResourceUnits(part, n)) item->ReturnToLastPlace();
    return part;
}

bool MergeIntoStock(CItem* item, CItem* stockContainer) {
    if (!item || !stockContainer || !stockContainer->IsContainer()) return false;
    for (CItem* c = stockContainer->AsContainer()->GetFirstChild(); c; c = c->GetNextSibling()) {
        if (c == item || c->GetType() != item->GetType() || c->GetHue() != item->GetHue()) continue;
        if (!ObjScripts::HasSameScripts(c->ScriptAttachments(), item->ScriptAttachments()))
            continue;
        TransferTypeResources(item, c, 1);
        if (!item->IsDetached()) item->RemoveFromWorld();
        item->DeleteSelf();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- containers and stock

void CShopKeeper::EnsureContainers() {
    for (int layer : {kShopStockLayer, kShopResaleLayer, kShopSampleLayer}) {
        if (GetLayer(layer)) continue;
        // A container whatever the tile data says of its graphic: the shop needs all three.
        auto* box = new CContainer;
        box->SetType(kShopContainerGraphic);
        if (!box->EquipOn(this, layer)) box->DeleteSelf();
    }
}

int CShopKeeper::GetStockUnits(int graphic) const {
    if (g_snapshot && g_snapshot->owner == this) {
        return ClampInt(g_snapshot->ownUnits.Get(graphic));
    }
    s64 units = 0;
    if (CContainer* stock = ContainerOn(this, kShopStockLayer)) {
        for (CItem* c = stock->GetFirstChild(); c; c = c->GetNextSibling())
            if (c->GetType() == graphic) units += c->CountResourceUnits();
    }
    if (CContainer* resale = ContainerOn(this, kShopResaleLayer)) {
        for (CItem* c = resale->GetFirstChild(); c; c = c->GetNextSibling())
            if (c->GetType() == graphic) units += c->GetQuantity();
    }
    return ClampInt(units);
}

int CShopKeeper::GetStockTarget(int graphic) const {
    if (g_snapshot && g_snapshot->owner == this) {
        return ClampInt(g_snapshot->ownTarget.Get(graphic));
    }
    CContainer* stock = ContainerOn(this, kShopStockLayer);
    for (CItem* c = stock ? stock->GetFirstChild() : nullptr; c; c = c->GetNextSibling()) {
        s32 target = 0;
        if (c->GetType() == graphic && c->GetObjVarIntChecked("stockTarget", target)) return target;
    }
    return 0;
}

bool CShopKeeper::HasStock() const {
    CContainer* stock = ContainerOn(this, kShopStockLayer);
    for (CItem* c = stock ? stock->GetFirstChild() : nullptr; c; c = c->GetNextSibling())
        if (c->GetQuantity() > 0) return true;
    return false;
}

// ---------------------------------------------------------------- prices

namespace {

// base x (own / (own + others) + 1), own counting one more than the shop's stock.
s64 RegionalMarkup(const CShopKeeper& shop, const CItem& item, s64 base) {
    s64 others = 0;
    if (g_snapshot && g_snapshot->owner == &shop) {
        if (!g_snapshot->inBank) return base;
        others = g_snapshot->othersUnits.Get(item.GetType());
    } else {
        const CResourceBank* bank = BankOf(shop);
        if (!bank) return base;
        ForEachNeighbour(shop, *bank, [&](const CShopKeeper& other) {
            others += other.GetStockUnits(item.GetType());
        });
    }
    const double own = static_cast<double>(shop.GetStockUnits(item.GetType())) + 1.0;
    return static_cast<s64>(static_cast<double>(base) *
                            (own / (own + static_cast<double>(others)) + 1.0));
}

void AddStockOf(const CShopKeeper& shop, GraphicFigures& units, GraphicFigures* targets) {
    if (CContainer* stock = ContainerOn(&shop, kShopStockLayer)) {
        for (CItem* c = stock->GetFirstChild(); c; c = c->GetNextSibling()) {
            units.At(c->GetType()) += c->CountResourceUnits();
            s32 target = 0;
            if (targets && !targets->Has(c->GetType()) &&
                c->GetObjVarIntChecked("stockTarget", target))
                targets->At(c->GetType()) = target;
        }
    }
    if (CContainer* resale = ContainerOn(&shop, kShopResaleLayer)) {
        for (CItem* c = resale->GetFirstChild(); c; c = c->GetNextSibling())
            units.At(c->GetType()) += c->GetQuantity();
    }
}

// The units of each graphic in a shop's stock and resale containers as last counted for a
// neighbour's window, with the containers and their content marks then (and the resource
// prototypes' mark): good while all of them are the same.
struct KeptStockUnits {
    const CContainer* stock = nullptr;
    const CContainer* resale = nullptr;
    u64 stockMark = 0;
    u64 resaleMark = 0;
    u64 prototypesMark = 0;
    std::vector<std::pair<int, s64>> units;  // by graphic
};

std::unordered_map<const CShopKeeper*, KeptStockUnits>& KeptStock() {
    static auto* kept = new std::unordered_map<const CShopKeeper*, KeptStockUnits>();
    return *kept;
}

// The figures of shops that are gone go when they outnumber the live shops' (a shop made
// later at a gone one's address finds containers whose marks the figures never saw).
void ForgetGoneShops() {
    std::unordered_map<const CShopKeeper*, KeptStockUnits>& kept = KeptStock();
    size_t live = 0;
    for (const CShopKeeper* s = CShopKeeper::FirstInList(); s; s = s->NextInList())
        ++live;
    if (kept.size() <= 2 * live + 16) return;
    std::unordered_map<const CShopKeeper*, KeptStockUnits> still;
    for (const CShopKeeper* s = CShopKeeper::FirstInList(); s; s = s->NextInList()) {
        auto it = kept.find(s);
        if (it != kept.end()) still.emplace(s, std::move(it->second));
    }
    kept.swap(still);
}

// The units of each graphic a neighbour holds, added to `units`. A window weighs the stock of
// every shop in its bank, thousands of items each read through its resource list; walking
// them all on each opening costs more in waiting on memory than in counting. So the units a
// shop was last counted to hold are kept with the content marks of its two containers, and
// counted again only when one of those containers (or what a unit is made of) changed since.
void AddKeptStockOf(const CShopKeeper& shop, GraphicFigures& units) {
    const CContainer* stock = ContainerOn(&shop, kShopStockLayer);
    const CContainer* resale = ContainerOn(&shop, kShopResaleLayer);
    const u64 stockMark = stock ? ContentMarkOf(*stock) : 0;
    const u64 resaleMark = resale ? ContentMarkOf(*resale) : 0;
    if (KeptStock().find(&shop) == KeptStock().end()) ForgetGoneShops();
    auto [it, made] = KeptStock().try_emplace(&shop);
    KeptStockUnits& kept = it->second;
    if (made || kept.stock != stock || kept.resale != resale || kept.stockMark != stockMark ||
        kept.resaleMark != resaleMark || kept.prototypesMark != ResourcePrototypesMark()) {
        GraphicFigures counted;
        AddStockOf(shop, counted, nullptr);
        kept.units.clear();
        counted.ForEach([&](int graphic, s64 n) { kept.units.emplace_back(graphic, n); });
        kept.stock = stock;
        kept.resale = resale;
        kept.stockMark = stockMark;
        kept.resaleMark = resaleMark;
        kept.prototypesMark = ResourcePrototypesMark();
    }
    for (const auto& [graphic, n] : kept.units)
        units.At(graphic) += n;
}

// Puts the shop's stock figures in force for the life of the object.
class SnapshotScope {
public:
    explicit SnapshotScope(const CShopKeeper& shop) : previous_(g_snapshot) {
        snapshot_.owner = &shop;
        AddStockOf(shop, snapshot_.ownUnits, &snapshot_.ownTarget);
        if (const CResourceBank* bank = BankOf(shop)) {
            snapshot_.inBank = true;
            ForEachNeighbour(shop, *bank, [&](const CShopKeeper& other) {
                AddKeptStockOf(other, snapshot_.othersUnits);
            });
        }
        g_snapshot = &snapshot_;
    }
    ~SnapshotScope() { g_snapshot = previous_; }
    SnapshotScope(const SnapshotScope&) = delete;
    SnapshotScope& operator=(const SnapshotScope&) = delete;

private:
    StockSnapshot snapshot_;
    const StockSnapshot* previous_;
};

}  // namespace

int CShopKeeper::GetPrice(CItem* item) {
    if (!item) return 1;
    const s64 value = item->GetTotalValue();
    s64 p = value + RegionalMarkup(*this, *item, value / 4);
    if (p < value) p = value;
    const int target = GetStockTarget(item->GetType());
    const int stock = GetStockUnits(item->GetType());
    s64 pct = 0;
    if (target > 0) {
        pct = static_cast<s64>(static_cast<double>(static_cast<s64>(target) - stock) / target *
                               100.0);
        if (pct > 100) pct = 100;
    }
    s64 price = p + p * pct / 100;
    if (price < p) price = p;
    if (price < 1) price = 1;
    return ClampInt(price);
}

bool CShopKeeper::WillBuy(CItem* item) {
    if (!item || item->GetTotalValue() <= 0) return false;
    if (item->IsContainer()) {
        if (item->AsContainer()->GetFirstChild()) return false;
        s32 locked = 0;
        if (item->GetObjVarIntChecked("isLocked", locked)) return false;
    }
    CContainer* samples = ContainerOn(this, kShopSampleLayer);
    for (CItem* c = samples ? samples->GetFirstChild() : nullptr; c; c = c->GetNextSibling()) {
        if (c->GetType() != item->GetType()) continue;
        g_cantAfford = true;
        const s64 price = std::max(GetPrice(item), 1);
        const s64 limit =
            std::max<s64>(static_cast<s64>(GetStockTarget(item->GetType())) * 1000 / price, 10);
        if (GetStockUnits(item->GetType()) >= limit) return false;
        return price <= GetBankGold();
    }
    return false;
}

// ---------------------------------------------------------------- the shop window

void CShopKeeper::OpenBusiness(CPlayer* player) {
    if (!player) return;
    BarkTo(player, this, "Greetings.  Have a look around.");
    constexpr int kMarkup = 100;
    ShopReports& reports = GetShopReports();
    {
        SnapshotScope figures(*this);
        CItem* stock = GetLayer(kShopStockLayer);
        if (stock && stock->IsUsableContainer()) {
            reports.SendShopContents(player, *stock->AsContainer(), true);
            reports.SendShopList(player, *stock->AsContainer(), *this, kMarkup, true);
        }
        if (CContainer* resale = ContainerOn(this, kShopResaleLayer)) {
            reports.SendShopContents(player, *resale, false);
            reports.SendShopList(player, *resale, *this, kMarkup, false);
        }
    }
    reports.SendOpenGump(player, GetSerial(), kShopGump);
    GetPacketServices().SendPlayerStatus(player);
}

namespace {

void CollectOffers(CShopKeeper& shop, CContainer& container, std::vector<ShopSellOffer>& out,
                   int depth) {
    for (CItem* c = container.GetFirstChild(); c; c = c->GetNextSibling()) {
        if (static_cast<int>(out.size()) >= kMaxShopListEntries) return;
        if (c->IsUsableContainer() && !c->IsSpellbook() && depth < kMaxContainerDepth)
            CollectOffers(shop, *c->AsContainer(), out, depth + 1);
        if (static_cast<int>(out.size()) >= kMaxShopListEntries) return;
        if (!shop.WillBuy(c)) continue;
        ShopSellOffer offer;
        offer.serial = c->GetSerial();
        offer.graphic = c->GetType();
        offer.hue = c->GetHue();
        offer.amount = static_cast<u16>(std::clamp(c->GetQuantity(), 0, 0xFFFF));
        // The list shows what one unit fetches; a price past the field shows as its largest.
        offer.price = static_cast<u16>(std::min(shop.GetPrice(c) / 2, 0xFFFF));
        const char* name = c->GetName(0);
        offer.name = name ? name : "";
        out.push_back(std::move(offer));
    }
}

}  // namespace

void CShopKeeper::OpenBuying(CPlayer* player) {
    if (!player) return;
    g_cantAfford = false;
    std::vector<ShopSellOffer> offers;
    CItem* backpack = player->GetLayer(kShopBackpackLayer);
    if (backpack && backpack->IsUsableContainer()) {
        SnapshotScope figures(*this);
        CollectOffers(*this, *backpack->AsContainer(), offers, 0);
    }
    if (!offers.empty()) {
        GetShopReports().SendSellList(player, GetSerial(), offers);
    } else if (g_cantAfford) {
        BarkTo(player, this,
               "I can't afford any more of that right now.  You might try other adventurers.");
    } else {
        BarkTo(player, this, "You have nothing I would be interested in.");
    }
}

// ---------------------------------------------------------------- buying

void CShopKeeper::Buy(CPlayer* player, const std::vector<ShopOrderEntry>& entries) {
    if (!player) return;
    const u32 shopSerial = GetSerial();
    const u32 playerSerial = player->GetSerial();
    auto bothAlive = [&] {
        return IsObjectAlive(shopSerial, this) && IsObjectAlive(playerSerial, player);
    };
    const char* kCannotFulfil = "Your order cannot be fulfilled, please try again.";

    // The amounts asked of each stock item, summed, so that naming an item twice cannot ask
    // for more than it holds.
    std::map<u32, s64> asked;
    for (const ShopOrderEntry& e : entries) {
        if (e.amount > 0) asked[e.serial] += e.amount;
    }
    std::vector<ShopOrderEntry> order;
    s64 total = 0;
    for (const ShopOrderEntry& e : entries) {
        // Only the containers of goods for sale: never the samples or the bank box.
        CContainer* source = (e.layer == kShopStockLayer || e.layer == kShopResaleLayer)
                                 ? ContainerOn(this, e.layer)
                                 : nullptr;
        CItem* item = source ? source->FindContained(e.serial) : nullptr;
        if (!item) {
            BarkTo(player, this, kCannotFulfil);
            return;
        }
        if (e.amount <= 0) continue;
        const s64 available =
            e.layer == kShopStockLayer ? item->CountResourceUnits() : item->GetQuantity();
        if (available < asked[e.serial]) {
            Say(*this, player,
                GraphicName(item->GetType()) +
                    " is not available in that quantity, please try again.");
            return;
        }
        ScriptTriggerArgs args;
        args.params = {TriggerValue::Obj(playerSerial), TriggerValue::Obj(shopSerial),
                       TriggerValue::Int(e.amount)};
        const u32 itemSerial = item->GetSerial();
        const int answer = sendTrigger(item, kTriggerCanBuy, args);
        if (!bothAlive()) return;
        // A handler that deleted the item (its thread ends without an answer): nothing of it
        // is delivered or charged; the rest of the order stands.
        item = IsObjectAlive(itemSerial, item);
        if (!item || !source->FindContained(itemSerial)) continue;
        if (answer == 0) return;
        total += static_cast<s64>(e.amount) * GetPrice(item);
        order.push_back(e);
    }
    if (total == 0) {
        BarkTo(player, this, "Thou hast bought nothing!");
        GetShopReports().SendShopClose(player, shopSerial);
        return;
    }

    s64 money = player->CountCarried(kGold);
    const bool fromBank = total >= kBankPaysFrom && money < total;
    if (fromBank) money = player->GetBankGold();
    if (money < total) {
        BarkTo(player, this,
               fromBank ? "Begging thy pardon, but thy bank account lacks these funds."
                        : "Begging thy pardon, but thou canst not afford that.");
        return;
    }

    for (const ShopOrderEntry& e : order) {
        if (!bothAlive()) return;
        CContainer* source = ContainerOn(this, e.layer);
        CItem* item = source ? source->FindContained(e.serial) : nullptr;
        if (!item) continue;
        if (e.layer == kShopResaleLayer) {
            if (item->IsGeneric()) {
                Deliver(*player, SplitUnits(item, e.amount));
            } else {
                item->RemoveFromWorld();
                if (CMobile* pet = item->AsMobile()) {
                    pet->PlaceInWorld(player->GetWorldLocation());
                    MakePetOf(*pet, *player);
                } else {
                    Deliver(*player, item);
                }
            }
        } else if (item->IsGeneric()) {
            CItem* made = g_objectManager.CreateItem(item->GetType());
            if (!made) continue;
            made->SetHue(item->GetHue());
            TransferTypeResources(item, made, e.amount);
            const u32 madeSerial = made->GetSerial();
            Deliver(*player, made);
            if (IsObjectAlive(madeSerial, made) && AttachTypeScript(made) != 0 &&
                IsObjectAlive(madeSerial, made))
                AttachAfterShopScript(*item, made);
        } else {
            const u32 stockSerial = item->GetSerial();
            for (int n = 0; n < e.amount; ++n) {
                if (!bothAlive() || !IsObjectAlive(stockSerial, item)) break;
                const int templateId = item->GetTemplateId();
                CItem* made = g_templateTable.Contains(templateId) == 1
                                  ? CreateTemplateObject(templateId, player->GetWorldLocation(), 0,
                                                         0, nullptr)
                                  : g_objectManager.CreateItem(item->GetType());
                if (!made) continue;
                const u32 madeSerial = made->GetSerial();
                if (CNPC* npc = made->AsNPC()) {
                    if (npc->IsDetached()) npc->PlaceInWorld(player->GetWorldLocation());
                    MakePetOf(*npc, *player);
                } else {
                    made->SetHue(item->GetHue());
                    if (!made->IsDetached()) made->RemoveFromWorld();
                    TransferTypeResources(item, made, 1);
                    Deliver(*player, made);
                }
                if (!IsObjectAlive(madeSerial, made) || !IsObjectAlive(stockSerial, item)) continue;
                AttachAfterShopScript(*item, made);
                if (IsObjectAlive(madeSerial, made)) AttachTypeScript(made);
            }
        }
    }
    if (!bothAlive()) return;

    const int owed = ClampInt(total);
    CItem* gold = fromBank ? player->WithdrawFromBank(owed) : player->TakeCarried(kGold, owed);
    const int taken = gold ? gold->CountResourceUnits() : 0;
    const int result = gold ? PutMoneyInBank(gold, taken) : 1;
    if (result == -1) {
        char text[200];
        std::snprintf(text, sizeof text,
                      fromBank
                          ? "The total of thy purchase is %d gold, which has been drawn from "
                            "your bank account.  My thanks for the patronage."
                          : "The total of thy purchase is %d gold.  My thanks for the patronage.",
                      owed);
        BarkTo(player, this, text);
        GetPacketServices().SendSoundToPlayer(player, PurchaseSound(total), 0);
        GetShopReports().SendShopClose(player, shopSerial);
    } else {
        char text[120];
        std::snprintf(text, sizeof text, "An internal error has occured (%d,%d,%d).", taken, owed,
                      result);
        BarkTo(player, this, text);
    }
}

// ---------------------------------------------------------------- selling

void CShopKeeper::SellItems(CPlayer* player, const std::vector<ShopSaleEntry>& entries) {
    if (!player) return;
    CItem* backpack = player->GetLayer(kShopBackpackLayer);
    if (!backpack || !backpack->IsContainer()) return;
    const char* kUnable = "Unable to complete your request.";
    std::map<u32, s64> asked;
    s64 units = 0;
    for (const ShopSaleEntry& e : entries) {
        units += e.amount;
        asked[e.serial] += e.amount;
    }
    if (units > kMaxSaleUnits) {
        BarkTo(player, this, "You can only sell 5 items at a time!");
        return;
    }
    s64 sum = 0;
    std::string what;  // what is sold, as the player is told it: "2 x ingots, a bag"
    for (const ShopSaleEntry& e : entries) {
        CItem* item = backpack->AsContainer()->FindContained(e.serial);
        if (!item) {
            BarkTo(player, this, kUnable);
            return;
        }
        if (item->IsContainer() && item->AsContainer()->GetFirstChild()) {
            BarkTo(player, this, "You may not sell containers unless they are empty.");
            return;
        }
        if (item->GetQuantity() < asked[e.serial]) {
            const char* name = item->GetName(0);
            Say(*this, player,
                std::string("You do not have that many ") + (name ? name : "") + ".");
            return;
        }
        // Only what the shop would buy: the rest stays with the player.
        if (!WillBuy(item)) {
            BarkTo(player, this, kUnable);
            return;
        }
        sum += static_cast<s64>(e.amount) * (GetPrice(item) / 2);
        if (e.amount > 0) {
            const char* name = item->GetName(0);
            if (!what.empty()) what += ", ";
            if (e.amount > 1) what += std::to_string(e.amount) + " x ";
            what += name ? name : "";
        }
    }
    if (sum == 0) {
        BarkTo(player, this, "Thou hast offered nothing!");
        return;
    }
    const int bank = GetBankGold();
    if (bank < sum) {
        char text[120];
        std::snprintf(text, sizeof text, "Sorry, I cannot afford but %d gold at this time.", bank);
        BarkTo(player, this, text);
        return;
    }
    CItem* gold = WithdrawFromBank(ClampInt(sum));
    if (!gold) {
        BarkTo(player, this, kUnable);
        return;
    }
    const u32 shopSerial = GetSerial();
    const u32 playerSerial = player->GetSerial();
    const u32 goldSerial = gold->GetSerial();
    PutInOrAt(*gold, backpack, player->GetWorldLocation());
    if (IsObjectAlive(goldSerial, gold)) AttachTypeScript(gold);
    if (!IsObjectAlive(shopSerial, this) || !IsObjectAlive(playerSerial, player)) return;
    // The sale is told as the purchase is, so the journal keeps what went for how much.
    Say(*this, player,
        "Thou hast sold " + what + " for " + std::to_string(sum) + " gold.  My thanks.");
    if (!IsObjectAlive(shopSerial, this) || !IsObjectAlive(playerSerial, player)) return;
    GetPacketServices().SendSoundToPlayer(player, PurchaseSound(sum), 0);

    for (const ShopSaleEntry& e : entries) {
        if (!IsObjectAlive(shopSerial, this) || !IsObjectAlive(playerSerial, player)) return;
        CItem* item = g_objectManager.FindBySerial(e.serial);
        if (!item || e.amount <= 0) continue;
        ScriptTriggerArgs args;
        args.params = {TriggerValue::Int(1)};
        sendTrigger(item, kTriggerShop, args);
        if (!IsObjectAlive(shopSerial, this) || !IsObjectAlive(playerSerial, player)) return;
        item = IsObjectAlive(e.serial, item);
        if (!item) continue;
        CItem* sold = nullptr;
        if (e.amount >= item->GetQuantity()) {
            if (!item->IsDetached()) item->RemoveFromWorld();
            sold = IsObjectAlive(e.serial, item);
        } else {
            sold = item->SplitStack(e.amount);
        }
        if (!sold) continue;
        if (!MergeIntoStock(sold, GetLayer(kShopStockLayer)))
            PutInOrAt(*sold, ContainerOn(this, kShopResaleLayer), GetWorldLocation());
    }
    if (IsObjectAlive(playerSerial, player) && IsObjectAlive(shopSerial, this))
        GetShopReports().SendShopClose(player, shopSerial);
}

namespace {

// Each object on layer 27 is sold on with chance 3 in 4: its worth goes into the shop's bank
// as new gold and the object goes. The gold made.
s64 ResellBoughtGoods(CShopKeeper& shop) {
    CContainer* resale = ContainerOn(&shop, kShopResaleLayer);
    if (!resale) return 0;
    std::vector<u32> chosen;
    for (CItem* c = resale->GetFirstChild(); c; c = c->GetNextSibling())
        if (RandomRange(0, 3) != 0) chosen.push_back(c->GetSerial());
    s64 made = 0;
    const u32 shopSerial = shop.GetSerial();
    for (u32 serial : chosen) {
        if (!IsObjectAlive(shopSerial, &shop)) break;
        CItem* item = g_objectManager.FindBySerial(serial);
        resale = ContainerOn(&shop, kShopResaleLayer);
        if (!item || !resale || item->GetContainer() != resale) continue;
        const s64 worth = item->GetValue(0, 1);
        BankNewGold(shop, worth);
        made += worth;
        if (IsObjectAlive(serial, item)) {
            item->RemoveFromWorld();
            if (IsObjectAlive(serial, item)) item->DeleteSelf();
        }
    }
    return made;
}

}  // namespace

void CShopKeeper::ReceiveItem(CPlayer* player, CItem* item) {
    if (!player || !item) return;
    if (item->HasHome()) {
        BarkTo(player, this, "Ahh!  We've been looking for that!");
        item->SendHome();
        return;
    }
    const s64 price = WillBuy(item) ? GetPrice(item) : 0;
    if (price <= 0) {
        BarkTo(player, this, "I have no need for that.");
        GiveBack(item);
        return;
    }
    if (GetBankGold() < price) {
        BarkTo(player, this, "I do not need that item.  Perhaps you could try another shopkeeper.");
        GiveBack(item);
        return;
    }
    char text[120];
    std::snprintf(text, sizeof text, "I will give thee %d gold for that.  Here it is.",
                  ClampInt(price));
    BarkTo(player, this, text);
    CItem* gold = WithdrawFromBank(ClampInt(price));
    if (!gold) {
        GiveBack(item);
        return;
    }
    CContainer* resale = ContainerOn(this, kShopResaleLayer);
    const u32 itemSerial = item->GetSerial();
    if (!item->IsDetached()) item->RemoveFromWorld();
    if (IsObjectAlive(itemSerial, item)) PutInOrAt(*item, resale, GetWorldLocation());
    const u32 goldSerial = gold->GetSerial();
    PutInOrAt(*gold, PurchasePack(player), player->GetWorldLocation());
    if (IsObjectAlive(goldSerial, gold)) AttachTypeScript(gold);
    GetPacketServices().SendSoundToPlayer(player, PurchaseSound(price), 0);
    ResellBoughtGoods(*this);
}

// ---------------------------------------------------------------- restocking

void CShopKeeper::Replenish() {
    // A shop parked by the heartbeat sweep counts its restock countdown on first.
    WakeFromSweeps();
    restockCounter = kRestockPeriod;
    const int bank = GetBankGold();
    if (bank <= 0) return;
    const int cost = Restock(bank);
    if (cost <= 0) return;
    if (CItem* spent = WithdrawFromBank(cost)) spent->DeleteSelf();
}

namespace {

// Up to n units are bought for the stock item within the budget, one by one while the bank
// lets them be made; the units bought.
int BuyUnits(CShopKeeper& shop, CItem& item, int n, s64& spent, s64 budget) {
    const s64 unitValue = item.GetValue(1, 1);
    const Location at = shop.GetWorldLocation();
    int bought = 0;
    for (; bought < n; ++bought) {
        if (spent + unitValue > budget) break;
        if (!GetTemplateLinks().CanCreateFromBank(&item, at)) break;
        spent += unitValue;
        item.AddTypeResources(at, 1);
    }
    return bought;
}

// The script named for what is made of a stock item when it is sold ("" for none).
std::string AfterShopScriptOf(const CItem& item) {
    const CStr* name = ObjVars::GetString(item.ScriptAttachments(), "afterShopScript");
    return name ? name->GetText() : "";
}

// Whether two stock items offer the same goods: the same graphic, hue and template, the same
// scripts, and the same script for what is made of them.
bool SameGoods(const CItem& a, const CItem& b) {
    return a.GetType() == b.GetType() && a.GetHue() == b.GetHue() &&
           a.GetTemplateId() == b.GetTemplateId() &&
           ObjScripts::HasSameScripts(a.ScriptAttachments(), b.ScriptAttachments()) &&
           AfterShopScriptOf(a) == AfterShopScriptOf(b);
}

// The stock items that offer the same goods join into the first of them, so that the shop's
// window lists each kind once: a template may name a kind on two lines, and a world saved
// before kept both. The joined item wants what they held together, as each restocked item
// wants what it holds.
void JoinStockOfAKind(CShopKeeper& shop) {
    const u32 shopSerial = shop.GetSerial();
    CContainer* stock = ContainerOn(&shop, kShopStockLayer);
    if (!stock) return;
    std::vector<u32> items;
    for (CItem* c = stock->GetFirstChild(); c; c = c->GetNextSibling())
        items.push_back(c->GetSerial());
    const auto inStock = [&](u32 serial) -> CItem* {
        CItem* item = serial ? g_objectManager.FindBySerial(serial) : nullptr;
        if (!IsObjectAlive(shopSerial, &shop)) return nullptr;
        CContainer* now = ContainerOn(&shop, kShopStockLayer);
        return item && now && item->GetContainer() == now ? item : nullptr;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        bool joined = false;
        for (size_t j = i + 1; j < items.size(); ++j) {
            CItem* first = inStock(items[i]);
            CItem* other = inStock(items[j]);
            if (!first) break;
            if (!other || !SameGoods(*first, *other)) continue;
            TransferTypeResources(other, first, other->CountResourceUnits());
            if (IsObjectAlive(items[j], other)) {
                if (!other->IsDetached()) other->RemoveFromWorld();
                if (IsObjectAlive(items[j], other)) other->DeleteSelf();
            }
            items[j] = 0;
            joined = true;
        }
        if (CItem* first = joined ? inStock(items[i]) : nullptr)
            SetObjectVariable(first, "stockTarget", kTypeInt,
                              ScriptListValue::Int(first->CountResourceUnits()));
    }
}

}  // namespace

int CShopKeeper::Restock(int budget) {
    CContainer* stock = ContainerOn(this, kShopStockLayer);
    if (!stock) return 0;
    s64 spent = 0;
    s64 money = budget;
    const u32 shopSerial = GetSerial();
    std::vector<u32> items;
    for (CItem* c = stock->GetFirstChild(); c; c = c->GetNextSibling())
        items.push_back(c->GetSerial());
    for (u32 serial : items) {
        CItem* item = g_objectManager.FindBySerial(serial);
        if (item && item->CountResourceUnits() == 0) BuyUnits(*this, *item, 1, spent, money);
    }
    for (u32 serial : items) {
        if (!IsObjectAlive(shopSerial, this)) return ClampInt(spent);
        CItem* item = g_objectManager.FindBySerial(serial);
        if (!item || item->GetContainer() != stock) continue;
        const int units = item->CountResourceUnits();
        s32 target = 0;
        item->GetObjVarIntChecked("stockTarget", target);
        const s64 want =
            std::max<s64>(std::max<s64>(static_cast<s64>(target) - (units - 10), 0), 1);
        if (want < units) {
            const s64 surplus = units - want;
            const s64 worth = static_cast<s64>(item->GetValue(1, 1)) * surplus;
            BankNewGold(*this, worth);
            money += worth;
            item->ConsumeResourceUnits(static_cast<int>(surplus));
        } else if (want > units) {
            BuyUnits(*this, *item, static_cast<int>(want - units), spent, money);
        }
        if (IsObjectAlive(serial, item))
            SetObjectVariable(item, "stockTarget", kTypeInt,
                              ScriptListValue::Int(item->CountResourceUnits()));
    }
    // Each item was brought to its own level first: joined before, two new items of five
    // would count as one of ten that nothing was sold of, and be cut to one.
    JoinStockOfAKind(*this);
    if (!IsObjectAlive(shopSerial, this)) return ClampInt(spent);
    ResellBoughtGoods(*this);
    return ClampInt(spent);
}

void CShopKeeper::SayCannotDie() {
    Bark("I cannot die.", GetDefaultTextHue(), 3, 0);
}
