#pragma once
// The gump art of a test that installs none: no art exists, so every window draws its frames
// and pictures as missing. Tests with art of their own install a source of records
// (tests/client/data/pictures/gump_art_fixture.h).
#include "client/data/pictures/gump_art.h"

class ArtlessGumps : public GumpArtServices {
public:
    bool FindGumpArt(u32, GumpArtRecord&) override { return false; }
};
