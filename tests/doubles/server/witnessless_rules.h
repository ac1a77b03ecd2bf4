#pragma once
// The rules of a test that installs none: the game's own skill table step, combat step and
// skill test, but nobody witnesses a crime, there is no conversation data, and the combat
// heartbeat never parks a mobile (a test's replaced combat step may do anything).
#include "server/world/rules_services.h"

class WitnesslessRules : public RulesServices {
public:
    bool IsCombatIdle(CMobile*) override { return false; }
    void LoadConversationData() override {}
    int WitnessCrime(const Location&, CMobile&, CItem*, const char*, int, int, int) override {
        return 0;
    }
};
