#pragma once
// The bank state file `resbank.mul`, little-endian, in two layouts. CResourceBankManager
// reads it with LoadState (resource_bank.h) and writes the current layout with SaveState.
//
// Current layout (the world's own "../.rundir/<world>/resbank.mul"): u32 0x4ACE0001; u32
// spawning-enabled (read, then the flag becomes 1); records {u8 0x7F; s32 x1, y1, x2, y2;
// s32 lowest and highest frequency; u8 scaling; u32 n; n pairs {s32 amount, s32 capacity}}
// until a byte other than 0x7F; u8 0 ends them. A record goes to the first bank whose
// rectangle equals its own, else nowhere.
//
// Legacy layout ("../.rundir/resbank.mul", read when the world's file is missing or has
// another first word): u32 spawning-enabled (kept); u16 v; for 0xF000-0xF002 a version: a u16
// type count t for 0xF001 and 0xF002 (else t = 0x4000), u16 b frequency records {s32 lowest,
// s32 highest, u8 scaling for 0xF002} for the indexed banks in order, then u16 m; otherwise v
// is m and t = 0x4000. Then m records {char[80] name; t pairs}. A record goes to the first
// bank of that name (compared within the 80 bytes), else to the first bank.
//
// Both readers stop at the end of the bytes: a short file keeps what was read and says so
// in the log. Pairs for types above 101 are read and ignored.
#include <vector>

#include "platform/types.h"

constexpr u32 kResbankMagic = 0x4ACE0001;
constexpr size_t kLegacyBankNameBytes = 80;

class CResourceBankManager;

// The outcome of reading one of the layouts.
enum class ResbankRead { kWhole, kShort, kNotThisLayout };

ResbankRead ReadCurrentResbank(CResourceBankManager& manager, const std::vector<u8>& bytes);
ResbankRead ReadLegacyResbank(CResourceBankManager& manager, const std::vector<u8>& bytes);
