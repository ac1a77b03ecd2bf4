#pragma once
// The game masters of the shard: the players who get pages (help requests) and game-master
// messages, and the status word scripts read and write about the help calls. A player joins
// when it becomes a game master, or is loaded as one, and leaves when it stops. Members are
// kept by serial, so a character deleted while on duty is never reached through a stale
// pointer; only those in the world are sent anything.
//
// The game has no message channel to a staff service outside this process
// (server/frame/server_services.h): what goes out to it is dropped (SendToService answers 0).
#include <string>
#include <vector>

#include "core/location.h"
#include "platform/types.h"

class CPlayer;

// The relay's messages in their byte form: little-endian numbers and fixed-width texts (read up
// to their first 0, never past their width). A reader answers false, reading nothing, for a
// buffer shorter than the message.
struct GmPage {
    static constexpr size_t kSize = 308;  // u8 kind, u32 serial, u8 a, u8 b, 30, 15, 256
    static constexpr size_t kAddressedSize = 4 + kSize;  // the addressee's serial first
    u32 serial = 0;
    u8 a = 0, b = 0;
    std::string name, extra, text;
};
bool ReadGmPage(const u8* bytes, size_t length, u8& kind, GmPage& out);
bool ReadAddressedGmPage(const u8* bytes, size_t length, u32& addressee, u8& kind, GmPage& out);

struct GmMessage {
    static constexpr size_t kSize = 54;  // u8 kind, 3 x u32, 3 x u16, u32, u8, 30
    static constexpr size_t kNameWidth = 30;
    enum Kind : u8 { kOffDuty = 0, kWhereIs = 1, kHereIs = 2 };
    u8 kind = 0;
    u32 first = 0, second = 0, third = 0;
    Location at;  // unset
    u32 value = 0;
    u8 flag = 0;
    std::string name;
};
bool ReadGmMessage(const u8* bytes, size_t length, GmMessage& out);
void PackGmMessage(const GmMessage& message, u8 (&out)[GmMessage::kSize]);

struct GmBroadcast {
    static constexpr size_t kSize = 4141;  // u32, u32, u16, 30, u8, 4096, u16, u16
    static constexpr u32 kEverybody = 0xFFFFFFFFu;
    u32 addressee = kEverybody;
    u32 speaker = 0xFFFFFFFFu;
    u16 graphic = 0xFFFF;
    std::string name;
    u8 type = 0;
    std::string text;
    u16 hue = 0, font = 0;
};
bool ReadGmBroadcast(const u8* bytes, size_t length, GmBroadcast& out);

class CGmList {
public:
    void Add(const CPlayer& player);
    // Removes the first entry of the player.
    void Remove(const CPlayer& player);
    bool Contains(const CPlayer& player) const;
    // The members that are characters in the world now (logged in), in joining order.
    void CollectInWorld(std::vector<CPlayer*>& out) const;
    int GetStatus() const { return status_; }
    void SetStatus(int status) { status_ = status; }
    // Hands a relay message to the staff service: nothing takes it; answers 0.
    int SendToService(const u8* message, size_t length);
    void Clear();

private:
    std::vector<u32> members_;
    int status_ = 0;
};
CGmList& GetGmList();
