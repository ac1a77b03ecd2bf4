#pragma once
// The replies of the world-editing protocol that an editing client reads, and the payload
// marshalling both directions use. Frame: the id, the total length (big-endian, bytes 1-2),
// then header fields in network order; the data area after them holds little-endian numbers
// (the byte order of the stored record files), which `EditPayload` writes and
// `EditPayloadReader` reads.
//   0x7A admin reply:           sub-command, data to the end (at most 57,344 data bytes)
//   0x7F mobile overview:       u8 status, u16 entry count, 10-byte entries (written in place
//                               by the overview's handler, server/admin/editor_protocol.cpp)
//   0x8A inspector, 0x96 editor: sub-command, u16 value, u16 data length n, n data bytes
// The builders only build: a writer too small for the data fails (`PacketWriter::Ok`).
#include <cstddef>
#include <vector>

#include "core/packet_writer.h"
#include "platform/types.h"

// Reply buffers: 0x7A is built in 57,348 bytes, the others in 8,200.
inline constexpr size_t kAdminReplyCapacity = 57348;
inline constexpr size_t kEditorReplyCapacity = 8200;
// The data of a 0x8A or 0x96 reply fits behind its 8-byte header.
inline constexpr size_t kEditorReplyDataCapacity = kEditorReplyCapacity - 8;

void BuildAdminReply(PacketWriter& w, u8 subCommand, const u8* data, size_t length);
void BuildInspectorReply(PacketWriter& w, u8 subCommand, u16 value, const u8* data,
                         size_t length);
void BuildEditorReply(PacketWriter& w, u8 subCommand, u16 value, const u8* data, size_t length);

// A reply's data area: little-endian numbers and texts appended up to a capacity. A value
// that would pass the capacity is not written and every later one neither (`Ok` turns
// false), so a reply that meets its end stops adding rather than overrunning.
class EditPayload {
public:
    explicit EditPayload(size_t capacity) : capacity_(capacity) { bytes_.reserve(capacity); }
    bool PutU8(u8 value);
    bool PutU16(u16 value);
    bool PutU32(u32 value);
    bool PutBytes(const void* data, size_t count);
    // The text's bytes and its NUL.
    bool PutCText(const char* text);
    // A field of `width` bytes: the text cut to width - 1, NUL-padded.
    bool PutFixedText(const char* text, size_t width);
    // Overwrites a u16 written earlier at `offset` (counts known only at the end).
    void PatchU16(size_t offset, u16 value);
    void PatchU32(size_t offset, u32 value);
    bool Ok() const { return ok_; }
    bool Fits(size_t count) const { return ok_ && bytes_.size() + count <= capacity_; }
    size_t Size() const { return bytes_.size(); }
    size_t Capacity() const { return capacity_; }
    const u8* Data() const { return bytes_.data(); }
    const std::vector<u8>& Bytes() const { return bytes_; }
    void Clear() {
        bytes_.clear();
        ok_ = true;
    }

private:
    std::vector<u8> bytes_;
    size_t capacity_;
    bool ok_ = true;
};

class PacketReader;

// The header of 0x87, 0x8A and 0x96: u8 sub-command, u16 argument, u16 data length, then the
// data, which must lie inside the packet (`data` points into it).
struct EditRequestHeader {
    u8 subCommand = 0;
    u16 argument = 0;
    u16 length = 0;
    const u8* data = nullptr;
};
bool ReadEditRequestHeader(PacketReader& packet, EditRequestHeader& out);

// Reads a request's data area (little-endian), bounded by the bytes present: a read past them
// reads nothing and fails every later read.
class EditPayloadReader {
public:
    EditPayloadReader(const u8* data, size_t length) : data_(data), length_(length) {}
    bool GetU8(u8& out);
    bool GetU16(u16& out);
    bool GetU32(u32& out);
    // A NUL-terminated text that ends inside the data; `out` points into it.
    bool GetCText(const char*& out);
    bool Skip(size_t count);
    bool Ok() const { return ok_; }
    size_t Remaining() const { return ok_ ? length_ - position_ : 0; }
    size_t Position() const { return position_; }
    const u8* Here() const { return data_ + position_; }

private:
    const u8* data_;
    size_t length_;
    size_t position_ = 0;
    bool ok_ = true;
};
