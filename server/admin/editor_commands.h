#pragma once
// The editing lock, the editor commands and the editing of the resource banks (packets 0x87
// and 0x96 of the world-editing protocol, frame in server/net/packets/editor_packets.h). The staff
// desk serves them only to a player in god mode on the in-process link.
//
// The lock: state 0 free, 1 held by an owner, 2 frozen by a bank download made without the
// lock. While the state is not 0 the world tick runs only the timeout check: a holder silent
// for more than 600,000 ms (or a clock that went backwards) loses the lock. State 2 has no
// owner and never times out: the next acquire (by anyone) releases it.
//
// 0x87 (no reply): u8 sub-command, u16 bank index a, u16 data length n, data u32 x1, y1,
// x2, y2, u8 name length m, m name bytes (m - 1 kept; 0 gives an empty name). 0 renames and
// moves bank a, 1 adds a bank, 2 removes bank a; the spawn tables are rebuilt after each.
// Data shorter than the rectangle or the name, and a corner off the map, are refused and
// logged; an index naming no bank does nothing.
//
// 0x96 (replies 0x96: sub-command, u16 value, u16 data length, data): u8 sub-command, u16
// argument a, u16 data length n, data. Each request keeps a held lock alive.
//   1 status (below)           2 move to u16 x, u16 y     3/4 spawning on/off
//   5/6 fast spawning off/on   7 delete every NPC         8 a = 255 release, else acquire
//   9 download every bank: per bank (index order) sub 9, value 0: u8 m, m bytes "<first 6
//     of the area name>+<bank name>" with NUL, u32 x1, y1, x2, y2, custom-target flag,
//     type count t, bank index, a; t u32 amounts; t u32 target values; then sub 10, value a
//   11 the resource entries of the world: sub 11, value = entry count, 500 12-byte entries
//     (u16 0, u16 0, u16 type, 2 unused, u32 current amount) a reply; then sub 12, value 0
//     and sub 12, value 0xFFFF (the end)
//   13 upload: data u32 words (three ignored), key, bank index, n, n amounts, n target
//     values; with the status request's key and a known bank: sub 14, value 0, u32 index.
//     More than 102 values or values past the data are refused and logged.
//   15 rebuild the sector resources   16 restart every decay counter
//   17 the bank definition file in pieces of 8,000 bytes and a NUL: value 1 for each full
//     piece, 2 for the last (its NUL included), 0 with one byte when there is no file
//   18 reload the templates          others: nothing
// Status (sub 0, value 1): u8 low byte of the upload key, u8 spawning, u8 fast spawning,
// u8 m, the area name with its NUL, then u16 players in the world, NPCs, corner x, corner y,
// corner x + width, corner y + height, 0, mean and peak tick interval (0xFFFF above 65,535).
#include <string>
#include <vector>

#include "platform/types.h"

class CItem;
class CPlayer;
class PacketReader;
class EditPayload;

void HandleBankEdit(CPlayer& player, PacketReader& packet);       // 0x87
void HandleEditorRequest(CPlayer& player, PacketReader& packet);  // 0x96

// The lock.
inline constexpr u32 kEditLockTimeoutMs = 600000;
int EditLockState();
CPlayer* EditLockOwner();
void AcquireEditLock(CPlayer& player);
void ReleaseEditLock(CPlayer* player);
void TouchEditLock(CPlayer& player);
void CheckEditLockTimeout();
// Frees the lock without replies and sets the upload key back to -1 (tests).
void ResetEditLock();

// The upload key: -1 until a status request sets it.
void SetUploadKey(s32 value);
s32 UploadKey();

// The editor command kinds.
enum EditorCommandKind : u32 {
    kEditorDownloadBanks = 1,
    kEditorResourceDump = 2,
    kEditorFreeLock = 3,
    kEditorUploadBank = 4,
    kEditorEcho = 5,
    kEditorEndMarker = 6,
    kEditorRebuildSectorResources = 7,
    kEditorResetDecay = 8,
    kEditorReloadTemplates = 9,
    kEditorDeleteTemplateObjects = 10,
    kEditorSetShelterUrgePeriod = 11,
};
// A command record: requester serial, kind, argument a, then the kind's own words.
void RunEditorCommand(const std::vector<u32>& record);
// Status (kind 1) and the flag commands (kinds 3 to 7 of the 0x96 sub-commands).
void RunServerStatusCommand(const std::vector<u32>& record);

// Every held resource entry of the world (objects in the sectors, what they contain and
// wear, then the detached players marked 0x10000), to the requester in pieces of 500.
class ResourceDump {
public:
    void Run(u32 requester);
    void Visit(CItem* object);
    void Flush();
    int SentPieces() const { return pieces_; }

private:
    std::vector<u8> entries_;
    int count_ = 0;
    int pieces_ = 0;
    u32 requester_ = 0;
};

// Every plain item, container, map and weapon gets a full decay counter and a decay check.
void ResetDecayCounters();

// The area name of the world (at most 127 characters, "Unknown?" before the world load).
const char* ServerAreaName();
// The world load's naming step: `areaName` is the first city or dungeon region over the
// world without its prefix; kept up to its first '_'; the server's identity is logged.
void ComputeServerAreaName(const char* areaName);
// "I am Unknown? <host name> <first IPv4 address>" (0.0.0.0 when the name does not resolve).
std::string BuildServerIdentity();

// The two timing figures of the status reply (the frame installs the world tick's): the mean
// and the peak interval between tick starts, in ms.
using TickTimingSource = void (*)(s32& mean, s32& peak);
void SetTickTimingSource(TickTimingSource source);
