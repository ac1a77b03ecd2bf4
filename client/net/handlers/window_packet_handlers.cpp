/*
 * Turns server packets that ask for a window into calls on the window hooks. Each handler reads
 * its whole packet into locals or a request structure, checks the reader once at the end, and only
 * then touches a window, so a short packet is refused without opening anything. That single check
 * relies on the reader remembering an earlier failure. Course maps, pins and paperdolls also need
 * their object in the client world, while a sign opens without one and the other windows take
 * their serials unchecked.
 */
#include "client/net/handlers/window_packet_handlers.h"

#include <string>

#include "client/net/link/client_link.h"
#include "client/net/object_window_hooks.h"
#include "client/net/packet_text.h"
#include "client/net/server_packet_dispatcher.h"
#include "client/world/journal/system_message.h"
#include "client/world/objects/client_world.h"
#include "core/packet_reader.h"

namespace {

constexpr u16 kFirstCourseGump = 5021;
// The client sends pin places less these offsets (the course window's margins).
constexpr int kPinOffsetX = 24, kPinOffsetY = 31;
constexpr size_t kPaperdollTextWidth = 60;

// Actions 1 to 5 are edits handed to the map item, 7 switches the edit mode and 8 reports a
// refusal. Values such as 0 and 6 fall through and do nothing.
enum PinAction : u8 { kPinClear = 5, kPinEditMode = 7, kPinEditDenied = 8 };

// Gives null both for an unknown serial and for an object that is no map item, so one null test
// covers both and the cast is only made on the right type.
CClientMapItem* FindMapItem(u32 serial) {
    CClientObject* o = TheClientWorld().FindBySerial(serial);
    return o != nullptr && o->IsMapItem() ? static_cast<CClientMapItem*>(o) : nullptr;
}

}  // namespace

void WindowPacketHandlers::Install(ServerPacketDispatcher& d) {
    static const HandlerRow<WindowPacketHandlers> kRows[] = {
        {0x7C, &WindowPacketHandlers::OnMenu},        {0x90, &WindowPacketHandlers::OnCourseMap},
        {0x56, &WindowPacketHandlers::OnCoursePin},   {0x95, &WindowPacketHandlers::OnHuePicker},
        {0xAB, &WindowPacketHandlers::OnStringQuery}, {0xB0, &WindowPacketHandlers::OnGenericGump},
        {0x88, &WindowPacketHandlers::OnPaperdoll},   {0x8B, &WindowPacketHandlers::OnSign},
    };
    InstallHandlerRows(d, *this, kRows);
}

void WindowPacketHandlers::OnMenu(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    ServerMenu menu;
    u8 titleLength = 0, count = 0;
    r.ReadLong(menu.object);
    r.ReadShort(menu.menuId);
    r.ReadByte(titleLength);
    menu.title = ReadCountedText(r, titleLength);
    r.ReadByte(count);
    // The count is a single byte, so a menu has at most 255 entries; with none, the text menu is
    // opened.
    menu.entries.resize(count);
    for (ServerMenu::Entry& e : menu.entries) {
        u8 textLength = 0;
        r.ReadShort(e.graphic);
        r.ReadShort(e.hue);
        r.ReadByte(textLength);
        e.text = ReadCountedText(r, textLength);
    }
    if (!r.Ok()) return link_.RefusePacket(r);
    // The first entry decides: a picture there makes a picture menu, whatever follows.
    if (!menu.entries.empty() && menu.entries.front().graphic != 0)
        TheObjectWindowHooks().OpenPictureMenu(menu);
    else
        TheObjectWindowHooks().OpenTextMenu(menu);
}

void WindowPacketHandlers::OnCourseMap(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u32 serial = 0;
    u16 gump = 0, values[6] = {};
    r.ReadLong(serial);
    r.ReadShort(gump);
    for (u16& v : values)
        r.ReadShort(v);
    if (!r.Ok()) return link_.RefusePacket(r);
    // The six values go to the window in packet order. A gump id below the first course gump is
    // ignored, not refused.
    if (gump < kFirstCourseGump || FindMapItem(serial) == nullptr) return;
    TheObjectWindowHooks().OpenCourseMap(serial, gump, values);
}

// A pin packet only acts on a map whose course window is already open. The pin byte selects a pin
// for the edits but is an on/off value for the edit mode, where only 1 means on.
void WindowPacketHandlers::OnCoursePin(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u32 serial = 0;
    u8 action = 0, pin = 0;
    u16 x = 0, y = 0;
    r.ReadLong(serial);
    r.ReadByte(action);
    r.ReadByte(pin);
    r.ReadShort(x);
    r.ReadShort(y);
    if (!r.Ok()) return link_.RefusePacket(r);
    ObjectWindowHooks& windows = TheObjectWindowHooks();
    CClientMapItem* map = FindMapItem(serial);
    if (map == nullptr || !windows.CourseMapOpen(serial)) return;
    if (action >= 1 && action <= kPinClear) {
        // Adding the offsets turns a sent place of 100, 50 into 124, 81. The pins are redrawn only
        // when the map item reports true for the edit.
        if (map->EditPins(action, pin, x + kPinOffsetX, y + kPinOffsetY))
            windows.RedrawCoursePins(serial);
    } else if (action == kPinEditMode) {
        windows.SetCourseEditMode(serial, pin == 1);
    } else if (action == kPinEditDenied) {
        ShowSystemMessage(0, 3, "Request to edit denied.");
    }
}

void WindowPacketHandlers::OnHuePicker(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u32 serial = 0;
    u16 value = 0, graphic = 0;
    r.ReadLong(serial);
    r.ReadShort(value);
    r.ReadShort(graphic);
    if (!r.Ok()) return link_.RefusePacket(r);
    TheObjectWindowHooks().OpenHuePicker(serial, value, graphic);
}

void WindowPacketHandlers::OnStringQuery(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    TextQuery q;
    r.ReadLong(q.serial);
    r.ReadShort(q.id);
    // The prompt sits in the middle of the packet, so its length decides where the fields after it
    // begin; the reads must stay in this order.
    q.prompt = ReadShortCountedText(r);
    r.ReadByte(q.first);
    r.ReadByte(q.second);
    r.ReadLong(q.value);
    q.description = ReadShortCountedText(r);
    if (!r.Ok()) return link_.RefusePacket(r);
    TheObjectWindowHooks().OpenTextQuery(q);
}

void WindowPacketHandlers::OnGenericGump(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    ServerGumpRequest g;
    u32 x = 0, y = 0;
    u16 count = 0;
    r.ReadLong(g.serial);
    r.ReadLong(g.gumpId);
    r.ReadLong(x);
    r.ReadLong(y);
    // Positions travel as unsigned 32-bit numbers but may be negative: 0xFFFFFFF6 becomes -10.
    g.x = s32(x);
    g.y = s32(y);
    g.layout = ReadShortCountedText(r);
    r.ReadShort(count);
    // A line or a count the packet cannot hold fails the read before anything is made.
    for (int i = 0; i < count && r.Ok(); ++i) {
        u16 characters = 0;
        const u8* at = nullptr;
        r.ReadShort(characters);
        // The length counts characters of two bytes each, so 5 characters need 10 bytes. A failed
        // read leaves the loop with the reader failed, and the check below refuses the whole gump.
        if (!r.ReadFixedBytes(at, size_t(characters) * 2)) break;
        std::u16string line(characters, u'\0');
        // Characters arrive high byte first: 0x04 then 0x10 gives 0x0410.
        for (size_t c = 0; c < characters; ++c)
            line[c] = char16_t(at[2 * c] << 8 | at[2 * c + 1]);
        g.lines.push_back(std::move(line));
    }
    if (!r.Ok()) return link_.RefusePacket(r);
    TheObjectWindowHooks().OpenServerGump(g);
}

void WindowPacketHandlers::OnPaperdoll(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u32 serial = 0;
    char text[kPaperdollTextWidth + 1] = {};
    u8 flag = 0;
    r.ReadLong(serial);
    r.ReadFixedText(text, sizeof text, kPaperdollTextWidth);
    r.ReadByte(flag);
    if (!r.Ok()) return link_.RefusePacket(r);
    const CClientObject* o = TheClientWorld().FindBySerial(serial);
    if (o == nullptr || !o->IsMobile()) return;
    ObjectWindowHooks& windows = TheObjectWindowHooks();
    // An open paperdoll is brought up first, and only when that fails is a new one made. The text
    // and flag of this packet are therefore used only for a new window.
    if (!windows.RaisePaperdoll(serial)) windows.OpenPaperdoll(serial, o->IsPlayer(), text, flag);
}

void WindowPacketHandlers::OnSign(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u32 serial = 0;
    u16 art = 0;
    r.ReadLong(serial);
    r.ReadShort(art);
    const std::string title = ReadShortCountedText(r);
    const std::string text = ReadShortCountedText(r);
    if (!r.Ok()) return link_.RefusePacket(r);
    // A sign names its object when the client knows it, and then only one sign per object;
    // a sign of an unknown serial opens on its own.
    ObjectWindowHooks& windows = TheObjectWindowHooks();
    // Serial 0 stands for no object and skips the test for an open sign, so repeated signs of an
    // unknown serial each open a window.
    const u32 object = TheClientWorld().FindBySerial(serial) != nullptr ? serial : 0;
    if (object != 0 && windows.SignWindowOpen(object)) return;
    windows.OpenSign(object, art, title, text);
}
