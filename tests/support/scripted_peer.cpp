/*
 * Plays the client's side of the game protocol for a test, cutting the server's byte stream into
 * packets and building the client's packets byte by byte. Pump drains the wire into pending_,
 * Frame cuts whole packets off its front, and Note folds each into the lists of contained, worn
 * and world items before it joins received_. The queries read only that stored state, so they show
 * nothing newer than the last Pump. Requests are put together in a Builder and leave through
 * SendRaw, which shares the gone_ flag with Pump. Free functions decode the editing replies, and
 * TcpWire carries the bytes over a socket.
 */
#include "tests/support/scripted_peer.h"

#include <algorithm>
#include <cstring>

namespace peer {
namespace {

constexpr int V = kVariable;

// The lengths a client frames server packets by, ids 0x00-0xB9.
constexpr int kLengths[0xBA] = {
    100, 5,  3,  V,   2,   5,   5,  7,   14,  5,  11, 266, V,   3,  V,  61,  // 0x00
    215, V,  V,  10,  6,   9,   1,  V,   V,   V,  V,  37,  V,   5,  4,  8,   // 0x10
    19,  8,  3,  26,  7,   20,  5,  2,   5,   1,  5,  2,   2,   17, 15, 10,  // 0x20
    5,   1,  2,  2,   10,  653, V,  8,   7,   9,  V,  V,   V,   2,  37, V,   // 0x30
    201, V,  V,  553, 713, 5,   V,  11,  73,  93, 5,  9,   V,   V,  6,  2,   // 0x40
    V,   V,  V,  2,   12,  1,   11, 110, 106, V,  V,  4,   2,   73, V,  49,  // 0x50
    5,   9,  15, 13,  1,   4,   V,  21,  V,   V,  3,  9,   19,  3,  14, V,   // 0x60
    28,  V,  5,  2,   V,   35,  16, 17,  V,   9,  V,  2,   V,   13, 2,  V,   // 0x70
    62,  V,  2,  39,  69,  2,   V,  V,   66,  V,  V,  V,   11,  V,  V,  V,   // 0x80
    19,  65, V,  98,  V,   9,   V,  2,   V,   26, V,  258, 309, 51, V,  V,   // 0x90
    3,   9,  9,  9,   149, V,   V,  4,   V,   V,  5,  V,   V,   V,  V,  13,  // 0xA0
    V,   V,  V,  V,   V,   64,  6,  V,   V,   3,                             // 0xB0
};

constexpr u32 kLoginMarker = 0xEDEDEDED;
constexpr size_t kNameWidth = 30;
// Bounds one Take, not one Pump: the loop there repeats until the wire runs dry, so a larger burst
// still arrives whole.
constexpr size_t kTakeRoom = 16384;

// A packet under construction: big-endian fields appended; a variable one gets its length
// written when it is finished.
class Builder {
public:
    // The two zero bytes hold the place of the length, so fields appended later already stand at
    // their final offsets when Done fills it in.
    Builder(u8 id, bool variable) : variable_(variable) {
        bytes_.push_back(id);
        if (variable) bytes_.insert(bytes_.end(), {0, 0});
    }
    // Keeps only the low 8 bits, which U16 and U32 rely on: U16(0x1234) passes 0x12 and then
    // 0x1234, and the second is stored as 0x34.
    Builder& U8(u32 v) {
        bytes_.push_back(u8(v));
        return *this;
    }
    Builder& U16(u32 v) { return U8(v >> 8).U8(v); }
    Builder& U32(u32 v) { return U16(v >> 16).U16(v); }
    // A NUL-padded text field of exactly `width` bytes (cut when longer).
    Builder& Fixed(const std::string& text, size_t width) {
        // Text that fills the width or is cut to it gets no closing NUL, so the reader has to know
        // the width.
        for (size_t i = 0; i < width; ++i)
            U8(i < text.size() ? u8(text[i]) : 0);
        return *this;
    }
    Builder& Ended(const std::string& text) {
        for (char c : text)
            U8(u8(c));
        return U8(0);
    }
    // The length counts the whole packet, id and length bytes included: Say("hi") makes 3 + 1 + 2
    // + 2 + 3 = 11 bytes, written as 00 0B. It has 16 bits, so a variable packet must stay below
    // 65536 bytes.
    std::vector<u8> Done() {
        if (variable_) {
            bytes_[1] = u8(bytes_.size() >> 8);
            bytes_[2] = u8(bytes_.size());
        }
        return bytes_;
    }

private:
    std::vector<u8> bytes_;
    bool variable_;
};

}  // namespace

// The table has no 0 entry, so 0 comes back only for ids from 0xBA up, and Frame takes it as the
// end of readable input.
int ServerPacketLength(u8 id) {
    return id < 0xBA ? kLengths[id] : 0;
}

std::string Packet::Text(size_t at, size_t width) const {
    std::string out;
    // Stops at the first of a NUL, the width or the packet's end, so a caller may pass the
    // packet's size as the width to mean "up to the end".
    for (size_t i = at; i < at + width && i < bytes.size() && bytes[i] != 0; ++i)
        out.push_back(char(bytes[i]));
    return out;
}

// ---------------------------------------------------------------- receiving

bool ScriptedPeer::Pump() {
    if (gone_) return false;
    u8 buffer[kTakeRoom];
    for (;;) {
        const long n = wire_.Take(buffer, sizeof buffer);
        if (n < 0) {
            // Leaves the loop without returning, so bytes that came before the link went are still
            // framed and noted, even though this Pump answers false.
            gone_ = true;
            break;
        }
        if (n == 0) break;
        pending_.insert(pending_.end(), buffer, buffer + n);
    }
    Frame();
    return !gone_ && !framingFailed_;
}

// Only whole packets are taken; a cut-off one waits in pending_ for the next Pump. With 7 bytes
// pending that start with a 0x1D (5 bytes long), one packet is framed and 2 bytes stay.
void ScriptedPeer::Frame() {
    size_t at = 0;
    while (!framingFailed_ && at < pending_.size()) {
        const u8 id = pending_[at];
        int length = ServerPacketLength(id);
        if (length == 0) {
            // The flag is never cleared: without a length there is no telling where the next
            // packet starts, so framing stops for the life of the peer.
            framingFailed_ = true;
            break;
        }
        if (length == kVariable) {
            // The id and both length bytes must be there before the length can be read.
            if (pending_.size() - at < 3) break;
            length = pending_[at + 1] << 8 | pending_[at + 2];
            // The length includes its own 3 header bytes, so a smaller one is malformed. A 0 let
            // through would leave `at` where it is and the loop would never end.
            if (length < 3) {
                framingFailed_ = true;
                break;
            }
        }
        if (pending_.size() - at < size_t(length)) break;
        Packet p;
        p.bytes.assign(pending_.begin() + long(at), pending_.begin() + long(at) + length);
        at += size_t(length);
        // Must come before the push, which moves the bytes out of p.
        Note(p);
        received_.push_back(std::move(p));
    }
    pending_.erase(pending_.begin(), pending_.begin() + long(at));
}

void ScriptedPeer::Note(const Packet& p) {
    // Reads one 19-byte item record, the same in 0x25 and 0x3C; bytes 6, 17 and 18 of it are
    // passed over. The older record of the serial goes first, so an item is listed in one
    // container at a time, and a moved one goes to the end of the list.
    auto place = [&](size_t at) {
        ContainedItem item;
        item.serial = p.Long(at);
        item.graphic = p.Short(at + 4);
        item.amount = p.Short(at + 7);
        item.x = p.Short(at + 9);
        item.y = p.Short(at + 11);
        item.container = p.Long(at + 13);
        contained_.erase(
            std::remove_if(contained_.begin(), contained_.end(),
                           [&](const ContainedItem& c) { return c.serial == item.serial; }),
            contained_.end());
        contained_.push_back(item);
    };
    // Keeps one entry for each mobile and layer: a later item on the same layer replaces the
    // earlier one.
    auto wear = [&](u32 mobile, u8 layer, u32 item) {
        for (auto& w : worn_) {
            if (w.first == std::make_pair(mobile, layer)) {
                w.second = item;
                return;
            }
        }
        worn_.push_back({{mobile, layer}, item});
    };
    auto forget = [&](u32 serial) {
        inWorld_.erase(std::remove_if(inWorld_.begin(), inWorld_.end(),
                                      [&](const WorldItem& w) { return w.serial == serial; }),
                       inWorld_.end());
    };
    switch (p.Id()) {
        case 0x1B:
            self_ = p.Long(1);
            break;
        case 0x1A: {
            // Serial (bit 31: an amount follows), graphic (bit 15: an increment follows),
            // [increment], [amount], x (bit 15: a direction follows), y (bit 15: a hue, bit
            // 14: flags follow), [direction], z, [hue], [flags].
            WorldItem item;
            // Which optional fields are present decides where the later ones stand, so `at` has to
            // step over each in wire order. With serial 0x80001234 and no other flag set, the
            // amount is at 9, x at 11, y at 13 and z at 15.
            const u32 serial = p.Long(3);
            item.serial = serial & 0x7FFFFFFF;
            const u16 graphic = p.Short(7);
            item.graphic = graphic & 0x7FFF;
            size_t at = 9;
            // The increment is stepped over, not kept; the direction byte below is treated the
            // same way.
            if (graphic & 0x8000) at += 1;
            // Without bit 31 no amount is sent and the item keeps the default of 1.
            if (serial & 0x80000000) {
                item.amount = p.Short(at);
                at += 2;
            }
            const u16 x = p.Short(at), y = p.Short(at + 2);
            item.x = x & 0x7FFF;
            item.y = y & 0x3FFF;
            at += 4;
            if (x & 0x8000) at += 1;
            item.z = s8(p.Byte(at));
            at += 1;
            if (y & 0x8000) item.hue = p.Short(at);
            forget(item.serial);
            inWorld_.push_back(item);
            break;
        }
        case 0x25:
            place(1);
            break;
        case 0x3C: {
            const u16 count = p.Short(3);
            // The records start after 5 bytes of id, length and count. The size test keeps a count
            // larger than the packet from adding items made of zeros: two records need 5 + 2 * 19
            // = 43 bytes.
            for (size_t i = 0; i < count && 5 + (i + 1) * 19 <= p.bytes.size(); ++i)
                place(5 + i * 19);
            break;
        }
        case 0x2E:
            // The wire order is item, layer, mobile, the reverse of wear's parameters.
            wear(p.Long(9), p.Byte(8), p.Long(1));
            break;
        case 0x78: {
            const u32 mobile = p.Long(3);
            size_t at = 19;
            // Asks only for a serial's 4 bytes, because the closing 0 serial has nothing after it.
            // An entry is 7 bytes, or 9 when bit 15 of the graphic is set. Layers the packet does
            // not list keep what was noted before.
            while (at + 4 <= p.bytes.size()) {
                const u32 item = p.Long(at);
                if (item == 0) break;
                const u16 graphic = p.Short(at + 4);
                const u8 layer = p.Byte(at + 6);
                wear(mobile, layer, item);
                at += 7 + ((graphic & 0x8000) ? 2 : 0);
            }
            break;
        }
        case 0x1D: {
            const u32 gone = p.Long(1);
            forget(gone);
            contained_.erase(
                std::remove_if(contained_.begin(), contained_.end(),
                               [&](const ContainedItem& c) { return c.serial == gone; }),
                contained_.end());
            // The entry stays with item 0, which WornOn returns just as it does for a layer never
            // seen.
            for (auto& w : worn_)
                if (w.second == gone) w.second = 0;
            break;
        }
        default:
            break;
    }
}

// Counts since the last ClearReceived, as Last and Texts also do; the item lists and self_ outlive
// that call.
size_t ScriptedPeer::Count(u8 id) const {
    return size_t(std::count_if(received_.begin(), received_.end(),
                                [id](const Packet& p) { return p.Id() == id; }));
}

// The pointer leads into received_, so it holds only until the next Pump that frames a packet or
// the next ClearReceived. Copy the packet to keep it longer.
const Packet* ScriptedPeer::Last(u8 id) const {
    for (auto it = received_.rbegin(); it != received_.rend(); ++it)
        if (it->Id() == id) return &*it;
    return nullptr;
}

std::vector<ContainedItem> ScriptedPeer::ItemsIn(u32 container) const {
    std::vector<ContainedItem> out;
    for (const ContainedItem& c : contained_)
        if (c.container == container) out.push_back(c);
    return out;
}

// On false `out` is left as the caller had it.
bool ScriptedPeer::InWorld(u32 serial, WorldItem& out) const {
    for (const WorldItem& w : inWorld_)
        if (w.serial == serial) {
            out = w;
            return true;
        }
    return false;
}

u32 ScriptedPeer::WornOn(u32 mobile, u8 layer) const {
    for (const auto& w : worn_)
        if (w.first == std::make_pair(mobile, layer)) return w.second;
    return 0;
}

std::vector<std::string> ScriptedPeer::Texts() const {
    std::vector<std::string> out;
    for (const Packet& p : received_) {
        if (p.Id() == 0x1C) out.push_back(p.Text(44, p.bytes.size()));
        if (p.Id() != 0xAE) continue;
        // Unicode speech: 16-bit units from byte 48 to a 0 unit; the peer keeps their low bytes.
        std::string text;
        // The unit 0x0041 becomes 'A'. The test on at + 1 keeps a lone last byte from being read
        // as half a unit.
        for (size_t at = 48; at + 1 < p.bytes.size() && p.Short(at) != 0; at += 2)
            text.push_back(char(p.Short(at) & 0xFF));
        out.push_back(text);
    }
    return out;
}

// Matches a whole text exactly; a part of a longer line does not count.
bool ScriptedPeer::Heard(const std::string& text) const {
    const std::vector<std::string> texts = Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// ---------------------------------------------------------------- sending

bool ScriptedPeer::SendRaw(const std::vector<u8>& bytes) {
    // Empty input is refused without marking the link as gone, whereas a failed Put sets gone_ and
    // makes each later Pump and send return false at once.
    if (gone_ || bytes.empty()) return false;
    if (!wire_.Put(bytes.data(), bytes.size())) {
        gone_ = true;
        return false;
    }
    return true;
}

bool ScriptedPeer::AccountLogin(const std::string& account, const std::string& password) {
    return SendRaw(
        Builder(0x80, false).Fixed(account, kNameWidth).Fixed(password, kNameWidth).U8(0).Done());
}

// The fields add up to a fixed 100 bytes: 10 up to the name, 60 for the two texts, 10 for
// attributes and skills, 10 for looks and 10 for the rest. Adding or resizing a field shifts
// everything after it.
bool ScriptedPeer::CreateCharacter(const NewCharacter& c) {
    Builder b(0x00, false);
    b.U32(kLoginMarker).U16(0xFFFF).U16(0xFFFF).U8(0);
    b.Fixed(c.name, kNameWidth).Fixed(c.password, kNameWidth);
    b.U8(c.sex).U8(c.strength).U8(c.dexterity).U8(c.intelligence);
    for (int i = 0; i < 3; ++i)
        b.U8(c.skills[i]).U8(c.skillValues[i]);
    b.U16(c.skinHue).U16(c.hairStyle).U16(c.hairHue).U16(c.beardStyle).U16(c.beardHue);
    b.U8(0).U8(c.startCity).U32(c.slot).U32(0x7F000001);
    return SendRaw(b.Done());
}

bool ScriptedPeer::PlayCharacter(const std::string& name, u32 slot) {
    return SendRaw(Builder(0x5D, false)
                       .U32(kLoginMarker)
                       .Fixed(name, kNameWidth)
                       .Fixed("", kNameWidth)
                       .U32(slot)
                       .U32(0x7F000001)
                       .Done());
}

bool ScriptedPeer::Use(u32 serial) {
    return SendRaw(Builder(0x06, false).U32(serial).Done());
}

bool ScriptedPeer::Lift(u32 serial, u16 amount) {
    return SendRaw(Builder(0x07, false).U32(serial).U16(amount).Done());
}

// The height travels as its two's complement byte, so -5 is sent as 0xFB; WorldEdit and
// AltitudeEdit do the same.
bool ScriptedPeer::Drop(u32 serial, u16 x, u16 y, s8 z, u32 target) {
    return SendRaw(Builder(0x08, false).U32(serial).U16(x).U16(y).U8(u8(z)).U32(target).Done());
}

bool ScriptedPeer::Wear(u32 serial, u8 layer, u32 mobile) {
    return SendRaw(Builder(0x13, false).U32(serial).U8(layer).U32(mobile).Done());
}

bool ScriptedPeer::Say(const std::string& text) {
    return SendRaw(Builder(0x03, true).U8(0).U16(0x0034).U16(3).Ended(text).Done());
}

bool ScriptedPeer::GodMode(bool on) {
    return SendRaw(Builder(0x04, false).U8(on ? 1 : 0).Done());
}

bool ScriptedPeer::WorldEdit(u8 kind, u16 x, u16 y, u16 graphic, s8 z, u16 hue) {
    return SendRaw(
        Builder(0x0A, false).U8(kind).U16(x).U16(y).U16(graphic).U8(u8(z)).U16(hue).Done());
}

bool ScriptedPeer::AdminQuery(u8 sub, u8 b, u16 w, u32 L) {
    return SendRaw(Builder(0x79, false).U8(sub).U8(b).U16(w).U32(L).Done());
}

bool ScriptedPeer::MobileOverview() {
    return SendRaw(Builder(0x7E, false).U8(0).Done());
}

// The header takes 8 bytes: id, length, sub-command, argument and data size. Since the packet's
// length has 16 bits, the data can hold at most 65527 bytes.
bool ScriptedPeer::EditRequest(u8 id, u8 sub, u16 argument, const std::vector<u8>& data) {
    Builder b(id, true);
    b.U8(sub).U16(argument).U16(u16(data.size()));
    for (u8 byte : data)
        b.U8(byte);
    return SendRaw(b.Done());
}

u32 LittleEndianAt(const std::vector<u8>& data, size_t at, size_t width) {
    // Subtracting after the first test avoids the wraparound that at + width could have with a
    // huge `at`.
    if (at > data.size() || data.size() - at < width) return 0;
    u32 v = 0;
    // Goes from the last byte to the first, so the bytes 34 12 give 0x12 and then 0x1234.
    for (size_t i = width; i-- > 0;)
        v = v << 8 | data[at + i];
    return v;
}

bool ReadEditReply(const Packet& p, EditReply& out) {
    const size_t n = p.bytes.size();
    // The length the packet states must match the bytes held, so a cut or padded packet is refused
    // before its fields are used.
    if (n < 4 || p.Short(1) != n) return false;
    out.sub = p.Byte(3);
    if (p.Id() == 0x7A) {
        out.value = 0;
        out.data.assign(p.bytes.begin() + 4, p.bytes.end());
        return true;
    }
    // The data size at bytes 6-7 must account for everything after the 8-byte header: a 12-byte
    // reply has to state 4.
    if ((p.Id() != 0x8A && p.Id() != 0x96) || n < 8 || size_t(8) + p.Short(6) != n) return false;
    out.value = p.Short(4);
    out.data.assign(p.bytes.begin() + 8, p.bytes.end());
    return true;
}

// Each candidate is decoded into `out` before its sub-command is compared, so on false `out` may
// hold a different reply; use it only on true.
bool LastEditReply(const ScriptedPeer& p, u8 id, u8 sub, EditReply& out) {
    for (auto it = p.Received().rbegin(); it != p.Received().rend(); ++it)
        if (it->Id() == id && ReadEditReply(*it, out) && out.sub == sub) return true;
    return false;
}

std::vector<u8> LittleEndianWords(std::initializer_list<u32> words) {
    std::vector<u8> out;
    // Lowest byte first, whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
    for (u32 w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back(u8(w >> (8 * i)));
    return out;
}

bool ReadMobileOverview(const Packet& p, u8& status, std::vector<MobileEntry>& out) {
    const size_t n = p.bytes.size();
    if (p.Id() != 0x7F || n < 6 || p.Short(1) != n) return false;
    status = p.Byte(3);
    const size_t count = p.Short(4);
    // Entries are 10 bytes each after a 6-byte header, so two make exactly 26 bytes. The header
    // fields are big-endian, the entries little-endian.
    if (6 + count * 10 != n) return false;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 6 + i * 10;
        MobileEntry e;
        e.serial = LittleEndianAt(p.bytes, at, 4);
        e.x = u16(LittleEndianAt(p.bytes, at + 4, 2));
        e.y = u16(LittleEndianAt(p.bytes, at + 6, 2));
        e.kind = u16(LittleEndianAt(p.bytes, at + 8, 2));
        // Entries are added to whatever `out` already holds; pass an empty vector to get this
        // packet's alone.
        out.push_back(e);
    }
    return true;
}

bool ScriptedPeer::AltitudeEdit(u16 x, u16 y, s8 change) {
    return SendRaw(Builder(0x14, false).U16(x).U16(y).U8(u8(change)).Done());
}

bool ScriptedPeer::TerrainEdit(u16 x, u16 y, u16 tile, u16 width, u16 height) {
    return SendRaw(Builder(0x47, false).U16(x).U16(y).U16(tile).U16(width).U16(height).Done());
}

bool ScriptedPeer::Sell(u32 vendor, const std::vector<std::pair<u32, u16>>& lines) {
    Builder b(0x9F, true);
    b.U32(vendor).U16(u32(lines.size()));
    for (const auto& line : lines)
        b.U32(line.first).U16(line.second);
    return SendRaw(b.Done());
}

// Unlike Sell, no line count is sent: the number of 7-byte lines follows from the packet's length
// alone. One line makes 8 + 7 = 15 bytes.
bool ScriptedPeer::Buy(u32 vendor, const std::vector<BuyLine>& lines) {
    Builder b(0x3B, true);
    b.U32(vendor).U8(2);
    for (const BuyLine& line : lines)
        b.U8(line.layer).U32(line.serial).U16(line.amount);
    return SendRaw(b.Done());
}

bool ScriptedPeer::TradeAction(u8 action, u32 container, u32 value) {
    return SendRaw(Builder(0x6F, true).U8(action).U32(container).U32(value).U32(0).U8(0).Done());
}

// ---------------------------------------------------------------- TCP

TcpWire::~TcpWire() {
    if (handle_ != platform::kNoSocket) platform::CloseSocket(handle_);
}

// After a failed connect the handle stays open until the destructor closes it.
bool TcpWire::Connect(u16 port) {
    handle_ = platform::OpenTcpSocket();
    if (handle_ == platform::kNoSocket) return false;
    if (!platform::ConnectTo(handle_, 0x7F000001, port)) return false;
    platform::SetSocketOption(handle_, platform::SocketOption::kNoDelay, true);
    // Comes after the connect, which is meant to block. Pump relies on it: on a blocking socket
    // its last Take would wait for data instead of returning 0.
    return platform::SetSocketBlocking(handle_, false);
}

bool TcpWire::Put(const u8* data, size_t count) {
    size_t sent = 0;
    while (sent < count) {
        const long n = platform::SendBytes(handle_, data + sent, count - sent);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        // A full send buffer is retried at once, so Put spins until the other side reads. If the
        // server runs on this same thread, a packet that does not fit the buffer would never
        // finish.
        if (n < 0 && platform::SocketWouldBlock(platform::LastSocketError())) continue;
        return false;
    }
    return true;
}

// The two zeros differ: a receive of 0 bytes means the other side closed and becomes -1, while
// "would block" becomes the 0 that ends Pump's loop with the link still up.
long TcpWire::Take(u8* into, size_t room) {
    const long n = platform::ReceiveBytes(handle_, into, room);
    if (n > 0) return n;
    if (n < 0 && platform::SocketWouldBlock(platform::LastSocketError())) return 0;
    return -1;
}

}  // namespace peer
