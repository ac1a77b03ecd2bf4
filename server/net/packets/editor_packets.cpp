/*
 * Frames the replies of the world-editing protocol and marshals the data area inside them. The
 * bytes gathered in an EditPayload go to a reply builder; in the other direction
 * ReadEditRequestHeader takes the header off a packet, and an EditPayloadReader can walk the data
 * it points at. Both payload classes keep a failure flag that later calls respect, so a run of
 * puts or gets can be tested once at its end.
 */
#include "server/net/packets/editor_packets.h"

#include <algorithm>
#include <cstring>

#include "core/packet_reader.h"

void BuildAdminReply(PacketWriter& w, u8 subCommand, const u8* data, size_t length) {
    w.Begin(0x7A, true);
    w.AppendByte(subCommand);
    if (length) w.AppendBytes(data, length);
}

namespace {

void BuildValueReply(PacketWriter& w, u8 id, u8 subCommand, u16 value, const u8* data,
                     size_t length) {
    // The header is eight bytes: id 1, total length 2, sub-command 1, value 2 and data length 2.
    // The data length is a u16, which kEditorReplyDataCapacity (8,192) fits.
    w.Begin(id, true);
    w.AppendByte(subCommand);
    w.AppendShort(value);
    w.AppendShort(static_cast<u16>(length));
    if (length) w.AppendBytes(data, length);
}

}  // namespace

void BuildInspectorReply(PacketWriter& w, u8 subCommand, u16 value, const u8* data,
                         size_t length) {
    BuildValueReply(w, 0x8A, subCommand, value, data, length);
}

void BuildEditorReply(PacketWriter& w, u8 subCommand, u16 value, const u8* data, size_t length) {
    BuildValueReply(w, 0x96, subCommand, value, data, length);
}

bool EditPayload::PutBytes(const void* data, size_t count) {
    if (!Fits(count)) {
        ok_ = false;
        return false;
    }
    const u8* p = static_cast<const u8*>(data);
    bytes_.insert(bytes_.end(), p, p + count);
    return true;
}

bool EditPayload::PutU8(u8 value) {
    return PutBytes(&value, 1);
}

bool EditPayload::PutU16(u16 value) {
    const u8 b[2] = {u8(value), u8(value >> 8)};
    return PutBytes(b, 2);
}

bool EditPayload::PutU32(u32 value) {
    const u8 b[4] = {u8(value), u8(value >> 8), u8(value >> 16), u8(value >> 24)};
    return PutBytes(b, 4);
}

bool EditPayload::PutCText(const char* text) {
    const char* t = text ? text : "";
    return PutBytes(t, std::strlen(t) + 1);
}

bool EditPayload::PutFixedText(const char* text, size_t width) {
    if (width == 0) return true;
    if (!Fits(width)) {
        ok_ = false;
        return false;
    }
    const char* t = text ? text : "";
    // One byte is kept for the NUL: in a width of 8, a text of 10 characters gives n = 7 and one
    // zero, a text of 3 gives n = 3 and five zeros.
    const size_t n = std::min(std::strlen(t), width - 1);
    bytes_.insert(bytes_.end(), t, t + n);
    bytes_.insert(bytes_.end(), width - n, 0);
    return true;
}

void EditPayload::PatchU16(size_t offset, u16 value) {
    if (offset + 2 > bytes_.size()) return;
    bytes_[offset] = u8(value);
    bytes_[offset + 1] = u8(value >> 8);
}

void EditPayload::PatchU32(size_t offset, u32 value) {
    if (offset + 4 > bytes_.size()) return;
    for (int i = 0; i < 4; ++i)
        bytes_[offset + static_cast<size_t>(i)] = u8(value >> (8 * i));
}

bool EditPayloadReader::Skip(size_t count) {
    // position_ never passes length_, so the subtraction cannot wrap, however large count is. With
    // 10 bytes and position 8, Skip(4) fails and the position stays at 8.
    if (!ok_ || length_ - position_ < count) {
        ok_ = false;
        return false;
    }
    position_ += count;
    return true;
}

bool EditPayloadReader::GetU8(u8& out) {
    const size_t at = position_;
    if (!Skip(1)) return false;
    out = data_[at];
    return true;
}

bool EditPayloadReader::GetU16(u16& out) {
    const size_t at = position_;
    if (!Skip(2)) return false;
    out = static_cast<u16>(data_[at] | data_[at + 1] << 8);
    return true;
}

bool EditPayloadReader::GetU32(u32& out) {
    const size_t at = position_;
    if (!Skip(4)) return false;
    // Each byte is widened first: a u8 promotes to int, and a top byte of 0x80 or more would shift
    // into the sign bit.
    out = u32(data_[at]) | u32(data_[at + 1]) << 8 | u32(data_[at + 2]) << 16 |
          u32(data_[at + 3]) << 24;
    return true;
}

bool EditPayloadReader::GetCText(const char*& out) {
    if (!ok_) return false;
    const void* end = std::memchr(data_ + position_, 0, length_ - position_);
    if (!end) {
        ok_ = false;
        return false;
    }
    out = reinterpret_cast<const char*>(data_ + position_);
    // Moves past the NUL: with the NUL at index 2, the next read starts at 3.
    position_ = static_cast<size_t>(static_cast<const u8*>(end) - data_) + 1;
    return true;
}

bool ReadEditRequestHeader(PacketReader& packet, EditRequestHeader& out) {
    packet.ReadByte(out.subCommand);
    packet.ReadShort(out.argument);
    packet.ReadShort(out.length);
    packet.ReadFixedBytes(out.data, out.length);
    return packet.Ok();
}
