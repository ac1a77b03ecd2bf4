// Reading in the demo town with both halves real: a new character by the square asks the
// chronicle's second page with 0x66, then at the inn's table opens the journal, writes a page
// and asks for it back; the page is still there when the server has saved and started again
// on its save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/net/link/client_packets.h"
#include "core/packet_writer.h"
#include "server/world/items/books.h"
#include "server/world/items/item.h"
#include "server/world/objects/object_manager.h"
#include "tests/protocol/demo_world_play_fixture.h"
#include "tests/protocol/server_player_place.h"
#include "tools/content_builder/book_content.h"

namespace {

constexpr int kChronicle = 4079;
constexpr int kJournal = 4081;

class ReadingRoundTripTest : public DemoWorldPlayFixture {
protected:
    void Record() {
        for (u8 id : {u8(0x66), u8(0x93)}) {
            ServerPacketSlot previous = link.Dispatcher().Slot(id);
            ASSERT_TRUE(link.Dispatcher().SetSlot(id, [this, previous](const u8* p, size_t n) {
                got.emplace_back(p, p + n);
                if (previous) previous(p, n);
            }));
        }
    }
    // The serial of the first object of the graphic lying in the world (0 for none).
    static u32 Lying(int graphic) {
        std::vector<u32> serials;
        g_objectManager.CollectAllSerials(serials);
        for (u32 serial : serials) {
            CItem* item = g_objectManager.FindBySerial(serial);
            if (item && item->GetType() == graphic && !item->IsContained()) return serial;
        }
        return 0;
    }
    // The pages of the book that 0x66 packets received so far carry, by page number.
    std::vector<std::string> PageLines(u32 book, int page) const {
        for (const auto& p : got) {
            if (p[0] != 0x66 || p.size() < 9 || Be32(p, 3) != book) continue;
            size_t at = 9;
            for (int i = 0, n = Be16(p, 7); i < n && at + 4 <= p.size(); ++i) {
                const int number = Be16(p, at);
                const int lines = Be16(p, at + 2);
                at += 4;
                std::vector<std::string> text;
                for (int k = 0; k < lines && at < p.size(); ++k) {
                    text.emplace_back(reinterpret_cast<const char*>(&p[at]));
                    at += text.back().size() + 1;
                }
                if (number == page) return text;
            }
        }
        return {};
    }
    static u32 Be32(const std::vector<u8>& p, size_t at) {
        return u32(p[at]) << 24 | u32(p[at + 1]) << 16 | u32(p[at + 2]) << 8 | p[at + 3];
    }
    static int Be16(const std::vector<u8>& p, size_t at) { return p[at] << 8 | p[at + 1]; }

    std::vector<std::vector<u8>> got;
};

TEST_F(ReadingRoundTripTest, TheChronicleAndAJournalPageWrittenThatOutlivesARestart) {
    EnterTheWorld("Reader");
    Record();
    u32 chronicle = 0, journal = 0;
    ASSERT_TRUE(OnServer([&] {
        chronicle = Lying(kChronicle);
        journal = Lying(kJournal);
    }));
    ASSERT_NE(chronicle, 0u);
    ASSERT_NE(journal, 0u);

    // The chronicle's second page, asked for.
    SendBuilt([&](PacketWriter& w) { BuildBookPageRequestPacket(w, chronicle, 2); });
    ASSERT_TRUE(WaitFor([&] { return !PageLines(chronicle, 2).empty(); }));
    for (const DemoBook& book : DemoReadOnlyBooks())
        if (book.slot == kChronicleBook) {
            EXPECT_EQ(PageLines(chronicle, 2), book.pages.at(1));
        }

    // Beside the inn's table, the journal, opened by use, becomes the reader's and sends its
    // empty pages.
    bool moved = false;
    ASSERT_TRUE(OnServer([&] { moved = MoveServerPlayer("Reader", 373, 584, 0); }));
    ASSERT_TRUE(moved);
    SendBuilt([&](PacketWriter& w) { BuildUseObjectPacket(w, journal); });
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& p : got)
            if (p[0] == 0x93 && Be32(p, 1) == journal) return true;
        return false;
    }));
    const std::vector<std::string> page = {"Arrived at the inn.", "The ale is good."};
    SendBuilt([&](PacketWriter& w) { BuildBookPagePacket(w, journal, 3, page); });
    got.clear();
    SendBuilt([&](PacketWriter& w) { BuildBookPageRequestPacket(w, journal, 3); });
    ASSERT_TRUE(WaitFor([&] { return !PageLines(journal, 3).empty(); }));
    EXPECT_EQ(PageLines(journal, 3), page);

    // The server saves at its end and starts again on the save.
    const std::string error = server_.Restart();
    ASSERT_TRUE(error.empty()) << error;
    std::vector<std::string> kept;
    std::string author;
    ASSERT_TRUE(server_.RunOnServer(
        [&] {
            if (CItem* book = g_objectManager.FindBySerial(journal)) {
                kept = GetBookPageLines(*book, 3);
                author = GetBookAuthor(*book);
            }
        },
        [&] { Clock().Advance(10); }));
    EXPECT_EQ(kept, page);
    EXPECT_EQ(author, "Reader");
}

}  // namespace
