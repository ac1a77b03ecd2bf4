#include "server/net/requests/window_replies.h"

#include <cstdio>
#include <string>

#include "core/custr.h"
#include "core/packet_reader.h"
#include "core/packet_writer.h"
#include "script/language/script_value.h"
#include "script/runtime/script_list.h"
#include "script/runtime/trigger_services.h"
#include "script/runtime/triggers.h"
#include "server/net/packets/text_packets.h"
#include "server/net/senders/packet_senders.h"
#include "server/net/speech/speech.h"
#include "server/world/mobiles/mobile_name.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"

namespace {

// Sends the trigger with the player as the first object, the key and the int parameters in
// order.
void SendReplyTrigger(CItem* object, int trigger, const CPlayer& player, int key,
                      std::initializer_list<int> ints, const char* text = nullptr) {
    TriggerArgs args;
    args.value = key;
    args.serial = player.GetSerial();
    args.ints = ints.begin();
    args.intCount = static_cast<int>(ints.size());
    args.text = text;
    GetTriggerServices().SendTrigger(object, trigger, args);
}

// Reads a big-endian UTF-16 text of `count` characters, keeping at most `keep` of them in `out`
// (terminated; a 0 character ends it earlier); the rest is skipped. False when it does not fit
// the packet.
bool ReadWideText(PacketReader& packet, u32 count, WChar* out, int keep) {
    const u8* bytes = nullptr;
    if (!packet.ReadFixedBytes(bytes, static_cast<size_t>(count) * 2)) return false;
    const u32 kept = count < static_cast<u32>(keep) ? count : static_cast<u32>(keep);
    u32 i = 0;
    for (; i < kept; ++i) {
        out[i] = static_cast<WChar>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
        if (out[i] == 0) break;
    }
    out[i] = 0;
    return true;
}

// The bytes up to the first 0 (or all of them) as a text.
std::string TextUpToZero(const u8* bytes, size_t length) {
    size_t used = 0;
    while (used < length && bytes[used] != 0)
        ++used;
    return std::string(reinterpret_cast<const char*>(bytes), used);
}

}  // namespace

void HandleRenamePet(CPlayer& player, PacketReader& packet) {
    u32 serial = 0;
    char name[kMaxPetNameChars + 1] = {};
    if (!packet.ReadLong(serial) || !packet.ReadFixedText(name, sizeof name, 30)) return;
    CItem* found = g_objectManager.FindNear(player, serial, kWindowReplyRadius);
    CMobile* pet = found ? found->AsMobile() : nullptr;
    if (!pet || !pet->IsPet() || !pet->IsPetOf(&player)) return;
    const std::string old = pet->GetRealName() ? pet->GetRealName() : "";
    // A name that is no name (the client's own check refuses it before it sends) changes
    // nothing.
    if (!SetMobileName(*pet, name)) return;
    char text[128];
    std::snprintf(text, sizeof text, "Pet %s renamed to %s.", old.c_str(), name);
    SendSystemMessage(player, text);
}

void HandleMenuChoice(CPlayer& player, PacketReader& packet) {
    u32 serial = 0;
    u16 menu = 0, index = 0, model = 0, hue = 0;
    if (!packet.ReadLong(serial) || !packet.ReadShort(menu) || !packet.ReadShort(index) ||
        !packet.ReadShort(model) || !packet.ReadShort(hue)) {
        return;
    }
    CItem* object = g_objectManager.FindNear(player, serial, kWindowReplyRadius);
    if (!object) return;
    SendReplyTrigger(object, kTriggerTypeSelected, player, menu, {index, model, hue});
}

void HandleHueChoice(CPlayer& player, PacketReader& packet) {
    u32 serial = 0;
    u16 first = 0, hue = 0;
    if (!packet.ReadLong(serial) || !packet.ReadShort(first) || !packet.ReadShort(hue)) return;
    CItem* object = g_objectManager.FindNear(player, serial, kWindowReplyRadius);
    if (!object) return;
    SendReplyTrigger(object, kTriggerHueSelected, player, first, {hue});
}

void HandleNameRequest(CPlayer& player, PacketReader& packet) {
    u32 serial = 0;
    if (!packet.ReadLong(serial)) return;
    BuildAndSendToPlayer<kNameAnswerLength>(
        player, [&](PacketWriter& w) { BuildNameAnswerPacket(w, player, serial); });
}

void HandleTextEntryReply(CPlayer& player, PacketReader& packet) {
    // A reply that stops more than one byte short of its three values is ignored, not read
    // past its end (which would close the connection). One missing only the third value's last
    // byte still answers, with an empty text and that byte as 0.
    constexpr size_t kFixedFields = 12;
    if (packet.Remaining() < kFixedFields - 1) return;
    u32 serial = 0, second = 0, third = 0;
    if (!packet.ReadLong(serial) || !packet.ReadLong(second)) return;
    if (packet.Remaining() < 4) {
        const u8* bytes = nullptr;
        if (!packet.ReadFixedBytes(bytes, 3)) return;
        third = u32(bytes[0]) << 24 | u32(bytes[1]) << 16 | u32(bytes[2]) << 8;
    } else if (!packet.ReadLong(third)) {
        return;
    }
    // The text runs to the end of the packet unless a 0 ends it first.
    const u8* rest = nullptr;
    const size_t length = packet.Remaining();
    if (!packet.ReadFixedBytes(rest, length)) return;
    const std::string text = TextUpToZero(rest, length);
    CItem* object = g_objectManager.FindBySerial(serial);
    if (!object) return;
    SendReplyTrigger(object, kTriggerTextEntry, player, static_cast<int>(second),
                     {static_cast<int>(third)}, text.c_str());
}

void HandleGumpTextEntry(CPlayer& player, PacketReader& packet) {
    u32 serial = 0;
    u16 first = 0, length = 0;
    u8 second = 0;
    const u8* bytes = nullptr;
    if (!packet.ReadLong(serial) || !packet.ReadShort(first) || !packet.ReadByte(second) ||
        !packet.ReadShort(length) || !packet.ReadFixedBytes(bytes, length)) {
        return;
    }
    const std::string text = TextUpToZero(bytes, length);
    CItem* object = g_objectManager.FindBySerial(serial);
    if (!object) return;
    SendReplyTrigger(object, kTriggerTextEntry, player, first, {second}, text.c_str());
}

void HandleGenericGumpReply(CPlayer& player, PacketReader& packet) {
    u32 serial = 0, gump = 0, button = 0;
    if (!packet.ReadLong(serial) || !packet.ReadLong(gump) || !packet.ReadLong(button)) return;
    CItem* object = g_objectManager.FindBySerial(serial);
    if (!object) return;
    CScriptList switches;
    CScriptList texts;
    // Every count is measured against what is left of the packet before anything is taken:
    // a reply that does not fit is dropped whole.
    u32 count = 0;
    if (!packet.ReadLong(count) || count > packet.Remaining() / 4) return;
    for (u32 i = 0; i < count; ++i) {
        u32 id = 0;
        if (!packet.ReadLong(id)) return;
        switches.Append(kTypeInt, ScriptListValue::Int(static_cast<s32>(id)));
    }
    if (!packet.ReadLong(count) || count > packet.Remaining() / 4) return;
    WChar text[kMaxGumpReplyTextChars + 1];
    CUStr wide;
    for (u32 i = 0; i < count; ++i) {
        u16 id = 0;
        u16 length = 0;
        if (!packet.ReadShort(id) || !packet.ReadShort(length) ||
            !ReadWideText(packet, length, text, kMaxGumpReplyTextChars)) {
            return;
        }
        wide.Assign(text);
        texts.Append(kTypeInt, ScriptListValue::Int(id));
        texts.Append(kTypeUString, ScriptListValue::Ptr(&wide));
    }
    const CScriptList* lists[] = {&switches, &texts};
    TriggerArgs args;
    args.value = static_cast<int>(gump);
    args.serial = player.GetSerial();
    const int ints[] = {static_cast<int>(button)};
    args.ints = ints;
    args.intCount = 1;
    args.lists = lists;
    args.listCount = 2;
    GetTriggerServices().SendTrigger(object, kTriggerGenericGump, args);
}

void HandleHelpRequest(CPlayer& player, PacketReader& packet) {
    u8 kind = 0;
    char text[kHelpTextWidth - 1] = {};  // at most 254 characters kept, and not used further
    if (!packet.ReadByte(kind) || !packet.ReadFixedText(text, sizeof text, kHelpTextWidth)) return;
    if (player.IsNonCombatant()) {
        SendSystemMessage(player, "You can not request help, sorry.");
        return;
    }
    AttachScript(&player, kHelpScriptClass, 1);
}
