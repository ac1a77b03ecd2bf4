// The atrophy sweep over all mobiles, fifty at a time.
#include "server/world/mobiles/combat_lists.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/packet_services.h"

namespace {
constexpr int kAtrophyPerSweep = 50;
constexpr int kSkillAtrophy = 5000;
constexpr int kStatAtrophy = 500;
}  // namespace

// Refills only once the last round is used up, so a call in mid-round adds nothing. Serials are
// kept rather than pointers because a mobile may be gone by its turn.
void CMobileManager::FillAtrophyList() {
    if (!atrophy_.empty()) return;
    for (CMobile* m = head_; m; m = m->GetNextMobile())
        atrophy_.push_back(m->GetSerial());
}

void CMobileManager::SweepAtrophy() {
    // With 120 serials queued, three sweeps take 50, 50 and 20.
    for (int n = 0; n < kAtrophyPerSweep && !atrophy_.empty(); ++n) {
        const u32 serial = atrophy_.back();
        atrophy_.pop_back();
        CItem* found = g_objectManager.FindBySerial(serial);
        CMobile* mobile = found ? found->AsMobile() : nullptr;
        // A serial that finds no mobile still uses one of the sweep's turns.
        if (!mobile) continue;
        // Both results are taken before the test: calling them inside the || would skip the stats
        // whenever skills dropped.
        const bool skillsDropped = mobile->LoseSkills(kSkillAtrophy);
        const bool statsDropped = mobile->LoseStats(kStatAtrophy);
        if (skillsDropped || statsDropped) GetPacketServices().SendAllSkills(mobile);
    }
}
