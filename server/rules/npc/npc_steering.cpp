// Steering an NPC from outside its own think: following a target, giving the follow up,
// running from a threat and the loiter mode. Scripts reach these through the NPC builtins;
// the world calls FollowTarget as well.
#include "server/world/mobiles/npc.h"

void CNPC::FollowTarget(u32 target, int timeout) {
    ai.followSerial = target;
    ai.lastFollowSerial = target;
    ai.followTimeout = timeout;
    SetNpcFlags(kNpcFollowsTarget | kNpcTimedFollow | kNpcNoFood);
    ai.moving = 0;
    // Forced: the state it leaves is not the one to come back to.
    WakeFromSweeps();
    ai.state = kNpcFollowing;
    if (timeout == 0) ClearNpcFlags(kNpcTimedFollow);
}

void CNPC::StopFollowing() {
    ai.followSerial = 0;
    ai.followTimeout = 0;
    ClearNpcFlags(kNpcFollowsTarget | kNpcTimedFollow | kNpcNoFood);
    SetState(kNpcIdle);
}

void CNPC::RunAwayFrom(u32 threat) {
    ai.targetSerial = threat;
    SetState(kNpcRunaway);
    ai.moving = 0;
}

void CNPC::SetLoiterMode(bool on) {
    if (on) {
        SetNpcFlags(kNpcLoiterMode);
        Loiter(1000, GetLocation());
        return;
    }
    ClearNpcFlags(kNpcLoiterMode);
    WakeFromSweeps();
    ai.state = kNpcIdle;
}
