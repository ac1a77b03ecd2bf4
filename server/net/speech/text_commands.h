#pragma once
// Text commands (0x12): the typed and macro commands of the client, a sub-code and a text.
// The server answers a small set: use a skill (36), spell out a text (38), cast from a book
// (39) or by number (86), open the spellbook (67), flip a command flag (87), open the door
// ahead (88), the memory note (89), store the war-mode bytes (92), bow or salute (199); the
// rest are ignored. Numbers are read as decimal integers; a number out of the int range makes
// the command ignored. Also the s-commands scripts run by name (RunSCommand).
#include "platform/types.h"

class CItem;
class CPlayer;
class PacketReader;

enum TextCommand : int {
    kTextCommandUseSkill = 36,
    kTextCommandSpell = 38,
    kTextCommandCastFromBook = 39,
    kTextCommandOpenSpellbook = 67,
    kTextCommandCastSpell = 86,
    kTextCommandFlipFlag = 87,
    kTextCommandOpenDoor = 88,
    kTextCommandMemoryNote = 89,
    kTextCommandWarModeBytes = 92,
    kTextCommandGesture = 199,
};

// Gestures: the animation actions of "bow" and "salute", the bodies that make them and who
// sees them (the nearest 20 players within 12 tiles).
inline constexpr int kBowAction = 32;
inline constexpr int kSaluteAction = 33;
inline constexpr int kGestureViewers = 20;
// A door within this many z units of the player opens from the tile ahead.
inline constexpr int kDoorReachZ = 8;

void HandleTextCommand(CPlayer& player, PacketReader& packet);  // 0x12
// One command; `text` is never null.
void TextCommandDispatch(CPlayer& player, int subCode, const char* text);

// The spell number of a scroll: the misc word of its graphic's tile record.
int SpellNumberOf(const CItem& scroll);

// Runs the s-command the first word of `text` names (case ignored) with the rest of the text;
// a command that did something is logged. The table is empty in this game: nothing happens.
// Answers whether a command ran and did something.
bool RunSCommand(CPlayer* player, CItem* other, const char* text, int flag);
