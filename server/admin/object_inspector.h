#pragma once
// The object inspector of the world-editing protocol (0x8A) and the placeholder form of world
// objects. The staff desk serves 0x8A only to a player in god mode on the in-process link.
//
// 0x8A: u8 sub-command, u16 argument a, u16 data length n, n data bytes (numbers u32
// little-endian, texts NUL-terminated and ending inside the data). Replies 0x8A: sub-command,
// u16 value, u16 data length, data; sub-command 16 answers 0x7A (sub-command 24) instead.
//   16 u32 x1, y1, x2, y2: per template with objects in the box: u16 a, u16 entry count, u16 t
//      and u16 count (t | 0x8000 and u32 above 32,767)
//   15 the normalisation sweep (editor_commands.h)
//   14 u32 serial, type, hue, x, y, z, home x, y, z, two unused: moves and changes an object
//   13 u32 type, x, y, z, flag [, serial]: a list of u32 words (value = their count): type,
//      hue, x, y, z, flag; with a flag also home x, y, z, serial, quality, misc word, template,
//      entry count e, e x (resource type, kind, three amounts, 0, 0); value 0 for no object
//   12 a u32 words, one unused, then a - 1 types: value = how many lying objects have one
//   1-11 begin with a serial (the object; none: only 11 goes on); the text after it is the
//      name:
//      1 scripts and variables: u32 serial, type, script count, variable count, the class
//        names, then per variable its name, u32 tag and value (0 int u32, 1 text, 2 location
//        x, y, z, 4 object u32, 3 alone for another type)
//      2, 4 attach the class: u32 serial and the error text when it failed
//      3 detach the class    6 remove the variable    8 reload the class from its file
//      5, 7 old name (empty: none), new name, value of type a (0 int, 1 text, 2 location x,
//        y, z stored as a location, 4 object); 7 echoes the data. Another type changes
//        nothing.
//      9 link search: value = entry count; u32 serial, u32 a, entries u32 serial and 4 bytes
//        of the link's text (a = 0: only links holding exactly the name, one per object)
//      10 the object's "callback" trigger with key a after one second
//      11 a serials (from the first word): each object toggles its placeholder form
//   others: nothing.
// A reply that meets the end of its buffer stops adding and counts what it holds.
// The placeholder form itself: server/world/placeholders.h.
class CPlayer;
class PacketReader;

void HandleObjectInspector(CPlayer& player, PacketReader& packet);  // 0x8A

// Detaches the class from every object carrying it, lets the class be compiled afresh from its
// file (unless another class inherits from it) and attaches it again.
void ReloadScriptClass(const char* className);