#pragma once
// What scripts may add to the world, so that a world that exists can always be saved.
//
// A handler may loop without end on a builtin that adds to the world (objects, creatures,
// timed callbacks, resource entries, statics); left alone it would take the world past what a
// save may hold (kMaxSaveFileBytes, 512 MiB, world_save.h), every save after would be refused
// and the next start would find the world as it was before. So each thing a script adds and the
// save writes is bounded here, far below what a save holds and far above what the game makes:
// a script's step that would add one more of a thing at its bound is refused (the builtin
// answers as it does for any refusal: 0, or nothing done), and the log says so (source
// "script", severity "error"):
//   "createNoResObjectAt refused in class townsign: the world holds 100000 objects, and scripts
//    add none past 100000".
// A class refused again and again (a post that tries every few pulses) writes one line for a
// bound at most once a minute: the refusals in between are only counted, and the next line
// ends with how many ("; 1234 more refused since").
// The game's own steps (spawning, deaths, loads, the players' own requests) are never refused
// here; each bound counts what they made too, so scripts find less room where the game made
// much.
//
// The bounds of objects and NPCs fall on the classes that fill them, not on every script: a
// runaway loop of one class must not stop the deer pen's post or a den from bringing in its
// few creatures. Every object made while a handler runs (by a creation builtin, a pile split
// off, a template's equipment, a corpse of a kill) counts for as long as it lives to the class
// the handler runs for, its maker: what the class holds. A handler runs for its own class on
// the world's objects (those the game made: the templates' posts, the players), and on an
// object a handler made for that object's maker, whatever class's code it is. So a maker is
// always the root of what made what: the objects its objects make, and theirs in turn, count
// to it as one crowd, and a class of the world attached to objects of another class's making
// spends that class's count, never the world's reserve (below).
//
// The last tenth of each of the two bounds is kept for the classes that hold little: past
// kScriptWorldObjectsForAnyClass objects, a class that holds kMostObjectsOfAFillingClass of
// them adds none, and likewise for NPCs; the others go on up to the bound itself. So a class
// that fills the world stops at nine tenths of it,
//   "createNoResObjectAt refused in class townsign: the world holds 90000 objects, 88000 of them
//    made by this class, and a class holding 1000 adds none past 90000",
// and the tenth left takes ten such classes to fill. A refusal on an object of the class's
// making that runs another class says so:
//   "createGlobalNPCAt refused in class townsign, whose object ran class spawner: the world
//    holds 4530 NPCs, 4480 of them made by this class, and a class holding 50 adds none past
//    4500".
//
// Past the bound, what scripts hold still never shuts out the world's own spawning: the posts,
// dens and keepers the world places are scripts too (the deer pen's post is a class "spawner"),
// and no count of other classes tells them from a runaway. So the classes the templates name
// (CTemplateTable::NamesScriptClass: the world's own classes, 29 in the demo) keep a reserve
// beyond the bounds of objects, NPCs and resource entries, shared evenly among them: such a
// class that holds fewer than its share (kWorldClassObjectsReserve, kWorldClassNpcsReserve
// divided by their number; 344 objects and 17 NPCs each in the demo) makes its objects and
// NPCs, with their resource entries, whatever the other classes hold. A class that fills the
// world holds more than its share, and a share is a class's own: a runaway of the world's
// classes (a post whose class was replaced) draws on its share alone. What the reserve holds
// stays within kWorldClassObjectsReserve objects, kWorldClassNpcsReserve NPCs and
// kWorldClassResourceEntriesReserve entries past the bounds, whatever the templates name
// (a template read again may name more classes, and shares shrink): past that even a class of
// the templates within its share is refused. A class of the templates that filled the world:
//   "createNoResObjectAt refused in class townsign: the world holds 100012 objects, and
//    scripts add none past 100000; a class of the templates adds past it while it holds fewer
//    than 344 (this one holds 88000)".
//
// What a class holds survives a restart: an object saves the name of its maker ("maker",
// item_save_fields.cpp), and the load counts it to that class again, so that a class never
// gains its share anew at each start, and what the object's handlers make after the load
// counts to it as before. The NPCs a class holds are left out of the
// load governor's count that stops the banks' spawning (NpcCounters::heldNotInvulnerable).
//
// Why a world within the bounds can be saved (the sums are checked where the save's bound is
// known, world_bounds.cpp; the largest records, 824 and 20,662 bytes when last measured, by
// tests/server/world/objects/world_bounds_test.cpp):
// - A save is its header (under 256 bytes), 16 bytes a sector cell (its index entry and the
//   "end" closing its record; 262,144 bytes for the demo's 1024 x 1024 tiles) and the records
//   of the objects.
// - The script data of all the world (object variables, script members, and with them the
//   texts of books and board messages) holds at most kMaxObjectVariableBytes (128 MiB, counted
//   as an upper estimate of the text it is saved as; obj_attachments.h).
// - Scripts make at most kMaxScriptWorldObjects objects (with the world's classes' reserve,
//   kWorldClassObjectsReserve more). Besides its script data, timed callbacks and resource
//   entries, an object's record is at most kLargestItemRecordBytes (a weapon with every field
//   at its widest, a part of a multi, with the line it adds to its master's record and to a
//   corpse's), and a creature's at most kLargestNpcRecordBytes more (every skill, name and
//   statistic at its widest, 128 conversation fragments of 119 bytes, full combat lists): at
//   most kMaxScriptWorldNpcs of them (kWorldClassNpcsReserve more).
// - At most kMaxScriptWorldCallbacks timed callbacks of kCallbackSaveBytes each, and
//   kMaxScriptResourceEntries resource entries of kResourceEntrySaveBytes each
//   (kWorldClassResourceEntriesReserve more).
// Together 417,497,728 bytes, under four fifths of the bound, and 444,925,728 with the
// reserve, under 85 %. The rest, about 92 MB, holds the cells (the demo's 16,384 take 262,144
// bytes; a world of 20,000 x 20,000 tiles would take 100 MB) and what the game makes itself:
// its players, the creatures its banks spawn, the courses players draw on maps. The statics
// save holds 7 bytes a static: kMaxScriptWorldStatics of them take 14 MB of it.
//
// One step may pass a bound by what it makes at once (a template's equipment, a multi's parts,
// a type's resources); every step after it is refused.
#include <string>
#include <string_view>

#include "platform/types.h"

// Dynamic objects of the world (items, containers, creatures, players; lying, held, worn or
// detached).
inline constexpr int kMaxScriptWorldObjects = 100'000;
// Non-player characters.
inline constexpr int kMaxScriptWorldNpcs = 5'000;
// Past these a class that holds so many of its own making adds no more (see above).
inline constexpr int kScriptWorldObjectsForAnyClass = kMaxScriptWorldObjects / 10 * 9;
inline constexpr int kMostObjectsOfAFillingClass = 1'000;
inline constexpr int kScriptWorldNpcsForAnyClass = kMaxScriptWorldNpcs / 10 * 9;
inline constexpr int kMostNpcsOfAFillingClass = 50;
// The reserve of the classes the templates name, past the bounds (see above).
inline constexpr int kWorldClassObjectsReserve = 10'000;
inline constexpr int kWorldClassNpcsReserve = 500;
inline constexpr int kWorldClassResourceEntriesReserve = 100'000;
// Timed callbacks of all the world's objects (one that replaces a callback of the same action
// and key adds none, and is never refused).
inline constexpr int kMaxScriptWorldCallbacks = 250'000;
// Resource entries in use (the objects', the sector resource holders' and the types' own).
inline constexpr int kMaxScriptResourceEntries = 1'000'000;
// Static objects of the world (the data's and those placed since).
inline constexpr int kMaxScriptWorldStatics = 2'000'000;

// The largest parts of a save, for the reckoning above.
inline constexpr u64 kLargestItemRecordBytes = 1'024;
inline constexpr u64 kLargestNpcRecordBytes = 24'576;
// "callback=" then "action key ticks " per callback: three signed 32-bit numbers and blanks.
inline constexpr u64 kCallbackSaveBytes = 36;
// "r=type kind a b c" and its NUL: a 16-bit type, a signed 8-bit kind, three signed amounts.
inline constexpr u64 kResourceEntrySaveBytes = 49;
// A static in the statics save.
inline constexpr u64 kStaticSaveBytes = 7;

enum class WorldBound : u8 { kObjects, kNpcs, kCallbacks, kResourceEntries, kStatics };

// How many of what the bound counts the world holds now.
s64 WorldBoundCount(WorldBound bound);
// Whether a script may add to what the bound counts: false, with the refusal of `builtin` (its
// name, for the log) logged, when the world holds as many as the bound allows, or as many as
// it allows any class and the running one holds its share.
bool ScriptMayAdd(WorldBound bound, const char* builtin);
// The same for an item with its resources (a pile split off another, a bank's gold taken out):
// the bounds of objects and of resource entries.
bool ScriptMayAddItem(const char* builtin);

// Whom an object is made for: the number of the class the running handler runs for (the
// maker of the object it runs on, or where the game made that object the handler's own
// class), kNoMaker when none runs (the game's own steps, a load). Objects keep it for their
// life.
inline constexpr u16 kNoMaker = 0;
u16 RunningMaker();
// Counts an object (kObjects) or NPC (kNpcs) of that maker into (+1) or out of (-1) what its
// class holds; nothing for kNoMaker.
void CountHeld(u16 maker, WorldBound bound, int change);
// The name of a maker's class as an object's record saves it (empty for kNoMaker), and the
// maker of a saved name (kNoMaker for an empty one, or one longer than a class name may be).
const std::string& MakerName(u16 maker);
u16 MakerNamed(std::string_view className);
// How many objects (kObjects) or NPCs (kNpcs) the class of that name holds now.
s64 ClassHolds(std::string_view className, WorldBound bound);
