#pragma once
// The legacy layout of the bank state file `resbank.mul` (server/area/resbank_file.h), written
// for fixtures: the server reads it and never writes it.
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

struct LegacyBankRecord {
    std::string name;
    std::vector<std::pair<s32, s32>> pairs;
};
struct LegacyFrequency {
    s32 lowest, highest;
    u8 scaling;
};
std::vector<u8> WriteLegacyResbank(u32 spawning, int version, u16 typeCount,
                                   const std::vector<LegacyFrequency>& frequencies,
                                   const std::vector<LegacyBankRecord>& banks);
