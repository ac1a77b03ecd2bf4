#pragma once
// The player's answers to windows the server opened: a menu choice (0x7D), the hue picker
// (0x95), a string query (0x9A), a text entry (0xAC) and a generic gump (0xB1), each handed to
// the scripts of the object that opened the window as its trigger; and the small requests of
// the same family: renaming a pet (0x75), asking a mobile's name (0x98) and asking for help
// (0x9B). Every count and length is checked against the framed packet before anything is
// applied: a reply that does not fit its packet is dropped whole.
#include "platform/types.h"

class CPlayer;
class PacketReader;

// How far the window replies look for the object named (0x75, 0x7D, 0x95, 0x98).
inline constexpr int kWindowReplyRadius = 18;
// A generic-gump text keeps at most this many characters; the rest is skipped.
inline constexpr int kMaxGumpReplyTextChars = 239;
// A pet's new name keeps at most this many characters (the name field is 30 bytes).
inline constexpr int kMaxPetNameChars = 29;
// The help request's text field and the characters of it kept.
inline constexpr int kHelpTextWidth = 256;
// The scripts attached to a player asking for help.
inline constexpr const char* kHelpScriptClass = "help";

void HandleRenamePet(CPlayer& player, PacketReader& packet);          // 0x75
void HandleMenuChoice(CPlayer& player, PacketReader& packet);         // 0x7D
void HandleHueChoice(CPlayer& player, PacketReader& packet);          // 0x95
void HandleNameRequest(CPlayer& player, PacketReader& packet);        // 0x98
void HandleTextEntryReply(CPlayer& player, PacketReader& packet);     // 0x9A
void HandleHelpRequest(CPlayer& player, PacketReader& packet);        // 0x9B
void HandleGumpTextEntry(CPlayer& player, PacketReader& packet);      // 0xAC
void HandleGenericGumpReply(CPlayer& player, PacketReader& packet);   // 0xB1
