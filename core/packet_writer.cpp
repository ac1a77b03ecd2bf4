/*
 * Appends packet fields behind what is already written. An append calls Reserve, stores its bytes,
 * then calls Advance, which moves the length and refreshes the length field. Begin must come
 * first, as it writes the header; it also clears an earlier failure, so a writer can start another
 * packet in the same buffer.
 */
#include "core/packet_writer.h"

#include <cstring>

#include "core/byte_order.h"

PacketWriter::PacketWriter(u8* buffer, size_t capacity)
    : buffer_(buffer), capacity_(buffer ? capacity : 0) {}

void PacketWriter::Begin(u8 id, bool variableLength) {
    length_ = 0;
    ok_ = true;
    variable_ = variableLength;
    const size_t header = variableLength ? 3 : 1;
    if (!Reserve(header)) return;
    buffer_[0] = id;
    if (variableLength) buffer_[1] = buffer_[2] = 0;
    Advance(header);
}

bool PacketWriter::Reserve(size_t count) {
    if (!ok_) return false;
    // length_ stays within both limits, so neither subtraction wraps, even for a huge count.
    if (count > capacity_ - length_ || count > kMaxPacketLength - length_) {
        ok_ = false;
        return false;
    }
    return true;
}

void PacketWriter::Advance(size_t count) {
    length_ += count;
    if (variable_ && length_ >= 3) StoreBe16(buffer_ + 1, static_cast<u16>(length_));
}

void PacketWriter::AppendByte(u8 value) {
    if (!Reserve(1)) return;
    buffer_[length_] = value;
    Advance(1);
}

void PacketWriter::AppendShort(u16 value) {
    if (!Reserve(2)) return;
    StoreBe16(buffer_ + length_, value);
    Advance(2);
}

void PacketWriter::AppendLong(u32 value) {
    if (!Reserve(4)) return;
    StoreBe32(buffer_ + length_, value);
    Advance(4);
}

void PacketWriter::AppendBytes(const void* source, size_t count) {
    if (!Reserve(count)) return;
    if (count) std::memcpy(buffer_ + length_, source, count);
    Advance(count);
}

void PacketWriter::AppendZeros(size_t count) {
    if (!Reserve(count)) return;
    std::memset(buffer_ + length_, 0, count);
    Advance(count);
}

void PacketWriter::AppendFixedText(const char* text, size_t width) {
    if (!Reserve(width)) return;
    // The search stops at the width, so a text that fills the field needs no zero and goes out
    // without one.
    const size_t used = text ? strnlen(text, width) : 0;
    if (used) std::memcpy(buffer_ + length_, text, used);
    std::memset(buffer_ + length_ + used, 0, width - used);
    Advance(width);
}

void PacketWriter::AppendCText(const char* text) {
    // The zero is reserved together with the text: with 2 bytes left, "ab" needs 3 and nothing is
    // written.
    const size_t used = text ? std::strlen(text) : 0;
    if (!Reserve(used + 1)) return;
    if (used) std::memcpy(buffer_ + length_, text, used);
    buffer_[length_ + used] = 0;
    Advance(used + 1);
}

// An offset not yet written is ignored. In a variable-length packet the next append overwrites
// bytes 1-2 again.
void PacketWriter::PatchByte(size_t offset, u8 value) {
    if (offset < length_) buffer_[offset] = value;
}
