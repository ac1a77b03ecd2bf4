/*
 * Takes a skill request through checks that can end it early, asks the player's scripts for leave,
 * then starts the skill's own script. Script handlers may delete the player, so its serial is
 * taken beforehand and checked again after script code has run.
 */
#include "server/rules/skill_request.h"

#include "script/runtime/trigger_services.h"
#include "script/runtime/triggers.h"
#include "server/world/mobiles/skill_table.h"
#include "server/world/objects/object_manager.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"

namespace {

// The message trigger to the player, with the player as sender and an empty argument list.
int MessagePlayer(CPlayer& player, const char* message) {
    TriggerArgs args;
    args.serial = player.GetSerial();
    args.text = message;
    return GetTriggerServices().SendTrigger(&player, kTriggerMessage, args);
}

}  // namespace

SkillRequestResult UseSkillRequest(CPlayer& player, int skill) {
    PacketServices& packets = GetPacketServices();
    if (player.IsGhost()) {
        packets.SendSystemMessage(&player, "You can not use skills while dead.");
        return SkillRequestResult::kRefused;
    }
    if (player.IsNonCombatant()) {
        packets.SendSystemMessage(&player, "You can not use skills.");
        return SkillRequestResult::kRefused;
    }
    if (!g_skillTable.IsValidSkill(skill)) return SkillRequestResult::kRefused;
    if (!g_skillTable.IsDirectlyUsable(skill)) {
        packets.SendSystemMessage(&player, "That skill cannot be used directly.");
        return SkillRequestResult::kRefused;
    }
    // Read while the player surely exists; the checks below need it after the object may be gone.
    const u32 serial = player.GetSerial();
    const int allowed = MessagePlayer(player, "canUseSkill");
    if (!IsObjectAlive(serial, &player)) return SkillRequestResult::kRefused;
    // Only 0 holds the request back; an answer of 1, say, lets it go on.
    if (allowed == 0) {
        player.WaitMessage(0);
        return SkillRequestResult::kWaiting;
    }
    // Reached only with leave given, so a held-back request does not reveal a hidden player.
    player.ClearWaitMessages();
    if (player.IsHidden()) player.SetHidden(false);
    if (const char* script = g_skillTable.GetScriptName(skill); script && *script)
        AttachScript(&player, script, 1);
    // A player gone by now still counts as kUsed, but no message is sent to it.
    if (!IsObjectAlive(serial, &player)) return SkillRequestResult::kUsed;
    MessagePlayer(player, "useSkill");
    return SkillRequestResult::kUsed;
}
