/*
 * Decodes the server's status, stat and skill messages and spreads them over the link's state, the
 * player object and the open windows. A full status replaces the link's record and goes to the
 * status windows. The smaller stat packets all end in ApplyStatBars, with a mask that says which
 * pairs they carried. Skill packets share one number and are told apart by their first byte; the
 * player's own values are kept both in the link's state and in the player's skill values, and the
 * two must change together.
 */
#include "client/net/handlers/status_packet_handlers.h"

#include <algorithm>
#include <array>
#include <vector>

#include "client/data/skills/client_skill_table.h"
#include "client/net/handlers/server_feature_flag.h"
#include "client/net/link/client_link.h"
#include "client/net/packet_texts.h"
#include "client/net/server_packet_dispatcher.h"
#include "client/net/text_window_hooks.h"
#include "client/world/objects/client_world.h"
#include "core/packet_reader.h"

namespace {

constexpr int kSkills = SkillRecords::kSkills;

// These are values from the wire, so they cannot be renumbered. OnSkills ignores any other type
// without refusing the packet.
enum SkillListType : u8 {
    kOwnList = 0,
    kOthersList = 1,
    kSkillNames = 254,
    kOneSkill = 255,
};

// The pairs a bar packet carried go onto the player (when it is the player) and into the
// mobile's open status windows; nothing for a serial the client does not know as a mobile.
void ApplyStatBars(u32 serial, const StatBars& bars) {
    CClientObject* o = TheClientWorld().FindBySerial(serial);
    if (!o || !o->IsMobile()) return;
    if (o->IsPlayer()) {
        auto* player = static_cast<CClientPlayer*>(o);
        // Only pairs named in the mask were received. Without these tests a mana packet would also
        // overwrite the player's hits and stamina with values that never arrived.
        if (bars.pairs & StatBars::kHits) {
            player->hits = bars.hits;
            player->maxHits = bars.maxHits;
        }
        if (bars.pairs & StatBars::kMana) {
            player->mana = bars.mana;
            player->maxMana = bars.maxMana;
        }
        if (bars.pairs & StatBars::kStamina) {
            player->stamina = bars.stamina;
            player->maxStamina = bars.maxStamina;
        }
    }
    // This runs for other mobiles too, whose values are not stored on the object here.
    TheTextWindowHooks().UpdateStatusBars(serial, bars);
}

// The entries {skill number from 1, value} of a full list, ended by number 0 or by the
// packet's end, at most one per skill slot's worth. Numbers outside 1-50 are kept out.
bool ReadSkillEntries(PacketReader& r, std::array<u16, kSkills>& values) {
    // A single stray byte at the end counts as the end of the list, but a number without its value
    // makes the packet malformed.
    for (int entry = 0; entry < kSkills && r.Remaining() >= 2; ++entry) {
        u16 number = 0, value = 0;
        r.ReadShort(number);
        if (number == 0) break;
        if (!r.ReadShort(value)) return false;
        // Number 0 has already ended the loop, so the index cannot fall below 0. An entry {3, 500}
        // sets values[2]; if a number comes twice, the later value stays.
        if (number <= kSkills) values[number - 1] = value;
    }
    return r.Ok();
}

}  // namespace

void StatusPacketHandlers::Install(ServerPacketDispatcher& d) {
    using H = StatusPacketHandlers;
    static const HandlerRow<H> kRows[] = {
        {0x11, &H::OnStatus},  {0x2D, &H::OnStats},  {0xA1, &H::OnHits},        {0xA2, &H::OnMana},
        {0xA3, &H::OnStamina}, {0x3A, &H::OnSkills}, {0xB9, &H::OnFeatureFlag},
    };
    InstallHandlerRows(d, *this, kRows);
}

void StatusPacketHandlers::OnStatus(const u8* packet, size_t length) {
    // Reading starts at offset 3, past the packet number and the two length bytes of a
    // variable-length packet.
    PacketReader r(packet, length, 3);
    StatusRecord s;
    // Room for the 30 name bytes and a terminator.
    char name[31];
    u8 rename = 0, extended = 0;
    r.ReadLong(s.serial);
    r.ReadFixedText(name, sizeof name, 30);
    r.ReadShort(s.hits);
    r.ReadShort(s.maxHits);
    r.ReadByte(rename);
    r.ReadByte(extended);
    // The short form ends here; the fields below then keep the defaults of a new StatusRecord.
    if (extended != 0) {
        r.ReadByte(s.sex);
        r.ReadShort(s.strength);
        r.ReadShort(s.dexterity);
        r.ReadShort(s.intelligence);
        r.ReadShort(s.stamina);
        r.ReadShort(s.maxStamina);
        r.ReadShort(s.mana);
        r.ReadShort(s.maxMana);
        r.ReadLong(s.gold);
        r.ReadShort(s.armour);
        r.ReadShort(s.weight);
    }
    if (!r.Ok()) return link_.RefusePacket(r);
    s.name = name;
    // The whole record is replaced, whichever mobile it describes, so this holds the latest status
    // received and not necessarily the player's.
    link_.state.status = s;
    TextWindowHooks& windows = TheTextWindowHooks();
    windows.UpdateStatusWindows(s, rename != 0);
    // Another mobile's status must not change the money shown in the shop.
    if (s.serial == TheClientWorld().playerSerial) windows.SetShopMoney(u16(s.gold));
}

void StatusPacketHandlers::OnStats(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u32 serial = 0;
    StatBars bars;
    bars.pairs = StatBars::kAll;
    r.ReadLong(serial);
    // Each maximum comes before its current value here, the reverse of the order in OnStatus.
    r.ReadShort(bars.maxHits);
    r.ReadShort(bars.hits);
    r.ReadShort(bars.maxMana);
    r.ReadShort(bars.mana);
    r.ReadShort(bars.maxStamina);
    r.ReadShort(bars.stamina);
    if (!r.Ok()) return link_.RefusePacket(r);
    ApplyStatBars(serial, bars);
}

void StatusPacketHandlers::OnHits(const u8* packet, size_t length) {
    OnStatPair(packet, length, StatBars::kHits);
}
void StatusPacketHandlers::OnMana(const u8* packet, size_t length) {
    OnStatPair(packet, length, StatBars::kMana);
}
void StatusPacketHandlers::OnStamina(const u8* packet, size_t length) {
    OnStatPair(packet, length, StatBars::kStamina);
}

void StatusPacketHandlers::OnStatPair(const u8* packet, size_t length, u8 pair) {
    PacketReader r(packet, length, 1);
    u32 serial = 0;
    u16 maximum = 0, value = 0;
    r.ReadLong(serial);
    r.ReadShort(maximum);
    r.ReadShort(value);
    if (!r.Ok()) return link_.RefusePacket(r);
    StatBars bars;
    // The mask names the one pair that is filled below, so ApplyStatBars leaves the other two
    // alone.
    bars.pairs = pair;
    if (pair == StatBars::kHits) {
        bars.hits = value;
        bars.maxHits = maximum;
    } else if (pair == StatBars::kMana) {
        bars.mana = value;
        bars.maxMana = maximum;
    } else {
        bars.stamina = value;
        bars.maxStamina = maximum;
    }
    ApplyStatBars(serial, bars);
}

void StatusPacketHandlers::OnSkills(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u8 type = 0;
    // The type is checked at once because it decides how the rest of the packet is read.
    if (!r.ReadByte(type)) return link_.RefusePacket(r);
    SkillRecords& skills = link_.state.skills;
    TextWindowHooks& windows = TheTextWindowHooks();
    switch (type) {
        case kSkillNames: {
            u16 count = 0;
            r.ReadShort(count);
            // Room for 50 names: the rest of the list is left unread.
            std::vector<SkillRecords::Name> names;
            // The test of r.Ok() stops the loop at the first failed read, so a count larger than
            // the data does not add empty names up to the limit.
            for (int i = 0; i < count && i < kSkills && r.Ok(); ++i) {
                SkillRecords::Name name;
                u8 nameLength = 0;
                r.ReadByte(name.flag);
                r.ReadByte(nameLength);
                ReadCountedText(r, nameLength, name.text);
                name.text = CutText(name.text, SkillRecords::kNameLength);
                names.push_back(name);
            }
            if (!r.Ok()) return link_.RefusePacket(r);
            // The names are gathered in a local list first, so a packet cut off halfway leaves the
            // old names in place.
            skills.names = names;
            return;
        }
        case kOneSkill: {
            u16 index = 0, value = 0;
            r.ReadShort(index);
            r.ReadShort(value);
            if (!r.Ok()) return link_.RefusePacket(r);
            // The index counts from 0 here, while the full lists count from 1: index 2 and list
            // number 3 are the same skill. An index of 50 or more is ignored, not refused.
            if (index >= kSkills) return;
            skills.values[index] = value;
            ThePlayerSkillValues().values[index] = value;
            if (windows.SkillWindowOpen()) windows.RefreshSkillWindow();
            return;
        }
        case kOthersList: {
            std::array<u16, kSkills> values{};
            if (!ReadSkillEntries(r, values)) return link_.RefusePacket(r);
            // Another's values go only to their window; the player's own stay untouched.
            windows.OpenSkillValuesWindow(values);
            return;
        }
        case kOwnList: {
            std::array<u16, kSkills> values{};
            if (!ReadSkillEntries(r, values)) return link_.RefusePacket(r);
            // The array started at zero, so a skill missing from the list now reads 0 instead of
            // keeping its old value.
            skills.values = values;
            std::copy(values.begin(), values.end(), ThePlayerSkillValues().values);
            if (windows.SkillWindowOpen()) {
                if (skills.windowRequested) windows.RaiseSkillWindow();
                windows.RefreshSkillWindow();
            } else if (skills.windowRequested) {
                windows.OpenSkillWindow();
                // Without this, the next full list would open the window again after the player
                // had closed it.
                skills.windowRequested = false;
            }
            return;
        }
        default:
            return;
    }
}

void StatusPacketHandlers::OnFeatureFlag(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u16 value = 0;
    if (!r.ReadShort(value)) return link_.RefusePacket(r);
    SetServerFeatureFlag(value);
}
