/*
 * Turns containers, their items, drags, trades and vendor lists into packets. A builder begins its
 * packet, appends the fields in wire order and answers through FinishPacket or one of the shared
 * small builders. The 0x25 and 0x3C packets share one item record and, for an unfiltered list, one
 * rule for the amount. The two list packets that walk a container do so in opposite directions:
 * 0x3C from the last child back, 0x74 from the first child on.
 */
#include "server/net/packets/container_packets.h"

#include <cctype>
#include <cstring>

#include "server/net/packets/packet_build.h"
#include "server/world/items/container.h"
#include "server/world/map/tile_data.h"

namespace {

int ChildCount(const CContainer& container) {
    int count = 0;
    for (const CItem* child = container.GetFirstChild(); child; child = child->GetNextSibling())
        ++count;
    return count;
}

// Walks the sibling chain to its end; an empty container gives null, which makes the backward loop
// of the contents packet write nothing.
const CItem* LastChild(const CContainer& container) {
    const CItem* last = container.GetFirstChild();
    while (last && last->GetNextSibling())
        last = last->GetNextSibling();
    return last;
}

// The amount 0x25 gives an item in a container: what the server holds of it. A stack shows
// its units; a plain item is one, whatever its graphic's quantity word says (for a wieldable
// that word names its weapon record, which a window would show as a count).
int ContainedAmount(const CItem& item, const CContainer& container,
                    const ItemPacketValues& values) {
    // The spellbook test comes first: inside one, the amount field carries the entry value instead
    // of a count, whatever the tile flags of the item say.
    if (container.IsSpellbook()) return values.SpellbookEntry(item);
    if (!(GetTileData().StaticFlags(item.GetType()) & kTileGeneric)) return 1;
    return values.ResourceUnits(item);
}

// Writes 19 bytes: 4 + 2 + 1 + 2 + 2 + 2 + 4 + 2. The length constants of 0x25 (1 + 19) and 0x3C
// (5 + 19 per item) rest on this sum, so a field added here changes both.
void AppendContainedItem(PacketWriter& w, const CItem& item, int amount, u32 containerSerial) {
    const Location& at = item.GetLocation();
    w.AppendLong(item.GetSerial());
    w.AppendShort(item.GetType());
    w.AppendByte(GraphicIncrement(item));
    w.AppendShort(FieldWord(amount));
    w.AppendShort(at.x);
    w.AppendShort(at.y);
    w.AppendLong(containerSerial);
    w.AppendShort(item.GetHue());
}

}  // namespace

bool BuildOpenGumpPacket(PacketWriter& w, u32 serial, int gump) {
    w.Begin(0x24, false);
    w.AppendLong(serial);
    w.AppendShort(FieldWord(gump));
    return FinishPacket(w, 0x24);
}

bool BuildContainerItemPacket(PacketWriter& w, const CItem& item, const CContainer& container,
                              const ItemPacketValues& values) {
    w.Begin(0x25, false);
    AppendContainedItem(w, item, ContainedAmount(item, container, values), container.GetSerial());
    return FinishPacket(w, 0x25);
}

// The item count stands before the items, so the list is walked twice: once to count, once to
// write. Both passes must leave out the same children, which is why they share listedAmount;
// otherwise the count would not match the records that follow. shopUnits matters only together
// with skipEmpty, since an unfiltered list takes its amounts from ContainedAmount, or from the
// spellbook entry.
bool BuildContainerContentsPacket(PacketWriter& w, const CContainer& container, bool skipEmpty,
                                  bool shopUnits, const ItemPacketValues& values) {
    const bool spellbook = container.IsSpellbook();
    auto listedAmount = [&](const CItem& child) {
        if (spellbook) return values.SpellbookEntry(child);
        if (shopUnits) return values.ResourceUnits(child);
        return child.GetQuantity();
    };
    int sent = 0;
    if (skipEmpty) {
        for (const CItem* c = container.GetFirstChild(); c; c = c->GetNextSibling())
            sent += listedAmount(*c) != 0 ? 1 : 0;
    } else {
        sent = ChildCount(container);
    }
    // With 200 children to list, the count becomes 128 and the backward walk stops after 128
    // records, so the 72 nearest the front of the container are the ones left out.
    if (sent > kMaxContainerContentsItems) sent = kMaxContainerContentsItems;

    w.Begin(0x3C, true);
    w.AppendShort(FieldWord(sent));
    int written = 0;
    for (const CItem* c = LastChild(container); c && written < sent; c = c->GetPrevSibling()) {
        const int listed = listedAmount(*c);
        // A skipped child does not raise written, so it takes no place from the children still to
        // come.
        if (skipEmpty && listed == 0) continue;
        const int amount =
            (skipEmpty || spellbook) ? listed : ContainedAmount(*c, container, values);
        AppendContainedItem(w, *c, amount, container.GetSerial());
        ++written;
    }
    return FinishPacket(w, 0x3C);
}

bool BuildDragEffectPacket(PacketWriter& w, const DragEffect& d) {
    w.Begin(0x23, false);
    w.AppendShort(d.graphic);
    w.AppendByte(d.increment);
    w.AppendShort(d.hue);
    w.AppendShort(d.amount);
    w.AppendLong(d.sourceSerial);
    w.AppendShort(d.source.x);
    w.AppendShort(d.source.y);
    // The cast keeps the low 8 bits of a height, so -5 travels as 251 and reads back as -5 when
    // taken as a signed byte.
    w.AppendByte(static_cast<u8>(d.source.z));
    w.AppendLong(d.targetSerial);
    w.AppendShort(d.target.x);
    w.AppendShort(d.target.y);
    w.AppendByte(static_cast<u8>(d.target.z));
    return FinishPacket(w, 0x23);
}

bool BuildPickUpRejectPacket(PacketWriter& w, int reason) {
    return BuildOneBytePacket(w, 0x27, reason);
}

bool BuildDropRejectPacket(PacketWriter& w, int a, int b) {
    w.Begin(0x28, false);
    w.AppendShort(FieldWord(a));
    w.AppendShort(FieldWord(b));
    return FinishPacket(w, 0x28);
}

bool BuildDropAcceptPacket(PacketWriter& w) {
    return BuildIdOnlyPacket(w, 0x29);
}

bool BuildObjectSignalPacket(PacketWriter& w, u32 value) {
    return BuildOneLongPacket(w, 0x2A, value);
}

bool BuildSecureTradePacket(PacketWriter& w, int action, u32 a, u32 b, u32 c, const char* name) {
    w.Begin(0x6F, true);
    w.AppendByte(static_cast<u8>(action));
    w.AppendLong(a);
    w.AppendLong(b);
    w.AppendLong(c);
    // The byte before the name tells whether one follows: a null or empty name sends 0 and ends
    // the packet there, any other sends 1 and a fixed field of 30 bytes.
    if (name && *name) {
        w.AppendByte(1);
        w.AppendFixedText(name, 30);
    } else {
        w.AppendByte(0);
    }
    return FinishPacket(w, 0x6F);
}

bool BuildShopListPacket(PacketWriter& w, const CContainer& container, int percent,
                         bool onlyStocked, const ShopPriceFn& priceOf,
                         const ItemPacketValues& values) {
    w.Begin(0x74, true);
    w.AppendLong(container.GetSerial());
    // How many entries pass the stock test is known only after the loop, so a 0 holds the place of
    // the count and PatchByte fills it in. The limit of 250 entries keeps the count within one
    // byte.
    const size_t countOffset = w.Length();
    w.AppendByte(0);
    int listed = 0;
    for (const CItem* c = container.GetFirstChild(); c && listed < kMaxShopEntries;
         c = c->GetNextSibling()) {
        if (onlyStocked && values.ResourceUnits(*c) == 0) continue;
        // Multiplied as long long, since a high price times the percentage can pass 32 bits. The
        // division drops the fraction: 15 at 50 percent gives 7.
        long long price = static_cast<long long>(priceOf(*c)) * percent / 100;
        if (price < 0) price = 1;
        // The shown name with its first character in upper case; the length byte counts the
        // terminator, which a name of 100 characters or more leaves out.
        char name[kMaxShopNameLength + 1] = {};
        const char* shown = c->GetName(0);
        // strncpy writes no 0 when the name fills all 100 characters; the zeroed extra byte of the
        // array still ends the text for strlen.
        std::strncpy(name, shown ? shown : "", kMaxShopNameLength);
        // The cast to unsigned char matters: toupper is undefined for negative values other than
        // EOF, which a plain char above 127 can be.
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        size_t length = std::strlen(name) + 1;
        if (length > kMaxShopNameLength) length = kMaxShopNameLength;
        w.AppendLong(static_cast<u32>(price));
        w.AppendByte(static_cast<u8>(length));
        w.AppendBytes(name, length);
        ++listed;
    }
    w.PatchByte(countOffset, static_cast<u8>(listed));
    return FinishPacket(w, 0x74);
}

bool BuildSellListPacket(PacketWriter& w, u32 vendorSerial, const std::vector<SellEntry>& entries) {
    w.Begin(0x9E, true);
    w.AppendLong(vendorSerial);
    w.AppendShort(FieldWord(static_cast<int>(entries.size())));
    for (const SellEntry& e : entries) {
        // The length goes out as a word, so the cut keeps it equal to the number of bytes
        // appended. Unlike the names in 0x74, these have no 0 after them and the length counts the
        // text alone.
        const size_t length = e.name.size() > 0xFFFF ? 0xFFFF : e.name.size();
        w.AppendLong(e.serial);
        w.AppendShort(e.graphic);
        w.AppendShort(e.hue);
        w.AppendShort(e.amount);
        w.AppendShort(e.price);
        w.AppendShort(static_cast<u16>(length));
        w.AppendBytes(e.name.data(), length);
    }
    return FinishPacket(w, 0x9E);
}

bool BuildShopClosePacket(PacketWriter& w, u32 vendorSerial, int flag) {
    w.Begin(0x3B, true);
    w.AppendLong(vendorSerial);
    w.AppendByte(static_cast<u8>(flag));
    return FinishPacket(w, 0x3B);
}

