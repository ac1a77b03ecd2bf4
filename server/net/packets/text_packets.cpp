/*
 * Turns speech, prompts, notices, menus, cursors and gumps into packets, one per call, through the
 * caller's writer. A builder begins the packet with its id, appends the fields in wire order and
 * ends in FinishPacket, whose answer it returns. Texts are measured and cut before their length is
 * written, so that the length field agrees with the bytes after it. Notices and gump layouts are
 * first assembled in a string, because their size must be known, and may be refused, before the
 * packet is begun. Only the name answer looks an object up in the world.
 */
#include "server/net/packets/text_packets.h"

#include <cstdio>
#include <cstring>

#include "server/net/packets/packet_build.h"
#include "server/world/players/player.h"
#include "server/world/objects/object_manager.h"

namespace {

constexpr size_t kNameField = 30;
constexpr int kNameAnswerRange = 18;

// A null text counts as length 0, and strnlen reads at most cap bytes of a longer one.
size_t CappedLength(const char* text, size_t cap) {
    return text ? strnlen(text, cap) : 0;
}

// A text's length + 1 (u16) and the text with its terminator.
void AppendCountedText(PacketWriter& w, const char* text) {
    // The cap leaves room for the terminator in the 16-bit count: 65,534 + 1 is 65,535, while one
    // more would wrap to 0. The text "ab" is sent with count 3.
    const size_t length = CappedLength(text, 0xFFFE);
    w.AppendShort(static_cast<u16>(length + 1));
    w.AppendBytes(text, length);
    w.AppendByte(0);
}

void AppendMessageHeader(PacketWriter& w, u8 id, u32 serial, int graphic, int type, int hue,
                         int font) {
    // True marks a packet of variable length, which has two length bytes after its id. Header and
    // name field make up the 44 bytes in kMaxTextMessageLength: 3 + 4 + 2 + 1 + 2 + 2 + 30.
    w.Begin(id, true);
    w.AppendLong(serial);
    w.AppendShort(FieldWord(graphic));
    w.AppendByte(static_cast<u8>(type));
    w.AppendShort(FieldWord(hue));
    w.AppendShort(FieldWord(font));
}

void AppendMessageText(PacketWriter& w, const char* text) {
    w.AppendBytes(text, CappedLength(text, kMaxTextMessageChars));
    w.AppendByte(0);
}

}  // namespace

bool SpeaksAsGameMaster(const CBaseObject* speaker) {
    const CItem* item = speaker ? speaker->AsItem() : nullptr;
    // The check must come before the cast below, which is valid only for an item that really is a
    // player.
    if (!item || !item->IsPlayer()) return false;
    return static_cast<const CPlayer*>(item)->IsGameMasterInGmBody();
}

std::string SpeakerNameField(const CBaseObject* speaker, bool gameMasterInGmBody) {
    const CItem* item = speaker ? speaker->AsItem() : nullptr;
    if (!item || !(item->IsPlayer() || item->IsNPC())) return {};
    std::string name = item->GetRealName();
    if (item->IsPlayer() && gameMasterInGmBody) name = "GM " + name;
    // The cut comes after the prefix, so "GM " uses up 3 of the 30 bytes: a 28-character name
    // becomes 31 and loses its last character.
    if (name.size() > kNameField) name.resize(kNameField);
    return name;
}

bool BuildTextMessagePacket(PacketWriter& w, const CBaseObject* speaker, int type, const char* text,
                            int hue, int font, bool gameMasterInGmBody) {
    const CItem* item = speaker ? speaker->AsItem() : nullptr;
    // Serial and graphic fall back separately: a speaker that is not an item has the all-ones
    // serial but still sends its own type as graphic.
    const u32 serial = item ? item->GetSerial() : 0xFFFFFFFFu;
    const int graphic = speaker ? speaker->GetType() : 0xFFFF;
    const std::string name = SpeakerNameField(speaker, gameMasterInGmBody);
    AppendMessageHeader(w, 0x1C, serial, graphic, type, hue, font);
    w.AppendFixedText(name.c_str(), kNameField);
    AppendMessageText(w, text);
    return FinishPacket(w, 0x1C);
}

bool BuildTextMessageFromPacket(PacketWriter& w, u32 serial, int graphic, const char* name,
                                int type, const char* text, int hue, int font) {
    AppendMessageHeader(w, 0x1C, serial, graphic, type, hue, font);
    w.AppendFixedText(name, kNameField);
    AppendMessageText(w, text);
    return FinishPacket(w, 0x1C);
}

bool BuildStringQueryPacket(PacketWriter& w, u32 serial, int id, const char* prompt, int a, int b,
                            u32 c, const char* defaultText) {
    w.Begin(0xAB, true);
    w.AppendLong(serial);
    w.AppendShort(FieldWord(id));
    AppendCountedText(w, prompt);
    w.AppendByte(static_cast<u8>(a));
    w.AppendByte(static_cast<u8>(b));
    w.AppendLong(c);
    AppendCountedText(w, defaultText);
    return FinishPacket(w, 0xAB);
}

bool BuildTextEntryPacket(PacketWriter& w, u32 serial, u32 a, u32 b, const char* prompt) {
    w.Begin(0x9A, true);
    w.AppendLong(serial);
    w.AppendLong(a);
    w.AppendLong(b);
    w.AppendCText(prompt);
    return FinishPacket(w, 0x9A);
}

bool BuildWebBrowsePacket(PacketWriter& w, const char* url) {
    w.Begin(0xA5, true);
    w.AppendCText(url);
    return FinishPacket(w, 0xA5);
}

std::string NoticeText(const std::string& lines) {
    std::string text;
    std::string line;
    bool ended = false;
    // Closes the current line and clears it for the next. For example, "Hi\r\n\nBye" gives "Hi ",
    // then a carriage return for the empty line, then "Bye ".
    auto endLine = [&] {
        if (line.empty()) {
            text += '\r';
        } else {
            text += line;
            text += ' ';
        }
        line.clear();
    };
    for (size_t i = 0; i < lines.size() && !ended; ++i) {
        const char ch = lines[i];
        // The cast is needed because char may be signed, and the byte 0xFF would then compare as
        // -1. Text gathered before that byte is still kept as a last line.
        if (static_cast<u8>(ch) == 0xFF) {
            ended = true;
        } else if (ch == '\n') {
            endLine();
        } else if (ch != '\r') {
            line += ch;
        }
    }
    // A last line without its line feed still counts.
    if (!line.empty()) endLine();
    return text;
}

bool BuildNoticePacket(PacketWriter& w, int type, int number, const std::string* fileBytes) {
    std::string text;
    if (type == kNoticeUpdate) {
        // The caller's number is ignored for an update; the number comes from the file or stays 0.
        number = 0;
        if (!fileBytes) {
            text = "MISSING UPDATE";
        } else {
            // Without a line feed the whole file is the first line and the text stays empty. With
            // "57\nHello\n" the number is 57 and the text "Hello ".
            const size_t firstEnd = fileBytes->find('\n');
            const std::string first = fileBytes->substr(0, firstEnd);
            if (std::sscanf(first.c_str(), "%d", &number) != 1) number = 0;
            if (firstEnd != std::string::npos) text = NoticeText(fileBytes->substr(firstEnd + 1));
        }
    } else if (fileBytes) {
        text = NoticeText(*fileBytes);
    }
    // The size must fit the 16-bit field, and is tested before the writer is touched. Ten bytes
    // precede the text, so one of 65,526 to 65,535 bytes passes here and is stopped by
    // FinishPacket.
    if (text.size() > 0xFFFF) return RefusePacket(0xA6, "notice text over 65535 bytes");
    w.Begin(0xA6, true);
    w.AppendByte(static_cast<u8>(type));
    w.AppendLong(static_cast<u32>(number));
    w.AppendShort(static_cast<u16>(text.size()));
    w.AppendBytes(text.data(), text.size());
    return FinishPacket(w, 0xA6);
}

int MenuItemTextLength(const char* text) {
    if (!text) return 0;
    const size_t length = strnlen(text, 255);
    // An empty but non-null text counts as 1, which keeps it distinct from a null text with its
    // length of 0.
    return length == 0 ? 1 : static_cast<int>(length);
}

bool BuildMenuPacket(PacketWriter& w, u32 serial, int menuId, const char* title,
                     const std::vector<MenuEntry>& entries) {
    const size_t titleLength = CappedLength(title, 255);
    // The count is sent as one byte, so entries after the 255th are dropped.
    const size_t count = entries.size() > 255 ? 255 : entries.size();
    w.Begin(0x7C, true);
    w.AppendLong(serial);
    w.AppendShort(FieldWord(menuId));
    w.AppendByte(static_cast<u8>(titleLength));
    w.AppendBytes(title, titleLength);
    w.AppendByte(static_cast<u8>(count));
    for (size_t i = 0; i < count; ++i) {
        const MenuEntry& e = entries[i];
        const int length = MenuItemTextLength(e.text);
        w.AppendShort(e.graphic);
        w.AppendShort(e.hue);
        w.AppendByte(static_cast<u8>(length));
        // An empty text sends its terminator as its one byte.
        if (length > 0) w.AppendFixedText(e.text, static_cast<size_t>(length));
    }
    return FinishPacket(w, 0x7C);
}

bool BuildTargetCursorPacket(PacketWriter& w, int kind, u32 id, int flag) {
    w.Begin(0x6C, false);
    w.AppendByte(static_cast<u8>(kind));
    w.AppendLong(id);
    w.AppendByte(static_cast<u8>(flag));
    // Unused here but part of the fixed size: 1 + 1 + 4 + 1 + 12 = 19 bytes.
    w.AppendZeros(12);
    return FinishPacket(w, 0x6C);
}

bool BuildMultiTargetPacket(PacketWriter& w, u32 serial, const int (&values)[4]) {
    w.Begin(0x99, false);
    w.AppendByte(1);
    w.AppendLong(serial);
    w.AppendZeros(12);
    for (int v : values)
        w.AppendShort(FieldWord(v));
    return FinishPacket(w, 0x99);
}

namespace {
constexpr size_t kObjectListValuesPerObject = 5;
}  // namespace

bool BuildObjectListTargetPacket(PacketWriter& w, u32 serial, int a, int b, int c,
                                 const std::vector<int>& list) {
    w.Begin(0xB4, true);
    w.AppendByte(1);
    w.AppendLong(serial);
    w.AppendShort(FieldWord(a));
    w.AppendShort(FieldWord(b));
    w.AppendShort(FieldWord(c));
    // The list must hold whole groups of five: ten values give a count of 2, and the loop below
    // writes each value whatever the count says.
    w.AppendShort(FieldWord(static_cast<int>(list.size() / kObjectListValuesPerObject)));
    for (int v : list)
        w.AppendShort(FieldWord(v));
    return FinishPacket(w, 0xB4);
}

bool BuildHuePickerPacket(PacketWriter& w, u32 serial, int id, int graphic) {
    w.Begin(0x95, false);
    w.AppendLong(serial);
    w.AppendShort(FieldWord(id));
    w.AppendShort(FieldWord(graphic));
    return FinishPacket(w, 0x95);
}

bool BuildGenericGumpPacket(PacketWriter& w, u32 serial, u32 a, u32 b, u32 c,
                            const std::vector<GumpEntry>& layout,
                            const std::vector<GumpEntry>& texts) {
    std::string joined;
    for (const GumpEntry& e : layout) {
        // Other kinds add nothing to the layout, unlike in the text list below, where each entry
        // keeps its place.
        if (e.kind != GumpEntry::Kind::kNarrow) continue;
        joined += e.narrow;
        // Reaching the limit already fails because the terminator needs a byte: 16,383 characters
        // pass, 16,384 do not. The writer has not been begun yet.
        if (joined.size() >= kMaxGumpLayoutBytes)
            return RefusePacket(0xB0, "gump layout over 16384 bytes");
    }
    w.Begin(0xB0, true);
    w.AppendLong(serial);
    w.AppendLong(a);
    w.AppendLong(b);
    w.AppendLong(c);
    w.AppendShort(static_cast<u16>(joined.size() + 1));
    w.AppendCText(joined.c_str());
    w.AppendShort(FieldWord(static_cast<int>(texts.size())));
    for (const GumpEntry& e : texts) {
        if (e.kind == GumpEntry::Kind::kWide) {
            w.AppendShort(FieldWord(static_cast<int>(e.wide.size())));
            for (char16_t unit : e.wide)
                w.AppendShort(static_cast<u16>(unit));
        } else if (e.kind == GumpEntry::Kind::kNarrow) {
            w.AppendShort(FieldWord(static_cast<int>(e.narrow.size())));
            // Going through u8 prevents sign extension: the byte 0xE9 becomes 0x00E9, not 0xFFE9.
            for (char ch : e.narrow)
                w.AppendShort(static_cast<u8>(ch));
        } else {
            // An entry of another kind is sent as an empty text, so the count above stays true and
            // later texts keep their index.
            w.AppendShort(0);
        }
        // Once the writer has failed the packet cannot be sent, so the remaining texts are
        // skipped.
        if (!w.Ok()) break;
    }
    return FinishPacket(w, 0xB0);
}

bool BuildNameAnswerPacket(PacketWriter& w, const CPlayer& player, u32 serial) {
    CItem* found = g_objectManager.FindNear(player, serial, kNameAnswerRange);
    // Nothing found and a found object that is no mobile both end as null, and the asked serial is
    // answered either way.
    const CMobile* mobile = found ? found->AsMobile() : nullptr;
    w.Begin(0x98, true);
    w.AppendLong(serial);
    w.AppendFixedText(mobile ? mobile->GetRealName() : nullptr, kNameField);
    return FinishPacket(w, 0x98);
}

bool BuildSignGumpPacket(PacketWriter& w, u32 serial, int gump, const char* text1,
                         const char* text2) {
    w.Begin(0x8B, true);
    w.AppendLong(serial);
    w.AppendShort(FieldWord(gump));
    AppendCountedText(w, text1);
    AppendCountedText(w, text2);
    return FinishPacket(w, 0x8B);
}

bool BuildSequencePacket(PacketWriter& w, int value) {
    return BuildOneBytePacket(w, 0x7B, value);
}

bool BuildGmRequestPacket(PacketWriter& w, int a, int b, u32 serial, const char* name,
                          const char* field, const char* text) {
    // Fixed length, so the three texts fill fields of set width: 1 + 1 + 1 + 4 + 31 + 15 + 256 =
    // 309 bytes.
    w.Begin(0x9C, false);
    w.AppendByte(static_cast<u8>(a));
    w.AppendByte(static_cast<u8>(b));
    w.AppendLong(serial);
    w.AppendFixedText(name, 31);
    w.AppendFixedText(field, 15);
    w.AppendFixedText(text, 256);
    return FinishPacket(w, 0x9C);
}
