#pragma once
// The protocol's services of a test that installs none: no sockets, no players to send to,
// nobody holds the editing lock, the world load's protocol steps find nothing to do, and the
// world is "Unknown?". The time packet is the protocol's own (NetServices::BuildTimePacket).
// Tests that record what the frame asks derive from it.
#include "server/net/services/net_services.h"

class OfflineNet : public NetServices {
public:
    void NoteServerPhase(const char*) override {}
    void LoadLoginScriptList() override {}
    void LoadTextFiles() override {}
    void SetWorldName(const char*) override {}
    void CreateLocalUserSock() override {}
    CUserSock* LocalUserSock() override { return nullptr; }
    void DestroyAllSockets() override {}
    bool IsEditLockHeld() override { return false; }
    void CheckEditLockIdle() override {}
    void SendToAll(const u8*, int) override {}
    const char* GetWorldName() override { return "Unknown?"; }
};

// The same for the world load's side alone (installed separately, as the game installs one
// object in both slots).
class OfflineWorldLoad : public OfflineNet {};
