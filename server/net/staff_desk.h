#pragma once
// Where the protocol hands the requests only staff may make: god mode on (0x04), the 24
// world-editing packets, moving an object by an offset (0x37) and the dot commands of
// counselors and game masters; and where scripts hand the staff work they may ask for without
// a gate: a live terrain edit, the edit batch around such edits and a help request. The staff
// code (server/admin/) implements the desk and decides who may; the frame installs it. The
// desk has no answers of its own.
#include "platform/types.h"

class CPlayer;
class PacketReader;

// "Leave it as it is" for a terrain cell's tile or altitude.
constexpr int kKeepTerrainValue = -666;

class StaffDesk {
public:
    virtual ~StaffDesk() = default;
    // Whether the player may switch god mode on now (0x04 with a non-zero value).
    virtual bool AdmitGodMode(CPlayer& player) = 0;
    // One of the 24 world-editing packets (the reader stands at its first field).
    virtual void EditPacket(CPlayer& player, PacketReader& packet) = 0;
    // 0x37: move an object near the player by an offset.
    virtual void MoveObject(CPlayer& player, PacketReader& packet) = 0;
    // Speech of a counselor or game master that begins with '.' or '='.
    virtual void DotCommand(CPlayer& player, const char* text) = 0;

    // A script's edit of the terrain cell (x, y), which lies in the map: its tile and
    // altitude, either kKeepTerrainValue; no requester, so a read-only set refuses silently.
    virtual void EditTerrainCell(int x, int y, int tile, int altitude) = 0;
    // A script's edit batch: terrain updates are held back until the outermost end.
    virtual void BeginEditBatch() = 0;
    virtual void EndEditBatch() = 0;
    // A script's help request for the player: to the counselors' queue, or with
    // `toGameMasters` to the game masters'; `kind` is kept with it.
    virtual void AddHelpRequest(CPlayer& player, bool toGameMasters, int kind, const char* text) = 0;
    // A script's world-edit script run for the player: escripts/<name>.esc with the argument
    // text, its messages to the player.
    virtual void RunEScript(CPlayer& player, const char* name, const char* arguments) = 0;
};

// The desk installed (the program stops when there is none).
StaffDesk& GetStaffDesk();
// Installs a desk (the caller keeps it alive; null leaves none); answers the previous one.
StaffDesk* SetStaffDesk(StaffDesk* desk);

// The dispatcher's handlers that hand a packet to the desk.
void HandleStaffEditPacket(CPlayer& player, PacketReader& packet);
void HandleMoveObjectRequest(CPlayer& player, PacketReader& packet);
