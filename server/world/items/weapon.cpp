/*
 * Turns weapon template text into table entries and gives weapon items their behaviour from them.
 * Text from the data archive is parsed into g_weaponTemplates; ApplyTo then copies or rolls an
 * entry's dice into an item, which from then on keeps its own damage, armour class and hit points.
 * Speed, range, handedness and the other fixed values are not copied but looked up through the
 * item's template number at each call. The table must therefore be filled before items get their
 * numbers, as SetTemplateNumber drops a number whose slot is empty.
 */
#include "server/world/items/weapon.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/cstr.h"
#include "core/random_numbers.h"
#include "server/world/objects/object_manager.h"
#include "server/world/packet_services.h"
#include "server/world/persistence/world_data_files.h"
#include "server/world/players/player.h"

WeaponTemplateTable g_weaponTemplates;

// ---------------------------------------------------------------- template file

namespace {

constexpr size_t kLineMax = 511;

// The value after "Key:" when the line starts with exactly that key, else null.
const char* ValueAfterKey(const std::string& line, const char* key) {
    const size_t n = std::strlen(key);
    // A line shorter than the key fails the compare, and the size test keeps line[n] inside the
    // text before the colon is looked for.
    if (line.compare(0, n, key) != 0 || line.size() <= n || line[n] != ':') return nullptr;
    const char* v = line.c_str() + n + 1;
    while (*v == ' ' || *v == '\t')
        ++v;
    return v;
}

// Reads the leading decimal number and ignores what follows, so "12 x" gives 12. Null is accepted,
// which lets the result of ValueAfterKey be passed straight in; on failure out is left alone.
bool ScanInt(const char* v, int& out) {
    if (!v) return false;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    if (end == v) return false;
    out = static_cast<int>(n);
    return true;
}

// The next blank-separated word of the text at `at`, or empty.
std::string NextWord(const char*& at) {
    while (*at == ' ' || *at == '\t')
        ++at;
    const char* start = at;
    while (*at && *at != ' ' && *at != '\t')
        ++at;
    return std::string(start, static_cast<size_t>(at - start));
}

struct FlagName {
    const char* name;
    u8 bit;
};
constexpr FlagName kTypeNames[] = {{"SLASHING", kWeaponSlashing},
                                   {"PIERCING", kWeaponPiercing},
                                   {"BASHING", kWeaponBashing},
                                   {"RANGED", kWeaponRanged},
                                   {"SHIELD", kWeaponShield}};
constexpr FlagName kHandNames[] = {
    {"LEFTHAND", kLeftHand}, {"RIGHTHAND", kRightHand}, {"TWOHANDED", kTwoHanded}};

}  // namespace

WeaponTemplate ParseWeaponTemplate(const std::string& text, int number) {
    WeaponTemplate t;
    t.number = static_cast<u8>(number);
    std::vector<std::string> lines;
    size_t pos = 0;
    // A line's position decides which key it may hold, so blank lines count among the 14.
    while (pos < text.size() && lines.size() < 14) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        // Only the stored copy is cut. pos still moves past the whole line, so the tail of an
        // overlong line cannot slip into the place of the next key.
        std::string line = text.substr(pos, std::min(end - pos, kLineMax));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        pos = end + 1;
    }
    // Pads a short text with empty lines, which match no key, so the readers below can index up to
    // 13 without a check.
    lines.resize(14);
    int v = 0;
    auto dice = [&](int i, const char* key, Dice& out) {
        const char* value = ValueAfterKey(lines[static_cast<size_t>(i)], key);
        if (value && *value) out = Dice(NextWord(value).c_str());
    };
    auto byte = [&](int i, const char* key, u8& out) {
        // The number is narrowed, not clamped: 300 would be stored as 44.
        if (ScanInt(ValueAfterKey(lines[static_cast<size_t>(i)], key), v)) out = static_cast<u8>(v);
    };
    auto word = [&](int i, const char* key, u16& out) {
        if (ScanInt(ValueAfterKey(lines[static_cast<size_t>(i)], key), v))
            out = static_cast<u16>(v);
    };
    // Line 0 names the weapon; the item's own name is what players see.
    dice(1, "Weapon Class", t.damage);
    dice(2, "Armor Class", t.armorClass);
    dice(3, "Hit Points", t.hitPoints);
    byte(4, "Speed", t.speed);
    byte(5, "Range", t.range);
    byte(6, "Min Range", t.minRange);
    if (const char* value = ValueAfterKey(lines[7], "Type")) {
        // Up to three words are combined, so "SLASHING PIERCING" gives 0x03. An unknown word sets
        // nothing but still uses up one of the three.
        for (int k = 0; k < 3; ++k) {
            const std::string w = NextWord(value);
            for (const FlagName& f : kTypeNames) {
                if (!w.empty() && StrCompareNoCase(w.c_str(), f.name) == 0) t.typeFlags |= f.bit;
            }
        }
    }
    if (const char* value = ValueAfterKey(lines[8], "Handedness")) {
        const std::string w = NextWord(value);
        for (const FlagName& f : kHandNames) {
            if (!w.empty() && StrCompareNoCase(w.c_str(), f.name) == 0) t.handedness = f.bit;
        }
    }
    byte(9, "Strength Needed", t.strengthNeeded);
    word(10, "Ammo Type", t.ammoType);
    byte(11, "Bow", t.bow);
    word(12, "HitFx", t.hitFx);
    word(13, "MissFx", t.missFx);
    return t;
}

std::string WeaponTemplatePath(int n) {
    return "../.rundir/weapons/weapon." + std::to_string(n);
}

void WeaponTemplateTable::LoadAll() {
    for (int n = 0; n < kSlots; ++n)
        Load(n);
}

void WeaponTemplateTable::Load(int n) {
    if (n < 0 || n >= kSlots) return;
    std::vector<u8> bytes;
    // A failed read returns before the slot is touched, so a template loaded earlier stays in use.
    if (!ReadArchiveFile(WeaponTemplatePath(n), bytes)) return;
    LoadFromText(n, std::string(bytes.begin(), bytes.end()));
}

void WeaponTemplateTable::LoadFromText(int n, const std::string& text) {
    if (n < 0 || n >= kSlots) return;
    // Frees the slot's former template, so a pointer from an earlier Get must not be kept across a
    // load or a Clear.
    slots_[n] = std::make_unique<WeaponTemplate>(ParseWeaponTemplate(text, n));
}

void WeaponTemplateTable::Clear() {
    for (auto& slot : slots_)
        slot.reset();
}

const WeaponTemplate* WeaponTemplateTable::Get(int n) const {
    return n >= 0 && n < kSlots ? slots_[n].get() : nullptr;
}

bool WeaponTemplateTable::ApplyTo(int n, CWeapon* weapon) const {
    const WeaponTemplate* t = Get(n);
    if (!t || !weapon) return false;
    weapon->SetTemplateNumber(n);
    weapon->SetWeaponClass(t->damage);
    weapon->SetArmorClass(t->armorClass.Roll());
    // One roll serves both values, so the item starts in full condition; two separate rolls could
    // put it above its own maximum.
    const int hits = t->hitPoints.Roll();
    weapon->SetHitPoints(hits);
    weapon->SetMaxHitPoints(hits);
    return true;
}

// ---------------------------------------------------------------- CWeapon

namespace {
const WeaponTemplate kDefaultTemplate;

int TileMiscWord(int graphic) {
    return static_cast<int>(GetTileInfo(graphic).value & 0xFFFF);
}

// Tile layer -> armour value; searched from the first entry.
constexpr struct {
    u8 layer, value;
} kArmorLayers[] = {{6, 2}, {10, 1}, {13, 5}, {5, 5},  {22, 5}, {20, 5}, {24, 3},
                    {4, 3}, {3, 3},  {23, 3}, {19, 2}, {5, 2},  {7, 1},  {2, 3}};

void TellSelf(CMobile* mobile, const char* text) {
    if (CPlayer* player = mobile->AsPlayer()) GetPacketServices().TellSelf(player, text);
}
}  // namespace

CWeapon::CWeapon() = default;
CWeapon::~CWeapon() = default;

void CWeapon::DeleteSelf() {
    // The object may be gone after this line, so nothing may touch its members here or in the
    // caller.
    if (DeleteSelfChecked()) delete this;
}

const WeaponTemplate& CWeapon::Template() const {
    // Looked up at each call, so a reloaded template takes effect at once. kNoWeaponTemplate lies
    // just past the last slot, 254, which makes Get answer null and selects the defaults.
    const WeaponTemplate* t = g_weaponTemplates.Get(template_);
    return t ? *t : kDefaultTemplate;
}

void CWeapon::SetTemplateNumber(int n) {
    template_ = g_weaponTemplates.Get(n) ? static_cast<u8>(n) : kNoWeaponTemplate;
}

bool CWeapon::ApplyTemplateFromGraphic() {
    return g_weaponTemplates.ApplyTo(TileMiscWord(type_), this);
}

void CWeapon::SetTemplateFromGraphic() {
    const int n = TileMiscWord(type_);
    // A tile word outside the table leaves the present number alone, while one inside it with an
    // empty slot resets the number to kNoWeaponTemplate.
    if (n >= 0 && n < WeaponTemplateTable::kSlots) SetTemplateNumber(n);
}

bool CWeapon::IsHandWeapon() const {
    if (IsShield()) return false;
    const int layer = GetTileInfo(type_).layer;
    // The mask 0x0F covers the slashing, piercing, bashing and ranged bits; at least one must be
    // set.
    return (layer == 1 || layer == 2) && (GetTypeFlags() & 0x0F) != 0;
}

int CWeapon::GetArmorLayerValue() const {
    if (IsHandWeapon()) return 0;
    const int layer = GetTileInfo(type_).layer;
    // The order of the entries matters: layer 5 is listed with 5 and later with 2, and the first
    // match makes it 5.
    for (const auto& e : kArmorLayers) {
        if (e.layer == layer) return e.value;
    }
    return 0;
}

// With a value of 20, full condition gives (1 + 1.5) / 2 * 20 = 25, half condition 20 and no hit
// points 15. A maximum of 0 answers 0 before the division.
int CWeapon::ScaleByCondition(int current, int maximum, int value) {
    if (maximum <= 0) return 0;
    const double ratio = static_cast<double>(current > 0 ? current : 0) / maximum;
    return static_cast<int>(std::floor((ratio + 1.5) / 2.0 * value));
}

int CWeapon::GetEffectiveArmorClass() const {
    return ScaleByCondition(hitPoints_, maxHitPoints_, armorClass_);
}

int CWeapon::RollDamage() const {
    return ScaleByCondition(hitPoints_, maxHitPoints_, damage_.Roll());
}

int CWeapon::GetEffectiveRange() const {
    return ScaleByCondition(hitPoints_, maxHitPoints_, GetRange());
}

// The chance is measured against 300, so 30 wears the item about one time in ten. An item with 1
// or 0 hit points ends at 0 but is not deleted here.
int CWeapon::Wear(int chance, int override) {
    const int roll = RandomRange(1, 300);
    const int c = override == -1 ? chance : override;
    if (roll > c) return 2;
    if (hitPoints_ > 1) {
        --hitPoints_;
        return 1;
    }
    hitPoints_ = 0;
    return 0;
}

int CWeapon::GetValue(int useTypeBase, int applyMinimum) {
    if (IsValueless()) return 0;
    int v = 0;
    if (armorClass_ > 0) {
        // Armour class 10 on a layer worth 5 gives 10 * 9 / 2 = 45.
        v = armorClass_ * (GetArmorLayerValue() + 4) / 2;
    } else {
        const int range = GetRange();
        // Dice averaging 0 with a range of at most 1 add nothing. Otherwise range 10, minimum
        // range 2 and speed 40 give 8 * 40 / 8 = 40.
        const int d = (damage_.Average() + (range > 1 ? 1 : 0)) != 0 ? range - GetMinRange() : 0;
        v = d * GetSpeed() / 8;
    }
    // The base class is asked for its value without a minimum, so that the minimum below is
    // applied once, to the whole sum.
    v += hitPoints_ / 6 + CItem::GetValue(useTypeBase, 0);
    if (applyMinimum && v <= 0) {
        v = GetTileInfo(type_).BaseValue();
        if (v <= 0) v = 1;
    }
    return v;
}

bool CWeapon::CanEquip(CMobile* mobile, int layer) const {
    if (layer == 0 || g_objectManager.IsOn(ObjectSwitch::kLoading)) return true;
    // Strength binds all mobiles, while the hand rules further down bind players only.
    if (mobile->GetBaseStat(kStatStrength) < GetStrengthNeeded()) {
        TellSelf(mobile, "You are not strong enough to equip that.");
        return false;
    }
    if (!mobile->IsPlayer()) return true;
    // Without this, a weapon already in the layer would be refused for filling its own hand.
    if (mobile->GetLayer(layer) == this) return true;
    const CWeapon* current = mobile->GetWeapon();
    if ((layer == 1 || layer == 2) && current && current->IsTwoHanded()) {
        TellSelf(mobile, "You already have something in both hands.");
        return false;
    }
    // GetWeapon passes over a shield in layer 2, so a shield held there does not count as a
    // wielded weapon.
    if (IsHandWeapon() && current) {
        TellSelf(mobile, "You can only wield one weapon at a time.");
        return false;
    }
    if (!IsHandWeapon()) return true;
    // No wielded weapon is left at this point; a filled hand holds something GetWeapon does not
    // report, such as a shield in layer 2. A handedness of 0 passes all three tests.
    const bool right = mobile->GetLayer(1) != nullptr;
    const bool left = mobile->GetLayer(2) != nullptr;
    const int hands = GetHandedness();
    if (hands == kTwoHanded && (right || left)) {
        TellSelf(mobile, "You must have both hands free to wield this weapon.");
        return false;
    }
    if (hands == kRightHand && right) {
        TellSelf(mobile, "Your right hand must be free to wield this weapon.");
        return false;
    }
    if (hands == kLeftHand && left) {
        TellSelf(mobile, "Your left hand must be free to wield this weapon.");
        return false;
    }
    return true;
}

bool CWeapon::EquipOn(CMobile* mobile, int layer) {
    if (!mobile || !CanEquip(mobile, layer)) return false;
    const u32 wearer = mobile->GetSerial();
    // Both serials are saved before the call, because they could not be read from a freed object
    // afterwards.
    const u32 self = serial_;
    if (!CItem::EquipOn(mobile, layer)) return false;
    // The equip handler may have deleted the weapon or the wearer.
    if (!IsObjectAlive(self, this)) return true;
    // A weapon taken in hand starts its swing from the beginning.
    if (IsHandWeapon() && IsObjectAlive(wearer, mobile)) mobile->RestartSwingCounter();
    return true;
}

// Layer 1 is asked first and may even answer with a shield; only in layer 2 is a shield skipped.
CWeapon* CMobile::GetWeapon() const {
    CWeapon* one =
        layers_[1] && layers_[1]->IsWeapon() ? static_cast<CWeapon*>(layers_[1]) : nullptr;
    if (one) return one;
    CWeapon* two =
        layers_[2] && layers_[2]->IsWeapon() ? static_cast<CWeapon*>(layers_[2]) : nullptr;
    return two && !two->IsShield() ? two : nullptr;
}
