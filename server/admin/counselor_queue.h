#pragma once
// The counselors' help queue and their dot commands. Players ask for help through scripts
// (addHelpRequestToQueue); a counselor or game master types ".q", ".next", ".jail" and the
// rest as speech, takes the next request, goes to the player, moves, jails, unjails or
// releases it, hands the request on to the game masters or drops it.
//
// An entry: the player's serial, a status ('n' new, 'h' being handled), the kind the script
// gave (kept, not used), the player's name and the text. It is born 'n', becomes 'h' when a
// counselor takes it with next, goes back to 'n' on rel and goto, and leaves the queue on next
// (the previous one), gm, clear, an invalid who, or when its player leaves the world.
//
// On objects: "counVictim" (object, on the counselor) the player whose request it handles;
// "UnJailLoc" (location, on a jailed player) where it stood when jailed; "counType" (int, on
// a counselor) 1 + its kind; the script "jailcheck" rides a jailed player.
//
// Jail cells are the named places "jail1" to "jail10" (a walled yard of the demo world);
// release without a place goes to one of 14 towns of the named-place table, by chance.
#include <string>
#include <vector>

#include "core/location.h"
#include "platform/types.h"

class CPlayer;

struct HelpRequest {
    u32 player = 0;
    char status = 'n';
    int kind = 0;
    std::string name;
    std::string text;
};

class CounselorQueue {
public:
    // Appends an entry (status 'n') unless the player already has one.
    void AddRequest(u32 player, const char* name, int kind, const char* text);
    // Hands a request to the game masters' queue, which keeps nothing in this game.
    void AddGmRequest(u32 player, const char* name, int kind, const char* text);
    // 'd' removes the player's entry; any other character becomes its status; no entry:
    // nothing.
    void SetStatus(u32 player, char status);
    // The "rel" command: the counselor gives its current request back.
    void Relinquish(CPlayer& counselor);
    // When both exist, the counselor is placed where the player stands.
    void MoveCounselorTo(u32 counselor, u32 player);
    void AddNewPlayerRequest(CPlayer& player);
    void CounselorEntered() { ++counselors_; }
    void CounselorLeft() {
        if (counselors_ > 0) --counselors_;
    }
    int GetCounselorCount() const { return counselors_; }
    int GetEntryCount() const { return static_cast<int>(entries_.size()); }
    const std::vector<HelpRequest>& Entries() const { return entries_; }
    HelpRequest* Find(u32 player);
    // Empties the queue (a test's fresh start).
    void Clear() {
        entries_.clear();
        counselors_ = 0;
    }

private:
    std::vector<HelpRequest> entries_;
    int counselors_ = 0;
};

extern CounselorQueue g_counselorQueue;

// The command interpreter: `text` starts with its '.' or '=' (skipped); at most 254
// characters count; command words compare ignoring case.
void CounselorCommand(CPlayer& counselor, const char* text);

// Every mobile within 18 tiles tells the counselor "serial: name" privately.
void ListNearbyMobileIds(CPlayer& counselor);

// Moves the counselor to the place, then the player (when given and not the counselor);
// "Invalid transfer location" to the counselor and a stop at the first that fails. True when
// everyone given arrived.
bool TransferPlayers(CPlayer& counselor, CPlayer* player, const Location& to);

// The jail cells and the default release places.
std::vector<Location> JailCells();
std::vector<Location> ReleasePlaces();

// Makes a player a counselor of the kind (0, 1, 2, ...) and back. Nothing in the game calls
// them; they are the administration's.
void MakeCounselor(CPlayer& player, int kind);
void DemoteCounselor(CPlayer& player);
