#pragma once
// The client's requests to move objects by hand: 0x07 lifts an object (or part of a stack)
// onto the cursor, 0x08 drops what the cursor holds, 0x13 puts it on a wearer. Each reads its
// fields through the bounded reader and hands them to the player's rules (CPlayer::
// PickUpRequest, DropRequest, EquipRequest).
class CPlayer;
class PacketReader;

void HandlePickUp(CPlayer& player, PacketReader& packet);        // 0x07
void HandleDrop(CPlayer& player, PacketReader& packet);          // 0x08
void HandleEquipRequest(CPlayer& player, PacketReader& packet);  // 0x13
