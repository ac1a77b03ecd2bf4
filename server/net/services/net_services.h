#pragma once
// What the process frame asks of the server protocol and administration: the server's phase
// notes and start-up texts, the local connection of the built-in client and the destruction
// of every socket (main loop); the world-editing lock, the time packet sent to every player
// and the process-wide world-name text (world tick). It is also the protocol's side of the
// world load (WorldLoadServices, which the world owns).
//
// This is an interface; the server's start-up installs the staff side's local link
// (StaffConnectionServices, server/admin/login_scripts.h, over LocalConnectionServices). The
// time packet is the protocol's own answer, given here.
#include "platform/types.h"
#include "server/net/packets/effect_packets.h"
#include "server/world/world_load_services.h"

class CUserSock;

// The time packet the world tick sends (0x5B).
constexpr int kTimePacketLength = static_cast<int>(kTimeLength);

class NetServices : public WorldLoadServices {
public:
    // Makes the server side of the built-in client's connection (socket value 0xBEEF, peer
    // 127.0.0.1) and keeps it as the local connection.
    virtual void CreateLocalUserSock() = 0;
    // The local connection, or null before CreateLocalUserSock and after DestroyAllSockets.
    virtual CUserSock* LocalUserSock() = 0;
    // Destroys every socket object; called once at shutdown.
    virtual void DestroyAllSockets() = 0;

    // Whether an administrator holds the world-editing lock; while held, the world tick runs
    // nothing but the lock's idle check.
    virtual bool IsEditLockHeld() = 0;

    // Releases the editing lock when its holder has been idle for more than 600,000 ms or
    // the clock went backwards.
    virtual void CheckEditLockIdle() = 0;

    // Fills `buffer` (at least kTimePacketLength bytes) with the time packet 0x5B: the game
    // clock's hour, minute and pulse within the minute (0-19). Returns its length.
    virtual int BuildTimePacket(u8* buffer, int hour, int minute, int pulseInMinute);
    // Sends a packet in wire form to every player online (the time packet).
    virtual void SendToAll(const u8* packet, int length) = 0;

    // The world-name text: "Unknown?" until the world load names the world
    // (WorldLoadServices::SetWorldName).
    virtual const char* GetWorldName() = 0;
};

// The implementation installed (the program stops when there is none).
NetServices& GetNetServices();
// Installs an implementation (the caller keeps it alive while installed; null leaves none);
// answers the previous one.
NetServices* SetNetServices(NetServices* services);
