// The tracking skill's builtin. The skill's script ("useristracking") asks the player which
// kind of creature to track (animals, monsters or people); with the answer,
// trackingTypeSelected offers the creatures of that kind within 200 tiles that the player's
// tracking is good enough for, each with the way it lies, as a menu (id 41), and leaves their
// serials in the script's list in menu order, so the script can tell which one the player
// picks. When there is nothing to offer, or the player cancels, the list is emptied and the
// script hears callback 81 on the next pulse: tracking has ended.
#include <array>
#include <string>
#include <vector>

#include "core/packet_writer.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "server/net/packets/text_packets.h"
#include "server/net/senders/packet_senders.h"
#include "server/script_api/mobile_lists.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/objects/world_utilities.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"
#include "server/world/time/timed_callbacks.h"

namespace {

constexpr const char* kTrackingScript = "useristracking";
constexpr s32 kScriptCallbackAction = 5;
constexpr s32 kTrackingEndedKey = 81;
constexpr s32 kCreatureMenu = 41;
constexpr int kTrackingSkill = 38;
constexpr int kSearchRange = 200;
constexpr size_t kMostOffered = 40;
// A body the table does not know is never offered.
constexpr int kUntrackable = 4;

enum TrackingKind : int { kAnimal = 1, kMonster = 2, kPerson = 3 };

struct TrackingClass {
    int kind = 0;
    int icon = 0;
    int difficulty = kUntrackable;
};

// The body types that can be tracked: kind, the grade a tracker needs, and the icon each
// shows in the menu.
struct TrackedBodies {
    int kind;
    int difficulty;
    int icon;
    std::vector<int> bodies;
};
const std::vector<TrackedBodies>& TrackingTable() {
    static const std::vector<TrackedBodies> table = {
        {kAnimal, 1, 8420, {48}},          {kAnimal, 1, 8480, {200}},
        {kAnimal, 1, 8410, {202}},         {kAnimal, 1, 8481, {204, 228}},
        {kAnimal, 1, 8399, {211}},         {kAnimal, 1, 8478, {212}},
        {kAnimal, 1, 8417, {213}},         {kAnimal, 1, 8451, {216, 231, 232, 233}},
        {kAnimal, 1, 8479, {226}},         {kAnimal, 2, 8444, {21}},
        {kAnimal, 2, 8445, {28}},          {kAnimal, 2, 8437, {29}},
        {kAnimal, 2, 8433, {151}},         {kAnimal, 2, 8449, {203, 290}},
        {kAnimal, 2, 8427, {207}},         {kAnimal, 2, 8456, {209}},
        {kAnimal, 2, 8450, {214}},         {kAnimal, 2, 8476, {217}},
        {kAnimal, 2, 8438, {220}},         {kAnimal, 2, 8447, {221}},
        {kAnimal, 2, 8422, {223}},         {kAnimal, 2, 8482, {225}},
        {kAnimal, 2, 8404, {234, 237}},    {kAnimal, 3, 8477, {5}},
        {kAnimal, 3, 8474, {6}},           {kAnimal, 3, 8446, {52}},
        {kAnimal, 3, 8475, {201}},         {kAnimal, 3, 8418, {205}},
        {kAnimal, 3, 8401, {208}},         {kAnimal, 3, 8400, {215, 238}},
        {kMonster, 0, 8406, {12, 59}},     {kMonster, 1, 8408, {18}},
        {kMonster, 1, 8421, {49}},         {kMonster, 1, 8406, {60, 61}},
        {kMonster, 2, 8415, {1}},          {kMonster, 2, 8408, {2}},
        {kMonster, 2, 8428, {3}},          {kMonster, 2, 8409, {4}},
        {kMonster, 2, 8416, {7, 17, 41}},  {kMonster, 2, 8403, {9, 10}},
        {kMonster, 2, 8407, {14}},         {kMonster, 2, 8459, {16}},
        {kMonster, 2, 8440, {24}},         {kMonster, 2, 8412, {30}},
        {kMonster, 2, 8458, {31}},         {kMonster, 2, 8414, {33, 34, 35, 36, 37, 38}},
        {kMonster, 2, 8441, {39}},         {kMonster, 2, 8419, {42, 44, 45}},
        {kMonster, 2, 8442, {47}},         {kMonster, 2, 8423, {50, 56, 57}},
        {kMonster, 2, 8425, {53, 54, 55}}, {kMonster, 3, 8402, {8}},
        {kMonster, 3, 8429, {13}},         {kMonster, 3, 8435, {15}},
        {kMonster, 3, 8436, {22}},         {kMonster, 3, 8457, {26}},
        {kMonster, 3, 8424, {51}},         {kMonster, 3, 8448, {58}},
        {kPerson, 2, 8454, {400}},         {kPerson, 2, 8455, {401}},
    };
    return table;
}

TrackingClass TrackingClassOfBody(int body) {
    for (const TrackedBodies& row : TrackingTable()) {
        for (int b : row.bodies) {
            if (b == body) return {row.kind, row.icon, row.difficulty};
        }
    }
    return {};
}

// The kinds a player chooses from: the graphic of its menu entry and its words.
struct KindChoice {
    int graphic;
    int kind;
    const char* one;
    const char* many;
};
constexpr KindChoice kKinds[] = {
    {8482, kAnimal, "animal", "animals"},
    {8408, kMonster, "monster", "monsters"},
    {8454, kPerson, "person", "people"},
};

constexpr std::array<const char*, 8> kDirectionPhrases = {
    " to the North.", " to the Northeast.", " to the East.", " to the Southeast.",
    " to the South.", " to the Southwest.", " to the West.", " to the Northwest.",
};

// A tracking grade from the skill as it is kept, in tenths, compared unscaled: above 40
// (4.0 points) 3, above 20 2, else 1: almost any tracker reaches the top grade.
int TrackingGrade(const CPlayer& player) {
    const int skill = player.GetSkillLevel(kTrackingSkill);
    return skill > 40 ? 3 : skill > 20 ? 2 : 1;
}

// Tracking ends: the list is emptied, and a player tracking hears callback 81 next pulse.
void FinishTracking(CPlayer* player, CScriptList& list) {
    list.Clear();
    if (player && ObjScripts::FindClassNamed(player->ScriptAttachments(), kTrackingScript))
        ScheduleCallback(1, player->GetSerial(), kScriptCallbackAction, kTrackingEndedKey, nullptr);
}

void SendCreatureMenu(CPlayer& player, const char* kindWord, const std::vector<int>& icons,
                      const std::vector<std::string>& texts) {
    std::vector<MenuEntry> entries(icons.size());
    for (size_t i = 0; i < icons.size(); ++i) {
        entries[i].graphic = static_cast<u16>(icons[i]);
        entries[i].text = texts[i].c_str();
    }
    const std::string title = std::string("Which ") + kindWord + " do you wish to track?";
    u8 buffer[kMaxMenuLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildMenuPacket(w, player.GetSerial(), kCreatureMenu, title.c_str(), entries);
    SendPacketToPlayer(&player, w);
}

// (result list, player, answered flag, kind graphic, search place)
void TrackingTypeSelected(BuiltinCall& c) {
    CScriptList& found = c.List(0);
    CPlayer* player = ResolvePlayer(static_cast<u32>(c.Int(1)), "trackingTypeSelected");
    if (c.Int(2) == 0 || !player) {
        FinishTracking(player, found);
        return;
    }
    const KindChoice* choice = nullptr;
    for (const KindChoice& k : kKinds) {
        if (k.graphic == c.Int(3)) choice = &k;
    }
    if (!choice) {
        FinishTracking(player, found);
        return;
    }
    found.Clear();
    const int grade = TrackingGrade(*player);
    const Location from = player->GetWorldLocation();
    std::vector<int> icons;
    std::vector<std::string> texts;
    std::vector<CMobile*> candidates;
    CollectMobilesInRange(candidates, c.Loc(4), kSearchRange);
    for (CMobile* m : candidates) {
        if (m == player) continue;
        if (const CPlayer* other = m->AsPlayer(); other && other->IsEditing()) continue;
        const TrackingClass tracked = TrackingClassOfBody(m->GetBody());
        if (tracked.kind != choice->kind || tracked.difficulty > grade) continue;
        if (m->IsPetOf(player)) continue;
        found.Append(kTypeObject, ScriptListValue::Int(static_cast<s32>(m->GetSerial())));
        icons.push_back(tracked.icon);
        const char* name = m->GetName(1);
        texts.push_back(std::string(name ? name : "") +
                        kDirectionPhrases[DirectionBetween(from, m->GetWorldLocation()) & 7]);
    }
    if (icons.size() > kMostOffered) {
        GetPacketServices().SendSystemMessage(
            player,
            (std::string("This area is too crowded to track any individual ") + choice->one + ".")
                .c_str());
        FinishTracking(player, found);
    } else if (!icons.empty()) {
        SendCreatureMenu(*player, choice->one, icons, texts);
    } else {
        GetPacketServices().SendSystemMessage(
            player,
            (std::string("You see no evidence of ") + choice->many + " in the area.").c_str());
        FinishTracking(player, found);
    }
}

constexpr BuiltinBinding kBindings[] = {
    {"trackingTypeSelected", "vloiic", TrackingTypeSelected},
};

}  // namespace

std::span<const BuiltinBinding> TrackingBuiltins() {
    return kBindings;
}
