#pragma once
// Frames per tile by body: `animinfo.mul` holds 1000 records of two signed bytes, one per body
// number 0..999, {walk, run}: how many client ticks a step of that body takes walking and
// running. Read whole at start-up; a missing file, and the bodies past the end of a short one,
// take {4, 2}. The walking code and the other mobiles' steps read it.
#include <cstddef>
#include <string>

#include "platform/types.h"

constexpr int kAnimInfoBodies = 1000;
constexpr size_t kAnimInfoFileBytes = 2 * kAnimInfoBodies;

struct AnimInfoEntry {
    s8 walk = 4, run = 2;
};

// The entry of a body; {4, 2} for a body outside 0..999.
AnimInfoEntry AnimInfoFor(int body);
// Takes the records from bytes (null or short: the bodies past the end get {4, 2}).
void LoadAnimInfo(const u8* bytes, size_t size);
// Reads the file; a missing one gives every body {4, 2}, an unreadable or short one is said
// on stderr with its path and the bodies it leaves out take {4, 2}.
void LoadAnimInfoFile(const std::string& path);
