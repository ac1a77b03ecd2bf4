#pragma once
// The world's object packets as the protocol builds and sends them, for tests that read what
// the players receive: the game's start-up adds the world-data change log to them
// (NoteStaticsChanged), which this class leaves out, as no test world that uses it changes its
// statics.
#include "server/net/services/protocol_packet_services.h"

class UnloggedProtocolPackets : public ProtocolPacketServices {
public:
    void NoteStaticsChanged(int) override {}
};
