#pragma once
// The client's shop packets: 0x3B buys from a shopkeeper's lists, 0x9F sells to it. The vendor
// must be a shopkeeper within 18 tiles. Counts are checked against the framed packet before
// anything is applied: a list of more than 250 lines, or one whose count passes the packet,
// refuses the whole packet (no partial purchase) with one log line.
class CPlayer;
class PacketReader;

void HandleBuyRequest(CPlayer& player, PacketReader& packet);   // 0x3B
void HandleSellRequest(CPlayer& player, PacketReader& packet);  // 0x9F
