#pragma once
// What happens when a player uses (double-clicks) an object: the staff's paperdoll looks, the
// action delay, the reach checks, the "ooruse", "objaccess" and "use" triggers that let
// scripts take over, and the built-in behaviours for mobiles (paperdoll, mounting),
// spellbooks, books, maps, bulletin boards, game boards, containers (with snooping into
// another's pack) and doors.
#include "core/location.h"
#include "platform/types.h"

class CItem;
class CMobile;
class CPlayer;

// The action delay a use leaves (pulses), and the shorter one of a staff look or a snoop.
constexpr int kUseActionDelay = 4;
constexpr int kLookActionDelay = 2;
// Farther than this (Chebyshev) a plain object is out of reach; a mobile that cannot be
// ridden is looked at up to 18 tiles away.
constexpr int kUseReach = 2;
constexpr int kLookReach = 18;
// The skill that snooping tests.
constexpr int kSnoopingSkill = 28;

// The entry of a double-click (the 0x06 request, through CPlayer::UseObjectRequest): staff
// looks, the action delay, UseObject.
void UseObjectRequest(CPlayer& player, CItem* object, int flag);
// The use routine. Without a player the serial must name one. Every trigger may delete the
// object or the player: the routine stops when either no longer resolves to itself.
void UseObject(CPlayer* player, u32 playerSerial, const Location& playerAt, CItem* object,
               int flag);
// A script's use of the object by a mobile: "ooruse", then "use" (each with the user's serial;
// an answer of 0, or the object or the user gone, ends it), then what the object does by
// itself (a door toggles). No reach, delay or access rule applies: the script decided.
void UseItemByScript(CMobile* user, CItem* object);
// Using a mobile: one's own paperdoll (or getting off one's mount with flag 0), a human's
// paperdoll, or mounting a ridable creature standing next to the player.
void UseMobile(CPlayer& player, u32 playerSerial, const Location& playerAt, CMobile* mobile,
               int flag);
// Packet 0x88: the mobile's titled name (cut to 59 characters; another player's title loses
// its part from the last comma unless the viewer edits or the mobile is famous) and its war
// mode.
void SendPaperdoll(CPlayer& viewer, u32 viewerSerial, CMobile& mobile);
// Opens a spellbook lying in the world, held or worn by the player, or lying directly in a
// container the player wears.
void OpenSpellbook(CPlayer& player, u32 playerSerial, CItem* book);
// Opens a book: its header (0x93; a fresh writable book becomes the opener's first), then for
// a book the player may write in every page, in 0x66 packets of at most 50 pages and never
// past 65,535 bytes. A read-only book's pages go out only when the client asks for them.
void OpenBook(CPlayer& player, CItem& book);
// Game boards: graphic 0xFA6 (chess, or checkers with the int variable "isCheckers") and
// 0xFAD or 0xE1C (the other game). A board that is no container becomes one
// (ConvertToContainer); an empty one is filled with its 32 or 30 pieces, each a plain item
// whose "lockedContainer" names the board; then it opens for the player.
// Opens the owner's bank box (made when missing) for the viewer alone: the count of what it
// holds and its weight as a system message, the box, its gump and its contents. The box is
// shown to the viewer only: to everyone else it stays unsent.
void OpenBankBox(CMobile& owner, CPlayer& viewer);
void UseChessBoard(CPlayer& player, CItem* board);
void UseOtherBoard(CPlayer& player, CItem* board);
