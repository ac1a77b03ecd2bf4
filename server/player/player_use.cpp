/*
 * Carries out a player's double-click on an object. UseObjectRequest answers staff looks itself
 * and hands the other requests to UseObject, which runs the "ooruse" trigger, the reach and access
 * checks, the "use" trigger, and then one built-in behaviour picked by the kind of object. Scripts
 * may delete the object or the player on the way, so serials are saved first and compared again
 * after each trigger. UseItemByScript is the shorter way in for scripts, and OpenBankBox stands
 * apart from both paths.
 */
#include "server/player/player_use.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "core/cstr.h"
#include "core/log_sink.h"
#include "core/spatial_grid.h"
#include "script/language/script_value.h"
#include "script/language/trigger_table.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/triggers.h"
#include "script/runtime/trigger_services.h"
#include "server/net/packets/book_packets.h"
#include "server/net/senders/object_senders.h"
#include "server/net/senders/player_senders.h"
#include "server/player/player_items.h"
#include "server/world/items/books.h"
#include "server/world/items/container.h"
#include "server/world/items/doors.h"
#include "server/world/items/item_kinds.h"
#include "server/world/map/map_queries.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"
#include "server/world/rules_services.h"
#include "server/world/objects/world_utilities.h"

namespace {

constexpr const char* kCannotReach = "I can't reach that.";
constexpr const char* kDead = "I am dead and cannot do that.";
constexpr const char* kFailedPeek = "You failed to peek into the container.";
// The objaccess trigger's first number: 9 asks whether an item on another mobile may be
// used, 8 whether the holder of a container lets it be used.
constexpr int kAccessOnMobile = 9;
// The two questions read their answers in opposite ways in UseObject: for 9 any answer but 0 stops
// the use, for 8 an answer of 0 stops it.
constexpr int kAccessHolder = 8;
constexpr int kHighAbove = 16;
constexpr int kLowBelow = 8;
// Snooping moves the snooper's karma toward this.
constexpr int kSnoopKarmaTarget = -500;
constexpr int kSnoopDifficulty = 100;
constexpr int kSnoopCrimeKind = 2;
constexpr int kPaperdollTitleLength = 59;
constexpr int kFamousLevel = 3;
constexpr int kSpellbookGump = 0xFFFF;
constexpr int kFirstHumanBody = 400;
constexpr int kFirstBookGraphic = 4079;
constexpr int kLastBookGraphic = 4082;
constexpr int kChessBoard = 0xFA6;
constexpr int kOtherBoards[] = {0xFAD, 0xE1C};

// The pieces a new game board is filled with: so many of each graphic.
struct PieceRun {
    u16 graphic;
    int count;
};
// Two runs of 8, six of 2 and four of 1 make 32 pieces. A changed table shows only on boards that
// are empty when next used.
constexpr PieceRun kChessPieces[] = {{13705, 8}, {13712, 8}, {13702, 2}, {13709, 2},
                                     {13704, 2}, {13711, 2}, {13701, 2}, {13708, 2},
                                     {13706, 1}, {13703, 1}, {13713, 1}, {13710, 1}};
constexpr PieceRun kCheckersPieces[] = {{13700, 16}, {13707, 16}};
constexpr PieceRun kOtherBoardPieces[] = {{13700, 15}, {13707, 15}};

void Tell(CPlayer& player, const char* text) {
    GetPacketServices().SendSystemMessage(&player, text);
}

// The outermost container holding the object; null for an object lying in the world.
CItem* OutermostHolder(CItem* object) {
    // Climbs until nothing holds the last one found: for a gem in a bag in a pack worn by a mobile
    // the answer is the mobile, since mobiles are items too.
    CItem* holder = nullptr;
    for (CItem* up = object->GetContainer(); up; up = up->GetContainer())
        holder = up;
    return holder;
}

// Snooping into a container on another mobile; answers whether the container may open.
bool Snoop(CPlayer& player, u32 playerSerial, CItem* owner, CContainer* container) {
    // Refused before karma, crime or skill come into play, so trying an editing player costs the
    // snooper nothing.
    if (CPlayer* held = owner->AsPlayer(); held && held->IsEditing()) {
        Tell(player, held->IsGameMaster() ? "You can not peek into the container." : kFailedPeek);
        return false;
    }
    // Paid before the skill is tested, so a failed attempt costs as much karma as a successful
    // one.
    player.ChangeKarma(kSnoopKarmaTarget);
    if (!IsObjectAlive(playerSerial, &player)) return false;
    // Whole-number division: skill 0 gives 20, 500 gives 10, and from 951 to 1000 it gives 0.
    const int chance = (1000 - player.GetEffectiveSkill(kSnoopingSkill, 0)) / 50;
    RulesServices& rules = GetRulesServices();
    rules.WitnessCrime(player.GetWorldLocation(), player, owner, "", chance, 0, kSnoopCrimeKind);
    if (!IsObjectAlive(playerSerial, &player)) return false;
    // Only a negative result is a failure; 0 lets the container open.
    if (rules.TestSkill(player, kSnoopingSkill, container, kSnoopDifficulty) < 0) {
        Tell(player, kFailedPeek);
        return false;
    }
    player.SetActionDelay(kLookActionDelay);
    return true;
}

// A game board: made a container when it is none, filled with its pieces when empty (each
// piece locked to the board, so one dropped elsewhere goes back), then opened.
void UseGameBoard(CPlayer& player, CItem* item, std::span<const PieceRun> (*pieces)(CItem&)) {
    // The pieces come from a function and not as a ready list because the choice may depend on the
    // board, which is known only after the conversion.
    if (!item) return;
    CContainer* board = ConvertToContainer(*item);
    if (!board) return;
    // One piece left inside is enough to keep the board as it is; lost pieces are not made up for.
    if (!board->GetFirstChild()) {
        const std::span<const PieceRun> runs = pieces(*board);
        const u32 serial = board->GetSerial();
        for (const PieceRun& run : runs) {
            for (int i = 0; i < run.count; ++i) {
                // Asked before each piece, so that filling stops as soon as the serial no longer
                // resolves to this board.
                if (!IsObjectAlive(serial, board)) return;
                auto* piece = new CItem;
                piece->SetType(run.graphic);
                SetObjectVariable(piece, "lockedContainer", kTypeInt,
                                  ScriptListValue::Int(static_cast<s32>(serial)));
                // A piece the board refuses lies in no container and nowhere in the world, so it
                // is deleted here while there is still a pointer to it.
                if (!piece->AddToContainer(board, Location())) piece->DeleteSelf();
            }
        }
        // The check in the loop comes before each piece, so the last one added needs its own
        // before the board is opened.
        if (!IsObjectAlive(serial, board)) return;
    }
    SendContainerOpen(player, *board, board->GetGumpId());
}

std::span<const PieceRun> ChessOrCheckers(CItem& board) {
    // Having the int variable decides; its value is not read.
    if (ObjVars::Has(board.ScriptAttachments(), "isCheckers", kTypeInt)) return kCheckersPieces;
    return kChessPieces;
}

std::span<const PieceRun> OtherBoardPieces(CItem&) {
    return kOtherBoardPieces;
}

}  // namespace

// The leading :: is needed: without it the name would find this member first, not the free
// function that does the work.
void CPlayer::UseObjectRequest(CItem* object, int flag) {
    ::UseObjectRequest(*this, object, flag);
}

void UseObjectRequest(CPlayer& player, CItem* object, int flag) {
    if (!object) return;
    const Location at = player.GetWorldLocation();
    if (player.IsNonCombatant()) {
        // Staff only look: a counselor at any mobile, anyone at a counselor.
        const Location there = object->GetWorldLocation();
        // Strictly less, so 17 tiles is the farthest staff look, while UseObject still accepts a
        // mobile at exactly 18.
        const bool near = ChebyshevDistanceXY(there.x, there.y, at.x, at.y) < kLookReach;
        CMobile* mobile = object->AsMobile();
        CPlayer* other = object->AsPlayer();
        if (near && mobile && (player.IsCounselor() || (other && other->IsCounselor()))) {
            SendPaperdoll(player, player.GetSerial(), *mobile);
            player.SetActionDelay(kLookActionDelay);
        }
        return;
    }
    // A request that comes too early is dropped without a message.
    if (player.IsActionDelayed()) return;
    const u32 serial = player.GetSerial();
    UseObject(&player, serial, at, object, flag);
    // The delay follows refused uses too, such as an object out of reach, because UseObject does
    // not report how it ended.
    if (IsObjectAlive(serial, &player)) player.SetActionDelay(kUseActionDelay);
}

void UseObject(CPlayer* player, u32 playerSerial, const Location& playerAt, CItem* object,
               int flag) {
    if (!object) return;
    if (!player) player = FindLivePlayerBySerial(playerSerial);
    if (!player) return;
    const u32 serial = object->GetSerial();
    // Works from the serials copied beforehand, because a deleted object can no longer be asked
    // for its own.
    auto gone = [&]() {
        return !IsObjectAlive(serial, object) || !IsObjectAlive(playerSerial, player);
    };

    if (!SendWithPlayer(object, kTriggerOorUse, playerSerial) || gone()) return;

    // Looked up after "ooruse", since that script may have moved the object.
    CItem* owner = OutermostHolder(object);
    // An editing player skips the reach, sight, death and access checks, but both triggers still
    // run and can stop the use.
    if (!player->IsEditing()) {
        const Location where = object->GetWorldLocation();
        const int d = ChebyshevDistanceXY(where.x, where.y, playerAt.x, playerAt.y);
        CMobile* mobile = object->AsMobile();
        if (mobile) {
            // Mobiles are looked at (and mounts approached) from afar: a horse 10 tiles away
            // is reached, and riding it then answers that it is too far. Only the dead may
            // not use a creature that can be ridden.
            if (d > kLookReach) {
                GetPacketServices().TellSelf(player, kCannotReach);
                return;
            }
            if (player->IsGhost() && mobile->IsRidable()) {
                GetPacketServices().TellSelf(player, kDead);
                return;
            }
        } else {
            if (player->IsGhost()) {
                GetPacketServices().TellSelf(player, kDead);
                return;
            }
            // With the player at z 0, an object at z 16 passes and one at 17 does not. Below, the
            // top counts: height 3 at z -11 reaches -8 and passes, at -12 it does not. The sight
            // test comes last and runs only for objects within these bounds.
            if (d > kUseReach || where.z > playerAt.z + kHighAbove ||
                where.z + object->GetHeight() < playerAt.z - kLowBelow ||
                !ItemCanSee(*player, *object, kSightWalls)) {
                GetPacketServices().TellSelf(player, kCannotReach);
                return;
            }
        }
        // An ordinary container on another mobile is not asked about here, because Snoop decides
        // on it later. A spellbook is a container too but never gets to Snoop, so it is asked
        // about like a plain item.
        if (!object->IsContainer() || object->IsSpellbook()) {
            if (owner && owner->IsMobile() && owner != player) {
                if (SendHandAccess(owner, kAccessOnMobile, playerSerial, serial) != 0) return;
                if (gone()) return;
            }
        }
        if (owner) {
            // Put to the outermost holder whatever it is: a chest on the ground, another mobile or
            // the player.
            if (SendHandAccess(owner, kAccessHolder, playerSerial, serial) == 0) return;
            if (gone()) return;
        }
    }

    if (!SendWithPlayer(object, kTriggerUse, playerSerial) || gone()) return;

    const int graphic = object->GetType();
    // The order of the branches matters: spellbooks and filled game boards are containers as well,
    // so they must be caught before the general container branch, which would open them as plain
    // ones.
    if (CMapItem* map = object->AsMap()) {
        if (map->HasMapDetails()) {
            SendMapDetails(*player, *map);
            SendCourse(*player, *map);
        } else {
            map->BarkTo(player, map, "It appears to be blank.");
        }
    } else if (object->IsBulletinBoard()) {
        if (CContainer* board = object->AsContainer()) SendBoardOpen(*player, *board);
    } else if (CMobile* mobile = object->AsMobile()) {
        UseMobile(*player, playerSerial, playerAt, mobile, flag);
    } else if (object->IsSpellbook()) {
        OpenSpellbook(*player, playerSerial, object);
    } else if (graphic >= kFirstBookGraphic && graphic <= kLastBookGraphic) {
        OpenBook(*player, *object);
    } else if (graphic == kChessBoard) {
        UseChessBoard(*player, object);
    } else if (graphic == kOtherBoards[0] || graphic == kOtherBoards[1]) {
        UseOtherBoard(*player, object);
    } else if (CContainer* container = object->AsContainer()) {
        // Found afresh, since the triggers run since the first lookup may have moved the
        // container. The player's own containers and those not on a mobile open without snooping.
        CItem* top = OutermostHolder(object);
        if (top && top->IsMobile() && top != player && !player->IsEditing()) {
            // The object is checked even after a successful snoop, because the karma change and
            // the witnessed crime run in between.
            if (!Snoop(*player, playerSerial, top, container) || gone()) return;
        }
        SendContainerOpen(*player, *container, container->GetGumpId());
    } else {
        UseGenericObject(player, object);
    }
}

void OpenBankBox(CMobile& owner, CPlayer& viewer) {
    CContainer* box = owner.EnsureBankBox();
    if (!box) return;
    // Worn past layer 24 the box counts as weightless to its wearer, so its own count and
    // weight would read 0: what it holds is counted here, and its cached weight told.
    int items = 0;
    for (const CItem* c = box->GetFirstChild(); c; c = c->GetNextSibling()) {
        const CContainer* inner = c->AsContainer();
        // Three loose things and a bag whose own count is 5 make 3 + 1 + 5 = 9.
        items += 1 + (inner ? inner->CountItems(true) : 0);
    }
    char text[64];
    std::snprintf(text, sizeof text, "Bank container has %d items, %d stones", items,
                  box->GetCachedContentWeight());
    GetPacketServices().SendSystemMessage(&viewer, text);
    // Shown for this one send, then hidden from everyone again.
    box->SetStatus(0);
    SendObjectTo(viewer, *box, true);
    box->SetStatus(box->GetStatus() | kStatusShownByMulti);
    SendContainerOpen(viewer, *box, box->GetGumpId());
}

void UseChessBoard(CPlayer& player, CItem* board) {
    UseGameBoard(player, board, ChessOrCheckers);
}

void UseOtherBoard(CPlayer& player, CItem* board) {
    UseGameBoard(player, board, OtherBoardPieces);
}

void UseItemByScript(CMobile* user, CItem* object) {
    if (!user || !object) return;
    const u32 userSerial = user->GetSerial();
    const u32 serial = object->GetSerial();
    auto gone = [&]() {
        return !IsObjectAlive(serial, object) || !IsObjectAlive(userSerial, user);
    };
    if (!SendWithPlayer(object, kTriggerOorUse, userSerial) || gone()) return;
    if (!SendWithPlayer(object, kTriggerUse, userSerial) || gone()) return;
    // For a user that is no player this passes null. Containers, books and mobiles get no built-in
    // behaviour on this path, as the branches of UseObject are not run.
    UseGenericObject(user->AsPlayer(), object);
}

void UseMobile(CPlayer& player, u32 playerSerial, const Location& playerAt, CMobile* mobile,
               int flag) {
    if (!mobile || mobile->IsContained()) return;
    const bool self = mobile == &player;
    // The test for oneself comes first, so a player with a body below 400 still gets the paperdoll
    // and does not fall through to the riding rules.
    if (self || mobile->GetBody() >= kFirstHumanBody) {
        if (self && player.IsMounted() && flag == 0) {
            player.Dismount();
        } else {
            SendPaperdoll(player, playerSerial, *mobile);
        }
        return;
    }
    // Keeps a player who wears a ridable body from being mounted.
    if (!mobile->IsRidable() || mobile->IsPlayer()) return;
    if (!mobile->GetCombatList().IsEmpty() || !mobile->GetAggressorList().IsEmpty()) {
        Tell(player, "You can't get on a horse that's fighting.");
        return;
    }
    const Location there = mobile->GetWorldLocation();
    // Measured from where the player stood when the use began, but to where the creature is now.
    if (Distance2D(playerAt.x, playerAt.y, there.x, there.y) < 2) {
        player.Mount(mobile);
    } else {
        Tell(player, "That is too far away to ride.");
    }
}

void SendPaperdoll(CPlayer& viewer, u32, CMobile& mobile) {
    CStr titled;
    mobile.GetTitledName(titled);
    // A std::string must not be built from a null pointer, hence the empty text in its place.
    std::string title(titled.CText() ? titled.CText() : "");
    // Cut before the comma is looked for, so a comma beyond the 59th character plays no part
    // below.
    if (title.size() > kPaperdollTitleLength) title.resize(kPaperdollTitleLength);
    if (mobile.IsPlayer() && &mobile != &viewer && !viewer.IsEditing() &&
        mobile.GetFameLevel() < kFamousLevel) {
        // The skill title (", Grandmaster Mage") is for the famous.
        const size_t comma = title.rfind(',');
        // Only the part from the last comma goes: "Ann, Baker, Grandmaster Mage" becomes "Ann,
        // Baker".
        if (comma != std::string::npos) title.resize(comma);
    }
    // A player's mode comes from the stored byte, which SetWarMode writes before it changes the
    // status flag; other mobiles have only the flag.
    const int war = mobile.IsPlayer() ? mobile.AsPlayer()->GetWarModeBytes()[0]
                                      : (mobile.HasStatusFlag(kMobileFighting) ? 1 : 0);
    SendPaperdollTo(viewer, mobile.GetSerial(), title.c_str(), war);
}

void OpenBook(CPlayer& player, CItem& book) {
    const BookHeader header = PrepareBookHeader(book, player);
    SendBookHeader(player, book.GetSerial(), header);
    if (!header.writable) return;
    // The loop header does not advance, so each way through the body must move `first` on or the
    // loop never ends. With 120 short pages the packets start at 1, 51 and 101.
    for (int first = 1; first <= header.pageCount;) {
        const int count = BookPagesThatFit(book, first, kBookPagesPerPacket);
        if (count == 0) {
            // A page a script filled past what one packet carries cannot be shown.
            static bool said = false;
            // Static, so the warning is logged once per run of the server, whichever book or
            // player caused it.
            if (!said)
                GetLogSink().Log(0, 0, 0, "", "players", "warning",
                                 "books: a page too long for one packet was left out");
            said = true;
            ++first;
            continue;
        }
        SendBookPages(player, book, first, count);
        first += count;
    }
}

void OpenSpellbook(CPlayer& player, u32, CItem* book) {
    CContainer* spells = book ? book->AsContainer() : nullptr;
    if (!spells) return;
    CItem* holder = book->GetContainer();
    CContainer* pack = nullptr;
    // A book in a bag inside the worn pack is refused: its holder is the bag, whose container is
    // the pack and not the player. Editing players get no exception.
    bool allowed = holder == nullptr || holder == &player;
    if (!allowed && holder->GetContainer() == &player && holder->IsEquipped()) {
        allowed = true;
        pack = holder->AsContainer();
    }
    if (!allowed) {
        Tell(player,
             "The spellbook must be in your backpack (and not in a container within) to open.");
        return;
    }
    // Sent from the outside in: the pack, the book, then the spells. The pack is null, and
    // skipped, when the book lies in the world or directly on the player.
    if (pack) SendContainerOpen(player, *pack, pack->GetGumpId());
    SendObjectTo(player, *book, true);
    SendContainerOpen(player, *spells, kSpellbookGump);
}
