#pragma once
// A player's life cycle and per-pulse state: regeneration, the poison and curse check, the
// light, music and ambience of its place, entering the world, the delayed and the immediate
// log-out, the action delay, the lists of watchers, resurrection and the load governor's
// storm. The CPlayer operations are declared in server/world/player.h (the storm is
// CPlayerRegistry::StrikeRandomPlayers); this file holds what they ask of the staff side, the
// object templates, the moons and the script library, behind one interface.
#include "platform/types.h"

class CPlayer;

// How long a log-out outside a safe place waits (pulses): five minutes.
constexpr int kDelayedLogOutPulses = 1200;
// A camp counts as a safe place once the player has sat by it longer than this (ms).
constexpr u32 kCampSafeMs = 15;
// The timed-callback action of the delayed log-out.
constexpr int kDelayedLogOutAction = 3;
// The timed-callback action that marks a player struck by the load governor's storm
// (CPlayerRegistry::StrikeRandomPlayers), and how long it lasts.
constexpr int kStruckAction = 10;
constexpr int kStrikeCooldownPulses = 8;

// What the player's life cycle asks of other parts of the server. The login scripts and the
// counselor queue are the staff side's (StaffLifeServices, server/admin/staff_services.h),
// which the server's start-up installs; they have no answer here. The starting kit, the
// world's light and the storm's lightning are the game's own answers, given here: the object
// templates (CPlayer::BecomeTemplate), the moons (g_moons) and the effect routines
// (DoLightning).
class PlayerLifeServices {
public:
    virtual ~PlayerLifeServices() = default;
    // The script classes of the login script list, attached to the player in file order.
    virtual void AttachLoginScripts(CPlayer& player) = 0;
    // Applies an object template to the player (the starting kit, `BecomeTemplate`); 1 when
    // the player is still the result, 0 when nothing was made.
    virtual int ApplyTemplate(CPlayer& player, int templateId);
    // The counselor queue: a counselor comes online or leaves, gives up the player it helps;
    // a player's help request leaves the queue.
    virtual void CounselorEntered(CPlayer& player) = 0;
    virtual void CounselorLeft(CPlayer& player) = 0;
    virtual void RelinquishCurrent(CPlayer& counselor) = 0;
    virtual void WithdrawHelpRequest(CPlayer& player) = 0;
    // The light level of the whole world (0 is daylight): the moons' level.
    virtual int GlobalLightLevel();
    // The lightning strike of the script library (DoLightning), on the player.
    virtual void StrikeWithLightning(CPlayer& player);
};

// The implementation installed (the program stops when there is none).
PlayerLifeServices& GetPlayerLifeServices();
// Installs an implementation (the caller keeps it alive while installed; null leaves none);
// answers the previous one.
PlayerLifeServices* SetPlayerLifeServices(PlayerLifeServices* services);
