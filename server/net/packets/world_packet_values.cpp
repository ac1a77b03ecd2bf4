/*
 * Reads from the live world the values that the object and mobile packet builders take as
 * parameters. Item values are answered on demand through one shared object, while status and skill
 * values are copied out at the moment of the call. The builders therefore need no access to tile
 * data, multis or the skill table.
 */
#include "server/net/packets/world_packet_values.h"

#include "server/world/items/item.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/skill_table.h"
#include "server/world/multis/multi_instance.h"
#include "server/world/players/player.h"

namespace {

constexpr int kGoldGraphic = 3821;

class WorldItemPacketValues : public ItemPacketValues {
public:
    int ResourceUnits(const CItem& item) const override { return item.CountResourceUnits(); }
    int SpellbookEntry(const CItem& item) const override {
        return static_cast<int>(GetTileData().Static(item.GetType()).value & 0xFFFF);
    }
    int MultiType(const CItem& item) const override {
        const CMultiInstance* multi = item.GetMultiInstance();
        // An item without a multi instance answers -1.
        return multi ? multi->GetMultiType() : -1;
    }
};

}  // namespace

const ItemPacketValues& GetWorldItemPacketValues() {
    // Holds no state, so one instance serves all callers, and the reference stays valid after the
    // call.
    static const WorldItemPacketValues values;
    return values;
}

MobileStatusValues StatusValuesOf(CMobile& mobile, const CPlayer& viewer) {
    MobileStatusValues out;
    MobileVitals& v = out.vitals;
    v.hits = mobile.GetCurHits();
    v.maxHits = mobile.GetMaxHits();
    v.mana = mobile.GetCurMana();
    v.maxMana = mobile.GetMaxMana();
    v.fatigue = mobile.GetCurFatigue();
    v.maxFatigue = mobile.GetMaxFatigue();
    if (const CPlayer* player = mobile.AsPlayer()) out.sex = player->GetSex();
    for (int stat = 0; stat < 3; ++stat)
        out.stats[stat] = mobile.GetStat(stat);
    const int gold = mobile.IsShopKeeper() ? mobile.GetBankGold() : mobile.CountCarried(kGoldGraphic);
    // A negative amount must become 0 before the cast, since -1 would turn into 4,294,967,295.
    out.gold = static_cast<u32>(gold > 0 ? gold : 0);
    out.armour = mobile.GetArmorRating();
    out.isPetOfViewer = mobile.IsPetOf(&viewer);
    return out;
}

std::vector<int> EffectiveSkillValues(const CMobile& mobile) {
    std::vector<int> values;
    // No skill may be skipped: the list packet derives the skill number from the position, index 0
    // being sent as 1.
    for (int skill = 0; skill < g_skillTable.GetCount(); ++skill)
        values.push_back(mobile.GetEffectiveSkill(skill, 0));
    return values;
}
