#pragma once
// Two seeded fights side by side on a small world of real players on recording connections:
// Ann with sword, shield and armour against two wolves, and Bert the archer against a deer,
// while Cleo watches both. Each pulse runs the combat heartbeat and the due timed callbacks;
// the only time is the manual clock, the only chance the seeded generator. The transcript
// gives, pulse by pulse, the hits, stamina, skills, stats, wear and arrows that changed, and
// the packets every player's client read: their ids, with whose action each 0x6E shows (the
// swings, the blows taken, the dodges) and who swung at whom in each 0x2F; at the end a digest
// of every byte each client received.
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/server/player/player_walk_support.h"

class FightWorldTest : public WalkWorldTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs both fights from a fresh world and the seed for at most `pulses` pulses (they end
    // earlier when every creature is dead); the transcript.
    std::string RunFight(unsigned seed, int pulses = 1200);

private:
    void BuildWorld();
    std::string Snapshot(const std::string& name, u32 serial) const;
    // The fighter's name (its serial for another mobile).
    std::string NameOf(u32 serial) const;
    // The packets in the bytes a client read: "6E(Ann 20) A1 2F(Ann>wolf1)".
    std::string Received(const std::vector<u8>& bytes) const;

    ManualClock clock_{1000000};
    std::map<u32, std::string> names_;
};
