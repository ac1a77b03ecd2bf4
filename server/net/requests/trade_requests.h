#pragma once
// The client's secure-trade window request (0x6F): close the trade holding the container
// named, or set the sender's accept flag in it (any non-zero value accepts).
class CPlayer;
class PacketReader;

void HandleSecureTrade(CPlayer& player, PacketReader& packet);  // 0x6F
