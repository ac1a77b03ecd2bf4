/*
 * Reads and sets a player's vitals and the game clock, and finds or counts objects in the server's
 * world. The counts by graphic go through all the serials the object manager collects and climb
 * from each object to its holders, while the lookups in one container or board step through its
 * direct children only. A missing player is told by false, 0 or -1, depending on what a real
 * answer could be.
 */
#include "tests/protocol/server_play_state.h"

#include <vector>

#include "server/area/moons.h"
#include "server/frame/time_manager.h"
#include "server/world/items/bulletin_board.h"
#include "server/world/items/container.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

namespace {

constexpr int kPackLayer = 21;
// The robes death dresses the ghost in and resurrection replaces.
constexpr int kDeathRobe = 0x204E;
constexpr int kResurrectionRobe = 0x1F03;
// Blood a blow leaves: it dries away by itself (and is never saved).
constexpr u8 kBloodStatus = 0x08;

// The object that holds `item` at the top (itself when it lies in the world).
CItem* Outermost(CItem* item) {
    // A ring in a bag in a player's pack climbs to the bag, the pack and then the player, who has
    // no container and ends the loop.
    while (item->GetContainer())
        item = item->GetContainer();
    return item;
}

bool InCorpse(CItem* item) {
    // Starts at the item itself, so a corpse is left out along with its contents at any depth.
    for (CItem* c = item; c; c = c->GetContainer())
        if (c->IsCorpse()) return true;
    return false;
}

}  // namespace

bool ServerPlayerVitals(const char* name, ServerVitals& out) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    if (!p) return false;
    out.hits = p->GetCurHits();
    out.maxHits = p->GetMaxHits();
    out.mana = p->GetCurMana();
    out.maxMana = p->GetMaxMana();
    out.personalLight = p->GetLightLevel();
    return true;
}

bool SetServerPlayerMana(const char* name, int mana) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    if (!p) return false;
    p->SetCurMana(mana);
    return true;
}

unsigned ServerSpellbook(const char* name) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    CItem* pack = p ? p->GetLayer(kPackLayer) : nullptr;
    if (!pack || !pack->IsContainer()) return 0;
    for (CItem* c = pack->AsContainer()->GetFirstChild(); c; c = c->GetNextSibling())
        if (c->IsSpellbook()) return c->GetSerial();
    return 0;
}

int SetServerHourAndLookAtTheLight(int hour) {
    g_timeManager.SetHour(hour);
    // The hour must be set before this update, so that the light read next belongs to the new hour
    // without waiting for a world tick.
    g_moons.Update(0);
    return g_moons.GetLight();
}

void SetServerGameTime(int hour, int minute) {
    // Starts from the present calendar, so its other fields keep their values; the pulse count is
    // cleared so that the new minute starts at its beginning.
    GameCalendar c = g_timeManager.GetCalendar();
    c.hour = hour;
    c.minute = minute;
    c.pulseInMinute = 0;
    g_timeManager.SetCalendar(c);
}

std::map<int, int> ServerGraphicCounts() {
    std::vector<u32> serials;
    g_objectManager.CollectAllSerials(serials);
    std::map<int, int> counts;
    for (u32 s : serials) {
        CItem* item = g_objectManager.FindBySerial(s);
        if (!item || item->IsMobile() || InCorpse(item)) continue;
        if (item->GetStatus() & kBloodStatus) continue;
        // An item lying in the world is its own top and passes; a sword in an NPC's pack has the
        // NPC as its top and is skipped, while one in a player's pack is counted.
        if (CItem* top = Outermost(item); top != item && top->IsNPC()) continue;
        const int graphic = item->GetType();
        if (graphic == kDeathRobe || graphic == kResurrectionRobe) continue;
        // Counts objects and not quantities: a stack of 50 coins adds 1.
        ++counts[graphic];
    }
    return counts;
}

int ServerCarriedCount(const char* name, int graphic) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    if (!p) return -1;
    std::vector<u32> serials;
    g_objectManager.CollectAllSerials(serials);
    int n = 0;
    for (u32 s : serials) {
        CItem* item = g_objectManager.FindBySerial(s);
        // The player is its own outermost object, so without the test against p it would count
        // itself when asked for its own graphic.
        if (item && item != p && item->GetType() == graphic && Outermost(item) == p) ++n;
    }
    return n;
}

unsigned ServerItemIn(unsigned container, int graphic) {
    CItem* holder = g_objectManager.FindBySerial(container);
    if (!holder || !holder->IsContainer()) return 0;
    for (CItem* c = holder->AsContainer()->GetFirstChild(); c; c = c->GetNextSibling())
        if (c->GetType() == graphic) return c->GetSerial();
    return 0;
}

int ServerBoardMessages(int boardGraphic) {
    for (CBulletinBoard* b = CBulletinBoard::First(); b; b = b->Next()) {
        // A board inside something else is passed over; the first one lying free gives the answer,
        // and 0 then means an empty board.
        if (b->GetType() != boardGraphic || b->IsContained()) continue;
        int count = 0;
        for (CItem* m = b->GetFirstChild(); m; m = m->GetNextSibling())
            ++count;
        return count;
    }
    return -1;
}
