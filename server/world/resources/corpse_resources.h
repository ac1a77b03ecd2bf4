#pragma once
// What a corpse takes of the dead's resources, shared by a creature's and a player's death,
// with the death triggers both send once the death is sure.
// The dead's entries are unlinked and kept here; `share` is shown each held entry of a type
// and adds to the corpse what that entry turns into. The entries stay here until the death is
// sure: a vetoed death gives them back in their order, any other frees them.
#include <functional>
#include <vector>

#include "core/location.h"
#include "platform/types.h"

class CCountedObject;
class CCorpse;
struct ResourceEntry;

class TakenResources {
public:
    using Share = std::function<void(const ResourceEntry& held)>;
    TakenResources(CCountedObject& dead, const Share& share);
    ~TakenResources();
    TakenResources(const TakenResources&) = delete;
    TakenResources& operator=(const TakenResources&) = delete;

    void GiveBack(CCountedObject& dead);

private:
    std::vector<ResourceEntry*> entries_;
};

// The corpse, while its serial still names it and it is still a corpse.
CCorpse* FindCorpse(u32 serial);

// After a death that happened: the corpse's own "death" trigger (the killer, the dead).
void SendCorpseDeathTrigger(CCorpse* corpse, u32 killerSerial, u32 deadSerial);
// Everything within the death's sight range of `where` hears "sawdeath" (the killer, the
// dead, the corpse or 0 when it is gone).
void SendSawDeathTriggers(const Location& where, u32 killerSerial, u32 deadSerial,
                          u32 corpseSerial);
