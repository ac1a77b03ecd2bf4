#pragma once
// The client's side of the game link: the current connection (and the one a relay replaced),
// the state all connections share, the dispatcher with a handler for every accepted server
// packet, the client state record and the login flags.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/net/client_state_record.h"
#include "client/net/link/client_connection.h"
#include "client/net/server_packet_dispatcher.h"
#include "client/world/walking/walk_queue.h"
#include "client/world/world_request_link.h"
#include "platform/types.h"

class ClientLoginHooks;
class LoginFrontEnd;
class LoginPacketHandlers;
class WorldPacketHandlers;
class MovementPacketHandlers;
class StatusPacketHandlers;
class BookBoardPacketHandlers;
class ContainerPacketHandlers;
class TradePacketHandlers;
class WindowPacketHandlers;
class GroupPacketHandlers;
class DataPatchHandlers;
class TargetCursor;
class SpeechPacketHandlers;
class ChatPacketHandlers;
class PacketReader;
class PacketWriter;

class ClientLink : public WalkRequestLink, public WorldRequestLink {
public:
    // The hooks and the front end stay the caller's; the front end may come later
    // (SetFrontEnd), before the first packet that needs it.
    explicit ClientLink(ClientLoginHooks& hooks, LoginFrontEnd* frontEnd = nullptr);
    ~ClientLink() override;
    ClientLink(const ClientLink&) = delete;
    ClientLink& operator=(const ClientLink&) = delete;

    // Opens the connection to the login server (in this process: marks the in-process link
    // open); a closed link is opened afresh.
    bool OpenLocalConnection();
    // Takes and dispatches what the server sent and hands on what the client sent.
    void Poll();
    bool Send(const PacketWriter& packet);
    // A packet the tap takes (answers true for) goes no further: a test splices a scripted
    // service of its own into the link for some ids. Null removes the tap.
    using SendTap = std::function<bool(const u8* packet, size_t length)>;
    void SetSendTap(SendTap tap) { sendTap_ = std::move(tap); }
    // Closes the connection and clears the connection-open flag.
    void CloseConnection();
    // A handler found its packet malformed: reported, and the connection closes.
    void RefusePacket(const PacketReader& reader);

    // The walk queue's requests: open while the connection is, sent as 0x02 or 0x22.
    bool WalkRequestsOpen() override { return connection_->IsOpen(); }
    void SendWalkRequest(const WalkRequest& request) override;
    // The client world's own requests: 0x06 and 0x34.
    void SendUseObject(u32 serial) override;
    void SendStatusRequest(u8 type, u32 serial) override;

    ClientConnection& Connection() { return *connection_; }
    // A new, unconnected connection of this link.
    std::unique_ptr<ClientConnection> NewConnection();
    // Makes `next` current; the old one is kept as the previous connection until the
    // player enters the world.
    void ReplaceConnection(std::unique_ptr<ClientConnection> next, bool keepPrevious);
    void DeletePreviousConnection() { Retire(std::move(previous_)); }
    ClientConnection* PreviousConnection() { return previous_.get(); }

    ServerPacketDispatcher& Dispatcher() { return dispatcher_; }
    WorldPacketHandlers& WorldHandlers() { return *worldHandlers_; }
    MovementPacketHandlers& MovementHandlers() { return *movementHandlers_; }
    // The server's target cursor and the client's answers to it.
    TargetCursor& Target() { return *target_; }
    SpeechPacketHandlers& SpeechHandlers() { return *speechHandlers_; }
    ClientStreamState& Stream() { return stream_; }
    // The front end in force; asking with none set stops the program.
    LoginFrontEnd& FrontEnd();
    // Puts a front end in force (null: none); the caller keeps it.
    void SetFrontEnd(LoginFrontEnd* frontEnd) { frontEnd_ = frontEnd; }
    ClientLoginHooks& Hooks() { return *hooks_; }
    ClientStateRecord state;

    // The edit-server path: the server in this process answers the account login itself.
    static bool EditServerSet();

    bool connectionWanted = false;
    bool connectionOpen = false;
    bool gameServer = false;
    u32 relayKey = 0;
    int loginServerIndex = 0;
    int loginServerCount = 0;
    u32 loginServerAddress = 0;
    u16 loginServerPort = 0;

private:
    void Retire(std::unique_ptr<ClientConnection> connection);

    ServerPacketDispatcher dispatcher_;
    ClientStreamState stream_;
    ClientLoginHooks* hooks_;
    LoginFrontEnd* frontEnd_;
    std::unique_ptr<ClientConnection> connection_;
    std::unique_ptr<ClientConnection> previous_;
    // Connections replaced while their own poll may still be on the stack; freed at the
    // start of the next poll.
    std::vector<std::unique_ptr<ClientConnection>> retired_;
    std::unique_ptr<LoginPacketHandlers> handlers_;
    std::unique_ptr<WorldPacketHandlers> worldHandlers_;
    std::unique_ptr<MovementPacketHandlers> movementHandlers_;
    std::unique_ptr<StatusPacketHandlers> statusHandlers_;
    std::unique_ptr<BookBoardPacketHandlers> bookBoardHandlers_;
    std::unique_ptr<ContainerPacketHandlers> containerHandlers_;
    std::unique_ptr<TradePacketHandlers> tradeHandlers_;
    std::unique_ptr<WindowPacketHandlers> windowHandlers_;
    std::unique_ptr<GroupPacketHandlers> groupHandlers_;
    std::unique_ptr<DataPatchHandlers> patchHandlers_;
    std::unique_ptr<TargetCursor> target_;
    std::unique_ptr<SpeechPacketHandlers> speechHandlers_;
    std::unique_ptr<ChatPacketHandlers> chatHandlers_;
    SendTap sendTap_;
};

// The running client's link, or null: the shell names it while its connection exists.
ClientLink* TheClientLink();
void SetTheClientLink(ClientLink* link);
