#pragma once
// The demo's music: 49 standard MIDI files (format 0, one track) written by a small seeded
// sequencer: a chord progression in a major or minor key, a melody over it, a bass line and a
// held pad, with drums for the fights; General MIDI programs; 30 to 90 seconds each, ending
// on the key's chord held out, then silence. The same bytes on every build.
#include <vector>

#include "tools/content_builder/client_files.h"

constexpr int kMidiTicksPerQuarter = 480;

// The MIDI file of a piece 0-48 (the names of music_player.h).
std::vector<u8> ComposeMusicPiece(int piece);

// Every piece as "music/<name>".
void AddMusicFiles(ClientFiles& files);
