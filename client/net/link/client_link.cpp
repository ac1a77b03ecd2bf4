#include "client/net/link/client_link.h"

#include <cstdio>
#include <typeinfo>

#include "client/data/logs/window_trace.h"
#include "client/net/link/client_packets.h"
#include "client/net/handlers/container_packet_handlers.h"
#include "client/net/handlers/data_patch_handlers.h"
#include "client/net/handlers/group_packet_handlers.h"
#include "client/net/link/link_poll_splice.h"
#include "client/net/link_report.h"
#include "client/net/login/login_front_end.h"
#include "client/net/login/login_packet_handlers.h"
#include "client/net/handlers/book_board_packet_handlers.h"
#include "client/net/handlers/chat_packet_handlers.h"
#include "client/net/handlers/movement_packet_handlers.h"
#include "client/net/handlers/status_packet_handlers.h"
#include "client/net/input/target_cursor.h"
#include "client/net/handlers/trade_packet_handlers.h"
#include "client/net/handlers/window_packet_handlers.h"
#include "client/net/handlers/speech_packet_handlers.h"
#include "client/net/handlers/world_packet_handlers.h"
#include "core/packet_reader.h"
#include "core/packet_writer.h"
#include "core/process_link.h"
#include "core/service_slot.h"
#include "platform/clock.h"
#include "platform/random.h"

ClientLink::ClientLink(ClientLoginHooks& hooks, LoginFrontEnd* frontEnd)
    : hooks_(&hooks), frontEnd_(frontEnd), connection_(NewConnection()) {
    handlers_.reset(new LoginPacketHandlers(*this));
    handlers_->Install(dispatcher_);
    worldHandlers_.reset(new WorldPacketHandlers(*this));
    worldHandlers_->Install(dispatcher_);
    movementHandlers_.reset(new MovementPacketHandlers(*this));
    movementHandlers_->Install(dispatcher_);
    statusHandlers_.reset(new StatusPacketHandlers(*this));
    statusHandlers_->Install(dispatcher_);
    bookBoardHandlers_.reset(new BookBoardPacketHandlers(*this));
    bookBoardHandlers_->Install(dispatcher_);
    containerHandlers_.reset(new ContainerPacketHandlers(*this));
    containerHandlers_->Install(dispatcher_);
    tradeHandlers_.reset(new TradePacketHandlers(*this));
    tradeHandlers_->Install(dispatcher_);
    windowHandlers_.reset(new WindowPacketHandlers(*this));
    windowHandlers_->Install(dispatcher_);
    groupHandlers_.reset(new GroupPacketHandlers(*this));
    groupHandlers_->Install(dispatcher_);
    patchHandlers_.reset(new DataPatchHandlers(*this));
    patchHandlers_->Install(dispatcher_);
    target_.reset(new TargetCursor(*this));
    target_->Install(dispatcher_);
    speechHandlers_.reset(new SpeechPacketHandlers(*this));
    speechHandlers_->Install(dispatcher_);
    chatHandlers_.reset(new ChatPacketHandlers);
    chatHandlers_->Install(dispatcher_);
}

ClientLink::~ClientLink() = default;

LoginFrontEnd& ClientLink::FrontEnd() {
    if (frontEnd_ == nullptr) ServiceSlotEmpty(typeid(LoginFrontEnd).name());
    return *frontEnd_;
}

bool ClientLink::EditServerSet() {
    return ClientServerAddress.load() != 0;
}

std::unique_ptr<ClientConnection> ClientLink::NewConnection() {
    return std::unique_ptr<ClientConnection>(new ClientConnection(dispatcher_, stream_));
}

void ClientLink::Retire(std::unique_ptr<ClientConnection> connection) {
    if (connection) retired_.push_back(std::move(connection));
}

void ClientLink::ReplaceConnection(std::unique_ptr<ClientConnection> next, bool keepPrevious) {
    if (keepPrevious) {
        Retire(std::move(previous_));
        previous_ = std::move(connection_);
    } else {
        Retire(std::move(connection_));
    }
    connection_ = std::move(next);
}

bool ClientLink::OpenLocalConnection() {
    connectionWanted = true;
    if (connection_->IsOpen()) return true;
    platform::SeedRandom(platform::NowMs());
    loginServerIndex = loginServerCount > 0 ? int(platform::Rand() % loginServerCount) : 0;
    loginServerAddress = ClientConnection::kOwnAddress;
    loginServerPort = 12346;
    connectionOpen = true;
    return connection_->OpenLocal();
}

namespace {
LinkPollSplice g_pollSplice = nullptr;
}  // namespace

void SetLinkPollSplice(LinkPollSplice splice) {
    g_pollSplice = splice;
}

void ClientLink::Poll() {
    retired_.clear();
    connection_->Poll();
    if (g_pollSplice != nullptr) g_pollSplice(*this);
}

bool ClientLink::Send(const PacketWriter& packet) {
    if (sendTap_ && packet.Ok() && sendTap_(packet.Data(), packet.Length())) return true;
    window_trace::Sent(packet.Data(), packet.Length());
    return connection_->SendPacket(packet);
}

void ClientLink::SendWalkRequest(const WalkRequest& request) {
    u8 buffer[8];
    PacketWriter w(buffer, sizeof buffer);
    if (request.kind == WalkRequest::Kind::kStep)
        BuildWalkRequestPacket(w, request.direction, request.sequence);
    else
        BuildResyncRequestPacket(w);
    Send(w);
}

void ClientLink::SendUseObject(u32 serial) {
    u8 buffer[8];
    PacketWriter w(buffer, sizeof buffer);
    BuildUseObjectPacket(w, serial);
    Send(w);
}

void ClientLink::SendStatusRequest(u8 type, u32 serial) {
    u8 buffer[16];
    PacketWriter w(buffer, sizeof buffer);
    BuildStatusRequestPacket(w, type, serial);
    Send(w);
}

void ClientLink::CloseConnection() {
    connectionOpen = false;
    connection_->Close();
}

void ClientLink::RefusePacket(const PacketReader& reader) {
    char text[96];
    std::snprintf(text, sizeof text,
                  "Closing the connection: server packet 0x%02X is malformed at byte %zu.",
                  reader.Id(), reader.FailOffset());
    ReportLink(text);
    CloseConnection();
}

namespace {
ClientLink* g_runningLink = nullptr;
}  // namespace

ClientLink* TheClientLink() {
    return g_runningLink;
}

void SetTheClientLink(ClientLink* link) {
    g_runningLink = link;
    SetRunningWalkRequestLink(link);
    SetRunningWorldRequestLink(link);
}
