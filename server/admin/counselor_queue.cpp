/*
 * Runs the counselors' help queue and interprets their typed commands. CounselorCommand picks a
 * handler by its first word; the handlers tie a counselor to a request through the object variable
 * "counVictim" and change the shared g_counselorQueue to match. The two records are separate, so a
 * handler that ends a request must both clear the variable and set the entry's status. A player
 * can vanish while its serial is still stored, so serials are looked up again before use. Jailing
 * and changing a player into a counselor and back are handled here too.
 */
#include "server/admin/counselor_queue.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/random_numbers.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "script/runtime/triggers.h"
#include "server/admin/world_editor.h"
#include "server/net/speech/speech.h"
#include "server/player/player_creation.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

CounselorQueue g_counselorQueue;

namespace {

// The line buffer adds one byte to this for the terminator.
constexpr int kMaxCommandLength = 254;
constexpr int kShortListLength = 4;
constexpr int kNearbyRadius = 18;
constexpr int kCounselorRobe = 5703;
constexpr int kDemotedPack = 3701;
constexpr int kRobeLayer = 2;
constexpr int kCounselorBody = 987;
constexpr int kHumanBody = 400;
constexpr u16 kDemotedHue = 0x83EA;

const char* const kVictim = "counVictim";
const char* const kUnjailPlace = "UnJailLoc";
const char* const kCounselorType = "counType";
const char* const kJailScript = "jailcheck";

const char* const kNoCurrentPlayer = "You have no current player set, sorry";

// The 14 towns a released player may be sent to when no place is named.
const char* const kReleaseTowns[] = {
    "wyndale",    "eldermere",  "brackenhold", "corrowmarsh", "sablecross",
    "tallowbrook", "oakenreach", "mirrowdeep",  "heronisle",   "duskhollow",
    "saltreach",  "cairnstead", "lanternvale", "ironmoot",
};

void Tell(CPlayer& player, const std::string& text) {
    SendSystemMessage(player, text.c_str());
}

// The word must be given in lower case, since only the text is lowered. A text shorter than the
// word stops at its terminator, which differs from the word's letter there, so nothing past the
// end is read.
bool StartsWith(const char* text, const char* word) {
    const size_t n = std::strlen(word);
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    }
    return true;
}

// The word alone: the text starts with it and a blank or the end follows.
bool SameWord(const char* text, const char* word) {
    if (!StartsWith(text, word)) return false;
    const char after = text[std::strlen(word)];
    return after == '\0' || std::isspace(static_cast<unsigned char>(after));
}

// The text after the command word and one blank; null when no blank follows the word.
const char* Rest(const char* text, const char* word) {
    const char* p = text + std::strlen(word);
    if (*p != ' ') return nullptr;
    return p + 1;
}

// Gives a line such as: 1234 n "Player" stuck in a wall. The head needs at most 14 bytes: ten
// digits, two blanks, the status and the terminator.
std::string EntryLine(const HelpRequest& e) {
    char head[32];
    std::snprintf(head, sizeof head, "%u %c ", e.player, e.status);
    return head + ("\"" + e.name + "\" ") + e.text;
}

// Zero stands for no current request, and the callers test for it.
u32 VictimOf(const CPlayer& counselor) {
    u32 serial = 0;
    if (!ObjVars::GetObject(counselor.ScriptAttachments(), kVictim, serial)) return 0;
    return serial;
}

void SetVictim(CPlayer& counselor, u32 serial) {
    ObjVars::Set(counselor.ScriptAttachments(), kVictim, kTypeObject, ScriptListValue::Int(s32(serial)));
}

void ClearVictim(CPlayer& counselor) {
    ObjVars::Remove(counselor.ScriptAttachments(), kVictim);
}

// The player "counVictim" names, when it exists.
CPlayer* CurrentPlayer(const CPlayer& counselor) {
    // Null covers both cases: no request is held, or the stored serial no longer belongs to a live
    // player.
    const u32 serial = VictimOf(counselor);
    return serial ? FindLivePlayerBySerial(serial) : nullptr;
}

Location ChooseOf(const std::vector<Location>& places) {
    // Answered first because an empty list would make the upper bound -1.
    if (places.empty()) return Location();
    return places[static_cast<size_t>(RandomRange(0, static_cast<int>(places.size()) - 1))];
}

// The first line gives the size of the whole queue even when the limit cuts the list: with 9
// entries and a limit of 4, it says 9 and shows entries 0 to 3.
void ListQueue(CPlayer& counselor, size_t limit) {
    const auto& entries = g_counselorQueue.Entries();
    Tell(counselor, std::to_string(entries.size()) + " help request(s) in queue");
    for (size_t i = 0; i < entries.size() && i < limit; ++i)
        Tell(counselor, EntryLine(entries[i]));
}

// Ends the counselor's previous request, if there is one, then claims the oldest entry still
// marked 'n'. The previous entry is erased before the loop starts, because erasing inside it would
// invalidate the iteration.
void Next(CPlayer& counselor) {
    if (const u32 previous = VictimOf(counselor)) {
        g_counselorQueue.SetStatus(previous, 'd');
        ClearVictim(counselor);
        Tell(counselor, "Removed previous player from queue");
    }
    for (const HelpRequest& e : g_counselorQueue.Entries()) {
        if (e.status != 'n') continue;
        const u32 player = e.player;
        g_counselorQueue.SetStatus(player, 'h');
        SetVictim(counselor, player);
        Tell(counselor, "Going to next player");
        // Find cannot return null here: the entry was found a moment ago, and status 'h' changes
        // it without erasing it.
        Tell(counselor, "Current: " + EntryLine(*g_counselorQueue.Find(player)));
        g_counselorQueue.MoveCounselorTo(counselor.GetSerial(), player);
        return;
    }
    Tell(counselor, "There are no pending queue entries");
}

void GoToCurrent(CPlayer& counselor) {
    const u32 victim = VictimOf(counselor);
    if (!victim) {
        Tell(counselor, "No current help request.");
        return;
    }
    // The entry may have left the queue while the counselor still holds the serial. The variable
    // is left as it is here; the who command is the one that clears it.
    const HelpRequest* e = g_counselorQueue.Find(victim);
    if (!e) {
        Tell(counselor, "Current help request invalid");
        return;
    }
    Tell(counselor, "Going to current player");
    Tell(counselor, "Current: " + EntryLine(*e));
    g_counselorQueue.MoveCounselorTo(counselor.GetSerial(), victim);
}

// Text typed after the command replaces the player's own text; a bare command passes on what the
// entry holds. If the entry is already gone, the name is empty and the kind is 0, and the
// counselor is still freed of the request.
void HandToGameMasters(CPlayer& counselor, const char* text) {
    const u32 victim = VictimOf(counselor);
    if (!victim) {
        Tell(counselor, kNoCurrentPlayer);
        return;
    }
    const HelpRequest* e = g_counselorQueue.Find(victim);
    // The name and text are copied while the entry exists, as status 'd' below erases it and
    // leaves e dangling.
    const std::string name = e ? e->name : std::string();
    const std::string given = text && *text ? std::string(text) : (e ? e->text : std::string());
    g_counselorQueue.AddGmRequest(victim, name.c_str(), e ? e->kind : 0,
                                  ("Transfered: " + given).c_str());
    ClearVictim(counselor);
    g_counselorQueue.SetStatus(victim, 'd');
    Tell(counselor, "Transfered request to GM queue");
}

// A leading digit selects a queue position and anything else a named place, so a place whose name
// starts with a digit cannot be reached this way.
void GoTo(CPlayer& counselor, const char* what) {
    if (!what || !*what) return;
    if (std::isdigit(static_cast<unsigned char>(*what))) {
        // Going to a numbered entry first gives back the current request as 'n', so another
        // counselor can take it.
        if (const u32 victim = VictimOf(counselor)) {
            g_counselorQueue.SetStatus(victim, 'n');
            ClearVictim(counselor);
            Tell(counselor, "Player request relinquished");
        }
        // Positions count from 0 in the order ListQueue prints them, so "goto 0" visits the first
        // listed entry.
        const unsigned long position = std::strtoul(what, nullptr, 10);
        const auto& entries = g_counselorQueue.Entries();
        if (position >= entries.size()) {
            Tell(counselor, "That queue entry does not exist");
            return;
        }
        // Visiting by number does not claim the entry: its status and the counselor's variable
        // stay unset, and next is still needed to take a request.
        g_counselorQueue.MoveCounselorTo(counselor.GetSerial(), entries[position].player);
        return;
    }
    // The width of 63 leaves room for the terminator. Reading stops at the first blank, so only
    // one word names the place.
    char place[64] = {};
    std::sscanf(what, "%63s", place);
    Location to;
    if (!FindNamedLocation(place, to)) {
        Tell(counselor, "Invalid location");
        return;
    }
    // The player being helped travels along, and is told before it moves. Without a live current
    // player the counselor goes alone.
    if (CPlayer* player = CurrentPlayer(counselor)) {
        Tell(*player, std::string(counselor.GetRealName()) + " is transfering you to " + place);
        player->MoveToChecked(to);
        Tell(counselor, std::string("Transfering ") + player->GetRealName() + " to " + place);
    }
    Tell(counselor, std::string("Transfering to ") + place);
    counselor.MoveToChecked(to);
}

void Jail(CPlayer& counselor, CPlayer& player) {
    // The position is stored before the transfer at the end, as afterwards it would be the cell
    // that Unjail sends the player back to.
    const Location at = player.GetWorldLocation();
    ObjVars::Set(player.ScriptAttachments(), kUnjailPlace, kTypeLocation, ScriptListValue::Ptr(&at));
    // Kept because attaching the script can end the player, after which reading the serial from
    // the object would be invalid.
    const u32 serial = player.GetSerial();
    // Removing the script first makes the attach below start it anew on a player that already
    // carries it.
    DetachScript(&player, kJailScript);
    AttachScript(&player, kJailScript, 1);
    if (FindLivePlayerBySerial(serial) != &player) return;  // its creation handler ended it
    TransferPlayers(counselor, &player, ChooseOf(JailCells()));
}

void Unjail(CPlayer& counselor, CPlayer& player) {
    // The script goes even when no return place is stored; the player then stays where it is until
    // a release moves it.
    DetachScript(&player, kJailScript);
    Location back;
    if (!ObjVars::GetLocation(player.ScriptAttachments(), kUnjailPlace, back)) {
        Tell(counselor, "Victim has no unjail location set, use release.");
        return;
    }
    // The place has been copied into back, so the variable can go before the move.
    ObjVars::Remove(player.ScriptAttachments(), kUnjailPlace);
    TransferPlayers(counselor, &player, back);
}

void Release(CPlayer& counselor, CPlayer& player, const char* place) {
    Location to;
    if (place && *place) {
        // The name is checked before anything changes, so a mistyped place leaves the player
        // jailed with its script and return place intact.
        if (!FindNamedLocation(place, to)) {
            Tell(counselor, "Invalid release location");
            return;
        }
    } else {
        to = ChooseOf(ReleasePlaces());
    }
    DetachScript(&player, kJailScript);
    ObjVars::Remove(player.ScriptAttachments(), kUnjailPlace);
    TransferPlayers(counselor, &player, to);
}

void Who(CPlayer& counselor) {
    const u32 victim = VictimOf(counselor);
    if (!victim) {
        Tell(counselor, "You are not currently handling a help request");
        return;
    }
    const HelpRequest* e = g_counselorQueue.Find(victim);
    if (!e) {
        // The serial points at no entry any more, so it is dropped and the counselor can start on
        // a new request.
        ClearVictim(counselor);
        Tell(counselor, "Invalid request, player request cleared from queue");
        return;
    }
    Tell(counselor, "Current: " + EntryLine(*e));
}

// Deletes the mobile's contents and takes it out of the world; false when that ended it.
bool Strip(CPlayer& player) {
    // Taken up front so that both checks can look the player up by serial and compare only the
    // address, without reading an object that may be gone. DeleteContents and RemoveFromWorld are
    // each followed by such a check.
    const u32 serial = player.GetSerial();
    player.DeleteContents();
    if (FindLivePlayerBySerial(serial) != &player) return false;
    player.RemoveFromWorld();
    return FindLivePlayerBySerial(serial) == &player;
}

void Outfit(CPlayer& player, int graphic, int layer) {
    // MakeValueless runs only on an item that WearNewItem hands back; a null result is skipped.
    if (CItem* item = WearNewItem(g_objectManager.CreateItem(graphic), player, layer,
                                  player.GetWorldLocation()))
        item->MakeValueless();
}

}  // namespace

// ---------------------------------------------------------------- the queue

HelpRequest* CounselorQueue::Find(u32 player) {
    // The pointer is good only until the queue next changes: adding can move the storage, and
    // erasing shifts the later entries down.
    for (HelpRequest& e : entries_) {
        if (e.player == player) return &e;
    }
    return nullptr;
}

void CounselorQueue::AddRequest(u32 player, const char* name, int kind, const char* text) {
    // Keeping one entry per player is what lets Find and SetStatus stop at the first match.
    if (Find(player)) return;
    HelpRequest e;
    e.player = player;
    e.kind = kind;
    e.name = name ? name : "";
    e.text = text ? text : "";
    entries_.push_back(std::move(e));
}

void CounselorQueue::AddGmRequest(u32, const char*, int, const char*) {
    // The game masters' queue keeps nothing in this game: no tool reads it.
}

void CounselorQueue::SetStatus(u32 player, char status) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->player != player) continue;
        if (status == 'd') {
            // Erasing invalidates the iterator, so the loop must not go on; the return below ends
            // it.
            entries_.erase(it);
        } else {
            it->status = status;
        }
        return;
    }
}

void CounselorQueue::Relinquish(CPlayer& counselor) {
    const u32 victim = VictimOf(counselor);
    if (!victim) {
        Tell(counselor, kNoCurrentPlayer);
        return;
    }
    // The serial was copied above, so the variable can be cleared before the entry is put back to
    // 'n'.
    ClearVictim(counselor);
    SetStatus(victim, 'n');
    Tell(counselor, "Player request relinquished");
}

void CounselorQueue::MoveCounselorTo(u32 counselor, u32 player) {
    CPlayer* c = FindLivePlayerBySerial(counselor);
    CPlayer* p = FindLivePlayerBySerial(player);
    // A serial that names no live player makes this a silent no-op; the callers have already
    // announced the move by then.
    if (c && p) c->MoveToChecked(p->GetWorldLocation());
}

void CounselorQueue::AddNewPlayerRequest(CPlayer& player) {
    // A player who is already queued keeps the old entry, because AddRequest ignores a second one.
    AddRequest(player.GetSerial(), player.GetRealName(), 0, "(New player)");
}

// ---------------------------------------------------------------- commands

void CounselorCommand(CPlayer& counselor, const char* text) {
    if (!text || !*text) return;
    char line[kMaxCommandLength + 1];
    // Skips the leading command character and cuts the rest to 254 characters, always terminated.
    std::snprintf(line, sizeof line, "%s", text + 1);
    const char* c = line;
    if (SameWord(c, "q")) return ListQueue(counselor, kShortListLength);
    // The largest size_t value serves as no limit.
    if (SameWord(c, "aq")) return ListQueue(counselor, static_cast<size_t>(-1));
    if (SameWord(c, "next")) return Next(counselor);
    // Must be tested before "goto", which matches by prefix and would take this command as well.
    if (SameWord(c, "gotocur")) return GoToCurrent(counselor);
    if (StartsWith(c, "helpme")) {
        const char* rest = Rest(c, "helpme");
        if (!rest || !*rest) return;
        g_counselorQueue.AddGmRequest(counselor.GetSerial(), counselor.GetRealName(), 0,
                                      (std::string("Counselor: ") + rest).c_str());
        Tell(counselor, "GM help request entered.");
        return;
    }
    if (StartsWith(c, "gm")) return HandToGameMasters(counselor, Rest(c, "gm"));
    if (StartsWith(c, "goto")) return GoTo(counselor, Rest(c, "goto"));
    // A whole-word match keeps "release" from landing here, since the letter after "rel" is no
    // blank.
    if (SameWord(c, "rel")) return g_counselorQueue.Relinquish(counselor);
    if (SameWord(c, "clear")) {
        const u32 victim = VictimOf(counselor);
        if (!victim) return Tell(counselor, kNoCurrentPlayer);
        ClearVictim(counselor);
        g_counselorQueue.SetStatus(victim, 'd');
        return Tell(counselor, "Player request cleared from queue");
    }
    const bool jail = SameWord(c, "jail");
    const bool unjail = !jail && SameWord(c, "unjail");
    const bool release = !jail && !unjail && StartsWith(c, "release");
    if (jail || unjail || release) {
        // These three commands need a live player and not just a stored serial, so a request whose
        // player has left is answered like having none.
        CPlayer* player = CurrentPlayer(counselor);
        if (!player) return Tell(counselor, kNoCurrentPlayer);
        if (jail) {
            Tell(counselor, "Jailing player");
            return Jail(counselor, *player);
        }
        if (unjail) {
            Tell(counselor, "Unjailing player");
            return Unjail(counselor, *player);
        }
        Tell(counselor, "Releasing player");
        return Release(counselor, *player, Rest(c, "release"));
    }
    if (SameWord(c, "where")) {
        const Location at = counselor.GetWorldLocation();
        // Three numbers of up to 11 characters, 6 of punctuation and the terminator make 40 bytes
        // at most.
        char where[48];
        std::snprintf(where, sizeof where, "(%d, %d, %d)", at.x, at.y, at.z);
        return Tell(counselor, where);
    }
    if (SameWord(c, "who")) return Who(counselor);
    if (SameWord(c, "showids")) return ListNearbyMobileIds(counselor);
    Tell(counselor, "Unknown counselor command");
}

void ListNearbyMobileIds(CPlayer& counselor) {
    const Location at = counselor.GetWorldLocation();
    std::vector<CMobile*> mobiles;
    ForObjectsInCellsNear(at, kNearbyRadius, [&](CItem* item) {
        CMobile* mobile = item->AsMobile();
        // The cell walk is narrowed by exact distance: 17 tiles is listed, 18 is not.
        if (mobile && ChebyshevDistance(at, mobile->GetWorldLocation()) < kNearbyRadius)
            mobiles.push_back(mobile);
    });
    // The messages go out only after the walk over the cells has finished.
    for (CMobile* mobile : mobiles) {
        char text[96];
        std::snprintf(text, sizeof text, "%u: %s", mobile->GetSerial(), mobile->GetRealName());
        mobile->BarkTo(&counselor, mobile, text);
    }
}

bool TransferPlayers(CPlayer& counselor, CPlayer* player, const Location& to) {
    if (!counselor.MoveToChecked(to)) {
        Tell(counselor, "Invalid transfer location");
        return false;
    }
    // The counselor has already moved by now and is not brought back if the player's move fails. A
    // player who is the counselor is skipped, having just been moved.
    if (player && player != &counselor && !player->MoveToChecked(to)) {
        Tell(counselor, "Invalid transfer location");
        return false;
    }
    return true;
}

std::vector<Location> JailCells() {
    std::vector<Location> cells;
    for (int i = 1; i <= 10; ++i) {
        Location at;
        // Names absent from the table are skipped, so the list holds from 0 to 10 cells and
        // callers must accept an empty one.
        if (FindNamedLocation(("jail" + std::to_string(i)).c_str(), at)) cells.push_back(at);
    }
    return cells;
}

std::vector<Location> ReleasePlaces() {
    std::vector<Location> places;
    for (const char* town : kReleaseTowns) {
        Location at;
        // Towns missing from the table are left out, so the random choice falls only on places
        // that exist.
        if (FindNamedLocation(town, at)) places.push_back(at);
    }
    return places;
}

void MakeCounselor(CPlayer& player, int kind) {
    // An existing counselor is turned back first, so a change of kind starts from an ordinary
    // player.
    if (player.IsCounselor()) DemoteCounselor(player);
    // Read before Strip takes the player out of the world, because it is placed back on the same
    // spot.
    const Location at = player.GetWorldLocation();
    // On false the player is gone, and nothing below may touch it.
    if (!Strip(player)) return;
    player.SetFlag(kPlayerCounselor | kPlayerNonCombatant, true);
    player.SetType(kCounselorBody);
    player.SetNotoriety(0);
    ObjVars::Set(player.ScriptAttachments(), kCounselorType, kTypeInt, ScriptListValue::Int(kind + 1));
    // Kinds 0, 1 and 2 get 62, 4 and 1501; any other kind shares the 4 of kind 1. With the top bit
    // added below, kind 0 ends up as 0x803E.
    const u16 hue = kind == 0 ? 62 : kind == 1 ? 4 : kind == 2 ? 1501 : 4;
    player.SetHue(static_cast<u16>(0x8000 | hue));
    // Flags, body and hue are set while the player is out of the world; it returns with the new
    // look, and the robe is put on after that.
    player.PlaceInWorld(at);
    Outfit(player, kCounselorRobe, kRobeLayer);
}

void DemoteCounselor(CPlayer& player) {
    if (!player.IsCounselor()) return;
    const Location at = player.GetWorldLocation();
    if (!Strip(player)) return;
    player.SetFlag(kPlayerCounselor | kPlayerNonCombatant, false);
    // The sex is an offset from the base body: 0 gives 400 and 1 gives 401.
    player.SetType(kHumanBody + player.GetSex());
    player.SetHue(kDemotedHue);
    player.SetNotoriety(0);
    ObjVars::Remove(player.ScriptAttachments(), kCounselorType);
    player.PlaceInWorld(at);
    CItem* pack = g_objectManager.CreateItem(kDemotedPack);
    if (!pack) return;
    // A pack that cannot be worn is deleted, since nothing else would hold it.
    if (!EquipByTileLayer(*pack, player)) {
        pack->DeleteSelf();
        return;
    }
    pack->AddTypeResources(player.GetWorldLocation(), 1);
    // On false the pack is not touched again.
    if (!AttachTypeScript(pack)) return;
    pack->MakeValueless();
}
