#pragma once
// The game masters' "set", "query" and "add" commands on a world object's values. Each takes
// the issuing player, who must be a game master (the staff gate), or none: a trusted caller,
// such as a tool; and the text after the command word. Answers are system messages to the
// issuer.
//   set <target> <variable> <value>: a target in single (else double) quotes may hold blanks;
//     variables hue, phue, location (x y [z]), naturalac/nac, naturalwc/nwc, strength/s,
//     dexterity/d, intelligence/i, strengthmod/sm, dexteritymod/dm, intelligencemod/im,
//     maxhp, curhp, maxmana, curmana, maxfatigue, curfatigue, notoriety, fame, karma,
//     changefame, changekarma, name, body, hunger, skill and skillmod (a skill name or
//     number, then the value), attitude (NPCs). A change by a player is logged under
//     "godcommand".
//   query <target> <variable>: "Value: %d"; a name it does not know answers 0.
//   add <target> <variable> <amount>: strength, dexterity, intelligence (stored as they are),
//     maxhp, curhp, maxmana, curmana, maxfatigue, curfatigue.
// A target is the player of that name in the world, else the object (set) or mobile (query,
// add) whose serial is the number, else the issuer for "me". Words are at most 255
// characters; longer values are cut.
class CPlayer;

void GmSetCommand(CPlayer* issuer, const char* text);
void GmQueryCommand(CPlayer* issuer, const char* text);
void GmAddCommand(CPlayer* issuer, const char* text);
