/*
 * Counts the sweep passes that went over a parked entry, also when waking it.
 */
#include "server/world/time/sweep_parking.h"

u32 SweepParking::Wake(u32 parkedIn, int index) {
    // An entry without a place counts as past the end, reached by no running pass.
    const size_t at = index >= 0 ? static_cast<size_t>(index) : parked.size();
    const u32 missed = MissedPasses(parkedIn, at);
    if (at < parked.size()) parked[at] = 0;
    return missed;
}

u32 SweepParking::MissedPasses(u32 parkedIn, size_t index) const {
    // Unsigned differences: the pass numbers may wrap.
    const u32 since = passes_ - parkedIn;
    u32 missed = since;
    for (const Running& r : running_) {
        // Parked in pass 5 with 7 the latest, since is 2; a running pass 7 still short of index
        // leaves 1.
        const u32 age = r.number - parkedIn;
        if (age != 0 && age <= since && index >= r.next && missed > 0) --missed;
    }
    return missed;
}
