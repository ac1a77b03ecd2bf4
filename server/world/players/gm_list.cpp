/*
 * Turns the staff relay's byte messages into structs, packs one kind back, and keeps the serials
 * of the game masters. The readers check the buffer length once, then step a cursor through the
 * fields in wire order, so the order of the statements is the format. The list stores no player
 * pointers; they are looked up afresh when it is collected.
 */
#include "server/world/players/gm_list.h"

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"

#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

namespace {

// Reads the message's fields in turn; the caller has checked the length.
class Fields {
public:
    explicit Fields(const u8* p) : p_(p) {}
    u8 Byte() { return *p_++; }
    u16 Short() {
        const u16 v = LoadLe16(p_);
        p_ += 2;
        return v;
    }
    u32 Long() {
        const u32 v = LoadLe32(p_);
        p_ += 4;
        return v;
    }
    // Stops at the first 0 or at the width, but moves on by the whole width, so the next field is
    // found whatever the text's length: Text(30) on "Bob" gives 3 characters and skips 30 bytes.
    std::string Text(size_t width) {
        const size_t n = strnlen(reinterpret_cast<const char*>(p_), width);
        std::string text(reinterpret_cast<const char*>(p_), n);
        p_ += width;
        return text;
    }

private:
    const u8* p_;
};

void ReadPage(Fields& f, u8& kind, GmPage& out) {
    kind = f.Byte();
    out.serial = f.Long();
    out.a = f.Byte();
    out.b = f.Byte();
    out.name = f.Text(30);
    out.extra = f.Text(15);
    out.text = f.Text(256);
}

}  // namespace

bool ReadGmPage(const u8* bytes, size_t length, u8& kind, GmPage& out) {
    if (!bytes || length < GmPage::kSize) return false;
    Fields f(bytes);
    ReadPage(f, kind, out);
    return true;
}

bool ReadAddressedGmPage(const u8* bytes, size_t length, u32& addressee, u8& kind, GmPage& out) {
    if (!bytes || length < GmPage::kAddressedSize) return false;
    Fields f(bytes);
    addressee = f.Long();
    ReadPage(f, kind, out);
    return true;
}

bool ReadGmMessage(const u8* bytes, size_t length, GmMessage& out) {
    if (!bytes || length < GmMessage::kSize) return false;
    Fields f(bytes);
    out.kind = f.Byte();
    out.first = f.Long();
    out.second = f.Long();
    out.third = f.Long();
    // Read in separate statements because the evaluation order of function arguments is not fixed.
    // The s16 cast restores the sign: 0xFFFF becomes -1, not 65535.
    const int x = static_cast<s16>(f.Short());
    const int y = static_cast<s16>(f.Short());
    const int z = static_cast<s16>(f.Short());
    out.at = Location(x, y, z);
    out.value = f.Long();
    out.flag = f.Byte();
    out.name = f.Text(GmMessage::kNameWidth);
    return true;
}

void PackGmMessage(const GmMessage& m, u8 (&out)[GmMessage::kSize]) {
    // The zeros pad a short name; one of 30 bytes or more fills its field with no closing 0, which
    // Text accepts.
    std::memset(out, 0, sizeof out);
    u8* p = out;
    *p++ = m.kind;
    for (u32 v : {m.first, m.second, m.third}) {
        StoreLe32(p, v);
        p += 4;
    }
    for (s16 v : {m.at.x, m.at.y, m.at.z}) {
        StoreLe16(p, static_cast<u16>(v));
        p += 2;
    }
    StoreLe32(p, m.value);
    p += 4;
    *p++ = m.flag;
    // 24 bytes come before the name, so at most 30 more end exactly at kSize.
    std::memcpy(p, m.name.data(), std::min(m.name.size(), GmMessage::kNameWidth));
}

bool ReadGmBroadcast(const u8* bytes, size_t length, GmBroadcast& out) {
    if (!bytes || length < GmBroadcast::kSize) return false;
    Fields f(bytes);
    out.addressee = f.Long();
    out.speaker = f.Long();
    out.graphic = f.Short();
    out.name = f.Text(30);
    out.type = f.Byte();
    out.text = f.Text(4096);
    out.hue = f.Short();
    out.font = f.Short();
    return true;
}

// ---------------------------------------------------------------- the list

void CGmList::Add(const CPlayer& player) {
    // A second Add of the same player stores the serial again, and Remove takes out one entry per
    // call.
    members_.push_back(player.GetSerial());
}

void CGmList::Remove(const CPlayer& player) {
    const auto it = std::find(members_.begin(), members_.end(), player.GetSerial());
    if (it != members_.end()) members_.erase(it);
}

bool CGmList::Contains(const CPlayer& player) const {
    return std::find(members_.begin(), members_.end(), player.GetSerial()) != members_.end();
}

// Appends to out without clearing it. A member that is not found or not logged in is passed over
// but stays on the list.
void CGmList::CollectInWorld(std::vector<CPlayer*>& out) const {
    for (u32 serial : members_) {
        CPlayer* player = FindLivePlayerBySerial(serial);
        if (player && player->IsLoggedIn()) out.push_back(player);
    }
}

int CGmList::SendToService(const u8*, size_t) {
    return 0;
}

void CGmList::Clear() {
    members_.clear();
    status_ = 0;
}

CGmList& GetGmList() {
    static CGmList list;
    return list;
}
