/*
 * Lets a field be filled by pointing at a mobile, in two stages. The pick sets the serial and a
 * provisional text at once and sends a name request; the name arrives later through
 * FillPickedName. Between the two, g_waiting remembers the field.
 */
#include "client/gumps/ingame/options/player_pick.h"

#include <vector>

#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/net/input/target_cursor.h"
#include "client/net/link/client_link.h"
#include "client/net/link/client_packets.h"
#include "client/world/journal/system_message.h"
#include "client/world/objects/client_object.h"
#include "core/packet_writer.h"

namespace {

constexpr int kMessageFont = 3;
// There is one place for a waiting field, so a later pick replaces an earlier one, and the next
// name goes to the latest.
CGump* g_waiting = nullptr;

CInputControlGump* Waiting() {
    if (g_waiting == nullptr || !IsGumpAlive(g_waiting)) return nullptr;
    return g_waiting->As<CInputControlGump>();
}

}  // namespace

void BeginPlayerPick(CGump* field) {
    ClientLink* link = TheClientLink();
    if (field == nullptr || link == nullptr) return;
    ShowSystemMessage(0, kMessageFont, "Select a player.");
    link->Target().BeginLocal([field](const CDisplayObject* picked) {
        // The pick may come long after the double click, so the field is checked again for being
        // alive, and the connection is fetched anew.
        if (picked == nullptr || !picked->IsMobile() || !IsGumpAlive(field)) return;
        CInputControlGump* f = field->As<CInputControlGump>();
        ClientLink* l = TheClientLink();
        if (f == nullptr || l == nullptr) return;
        const u32 serial = static_cast<const CClientItem*>(picked)->serial;
        f->number = static_cast<s32>(serial);
        f->SetText("(mobile)");
        g_waiting = f;
        std::vector<u8> buffer(16);
        PacketWriter w(buffer.data(), buffer.size());
        BuildNameRequestPacket(w, serial);
        l->Send(w);
        l->Target().AwaitName();
        if (f->parent != nullptr) f->parent->OnControlChanged(f);
    });
}

void FillPickedName(const std::string& name) {
    CInputControlGump* f = Waiting();
    // Cleared even if the field has gone, so that one answer is used once.
    g_waiting = nullptr;
    if (f == nullptr) return;
    f->SetText(name);
    if (f->parent != nullptr) f->parent->OnControlChanged(f);
}
