#pragma once
// Skill records written as an install's skills pair (skills.idx, skills.mul, the other data
// files empty) into a folder of the test's own, with the data cache started over it as the game
// starts it over its install: the client's skill table is then loaded from there as the game
// loads it. The cache is shut down and the folder removed when it goes.
#include <string>
#include <vector>

#include "tests/tools/content_builder/scratch_install.h"

class SkillFiles {
public:
    explicit SkillFiles(const std::vector<IndexedRecord>& records)
        : install_("zq_skills_" + std::to_string(++made_),
                   {{kFileSkillsIndex, kFileSkills, records}}) {}
    SkillFiles(const SkillFiles&) = delete;
    SkillFiles& operator=(const SkillFiles&) = delete;

    // A record of a flag byte and a name, as the skills pair holds them.
    static IndexedRecord Record(u8 flags, const std::string& name) {
        IndexedRecord r;
        r.present = true;
        r.bytes.push_back(flags);
        r.bytes.insert(r.bytes.end(), name.begin(), name.end());
        return r;
    }

private:
    // Each in a folder of its own: what the client loaded from one is not taken for another's.
    static inline int made_ = 0;
    ScratchInstall install_;
};
