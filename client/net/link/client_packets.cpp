/*
 * Turns typed arguments into packets by starting the caller's writer with an id and appending the
 * fields one after another. The order and width of the appends are the wire layout, so swapping
 * two lines or changing an append's size changes the packet. Packets that open with a 32-bit value
 * mostly go through SerialPacket, which also starts the writer, so its callers must not start it
 * again. No state is kept between calls, and nothing is sent or reported from here. Where a list
 * or text has a count in front, the count is taken after any cut, so it matches what follows.
 */
#include "client/net/link/client_packets.h"

#include "client/net/link/client_connection.h"
#include "core/packet_writer.h"
#include "core/protocol/packet_table.h"

namespace {

// Opens the create-character, play-character and status-request packets.
constexpr u32 kLoginMarker = 0xEDEDEDEDu;

// Passes a plain C string, so the text ends at its first zero even if the std::string goes on.
void Text(PacketWriter& w, const std::string& text, size_t width) {
    w.AppendFixedText(text.c_str(), width);
}

// A text with its zero, its length (zero included) written first in one byte.
void ByteCountedText(PacketWriter& w, const std::string& text) {
    // 254 characters and the zero make 255, the most one byte can count. "abc" is written as 4,
    // the three letters and a zero; an empty text as 1 and a zero.
    const std::string cut = text.substr(0, 254);
    w.AppendByte(u8(cut.size() + 1));
    w.AppendCText(cut.c_str());
}

}  // namespace

// The fixed or variable form is looked up here, so builders give the id alone and cannot disagree
// with the length table.
void BeginClientPacket(PacketWriter& w, u8 id) {
    w.Begin(id, ClientPacketIsVariable(id));
}

void BuildAccountLoginPacket(PacketWriter& w, const std::string& account,
                             const std::string& password, u8 loginKey) {
    BeginClientPacket(w, 0x80);
    Text(w, account, 30);
    Text(w, password, 30);
    w.AppendByte(loginKey);
}

void BuildSelectServerPacket(PacketWriter& w, u16 serverIndex) {
    BeginClientPacket(w, 0xA0);
    w.AppendShort(serverIndex);
}

void BuildGameLoginPacket(PacketWriter& w, u32 key, const std::string& account,
                          const std::string& password) {
    BeginClientPacket(w, 0x91);
    w.AppendLong(key);
    Text(w, account, 30);
    Text(w, password, 30);
}

void BuildHardwareProfilePacket(PacketWriter& w, const u8* profileRecord) {
    BeginClientPacket(w, 0xA4);
    // The writer has already put the id, so the record's first byte is skipped. The table length
    // counts the id too: 149 there means 148 bytes copied from offset 1, and the record must be
    // that long.
    w.AppendBytes(profileRecord + 1, ClientPacketLengthTable(0xA4) - 1);
}

void BuildCreateCharacterPacket(PacketWriter& w, const CreateCharacterRequest& r) {
    BeginClientPacket(w, 0x00);
    w.AppendLong(kLoginMarker);
    w.AppendShort(0xFFFF);  // no position: the server's start location
    w.AppendShort(0xFFFF);
    w.AppendByte(0);
    Text(w, r.name, 30);
    Text(w, r.password, 30);
    w.AppendByte(r.sex);
    w.AppendByte(r.strength);
    w.AppendByte(r.dexterity);
    w.AppendByte(r.intelligence);
    // Each skill is followed at once by its value: skill 0, value 0, skill 1, value 1 and so on,
    // not three skills and then three values.
    for (int i = 0; i < 3; ++i) {
        w.AppendByte(r.skills[i]);
        w.AppendByte(r.skillValues[i]);
    }
    w.AppendShort(r.skinHue);
    w.AppendShort(r.hairStyle);
    w.AppendShort(r.hairHue);
    w.AppendShort(r.beardStyle);
    w.AppendShort(r.beardHue);
    w.AppendByte(r.serverByte);
    w.AppendByte(r.startCity);
    w.AppendLong(r.slot);
    w.AppendLong(ClientConnection::kOwnAddress);
}

void BuildPlayCharacterPacket(PacketWriter& w, const std::string& name, const std::string& password,
                              u32 slot) {
    BeginClientPacket(w, 0x5D);
    w.AppendLong(kLoginMarker);
    Text(w, name, 30);
    Text(w, password, 30);
    w.AppendLong(slot);
    w.AppendLong(ClientConnection::kOwnAddress);
}

void BuildDeleteCharacterPacket(PacketWriter& w, const std::string& password, u32 slot) {
    BeginClientPacket(w, 0x83);
    Text(w, password, 30);
    w.AppendLong(slot);
    w.AppendLong(ClientConnection::kOwnAddress);
}

void BuildChangePasswordPacket(PacketWriter& w, const std::string& first, const std::string& second,
                               u32 slot) {
    BeginClientPacket(w, 0x84);
    Text(w, first, 30);
    Text(w, second, 30);
    w.AppendLong(slot);
    w.AppendLong(ClientConnection::kOwnAddress);
}

void BuildDisconnectPacket(PacketWriter& w) {
    BeginClientPacket(w, 0x01);
    w.AppendLong(0xFFFFFFFFu);
}

void BuildTipRequestPacket(PacketWriter& w, u16 tip, u8 direction) {
    BeginClientPacket(w, 0xA7);
    w.AppendShort(tip);
    w.AppendByte(direction);
}

void BuildWalkRequestPacket(PacketWriter& w, u8 direction, u8 sequence) {
    BeginClientPacket(w, 0x02);
    w.AppendByte(direction);
    w.AppendByte(sequence);
}

void BuildResyncRequestPacket(PacketWriter& w) {
    BeginClientPacket(w, 0x22);
    w.AppendByte(0);
    w.AppendByte(0);
}

// The [3] in the parameter is only a pointer to the compiler, so the caller must see to it that
// three bytes can be read.
void BuildWarModeRequestPacket(PacketWriter& w, u8 warMode, const u8 echoed[3]) {
    BeginClientPacket(w, 0x72);
    w.AppendByte(warMode);
    w.AppendBytes(echoed, 3);
}

void BuildDeathMenuChoicePacket(PacketWriter& w, u8 choice) {
    BeginClientPacket(w, 0x2C);
    w.AppendByte(choice);
}

void BuildPingPacket(PacketWriter& w) {
    BeginClientPacket(w, 0x73);
    w.AppendByte(0);
}

namespace {
// Starts the packet and puts a 32-bit value straight after the id. Callers with more fields go on
// appending to the same writer.
void SerialPacket(PacketWriter& w, u8 id, u32 serial) {
    BeginClientPacket(w, id);
    w.AppendLong(serial);
}
}  // namespace

void BuildUseObjectPacket(PacketWriter& w, u32 serial) {
    SerialPacket(w, 0x06, serial);
}

void BuildLookAtPacket(PacketWriter& w, u32 serial) {
    SerialPacket(w, 0x09, serial);
}

void BuildAttackRequestPacket(PacketWriter& w, u32 serial) {
    SerialPacket(w, 0x05, serial);
}

void BuildPickUpItemPacket(PacketWriter& w, u32 serial, u16 amount) {
    SerialPacket(w, 0x07, serial);
    w.AppendShort(amount);
}

void BuildDropItemPacket(PacketWriter& w, u32 item, u16 x, u16 y, u8 z, u32 target) {
    SerialPacket(w, 0x08, item);
    w.AppendShort(x);
    w.AppendShort(y);
    w.AppendByte(z);
    w.AppendLong(target);
}

void BuildWearItemPacket(PacketWriter& w, u32 item, u8 layer, u32 mobile) {
    SerialPacket(w, 0x13, item);
    w.AppendByte(layer);
    w.AppendLong(mobile);
}

void BuildStatusRequestPacket(PacketWriter& w, u8 type, u32 serial) {
    // The marker takes the place where other packets carry the serial; the real serial comes after
    // the type byte.
    SerialPacket(w, 0x34, kLoginMarker);
    w.AppendByte(type);
    w.AppendLong(serial);
}

void BuildTargetResponsePacket(PacketWriter& w, const TargetResponse& r) {
    BeginClientPacket(w, 0x6C);
    w.AppendByte(r.kind);
    w.AppendLong(r.cursorId);
    w.AppendByte(r.cursorFlag);
    w.AppendLong(r.serial);
    w.AppendShort(r.x);
    w.AppendShort(r.y);
    w.AppendShort(r.z);
    w.AppendShort(r.graphic);
}

// Only the cursor's own id and flag are given back. Kind, serial, z and graphic keep their zero
// defaults, and x and y are both 0xFFFF instead of a position.
TargetResponse CancelTarget(u32 cursorId, u8 cursorFlag) {
    TargetResponse r;
    r.cursorId = cursorId;
    r.cursorFlag = cursorFlag;
    r.x = r.y = 0xFFFF;
    return r;
}

void BuildRenamePacket(PacketWriter& w, u32 serial, const std::string& name) {
    SerialPacket(w, 0x75, serial);
    Text(w, name, 30);
}

void BuildNameRequestPacket(PacketWriter& w, u32 serial) {
    SerialPacket(w, 0x98, serial);
}

void BuildHueChoicePacket(PacketWriter& w, u32 serial, u16 echoed, u16 hue) {
    SerialPacket(w, 0x95, serial);
    w.AppendShort(echoed);
    w.AppendShort(hue);
}

void BuildSpeechPacket(PacketWriter& w, u8 mode, u16 hue, u16 font, const std::string& text) {
    BeginClientPacket(w, 0x03);
    w.AppendByte(mode);
    w.AppendShort(hue);
    w.AppendShort(font);
    w.AppendCText(text.c_str());
}

void BuildUnicodeSpeechPacket(PacketWriter& w, u8 mode, u16 hue, u16 font, u32 language,
                              const std::u16string& text) {
    BeginClientPacket(w, 0xAD);
    w.AppendByte(mode);
    w.AppendShort(hue);
    w.AppendShort(font);
    w.AppendLong(language);
    // Units are copied one by one, so a character outside the 16-bit range goes as its two
    // surrogates. "Hi" becomes 00 48 00 69 00 00.
    for (char16_t unit : text)
        w.AppendShort(u16(unit));
    w.AppendShort(0);
}

void BuildChatOpenPacket(PacketWriter& w, const std::u16string& name) {
    constexpr size_t kNameUnits = 30;
    BeginClientPacket(w, 0xB5);
    w.AppendByte(0);
    // All 30 units are written whatever the name's length, so the packet's size never changes. The
    // extra 0 unit after them ends even a name that fills the field.
    for (size_t i = 0; i < kNameUnits; ++i)
        w.AppendShort(i < name.size() ? u16(name[i]) : 0);
    w.AppendShort(0);
}

void BuildChatCommandPacket(PacketWriter& w, const std::u16string& text) {
    BeginClientPacket(w, 0xB3);
    for (char16_t unit : text)
        w.AppendShort(u16(unit));
    w.AppendShort(0);
}

void BuildProfileRequestPacket(PacketWriter& w, u32 serial) {
    BeginClientPacket(w, 0xB8);
    // This byte tells the two forms of the packet apart: 0 here, 1 in BuildProfileUpdatePacket.
    w.AppendByte(0);
    w.AppendLong(serial);
}

void BuildProfileUpdatePacket(PacketWriter& w, u32 serial, u16 ownFlag,
                              const std::u16string& text) {
    BeginClientPacket(w, 0xB8);
    w.AppendByte(1);
    w.AppendLong(serial);
    w.AppendShort(ownFlag);
    // Counts 16-bit units, not bytes, and marks the text's end since no zero follows. Two bytes
    // hold it for texts of up to 65535 units.
    w.AppendShort(u16(text.size()));
    for (char16_t unit : text)
        w.AppendShort(u16(unit));
}

void BuildTextCommandPacket(PacketWriter& w, u8 type, const std::string& text) {
    BeginClientPacket(w, 0x12);
    w.AppendByte(type);
    w.AppendCText(text.c_str());
}

void BuildHelpRequestPacket(PacketWriter& w, const std::string& text) {
    BeginClientPacket(w, 0x9B);
    w.AppendByte(0);
    // The field is filled to 256 bytes even for a short or empty text.
    Text(w, text, 256);
}

void BuildPromptAnswerPacket(PacketWriter& w, u32 serial, u32 id, u32 type,
                             const std::string& text) {
    BeginClientPacket(w, 0x9A);
    w.AppendLong(serial);
    w.AppendLong(id);
    w.AppendLong(type);
    w.AppendCText(text.c_str());
}

void BuildTextEntryReplyPacket(PacketWriter& w, u32 serial, u16 entryId, u8 button,
                               const std::string& text) {
    BeginClientPacket(w, 0xAC);
    w.AppendLong(serial);
    w.AppendShort(entryId);
    w.AppendByte(button);
    // The count includes the zero written by the next append: "abc" gives 4, an empty text 1.
    w.AppendShort(u16(text.size() + 1));
    w.AppendCText(text.c_str());
}

void BuildBuyItemsPacket(PacketWriter& w, u32 vendor, const std::vector<BoughtEntry>& bill) {
    BeginClientPacket(w, 0x3B);
    w.AppendLong(vendor);
    w.AppendByte(2);
    // No entry count is written. Each entry takes 7 bytes, so the number follows from the packet's
    // length: two entries add 14. An empty bill leaves only the vendor and the byte before the
    // list.
    for (const BoughtEntry& e : bill) {
        w.AppendByte(e.layer);
        w.AppendLong(e.serial);
        w.AppendShort(e.amount);
    }
}

void BuildSellItemsPacket(PacketWriter& w, u32 vendor, const std::vector<SoldEntry>& list) {
    BeginClientPacket(w, 0x9F);
    w.AppendLong(vendor);
    // Unlike the buy packet, this one states its number of entries, each 6 bytes long.
    w.AppendShort(u16(list.size()));
    for (const SoldEntry& e : list) {
        w.AppendLong(e.serial);
        w.AppendShort(e.amount);
    }
}

void BuildTradeActionPacket(PacketWriter& w, u8 action, u32 container, u32 value) {
    BeginClientPacket(w, 0x6F);
    w.AppendByte(action);
    w.AppendLong(container);
    w.AppendLong(value);
    // The last five bytes are zero for every action.
    w.AppendLong(0);
    w.AppendByte(0);
}

void BuildMenuChoicePacket(PacketWriter& w, u32 serial, u16 menu, u16 index, u16 graphic, u16 hue) {
    SerialPacket(w, 0x7D, serial);
    w.AppendShort(menu);
    w.AppendShort(index);
    w.AppendShort(graphic);
    w.AppendShort(hue);
}

void BuildOptionListsPacket(PacketWriter& w, u8 type, const std::vector<OptionListEntry>& entries) {
    BeginClientPacket(w, 0x69);
    w.AppendByte(type);
    // Type 0 ends here, and any entries passed with it are ignored.
    if (type == 0) {
        w.AppendByte(0);
        return;
    }
    // The count is one byte, so of 300 entries the first 255 are sent and the rest left out.
    const size_t count = entries.size() < 255 ? entries.size() : 255;
    w.AppendByte(u8(count));
    for (size_t i = 0; i < count; ++i) {
        // 29 characters and the zero keep a name within 30 bytes.
        w.AppendCText(entries[i].name.substr(0, 29).c_str());
        w.AppendLong(entries[i].id);
    }
}

void BuildGenericGumpReplyPacket(PacketWriter& w, u32 serial, u32 gumpId, u32 button,
                                 const std::vector<u32>& switches,
                                 const std::vector<std::pair<u16, std::u16string>>& entries) {
    constexpr size_t kEntryLimit = 239;
    SerialPacket(w, 0xB1, serial);
    w.AppendLong(gumpId);
    w.AppendLong(button);
    // Both list counts are written even when zero; without this one the reader could not tell
    // where the switches end and the entries begin.
    w.AppendLong(u32(switches.size()));
    for (u32 id : switches)
        w.AppendLong(id);
    w.AppendLong(u32(entries.size()));
    for (const auto& [id, text] : entries) {
        // One value serves as both count and loop limit, so they cannot differ. A text of 300
        // units is sent as count 239 and 478 bytes.
        const size_t n = text.size() < kEntryLimit ? text.size() : kEntryLimit;
        w.AppendShort(id);
        w.AppendShort(u16(n));
        for (size_t i = 0; i < n; ++i)
            w.AppendShort(u16(text[i]));
    }
}

void BuildBookHeaderPacket(PacketWriter& w, u32 book, const std::string& title,
                           const std::string& author) {
    SerialPacket(w, 0x93, book);
    w.AppendByte(0);
    w.AppendShort(0);
    Text(w, title, 60);
    Text(w, author, 30);
}

void BuildBookPageRequestPacket(PacketWriter& w, u32 book, u16 page) {
    SerialPacket(w, 0x66, book);
    w.AppendShort(1);
    w.AppendShort(page);
    // Stands where BuildBookPagePacket writes its line count. No lines follow, and this value is
    // what sets a page request apart from page contents under the same id.
    w.AppendShort(0xFFFF);
}

void BuildBookPagePacket(PacketWriter& w, u32 book, u16 page,
                         const std::vector<std::string>& lines) {
    SerialPacket(w, 0x66, book);
    w.AppendShort(1);
    w.AppendShort(page);
    w.AppendShort(u16(lines.size()));
    // Each line ends with its own zero, and an empty line is a lone zero, so the number of texts
    // always equals the count before them.
    for (const std::string& line : lines)
        w.AppendCText(line.c_str());
}

void BuildBulletinBoardPacket(PacketWriter& w, u8 action, u32 board, u32 message) {
    BeginClientPacket(w, 0x71);
    w.AppendByte(action);
    w.AppendLong(board);
    w.AppendLong(message);
}

void BuildBulletinPostPacket(PacketWriter& w, u32 board, u32 answered, const std::string& subject,
                             const std::vector<std::string>& lines) {
    BeginClientPacket(w, 0x71);
    // Same opening as BuildBulletinBoardPacket with the action fixed at 5 and the answered message
    // in the message field; the subject and lines are added behind it.
    w.AppendByte(5);
    w.AppendLong(board);
    w.AppendLong(answered);
    ByteCountedText(w, subject);
    // Lines past the 255th are dropped, as their count has one byte.
    const size_t count = lines.size() < 255 ? lines.size() : 255;
    w.AppendByte(u8(count));
    for (size_t i = 0; i < count; ++i)
        ByteCountedText(w, lines[i]);
}

void BuildCoursePinPacket(PacketWriter& w, u32 map, u8 action, u8 pin, u16 x, u16 y) {
    SerialPacket(w, 0x56, map);
    w.AppendByte(action);
    w.AppendByte(pin);
    // The offsets are taken off in 16 bits, so a smaller coordinate wraps round: x 124 is sent as
    // 100, but x 20 as 65532, which is -4 read as signed.
    w.AppendShort(u16(x - 24));
    w.AppendShort(u16(y - 31));
}
