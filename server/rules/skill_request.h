#pragma once
// A player's request to use a skill directly (the skill button or a macro): the dead and the
// non-combatants are told they cannot; a skill that is not defined is ignored and one that is
// not directly usable says so. The player's scripts may refuse the use through the message
// "canUseSkill" (the skill-delay message follows, at most twice in a row); otherwise a hidden
// player shows itself, the skill's script is attached and gets the message "useSkill".
class CPlayer;

enum class SkillRequestResult {
    kRefused,  // a message told the player why, or the skill is not defined
    kWaiting,  // a script answered "canUseSkill" with 0
    kUsed,     // the skill's script was sent "useSkill" (the player may be gone since)
};

SkillRequestResult UseSkillRequest(CPlayer& player, int skill);
