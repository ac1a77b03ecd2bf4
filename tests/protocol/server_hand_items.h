#pragma once
// The server's side of what a live player handles, by the player's name, for tests that also
// hold the client's world (whose headers cannot share a file with the server's).

// Where an object lies: in the world (container 0) or in a container or on a wearer.
struct ServerObjectPlace {
    unsigned container = 0;
    int x = 0, y = 0, z = 0;
    int quantity = 0;
};

// The coin chest of the town within 18 tiles of the player, and the largest coin stack lying
// directly in it. False when there is none.
bool CoinChestNear(const char* name, unsigned& chest, unsigned& heap);
// The player's serial (0 for none), the object in its hand (0 for none), its backpack (0 for none), the first object
// of the graphic lying directly in the backpack (0 for none) and what it wears on a layer.
unsigned ServerPlayerSerial(const char* name);
unsigned ServerHeldObject(const char* name);
unsigned ServerPack(const char* name);
unsigned ServerPackItem(const char* name, int graphic);
unsigned ServerWornOn(const char* name, int layer);
// A spot next to the player (north of it first, away from the market's loiterers) where
// something 1 high lies on a surface, at the lowest such z in [-20, 40]. False when there is
// none.
bool ServerDropSpotBeside(const char* name, int& x, int& y, int& z);
// The equipment layer the tile data gives the graphic.
int ServerTileLayer(int graphic);
// Where the object of the serial lies; false when there is none.
bool ServerObjectWhere(unsigned serial, ServerObjectPlace& out);
