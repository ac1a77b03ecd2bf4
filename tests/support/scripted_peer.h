#pragma once
// A scripted client of the game protocol for end-to-end tests. It knows the packets from their
// layouts alone: it frames what the server sends by its own table of lengths and builds what it
// sends byte by byte, sharing no code with either half of the game. Its bytes travel over a
// PeerWire: the in-process link (a test adapts the chunk queues) or a TCP connection.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/tcp_socket.h"
#include "platform/types.h"

namespace peer {

// Where the peer's bytes go and come from.
class PeerWire {
public:
    virtual ~PeerWire() = default;
    // Hands the bytes on; false when the link is gone.
    virtual bool Put(const u8* data, size_t count) = 0;
    // Takes what has arrived, at most `room` bytes: the count, 0 when nothing is there now,
    // -1 when the link is gone.
    virtual long Take(u8* into, size_t room) = 0;
};

// The total length of a server packet as a client frames it: the fixed length (id included),
// kVariable when bytes 1-2 carry it, 0 for an id no client frames.
inline constexpr int kVariable = -1;
int ServerPacketLength(u8 id);

// One framed packet from the server, with big-endian field readers (a field past the end
// reads 0).
struct Packet {
    std::vector<u8> bytes;
    u8 Id() const { return bytes.empty() ? 0 : bytes[0]; }
    u8 Byte(size_t at) const { return at < bytes.size() ? bytes[at] : 0; }
    u16 Short(size_t at) const { return u16(Byte(at) << 8 | Byte(at + 1)); }
    u32 Long(size_t at) const { return u32(Short(at)) << 16 | Short(at + 2); }
    // The NUL-ended text of at most `width` bytes at `at`.
    std::string Text(size_t at, size_t width) const;
};

// An item the server placed in a container (0x25 or a record of 0x3C).
struct ContainedItem {
    u32 serial = 0;
    u16 graphic = 0;
    u16 amount = 0;
    u16 x = 0, y = 0;
    u32 container = 0;
};

// An item lying in the world as 0x1A last showed it.
struct WorldItem {
    u32 serial = 0;
    u16 graphic = 0;  // the multi flag (0x4000) left on
    u16 amount = 1;
    u16 x = 0, y = 0;
    s8 z = 0;
    u16 hue = 0;
};

// The choices of a new character (0x00); the defaults make a valid one.
struct NewCharacter {
    std::string name;
    std::string password = "pw";
    u8 sex = 0;
    u8 strength = 45, dexterity = 35, intelligence = 10;
    u8 skills[3] = {25, 26, 27};
    u8 skillValues[3] = {50, 40, 30};
    u16 skinHue = 0x83EA, hairStyle = 0x203B, hairHue = 0x044E;
    u16 beardStyle = 0, beardHue = 0;
    u8 startCity = 0;
    u32 slot = 0;
};

class ScriptedPeer {
public:
    explicit ScriptedPeer(PeerWire& wire) : wire_(wire) {}

    // Takes what arrived and frames it; false once the link is gone or a byte could not be
    // framed (an id no client knows: the stream cannot be read past it).
    bool Pump();
    bool FramingFailed() const { return framingFailed_; }

    // --- What arrived -------------------------------------------------------------------
    const std::vector<Packet>& Received() const { return received_; }
    void ClearReceived() { received_.clear(); }
    size_t Count(u8 id) const;
    // The newest packet of the id, or null.
    const Packet* Last(u8 id) const;
    // The player's serial from the enter-world packet (0x1B); 0 before it.
    u32 Self() const { return self_; }
    // What 0x25 and 0x3C put into the container, newest place of each serial.
    std::vector<ContainedItem> ItemsIn(u32 container) const;
    // The item as the newest 0x1A showed it in the world, unless a 0x1D removed it since;
    // false when it is not in view.
    bool InWorld(u32 serial, WorldItem& out) const;
    // What the mobile wears on the layer as the server showed it (0x78, 0x2E); 0 for none.
    u32 WornOn(u32 mobile, u8 layer) const;
    // The texts of the 0x1C and 0xAE packets, in order (0xAE's characters cut to 8 bits).
    std::vector<std::string> Texts() const;
    bool Heard(const std::string& text) const;

    // --- Login (0x80, 0x00, 0x5D) -------------------------------------------------------
    bool AccountLogin(const std::string& account, const std::string& password);
    bool CreateCharacter(const NewCharacter& c);
    bool PlayCharacter(const std::string& name, u32 slot);

    // --- The hand and the world ---------------------------------------------------------
    bool Use(u32 serial);                                                  // 0x06
    bool Lift(u32 serial, u16 amount);                                     // 0x07
    bool Drop(u32 serial, u16 x, u16 y, s8 z, u32 target);                 // 0x08
    bool Wear(u32 serial, u8 layer, u32 mobile);                           // 0x13
    bool Say(const std::string& text);                                     // 0x03, normal speech
    bool Sell(u32 vendor, const std::vector<std::pair<u32, u16>>& lines);  // 0x9F
    // Each line: the shop container's layer, the stock item's serial and the amount.
    struct BuyLine {
        u8 layer;
        u32 serial;
        u16 amount;
    };
    bool Buy(u32 vendor, const std::vector<BuyLine>& lines);               // 0x3B
    bool TradeAction(u8 action, u32 container, u32 value);                 // 0x6F
    // --- God mode (no game client builds these) ------------------------------------------
    bool GodMode(bool on);  // 0x04
    // A world edit: kind, where, the graphic, its height and hue.
    bool WorldEdit(u8 kind, u16 x, u16 y, u16 graphic, s8 z, u16 hue);  // 0x0A
    bool AltitudeEdit(u16 x, u16 y, s8 change);                         // 0x14
    // The tile over the rectangle; a width of 0xFFFF is the one cell (x, y).
    bool TerrainEdit(u16 x, u16 y, u16 tile, u16 width, u16 height);  // 0x47

    // --- The world-editing protocol (no game client builds these): header fields big-endian,
    // the data area little-endian ---------------------------------------------------------
    bool AdminQuery(u8 sub, u8 b, u16 w, u32 L);  // 0x79
    bool MobileOverview();                        // 0x7E
    // 0x87, 0x8A, 0x96: sub-command, argument, then the data with its length.
    bool EditRequest(u8 id, u8 sub, u16 argument, const std::vector<u8>& data);

    // Any bytes, as they are.
    bool SendRaw(const std::vector<u8>& bytes);

    static constexpr u32 kOnTheGround = 0xFFFFFFFF;

private:
    void Frame();
    void Note(const Packet& p);

    PeerWire& wire_;
    std::vector<u8> pending_;
    std::vector<Packet> received_;
    std::vector<ContainedItem> contained_;
    std::vector<WorldItem> inWorld_;
    std::vector<std::pair<std::pair<u32, u8>, u32>> worn_;  // (mobile, layer) -> item
    u32 self_ = 0;
    bool framingFailed_ = false;
    bool gone_ = false;
};

// The world-editing replies, read within their bytes: false for another id or a reply whose
// counts or lengths pass its end.
struct EditReply {  // 0x7A: sub-command and data; 0x8A, 0x96: sub-command, value, data
    u8 sub = 0;
    u16 value = 0;
    std::vector<u8> data;
};
bool ReadEditReply(const Packet& p, EditReply& out);
struct MobileEntry {
    u32 serial = 0;
    u16 x = 0, y = 0, kind = 0;
};
bool ReadMobileOverview(const Packet& p, u8& status, std::vector<MobileEntry>& out);  // 0x7F
// A little-endian number of `width` bytes (1, 2 or 4) at `at` of the data; 0 past its end.
u32 LittleEndianAt(const std::vector<u8>& data, size_t at, size_t width);
// The newest editing reply of the id and sub-command the peer got; false when none.
bool LastEditReply(const ScriptedPeer& p, u8 id, u8 sub, EditReply& out);
// Little-endian 32-bit words: the data of an editing request.
std::vector<u8> LittleEndianWords(std::initializer_list<u32> words);

// A PeerWire over a TCP connection to 127.0.0.1.
class TcpWire : public PeerWire {
public:
    TcpWire() = default;
    ~TcpWire() override;
    TcpWire(const TcpWire&) = delete;
    TcpWire& operator=(const TcpWire&) = delete;
    // Connects (blocking) and makes the socket non-blocking; false when it cannot.
    bool Connect(u16 port);
    bool Put(const u8* data, size_t count) override;
    long Take(u8* into, size_t room) override;

private:
    platform::SocketHandle handle_ = platform::kNoSocket;
};

}  // namespace peer
