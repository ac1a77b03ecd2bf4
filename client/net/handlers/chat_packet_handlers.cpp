#include "client/net/handlers/chat_packet_handlers.h"

#include "client/net/server_packet_dispatcher.h"
#include "client/world/objects/client_mobile.h"
#include "core/packet_reader.h"
#include "core/service_slot.h"

namespace {
ServiceSlot<ChatWindowHooks> g_hooks;
}  // namespace

ChatWindowHooks& TheChatWindowHooks() {
    return g_hooks.Get();
}

ChatWindowHooks* SetChatWindowHooks(ChatWindowHooks* hooks) {
    return g_hooks.Set(hooks);
}

bool ReadChatText(PacketReader& r, std::u16string& out) {
    out.clear();
    for (;;) {
        u16 unit = 0;
        if (!r.ReadShort(unit)) return false;
        if (unit == 0) return true;
        if (out.size() < kChatTextUnits) out.push_back(char16_t(unit));
    }
}

void ChatPacketHandlers::Install(ServerPacketDispatcher& d) {
    using H = ChatPacketHandlers;
    static const HandlerRow<H> kRows[] = {
        {0xB2, &H::OnChatMessage},
        {0xB3, &H::OnChatText},
        {0xB5, &H::OnChatOpen},
        {0xB8, &H::OnProfile},
    };
    InstallHandlerRows(d, *this, kRows);
}

// A text without its 0 unit, or a field past the packet, stops the handler: the packet is
// dropped and the link stays (the chat service is outside the game and its faults are not
// the game's).
void ChatPacketHandlers::OnChatMessage(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u16 number = 0;
    std::u16string first, second;
    if (!r.ReadShort(number) || !ReadChatText(r, first) || !ReadChatText(r, second)) return;
    TheChatWindowHooks().ChatMessage(number, first, second);
}

void ChatPacketHandlers::OnChatText(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u16 type = 0;
    std::u16string text;
    if (!r.ReadShort(type) || !ReadChatText(r, text)) return;
    TheChatWindowHooks().ChatText(type, text);
}

void ChatPacketHandlers::OnChatOpen(const u8* packet, size_t length) {
    // The service's echo of the chat-open request carries nothing the client uses.
    PacketReader r(packet, length, 1);
    u8 ignored = 0;
    r.ReadByte(ignored);
}

void ChatPacketHandlers::OnProfile(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u32 serial = 0;
    std::u16string title, body;
    if (!r.ReadLong(serial) || !ReadChatText(r, title) || !ReadChatText(r, body)) return;
    const CClientPlayer* player = ThePlayer();
    const bool own = player != nullptr && player->serial == serial;
    TheChatWindowHooks().OpenProfile(serial, title, body, own);
}
