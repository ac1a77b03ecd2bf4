// An edit server's data patches on the real dispatcher: written into this test's own copies of
// the install's files only while an edit server is set, read back by the client's own data
// readers, each into its own files, and refused (nothing changed) outside their files or
// shorter than their layouts.
#include "client/net/handlers/data_patch_handlers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "client/data/cache/data_file_cache.h"
#include "client/data/tables/client_regions.h"
#include "client/data/tables/tile_data.h"
#include "client/world/multis/multi_parts.h"
#include "client/world/multis/multi_placement.h"
#include "tests/client/net/link_fixture.h"
#include "tests/client/net/packet_bytes.h"
#include "tests/client/world/multis/multi_fixture.h"

namespace {

// Every test runs against the process-wide tile data, region table and data cache, so SetUp points
// them at this test's own copies and TearDown undoes that. The static builders turn a few numbers
// into whole packets; Files and Record then look at the outcome from two sides, the raw bytes on
// disk and the record the data cache hands out.
class DataPatchTest : public MultiWorldFixture {
protected:
    // These are files the patches below write to, next to multi.idx, multi.mul and regions.mul. A
    // patched file must be a copy, or one test's bytes would be there for the next.
    std::vector<std::string> OwnCopies() const override {
        return {"tiledata.mul", "art.mul", "artidx.mul", "skills.idx", "skills.mul"};
    }
    void SetUp() override {
        MultiWorldFixture::SetUp();
        TheClientTileData().LoadTileData(Path("tiledata.mul"));
        // The region table starts empty, and its saves are this test's own file.
        std::filesystem::remove(Path("regions.mul"));
        TheClientRegions().Load(Path("regions.mul"));
        net.link.OpenLocalConnection();
    }
    // The region table outlives the fixture, so its rows are dropped before the next test asks for
    // UsedCount.
    void TearDown() override {
        TheClientRegions().Clear();
        MultiWorldFixture::TearDown();
        TheClientTileData().LoadTileData("");
    }
    std::string Path(const std::string& name) const { return env_->InstallDir() + name; }
    // Reads the whole file as raw bytes. A file that does not exist gives an empty string, so
    // regions.mul, removed in SetUp, can be compared before anything has saved it.
    std::string File(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A snapshot keyed by file name. The map keeps its names sorted, so a list of changed files
    // built from it comes in alphabetical order, which the expected lists below follow.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> out;
        for (const char* name : {"tiledata.mul", "art.mul", "artidx.mul", "skills.idx",
                                 "skills.mul", "multi.idx", "multi.mul", "regions.mul"})
            out[name] = File(name);
        return out;
    }
    // Copies the record out of the cache's memory, so the result does not depend on what the cache
    // does later. A missing record and one of length zero both come back empty.
    static std::vector<u8> Record(int index, int data, s32 id) {
        s32 length = 0;
        const u8* r = TheDataCache().GetRecord(index, data, id, &length, nullptr);
        return r != nullptr ? std::vector<u8>(r, r + length) : std::vector<u8>{};
    }

    // A tile-data block in network order: land records name their tile, statics their height.
    static Bytes TilePatch(u32 index) {
        Packet p = Var(0x41);
        p.L(index).L(0x11223344);
        for (int i = 0; i < kTileGroupSize; ++i) {
            // The block number alone picks the layout. A land record is 4 + 2 + 20 = 26 bytes and
            // a static one 37, with both names padded by zeros to 20 bytes.
            if (index < 512) {
                // Flags and texture carry the record's place in the block, so a reader that is off
                // by one record shows: record 5 has flags 0x205 and texture 0x105, record 31
                // texture 0x11F.
                p.L(0x00000200u + u32(i)).W(0x0100 + u32(i)).Text("patched", 13);
            } else {
                // The last byte before the name is the height, one more than the record's place,
                // so static 5 is 6 high and static 31 is 32. The 7 comes back as the weight.
                p.L(0x00000800u).B(7).B(8).L(0x01020304).W(1).W(2).W(3).B(u32(i + 1));
                p.Text("tall", 16);
            }
        }
        return p.Variable();
    }
    static Bytes MultiPatch(u32 multi, const Bytes& records) {
        Packet p = Var(0x92);
        // The second number is the extra word that the index record must keep. The other builders
        // carry their own value in the same role, so a mix-up between files would show.
        p.L(multi).L(0x55);
        p.b.insert(p.b.end(), records.begin(), records.end());
        return p.Variable();
    }
    // The size is sent apart from the data and need not match it. That lets a test claim 50 bytes
    // while sending 10, or send 0xFFFFFFFF with no data to remove a record.
    static Bytes ArtPatch(u32 id, u32 size, const Bytes& data) {
        Packet p = Var(0x42);
        p.L(id).L(0x66).L(size);
        p.b.insert(p.b.end(), data.begin(), data.end());
        return p.Variable();
    }
    // The text goes out with one zero after it, and that zero is part of the stored record.
    static Bytes SkillPatch(u8 skill, const std::string& text) {
        return Var(0x94).B(skill).L(0x77).Text(text, 1).Variable();
    }
    static Bytes RegionPatch(u32 slot, const std::string& name) {
        Packet p = Fixed(0x57);
        // The zeros fill the name up to 40 bytes, so "city_x" gets 34 of them. A name longer than
        // 40 would wrap the unsigned count.
        p.Text(name, 40 - name.size()).L(slot);
        // 0xFFF6 is -10 as a signed 16-bit number and is read back as zLow; the 20 before it is
        // the height.
        p.W(100).W(200).W(10).W(20).W(0xFFF6).W(40).L(0x99);
        p.Text("second", 34).W(1).W(2).W(3).B(4).W(5);
        return p.b;
    }

    LinkFixture net;
};

TEST_F(DataPatchTest, WithoutAnEditServerNothingIsApplied) {
    // Zero means that no edit server is set. The patches must be refused for this reason alone, so
    // the loop sends ones that are well formed.
    ClientServerAddress.store(0);
    const auto before = Files();
    // This is a copy of the record, not a reference, so the comparison at the end is with the
    // texture from before the patches.
    const LandTileRecord land = TheClientTileData().Land(511 * 32);
    for (const Bytes& p : {TilePatch(511), TilePatch(512), ArtPatch(0x4000 + 3, 3, {1, 2, 3}),
                           ArtPatch(5, 0xFFFFFFFF, {}), MultiPatch(5, Bytes(12, 1)),
                           SkillPatch(1, "Juggling"), RegionPatch(3, "city_x")})
        net.ServerSends(p);
    EXPECT_EQ(Files(), before);
    // The files alone would not show a patch that was applied only to the tables in memory, so
    // those are checked too.
    EXPECT_EQ(TheClientTileData().Land(511 * 32).texture, land.texture);
    EXPECT_EQ(TheClientRegions().UsedCount(), 0);
}

// Each patch changes its own files and no other, and an index record keeps the patch's extra
// word; hues, terrain and statics change no file of the client. None closes the link.
TEST_F(DataPatchTest, EachPatchChangesItsOwnFilesOnly) {
    struct Case {
        Bytes packet;
        std::vector<std::string> changed;
    } cases[] = {
        {TilePatch(511), {"tiledata.mul"}},
        {ArtPatch(0x4000 + 3, 3, {1, 2, 3}), {"art.mul", "artidx.mul"}},
        {MultiPatch(5, Bytes(12, 0)), {"multi.idx", "multi.mul"}},
        {SkillPatch(1, "Juggling"), {"skills.idx", "skills.mul"}},
        {RegionPatch(3, "city_x"), {"regions.mul"}},
        {Fixed(0x44).L(2).L(0x12).Text("", 704).b, {}},
        {Fixed(0x40).L(9).Text("", 192).L(0x13).b, {}},
        {Var(0x3F).L(8).L(1).L(0x14).W(1).B(2).B(3).B(4).W(5).Variable(), {}},
    };
    // The snapshot is taken anew for each packet, so what an earlier patch wrote does not count as
    // a change of a later one.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.packet[0]));
        const auto before = Files();
        net.ServerSends(c.packet);
        const auto after = Files();
        std::vector<std::string> changed;
        // Both snapshots hold the same fixed set of names, so at() finds each one.
        for (const auto& [name, bytes] : after)
            if (before.at(name) != bytes) changed.push_back(name);
        EXPECT_EQ(changed, c.changed);
        EXPECT_TRUE(net.link.Connection().IsOpen());
    }
    // The ids are those patched above, and the extras are the second numbers their builders sent:
    // 0x66 for art, 0x55 for a multi, 0x77 for a skill.
    const struct {
        int index, data;
        s32 id;
        u32 extra;
    } extras[] = {{kFileArtIndex, kFileArt, 0x4003, 0x66},
                  {kFileMultiIndex, kFileMulti, 5, 0x55},
                  {kFileSkillsIndex, kFileSkills, 1, 0x77}};
    for (const auto& e : extras) {
        s32 length = 0;
        u32 extra = 0;
        ASSERT_NE(TheDataCache().GetRecord(e.index, e.data, e.id, &length, &extra), nullptr);
        EXPECT_EQ(extra, e.extra) << e.id;
    }
}

TEST_F(DataPatchTest, TileBlock511IsLandAnd512IsStaticsAndTheFileReadsBack) {
    net.ServerSends(TilePatch(511));
    net.ServerSends(TilePatch(512));
    ClientTileData& tiles = TheClientTileData();
    // A block holds 32 records, so record 5 of block 511 is land tile 511 * 32 + 5 = 16357.
    EXPECT_EQ(tiles.Land(511 * 32 + 5).flags, 0x205u);
    EXPECT_EQ(tiles.Land(511 * 32 + 5).texture, 0x105);
    // Statics count from block 512, so its record 5 is static 5 and not 512 * 32 + 5.
    EXPECT_EQ(tiles.Static(5).flags, 0x800u);
    EXPECT_EQ(tiles.Static(5).height, 6);
    EXPECT_EQ(tiles.Static(5).weight, 7);
    // The patched file, read by the client's own reader, holds both blocks.
    ClientTileData again;
    // A fresh table has seen none of the packets, so what it holds can only come from the file.
    again.LoadTileData(Path("tiledata.mul"));
    EXPECT_EQ(again.Land(511 * 32 + 31).texture, 0x11F);
    // Comparing exactly seven characters needs no terminating zero in the name field.
    EXPECT_EQ(std::string(again.Land(511 * 32).name, 7), "patched");
    EXPECT_EQ(again.Static(31).height, 32);
    EXPECT_EQ(again.Static(31).flags, 0x800u);
}

TEST_F(DataPatchTest, RefusedPatchesChangeNothing) {
    const auto before = Files();
    Bytes cutTiles = TilePatch(3);
    cutTiles.pop_back();
    // The length bytes must be lowered along with the data, or the framer would wait for the
    // missing byte and take it from the next packet. The land block's 843 bytes become 842, which
    // is 0x03 and 0x4A.
    cutTiles[1] = u8(cutTiles.size() >> 8);
    cutTiles[2] = u8(cutTiles.size());
    // Entries count from zero, so the entry count itself is the first number past the end of the
    // index.
    const s32 multiEntries = TheDataCache().IndexEntryCount(kFileMultiIndex);
    const s32 skillEntries = TheDataCache().IndexEntryCount(kFileSkillsIndex);
    ASSERT_GT(multiEntries, 0);
    ASSERT_GT(skillEntries, 0);
    // A skill patch names its skill in one byte. With 256 entries the cast below would wrap to 0,
    // a skill that exists, and the patch would rightly be applied.
    ASSERT_LT(skillEntries, 256);
    // The packets go out one after another on one link and are judged together at the end. The
    // multi patch without its second number is 7 bytes long where the fixed fields alone take 11,
    // so its rest works out as -4.
    for (const Bytes& p : {
             TilePatch(1024),                                   // no such block
             cutTiles,                                          // shorter than its block
             ArtPatch(65536, 3, {1, 2, 3}),                     // no such art id
             ArtPatch(4, 100, Bytes(100, 1)),                   // land shorter than 2048
             ArtPatch(0x4000 + 3, 50, Bytes(10, 1)),            // a length beyond the data
             MultiPatch(u32(multiEntries), Bytes(12, 1)),       // past multi.idx
             Var(0x92).L(5).Variable(),                         // a negative rest
             SkillPatch(u8(skillEntries), "Far"),               // past skills.idx
             RegionPatch(8192, "city_far"),                     // no such slot
         })
        net.ServerSends(p);
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(TheClientRegions().UsedCount(), 0);
}

TEST_F(DataPatchTest, ArtIsWrittenAndRemoved) {
    // Six bytes are enough for an id from 0x4000 up, while a land id needs at least 2048.
    net.ServerSends(ArtPatch(0x4000 + 0x0E75, 6, {9, 8, 7, 6, 5, 4}));
    EXPECT_EQ(Record(kFileArtIndex, kFileArt, 0x4000 + 0x0E75), (std::vector<u8>{9, 8, 7, 6, 5, 4}));
    // The record has to be there first, or finding it empty afterwards would prove nothing about
    // the removal.
    ASSERT_FALSE(Record(kFileArtIndex, kFileArt, 5).empty());
    net.ServerSends(ArtPatch(5, 0xFFFFFFFF, {}));
    EXPECT_TRUE(Record(kFileArtIndex, kFileArt, 5).empty()) << "length -1 removes the record";
}

TEST_F(DataPatchTest, AMultiPatchOf25BytesWritesTwoComponentsAndAZeroTail) {
    // {0x0102, -3, 2, 0, 1} and {0x0103, 1, 0, 4, 1} in network order, then one odd byte.
    const Bytes net25 = {0x01, 0x02, 0xFF, 0xFD, 0, 2, 0, 0, 0, 0, 0, 1,
                         0x01, 0x03, 0, 1,       0, 0, 0, 4, 0, 0, 0, 1, 0xEE};
    // A component is 12 bytes: graphic, x, y and z of two bytes each and four bytes of flags. So
    // 25 bytes are two components and one byte over, and 0xFFFD is an x of -3.
    net.ServerSends(MultiPatch(7, net25));
    const std::vector<u8> stored = Record(kFileMultiIndex, kFileMulti, 7);
    ASSERT_EQ(stored.size(), 25u) << "the whole rest's length is kept";
    // The odd byte was sent as 0xEE, so a zero here shows that it was neither copied nor left as
    // whatever the buffer held.
    EXPECT_EQ(stored[24], 0) << "no byte of the tail comes from anywhere";
    // The reader takes whole components only: 25 / 12 gives 2.
    const std::vector<MultiComponent> c = ReadMultiComponents(stored.data(), stored.size());
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].graphic, 0x0102);
    EXPECT_EQ(c[0].x, -3);
    EXPECT_EQ(c[1].z, 4);

    // The placement preview of that multi shows the patched record.
    MultiPlacement placement;
    // The 7 is the number of the multi patched above; the preview must read the new record and not
    // one kept from before.
    net.ServerSends(Fixed(0x99).B(1).L(0x0A0B0C0D).L(0).W(0).W(0).W(0).W(0).W(7).W(0).W(0).W(0).b);
    ASSERT_NE(placement.List(), nullptr);
    ASSERT_EQ(placement.List()->entries.size(), 2u);
    EXPECT_EQ(placement.List()->entries[0].graphic, 0x0102);
    EXPECT_EQ(placement.List()->entries[1].offset.z, 4);
}

TEST_F(DataPatchTest, SkillRecordsAreWritten) {
    net.ServerSends(SkillPatch(2, "Juggling"));
    const std::vector<u8> stored = Record(kFileSkillsIndex, kFileSkills, 2);
    // The explicit length of 9 keeps the terminating zero in the expected string; without it the
    // comparison would stop at eight letters.
    EXPECT_EQ(std::string(stored.begin(), stored.end()), std::string("Juggling\0", 9));
}

TEST_F(DataPatchTest, RegionsTakeSpacesForUnderscoresAndAnEmptyNameFreesTheSlot) {
    // The stored name differs from the sent one, so the kind that goes with the wild_ prefix is no
    // longer found from it.
    net.ServerSends(RegionPatch(3, "wild_forest_west"));
    const ClientRegion* r = TheClientRegions().Get(3);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Name(), "wild forest west");
    EXPECT_EQ(r->zLow, -10);
    EXPECT_EQ(r->value5, 5);
    EXPECT_EQ(RegionKindNumber(r->name), -1) << "a server's wild_ name loses its kind";
    // The table was saved: a fresh table reads it back.
    ClientRegionTable again;
    again.Load(Path("regions.mul"));
    ASSERT_NE(again.Get(3), nullptr);
    EXPECT_EQ(again.Get(3)->Name(), "wild forest west");
    EXPECT_EQ(again.Get(3)->height, 20);

    // With an empty name all 40 bytes of the field are zeros. The other fields still hold values,
    // so it is the name that decides that the slot is free.
    net.ServerSends(RegionPatch(3, ""));
    EXPECT_EQ(TheClientRegions().Get(3), nullptr);
    // This table still holds slot 3 from its first load, so a count of zero also shows that
    // loading replaces the old rows.
    again.Load(Path("regions.mul"));
    EXPECT_EQ(again.UsedCount(), 0);
}

}  // namespace
