/*
 * Holds the process's NPC counters and the slot for the installed rules, and supplies the default
 * answers, which pass straight on to the mobile or the skill table. An implementation that
 * overrides one of these defaults replaces that step entirely unless it calls the base method.
 */
#include "server/world/rules_services.h"

#include "core/service_slot.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/skill_table.h"

namespace {
NpcCounters g_npcCounters;
ServiceSlot<RulesServices> g_rulesServices;
}  // namespace

NpcCounters& GetNpcCounters() {
    return g_npcCounters;
}

RulesServices& GetRulesServices() {
    return g_rulesServices.Get();
}

RulesServices* SetRulesServices(RulesServices* services) {
    return g_rulesServices.Set(services);
}

void RulesServices::CombatStep(CMobile* mobile) {
    mobile->CombatStep();
}

void RulesServices::CatchUpIdleCombat(CMobile* mobile, u32 passes) {
    mobile->CatchUpIdleSwings(passes);
}

void RulesServices::SkillTableStep() {
    g_skillTable.Tick();
}

int RulesServices::TestSkill(CMobile& mobile, int skill, CItem*, int) {
    return mobile.TestSkill(skill);
}
