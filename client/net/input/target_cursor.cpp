#include "client/net/input/target_cursor.h"

#include <algorithm>
#include <vector>

#include "client/net/link/client_link.h"
#include "client/net/link/client_packets.h"
#include "client/net/object_window_hooks.h"
#include "client/net/server_packet_dispatcher.h"
#include "client/world/multis/multi_placement.h"
#include "client/world/objects/client_world.h"
#include "core/packet_reader.h"
#include "core/packet_writer.h"

namespace {

constexpr u8 kObjectAnswer = 0;
constexpr u8 kLocationAnswer = 1;
constexpr size_t kNameWidth = 30;
// 0x99 carries a 32-bit word and four 16-bit words this client does not use.
constexpr size_t kMultiTargetUnusedBytes = 12;
// 0xB4's objects: graphic, hue, x, y, z.
constexpr size_t kPlacementObjectBytes = 10;

void ShowCursor(bool on) {
    TheClientWorld().targeting = on;
    TheObjectWindowHooks().ShowTargetCursor(on);
}

// A placement preview belongs to the cursor that loaded it: once that cursor is answered,
// cancelled or replaced, the structure no longer follows the pointer.
void EndPlacementPreview() {
    if (MultiPlacement* placement = TheMultiPlacement()) placement->End();
}

}  // namespace

void TargetCursor::Install(ServerPacketDispatcher& d) {
    d.SetSlot(0x6C, [this](const u8* packet, size_t length) { OnTargetCursor(packet, length); });
    d.SetSlot(0x98, [this](const u8* packet, size_t length) { OnNameResponse(packet, length); });
    d.SetSlot(0x99, [this](const u8* packet, size_t length) { OnMultiTarget(packet, length); });
    d.SetSlot(0xB4,
              [this](const u8* packet, size_t length) { OnObjectListTarget(packet, length); });
}

bool TargetCursor::Up() const {
    return TheClientWorld().targeting;
}

void TargetCursor::OnTargetCursor(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u8 type = 0, flag = 0;
    u32 id = 0;
    r.ReadByte(type);
    r.ReadLong(id);
    r.ReadByte(flag);
    if (!r.Ok()) return link_.RefusePacket(r);
    BeginServerCursor(type, id);
    cursorFlag = flag;
}

void TargetCursor::BeginServerCursor(u8 type, u32 id) {
    EndPlacementPreview();
    ShowCursor(true);
    held_ = false;
    localPick_ = nullptr;
    cursorType = type;
    cursorId = id;
}

void TargetCursor::OnMultiTarget(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u8 type = 0;
    u32 id = 0;
    u16 multi = 0, dx = 0, dy = 0, dz = 0;
    r.ReadByte(type);
    r.ReadLong(id);
    r.Skip(kMultiTargetUnusedBytes);
    r.ReadShort(multi);
    r.ReadShort(dx);
    r.ReadShort(dy);
    r.ReadShort(dz);
    if (!r.Ok()) return link_.RefusePacket(r);
    // The flag byte stays as the last cursor left it.
    BeginServerCursor(type, id);
    if (MultiPlacement* placement = TheMultiPlacement())
        placement->LoadMultiList(multi, s16(dx), s16(dy), s16(dz));
}

void TargetCursor::OnObjectListTarget(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u8 type = 0;
    u32 id = 0;
    u16 x0 = 0, y0 = 0, z0 = 0, count = 0;
    r.ReadByte(type);
    r.ReadLong(id);
    r.ReadShort(x0);
    r.ReadShort(y0);
    r.ReadShort(z0);
    r.ReadShort(count);
    if (!r.Ok()) return link_.RefusePacket(r);
    // The count is believed only as far as the packet carries whole objects.
    const size_t present = std::min<size_t>(count, r.Remaining() / kPlacementObjectBytes);
    std::vector<PlacementObject> objects(present);
    for (PlacementObject& o : objects) {
        u16 x = 0, y = 0, z = 0;
        r.ReadShort(o.graphic);
        r.ReadShort(o.hue);
        r.ReadShort(x);
        r.ReadShort(y);
        r.ReadShort(z);
        o.x = s16(x);
        o.y = s16(y);
        o.z = s16(z);
    }
    BeginServerCursor(type, id);
    if (MultiPlacement* placement = TheMultiPlacement())
        placement->LoadObjectList(objects, s16(x0), s16(y0), s16(z0));
}

void TargetCursor::OnNameResponse(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u32 serial = 0;
    char name[kNameWidth + 1] = {};
    r.ReadLong(serial);
    r.ReadFixedText(name, sizeof name, kNameWidth);
    if (!r.Ok()) return link_.RefusePacket(r);
    if (!nameRequested) return;
    nameRequested = false;
    TheObjectWindowHooks().FillNameField(name);
}

void TargetCursor::TargetPicked(const CDisplayObject* object) {
    if (!Up()) return;
    if (localPick_) {
        if (object == nullptr) return;
        auto onPick = std::move(localPick_);
        localPick_ = nullptr;
        ShowCursor(false);
        onPick(object);
        return;
    }
    Pick(object);
}

void TargetCursor::BeginLocal(std::function<void(const CDisplayObject*)> onPick) {
    EndPlacementPreview();
    held_ = false;
    localPick_ = std::move(onPick);
    ShowCursor(true);
}

void TargetCursor::Hold() {
    if (!Up()) return;
    ShowCursor(false);
    cursorFlag = 0;
    held_ = true;
}

void TargetCursor::PickHeld(const CDisplayObject* object) {
    if (!held_) return;
    held_ = false;
    if (object == nullptr) {
        Finish(::CancelTarget(cursorId, cursorFlag));
        return;
    }
    Pick(object);
}

void TargetCursor::CancelHeld() {
    PickHeld(nullptr);
}

void TargetCursor::Pick(const CDisplayObject* object) {
    if (object == nullptr) return;
    const ClientLocation& at = object->loc;
    if (object->IsLand()) {
        Answer(kLocationAnswer, 0, at.x, at.y, at.z, 0);
    } else if (object->IsWorldObject() && object->IsServerObject()) {
        const auto* item = static_cast<const CClientItem*>(object);
        Answer(kObjectAnswer, item->serial, at.x, at.y, at.z, item->graphic);
    } else if (object->IsWorldObject()) {
        const auto* tile = static_cast<const CClientObject*>(object);
        Answer(kLocationAnswer, 0, at.x, at.y, at.z, tile->graphic);
    }
}

void TargetCursor::CancelTarget() {
    if (!Up()) return;
    if (localPick_) {
        localPick_ = nullptr;
        ShowCursor(false);
        return;
    }
    Finish(::CancelTarget(cursorId, cursorFlag));
    nameRequested = false;
}

void TargetCursor::Answer(u8 kind, u32 serial, int x, int y, int z, u16 graphic) {
    TargetResponse r;
    r.kind = kind;
    r.cursorId = cursorId;
    r.cursorFlag = cursorFlag;
    r.serial = serial;
    r.x = u16(x);
    r.y = u16(y);
    r.z = u16(z);
    r.graphic = graphic;
    Finish(r);
}

void TargetCursor::Finish(const TargetResponse& r) {
    u8 buffer[32];
    PacketWriter w(buffer, sizeof buffer);
    BuildTargetResponsePacket(w, r);
    link_.Send(w);
    ShowCursor(false);
    EndPlacementPreview();
    cursorFlag = 0;
}
