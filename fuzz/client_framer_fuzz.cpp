// Server bytes into the client's link: Huffman decoding (when the first byte asks for it),
// framing with the pause, and dispatch to the real handlers (login, world, movement, text,
// Unicode speech, prompts, status, books, boards, containers, trade, windows, signs, name
// answers and group messages, placement targets and an edit server's data patches, the chat
// service's messages and lines into the real chat windows, profiles), with recording login
// screens and hooks, recording text windows open for the seeds' book, board and mobile,
// object windows that answer "open" for some serials so the object handlers' find-or-open
// branches run, and a field waiting for a name. The first byte also chooses the edit-server
// path and how the bytes are cut into chunks. The patches write into a scratch install of
// small data files (never the generated one), and a placement state takes the placement
// targets.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "client/chat/chat_messages.h"
#include "client/data/cache/data_file_cache.h"
#include "client/data/tables/client_regions.h"
#include "client/data/tables/tile_data.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/net/handlers/chat_packet_handlers.h"
#include "client/net/input/target_cursor.h"
#include "client/net/link/client_link.h"
#include "client/net/login/login_packet_handlers.h"
#include "client/net/object_window_hooks.h"
#include "client/world/effects/effect_sequence.h"
#include "client/world/effects/graphic_effect.h"
#include "client/world/multis/multi_placement.h"
#include "core/byte_order.h"
#include "core/chunk_queue.h"
#include "core/process_link.h"
#include "core/protocol/packet_table.h"
#include "fuzz/client_fuzz_support.h"
#include "tests/client/net/link/huffman_test_encoder.h"
#include "tests/doubles/client/recording_login_front_end.h"
#include "tests/doubles/client/recording_login_hooks.h"
#include "tests/doubles/client/text_window_fake.h"

namespace {

// The objects of the text seeds: a read-only and a writable book, a board with a message,
// and a mobile.
constexpr u32 kSeedBook = 0x40000300, kSeedWritableBook = 0x40000301;
// Each of these serials is used twice: in the packets of TextSeed and as a key in the text windows
// that LLVMFuzzerTestOneInput prepares. Change one here and both follow. A literal put in either
// place would send the book, board and status packets to windows that are not open.
constexpr u32 kSeedBoard = 0x40000400, kSeedMessage = 0x40000401, kSeedMobile = 0x21;

// The bytes of a server packet: id, length for a variable id, body.
std::vector<u8> Packet(u8 id, std::vector<u8> body, bool variable) {
    // The length of a variable packet counts the id and its own two bytes, so it is the body plus
    // 3: Packet(0x69, {0, 0}, true) gives 69 00 05 00 00. A fixed packet carries no length and
    // nothing here checks it, so the caller must size the body to what the framer expects for that
    // id, or the framer takes bytes of the next packet.
    std::vector<u8> p{id};
    if (variable) {
        p.push_back(u8((body.size() + 3) >> 8));
        p.push_back(u8(body.size() + 3));
    }
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

// Windows of odd serials are open, the player ignores even serials; nothing is kept.
class FuzzObjectWindows : public ObjectWindowHooks {
public:
    void OpenGump(u32, int, bool) override {}
    void CloseRadar() override {}
    // The answer comes from the lowest bit of a serial that the input itself supplies, so the
    // fuzzer reaches either branch of a handler by flipping one bit, and the same bytes take the
    // same path on every run.
    bool RefreshContainerWindow(u32 container) override { return container & 1; }
    void OpenSpellbook(u32) override {}
    void CloseShopWindows(u32, bool) override {}
    void ClearShopLists(u32) override {}
    void OpenSellWindow(u32, const std::vector<SellOffer>&) override {}
    void OpenTradeWindow(u32, u32, u32, const std::string&) override {}
    void CloseTradeWindow(u32) override {}
    void SetTradeChecks(u32, bool, bool) override {}
    void OpenPictureMenu(const ServerMenu&) override {}
    void OpenTextMenu(const ServerMenu&) override {}
    void OpenHuePicker(u32, u16, u16) override {}
    void OpenTextQuery(const TextQuery&) override {}
    void OpenServerGump(const ServerGumpRequest&) override {}
    void OpenCourseMap(u32, u16, const u16*) override {}
    bool CourseMapOpen(u32 map) override { return map & 1; }
    void RedrawCoursePins(u32) override {}
    void SetCourseEditMode(u32, bool) override {}
    bool RaisePaperdoll(u32 mobile) override { return mobile & 1; }
    void OpenPaperdoll(u32, bool, const std::string&, u8) override {}
    bool SignWindowOpen(u32 object) override { return object & 1; }
    void OpenSign(u32, u16, const std::string&, const std::string&) override {}
    void FillNameField(const std::string&) override {}
    void ShowTargetCursor(bool) override {}
    // This parity is the reverse of the one used for open windows: an odd serial is heard and has
    // its windows open, an even one is ignored and has none. The speaking mobile 0x21 and the
    // system speaker 0xFFFFFFFF are both odd, so the seeds' lines get past the ignore test.
    bool IsIgnored(u32 serial) override { return (serial & 1) == 0; }
};

// A scratch install the data patches may write: every data file empty but the art, multi
// and skill pairs (a few index entries each), the tile data and the region table.
void InstallScratchData() {
    // The steps are in a fixed order: every file is first made empty, the three pairs are then
    // written over, and only after that does the cache get the directory. The loads at the end
    // read from the same directory, after Init.
    const std::string& dir = FuzzScratchDir();
    for (int f = 0; f < kDataFileCount; ++f) FuzzWriteFile(dir + DataFileTable(f).name, nullptr, 0);
    // One index and one data record serve all three pairs, so an entry that is in range for one
    // pair is in range for the others. An entry takes 12 bytes: four of offset, four of length and
    // four left zero.
    std::vector<u8> index(12 * 8, 0);
    const std::vector<u8> record(96, 0x21);
    for (int id = 0; id < 8; ++id) {
        // Entry id covers bytes id * 12 to id * 12 + 11 of the record; entry 7 starts at 84 and
        // ends exactly at the 96 bytes written. Both numbers fit in the low byte of their
        // little-endian fields. More than 22 entries would overflow the single offset byte.
        index[size_t(id) * 12] = u8(id * 12);  // offset
        index[size_t(id) * 12 + 4] = 12;       // length
    }
    for (const char* pair : {"artidx.mul", "multi.idx", "skills.idx"})
        FuzzWriteFile(dir + pair, index.data(), index.size());
    for (const char* data : {"art.mul", "multi.mul", "skills.mul"})
        FuzzWriteFile(dir + data, record.data(), record.size());
    DataCacheSettings settings;
    settings.hdDir = dir;
    settings.maximumInstall = true;
    TheDataCache().Init(settings);
    TheClientTileData().LoadTileData(dir + "tiledata.mul");
    TheClientRegions().Load(dir + "regions.mul");
}

// The first argument is taken by value, so a stream such as the login road can be the start of
// several seeds without being changed itself.
std::vector<u8> Concat(std::vector<u8> a, const std::vector<u8>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds the character list as one variable packet. The body is 2 bytes, five slots of 60, 2
// bytes, a 16-byte name, a count and two records of 63, which makes 447; with the header the
// length field reads 0x01C2, or 450. The encoder loop in ZqFuzzSeeds reads that field back to step
// over the packet.
std::vector<u8> CharacterList() {
    std::vector<u8> body{1, 0xCD};
    // Only the first slot holds a name. Its six letters are followed by zeros from the padding,
    // which end the text; the other four slots are all zero.
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 60; ++j)
            body.push_back(i == 0 && j < 6 ? u8("Tester"[j]) : 0);
    }
    body.push_back(1);
    body.push_back(0);
    for (int j = 0; j < 16; ++j)
        body.push_back(j < 5 ? u8("Local"[j]) : 0);
    // The count must match the records that follow. They are sent with index 1 before index 0, so
    // the reader meets indices that do not rise. Each has one letter at byte 0 and one at byte 31,
    // the starts of its two 31-byte halves.
    body.push_back(2);
    for (u8 index : {u8(1), u8(0)}) {
        body.push_back(index);
        for (int j = 0; j < 62; ++j)
            body.push_back(j == 0 ? u8('T') : j == 31 ? u8('P') : 0);
    }
    return Packet(0x81, body, true);
}

// The parameter is wider than the result, so characters and constants can be passed without a
// cast; bits above the low 16 are dropped.
std::vector<u8> Be16(u32 v) {
    return {u8(v >> 8), u8(v)};
}
std::vector<u8> Be32(u32 v) {
    return {u8(v >> 24), u8(v >> 16), u8(v >> 8), u8(v)};
}
// Fills a field of fixed width: a short text is padded with zeros and a long one is cut, so the
// fields after it keep their offsets. Text("Juggling", 9) is eight letters and one zero. A text as
// long as its width would have no closing zero.
std::vector<u8> Text(const std::string& text, size_t width) {
    std::vector<u8> out(width, 0);
    for (size_t i = 0; i < text.size() && i < width; ++i)
        out[i] = u8(text[i]);
    return out;
}
// A braced part such as {2} is a vector holding the single byte 2, not two zero bytes, so loose
// bytes can stand between the Be16 and Be32 fields in the order they go on the wire.
std::vector<u8> Join(std::initializer_list<std::vector<u8>> parts) {
    std::vector<u8> out;
    for (const std::vector<u8>& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Objects for the text handlers, then one packet of each of their ids.
std::vector<u8> TextSeed() {
    // The body is 11 bytes, so each item packet is 14 bytes long. Only serial and graphic differ;
    // the items all lie at 10, 10.
    auto item = [](u32 serial, u16 graphic) {
        return Packet(0x1A, Join({Be32(serial), Be16(graphic), Be16(10), Be16(10), {0}}), true);
    };
    // The zero serial at the end closes the list of worn items at once: this mobile wears nothing.
    const std::vector<u8> mobile = Packet(
        0x78, Join({Be32(kSeedMobile), Be16(400), Be16(12), Be16(10), {0, 2, 0, 0, 0, 3}, Be32(0)}),
        true);
    // The items and the mobile come first because the later packets name them by serial. After
    // them each id is sent in its different forms: 0x3A with leading bytes 254, 0, 1 and 255, 0x71
    // with 0, 1 and 2, and 0x69 with 0 to 3. The first 0x66 carries two pages, page 2 with the
    // lines "a" and "b" and page 3 with the line "c"; its counts must be kept in step with its
    // texts.
    const std::vector<u8> stream = Join({
        {0xFC},  // plain, in long chunks, with the skill window open
        item(kSeedBook, 0x0FEF),
        item(kSeedWritableBook, 0x0FF0),
        item(kSeedBoard, 0x1E5E),
        item(kSeedMessage, 0x0EB0),
        mobile,
        Packet(0x11,
               Join({Be32(kSeedMobile),
                     Text("Someone", 30),
                     Be16(5),
                     Be16(9),
                     {1, 1, 0},
                     Be16(1),
                     Be16(2),
                     Be16(3),
                     Be16(4),
                     Be16(5),
                     Be16(6),
                     Be16(7),
                     Be32(8),
                     Be16(9),
                     Be16(10)}),
               true),
        Packet(0x2D,
               Join({Be32(kSeedMobile), Be16(9), Be16(5), Be16(9), Be16(5), Be16(9), Be16(5)}),
               false),
        Packet(0xA1, Join({Be32(kSeedMobile), Be16(9), Be16(4)}), false),
        Packet(0xA2, Join({Be32(kSeedMobile), Be16(9), Be16(3)}), false),
        Packet(0xA3, Join({Be32(kSeedMobile), Be16(9), Be16(2)}), false),
        Packet(0x3A, Join({{254}, Be16(2), {1, 4, 'O', 'n', 'e', 0}, {0, 4, 'T', 'w', 'o', 0}}),
               true),
        Packet(0x3A, Join({{0}, Be16(1), Be16(100), Be16(2), Be16(200), Be16(0)}), true),
        Packet(0x3A, Join({{1}, Be16(3), Be16(300), Be16(0)}), true),
        Packet(0x3A, Join({{255}, Be16(4), Be16(400)}), true),
        Packet(0x93, Join({Be32(kSeedBook), {0}, Be16(4), Text("Title", 60), Text("Author", 30)}),
               false),
        Packet(0x66,
               Join({Be32(kSeedBook),
                     Be16(2),
                     Be16(2),
                     Be16(2),
                     {'a', 0, 'b', 0},
                     Be16(3),
                     Be16(1),
                     {'c', 0}}),
               true),
        Packet(0x66, Join({Be32(kSeedWritableBook), Be16(1), Be16(1), Be16(1), {'w', 0}}), true),
        Packet(0x71, Join({{0}, Be32(kSeedBoard), Text("Board", 30)}), true),
        Packet(
            0x71,
            Join(
                {{1}, Be32(kSeedBoard), Be32(kSeedMessage), Be32(0), {1, 'p'}, {1, 's'}, {1, 't'}}),
            true),
        Packet(0x71,
               Join({{2},
                     Be32(kSeedBoard),
                     Be32(kSeedMessage),
                     {1, 'p'},
                     {1, 's'},
                     {1, 't'},
                     Be16(1),
                     Be16(2),
                     {1},
                     Be16(3),
                     Be16(4),
                     {2},
                     {2, 'h', 'i'},
                     {0}}),
               true),
        Packet(0x69, {0, 0}, true),
        Packet(0x69, Join({{1, 1}, {'A', 0}, Be32(1)}), true),
        Packet(0x69, Join({{2, 2}, {'B', 0}, Be32(2), {'C', 0}, Be32(3)}), true),
        Packet(0x69, {3, 2, 1, 0}, true),
        Packet(0x6A, {1, 1}, false),
        Packet(0xB7, Join({Be32(kSeedBook), Be16('H'), Be16('i'), {0}}), true),
        Packet(0xB9, Be16(1), false),
    });
    return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // Runs on the first input only: the client services first, then the files and tables. Nothing
    // here rewrites the scratch files between inputs.
    static const bool scratch = [] {
        FuzzInstallClientServices();
        InstallScratchData();
        return true;
    }();
    (void)scratch;
    static MultiPlacement placement;
    // Bit 0 turns on decompression, bit 1 sets a server address, bit 2 opens the skill window, and
    // bits 2 to 7 give the chunk length. Bit 2 counts in both of its uses, so an open skill window
    // goes with chunks of at least 62 bytes. The byte is removed before the rest is fed to the
    // link.
    const u8 mode = data[0];
    ++data;
    --size;

    // The queues belong to this one call, while the client finds them through global pointers. The
    // old pointers and address are kept so that they can be put back at the end.
    ChunkQueue toServer, fromServer;
    ChunkQueue* oldTo = ClientToServerQueue;
    ChunkQueue* oldFrom = ServerToClientQueue;
    const u32 oldAddress = ClientServerAddress.load();
    ClientToServerQueue = &toServer;
    ServerToClientQueue = &fromServer;
    ClientServerAddress.store(mode & 2 ? 0x7F000001 : 0);
    static FuzzObjectWindows windows;
    // The object has no fields, so one instance can serve every input. Setting the hooks hands
    // back the ones they replace, which are restored below.
    ObjectWindowHooks* oldWindows = SetObjectWindowHooks(&windows);
    // The chat's own windows: the service's messages open, fill and close them.
    static ChatWindows chatWindows;
    ChatWindowHooks* oldChat = SetChatWindowHooks(&chatWindows);
    {
        // This block ends the lives of the link, its handlers and the recording windows while the
        // hooks and queues they may use are still in place. Restoring the globals belongs after
        // it.
        TextWindowFake textWindows;
        // Naming the key is enough: the subscript creates the entry, and the entry stands for an
        // open window. The board below is opened the same way.
        textWindows.status[kSeedMobile];
        textWindows.shopWindows = 1;
        textWindows.skillWindowOpen = (mode & 4) != 0;
        textWindows.books[kSeedBook].state = {false, 4, 2};
        textWindows.books[kSeedWritableBook].state = {true, 3, 1};
        textWindows.boards[kSeedBoard];
        textWindows.optionsOpen = true;
        // The front end and the hooks are declared before the link that is given references to
        // them, so they are destroyed after it.
        RecordingLoginFrontEnd frontEnd;
        RecordingLoginHooks hooks;
        ClientLink link(hooks, &frontEnd);
        // Must be set before the first bytes are queued, since the stream is either coded or plain
        // from its start.
        link.Stream().compression = (mode & 1) != 0;
        // The relay's network path stays out: only its refusal runs here.
        LoginPacketHandlers relay(link);
        // This replaces the dispatcher's handler for 0x8C. The four bytes after the id are read as
        // a big-endian number: zero passes the packet on, anything else drops it. The lambda holds
        // relay by reference, so relay must live for as long as the link is polled.
        link.Dispatcher().SetSlot(0x8C, [&](const u8* packet, size_t length) {
            if (LoadBe32(packet + 1) == 0) relay.HandleServerRedirect(packet, length);
        });
        // Asked for before any bytes arrive, so that a 0x98 in the input can be the answer to a
        // waiting field.
        link.Target().AwaitName();
        link.OpenLocalConnection();
        // The length runs from 1 to 3844 and is never zero, so the loop below always advances.
        // Mode 0x02 gives 1, which splits every packet at every byte; 0x04 gives 1 + 1 * 61 = 62;
        // 0xFC gives 1 + 63 * 61 = 3844.
        const size_t chunk = 1 + (size_t(mode) >> 2) * 61;
        for (size_t at = 0; at < size; at += chunk) {
            // The last chunk is cut to what remains. Since no chunk passes 3844 bytes, the cast to
            // s32 below loses nothing.
            const size_t n = size - at < chunk ? size - at : chunk;
            fromServer.Put(data + at, s32(n));
            link.Poll();
            // A packet may make the client close its connection. Opening it again lets the rest of
            // the input reach the handlers instead of ending the run there.
            if (!link.Connection().IsOpen()) link.OpenLocalConnection();
        }
        // Inside the loop there is one poll for each chunk, so packets held by a pause at the last
        // chunk would get no further turn without these.
        for (int i = 0; i < 4; ++i)
            link.Poll();
        // The effects started run their course; none outlives the input.
        for (int tick = 0; tick < 40; ++tick)
            TheGraphicEffects().Tick();
        // The effects and the recorder are shared by the whole process. An effect longer than 40
        // ticks, or a recording that was never ended, would otherwise carry over and make the next
        // input's result depend on this one.
        TheGraphicEffects().Clear();
        TheEffectRecorder().Reset();
    }
    // Windows opened by the input are deleted while the chat and object hooks that served them are
    // still installed.
    TheGumpDesktop().DeleteAllGumps();
    SetChatWindowHooks(oldChat);
    SetObjectWindowHooks(oldWindows);
    // The two queues are locals of this function, so the globals must stop pointing at them before
    // it returns.
    ClientToServerQueue = oldTo;
    ServerToClientQueue = oldFrom;
    ClientServerAddress.store(oldAddress);
    return 0;
}

// Valid streams: the login road plain and compressed, and a pause with held packets.
extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    // With every body byte 1, each 16-bit field reads 0x0101 and each 32-bit field 0x01010101. The
    // packet is 37 bytes long.
    const std::vector<u8> enterWorld = Packet(0x1B, std::vector<u8>(36, 1), false);
    std::vector<u8> road = CharacterList();
    road.insert(road.end(), enterWorld.begin(), enterWorld.end());
    // These twelve bytes are seven short packets: 55, 33 01, 4F 05, 29, 33 01, 33 00 and 53 02.
    // The 0x33 packets are the pause, with others placed between them. They bring the road to 450
    // + 37 + 12 = 499 bytes.
    for (u8 b : {0x55, 0x33, 0x01, 0x4F, 0x05, 0x29, 0x33, 0x01, 0x33, 0x00, 0x53, 0x02}) {
        road.push_back(b);
    }
    // The same road cut in three ways: 0x02 feeds it byte by byte, 0x06 in nine chunks of up to 62
    // bytes, and 0xFE in a single chunk.
    for (u8 mode : {u8(0x02), u8(0x06), u8(0xFE)}) {
        std::vector<u8> input{mode};
        input.insert(input.end(), road.begin(), road.end());
        emit(input.data(), input.size());
    }
    // The mode byte stays uncoded, because the target takes it off before the stream begins. 0x03
    // asks for decompression with chunks of one byte.
    std::vector<u8> coded{0x03};
    // The road is encoded packet by packet, so the loop finds each end as a framer would: from the
    // table for a fixed id, from bytes 1 and 2 for a variable one. For the character list those
    // are 01 C2, so the next packet starts at 450. This relies on the road holding whole packets
    // only.
    for (size_t at = 0; at < road.size();) {
        const u8 id = road[at];
        size_t length = ClientPacketLengthTable(id) & kVariableLength
                            ? size_t(road[at + 1] << 8 | road[at + 2])
                            : ClientPacketLengthTable(id);
        HuffmanEncodeAppend(road.data() + at, length, coded);
        at += length;
    }
    emit(coded.data(), coded.size());
    // Worn-item entries that name the mobile being dressed or the player: the 31-byte
    // 0x78 that once freed the mobile and then wrote to it, and its kin.
    const std::vector<u8> mobile{0x00, 0x00, 0x00, 0x21, 0x01, 0x90, 0x00, 0x0C,
                                 0x00, 0x0A, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03};
    // Dresses mobile 0x21 in one worn item with the given serial, at layer 5. The four zero bytes
    // after it are the serial that closes the list.
    auto incoming = [&](u32 wornSerial) {
        std::vector<u8> body = mobile;
        for (u8 b : {u8(wornSerial >> 24), u8(wornSerial >> 16), u8(wornSerial >> 8),
                     u8(wornSerial), u8(0x15), u8(0x17), u8(0x05), u8(0), u8(0), u8(0), u8(0)})
            body.push_back(b);
        return Packet(0x78, body, true);
    };
    // The single-item counterpart of incoming: it puts one item on a mobile, at layer 4 where
    // incoming uses 5. The body is 14 bytes and the id has a fixed length.
    auto worn = [](u32 itemSerial, u32 mobileSerial) {
        std::vector<u8> body{u8(itemSerial >> 24),
                             u8(itemSerial >> 16),
                             u8(itemSerial >> 8),
                             u8(itemSerial),
                             0x15,
                             0x17,
                             0,
                             4};
        for (u8 b : {u8(mobileSerial >> 24), u8(mobileSerial >> 16), u8(mobileSerial >> 8),
                     u8(mobileSerial), u8(0), u8(5)})
            body.push_back(b);
        return Packet(0x2E, body, false);
    };
    const u32 playerSerial = 0x01010101;  // the serial the login road's 0x1B gives
    // The first stream lists the mobile among its own clothes; the second dresses it normally,
    // then has 0x2E put the mobile on itself. The last two do the same with the player's serial,
    // so they need the login road first to create the player.
    const std::vector<std::vector<u8>> wornStreams = {
        incoming(0x21),
        Concat(incoming(0x40000110), worn(0x21, 0x21)),
        Concat(road, incoming(playerSerial)),
        Concat(Concat(road, incoming(0x40000110)), worn(playerSerial, 0x21)),
    };
    for (const std::vector<u8>& stream : wornStreams) {
        std::vector<u8> input{0x04};
        input.insert(input.end(), stream.begin(), stream.end());
        emit(input.data(), input.size());
    }
    // The object handlers after the login road: a box on the ground, items into it, its whole
    // contents, a pick-up refused, trade, a vendor list, a menu, a target cursor, a course
    // pin, a text prompt, a server gump, a paperdoll, a sign on the box, a name answer and
    // the group messages.
    const u32 box = 0x40000201;
    // Appends to a vector that is being built, where Be32 returns a new one. The shift must be
    // signed: the loop ends when it falls from 0 to -8.
    auto be32 = [](std::vector<u8>& out, u32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(u8(v >> shift));
    };
    // One contained item in 19 bytes, shared by 0x25 and 0x3C, with the box as its container. The
    // box's serial is odd, so FuzzObjectWindows reports its windows as open and these packets take
    // the handlers' refresh branch.
    auto entry = [&](std::vector<u8>& out, u32 serial) {
        be32(out, serial);
        for (u8 b : std::initializer_list<u8>{0x0E, 0x75, 0, 0, 1, 0, 30, 0, 40})
            out.push_back(b);
        be32(out, box);
        out.push_back(0);
        out.push_back(0);
    };
    // All of this is one stream, because each packet builds on the state left by those before it:
    // the road brings the player, the 0x1A brings the box, and the rest name one or the other.
    std::vector<u8> objects = road;
    std::vector<u8> ground;
    be32(ground, box);
    for (u8 b : std::initializer_list<u8>{0x0E, 0x75, 0x01, 0x01, 0x01, 0x01, 0x00})
        ground.push_back(b);
    objects = Concat(objects, Packet(0x1A, ground, true));
    std::vector<u8> one;
    entry(one, 0x40000202);
    objects = Concat(objects, Packet(0x25, one, false));
    // The leading 0, 2 is the number of entries and must match the calls to entry below it.
    std::vector<u8> all{0, 2};
    entry(all, 0x40000203);
    entry(all, 0x40000204);
    objects = Concat(objects, Packet(0x3C, all, true));
    objects = Concat(objects, Packet(0x27, {3}, false));
    std::vector<u8> trade{2};
    be32(trade, box);
    be32(trade, 1);
    be32(trade, 0);
    trade.push_back(0);
    objects = Concat(objects, Packet(0x6F, trade, true));
    std::vector<u8> shop;
    be32(shop, box);
    // The list is cut on purpose by its own numbers. It announces three offers; the first is price
    // 9 with the four bytes "fig" and a zero, the second claims nine bytes of name but has one,
    // and the third is absent. The packet's length is still right, so framing is not disturbed.
    for (u8 b : std::initializer_list<u8>{3, 0, 0, 0, 9, 4, 'f', 'i', 'g', 0, 0, 0, 0, 1, 9, 'p'})
        shop.push_back(b);
    objects = Concat(objects, Packet(0x74, shop, true));
    std::vector<u8> menu;
    be32(menu, box);
    // After the title "Pick" come two entries: one with zero graphic and hue and the text "Yes",
    // and one with graphic 0x0EED, hue 0x21 and a text of length zero.
    for (u8 b : std::initializer_list<u8>{0, 1, 4, 'P', 'i', 'c', 'k', 2, 0, 0, 0, 0, 3, 'Y', 'e', 's', 0x0E, 0xED, 0,
                 0x21, 0})
        menu.push_back(b);
    objects = Concat(objects, Packet(0x7C, menu, true));
    objects = Concat(objects, Packet(0x6C, std::vector<u8>(18, 1), false));
    std::vector<u8> pin;
    be32(pin, box);
    for (u8 b : std::initializer_list<u8>{1, 0, 0, 10, 0, 20})
        pin.push_back(b);
    objects = Concat(objects, Packet(0x56, pin, false));
    std::vector<u8> query;
    be32(query, box);
    // Both texts have a two-byte length that counts the closing zero: 3 for "No" and 2 for "x".
    for (u8 b : std::initializer_list<u8>{0, 4, 0, 3, 'N', 'o', 0, 1, 2, 0, 0, 0, 30, 0, 2, 'x', 0})
        query.push_back(b);
    objects = Concat(objects, Packet(0xAB, query, true));
    std::vector<u8> gump;
    be32(gump, box);
    be32(gump, 7);
    be32(gump, 100);
    be32(gump, 100);
    // The layout is two bytes, an opening brace that is never closed and a zero. The one text line
    // after it has its length in 16-bit units, not bytes: 2 stands for the four bytes of "h" and
    // U+263A.
    for (u8 b : std::initializer_list<u8>{0, 2, '{', 0, 0, 1, 0, 2, 0, 'h', 0x26, 0x3A})
        gump.push_back(b);
    objects = Concat(objects, Packet(0xB0, gump, true));
    std::vector<u8> doll;
    be32(doll, playerSerial);
    doll.resize(doll.size() + 61, 0);
    objects = Concat(objects, Packet(0x88, doll, false));
    std::vector<u8> sign;
    be32(sign, box);
    for (u8 b : std::initializer_list<u8>{0, 100, 0, 4, 'I', 'n', 'n', 0, 0, 2, 'R', 0})
        sign.push_back(b);
    objects = Concat(objects, Packet(0x8B, sign, true));
    std::vector<u8> name;
    be32(name, playerSerial);
    for (char c : std::string("Tester"))
        name.push_back(u8(c));
    // Cuts or pads the name to 30 bytes after the four of the serial, so the packet keeps its size
    // if the name is changed.
    name.resize(4 + 30, 0);
    objects = Concat(objects, Packet(0x98, name, true));
    // The three pairs cover both serials zero, only the first zero, and two serials the stream has
    // already introduced.
    for (const auto& [a, b] : {std::pair<u32, u32>{0, 0}, {0, 1}, {playerSerial, box}}) {
        std::vector<u8> group;
        be32(group, a);
        be32(group, b);
        objects = Concat(objects, Packet(0x39, group, false));
    }
    std::vector<u8> input{0x04};
    input.insert(input.end(), objects.begin(), objects.end());
    emit(input.data(), input.size());
    // Ten zero bytes make the address zero, the one value that the target's 0x8C slot passes on to
    // the real handler.
    const std::vector<u8> relay = Packet(0x8C, std::vector<u8>(10, 0), false);
    std::vector<u8> refused{0x00};
    refused.insert(refused.end(), relay.begin(), relay.end());
    emit(refused.data(), refused.size());
    const std::vector<u8> textWindowsSeed = TextSeed();
    // TextSeed already begins with its mode byte, 0xFC, so none is put in front here.
    emit(textWindowsSeed.data(), textWindowsSeed.size());
    // The chat: the name dialog, the window, members, lines of every kind, conferences, a
    // server line, the service's 0xB5, a profile, a text without its end, and the close.
    auto wide16 = [](const std::u16string& text, bool terminated = true) {
        // Characters go out as big-endian 16-bit units. The closing zero unit can be left off to
        // make a text that runs to the end of its packet.
        std::vector<u8> out;
        for (char16_t c : text) {
            out.push_back(u8(c >> 8));
            out.push_back(u8(c));
        }
        if (terminated) out.insert(out.end(), {0, 0});
        return out;
    };
    // Both texts are always sent, so an empty one still takes its two zero bytes: chat(1003, u"",
    // u"") is a packet of 9 bytes.
    auto chat = [&](u16 number, const std::u16string& first, const std::u16string& second) {
        return Packet(0xB2, Join({Be16(number), wide16(first), wide16(second)}), true);
    };
    std::vector<u8> chatStream{0x04};
    // The order matters: the window is opened before members, lines and conferences are sent to
    // it, and 1004 closes it last. The cut text comes just before that; its packet length is still
    // correct, so the framer goes on to the close.
    for (const std::vector<u8>& p :
         {road, chat(1003, u"", u""), chat(1005, u"Alpha", u""), chat(1009, u"Town Square", u""),
          chat(1006, u"1Beta", u""), chat(1006, u"2Gamma", u""), chat(37, u"2Beta", u"hi"),
          chat(38, u"0Beta", u"waves"), chat(39, u"1Alpha", u"psst"), chat(2, u"Beta", u""),
          chat(1000, u"Lobby", u"1"), chat(1000, u"Lobby", u"0"), chat(1001, u"Lobby", u""),
          chat(1007, u"Beta", u""), chat(1008, u"", u""), chat(500, u"", u""),
          Packet(0xB3, Join({Be16(4), wide16(u"hello")}), true), Packet(0xB5, std::vector<u8>(63, 0), false),
          Packet(0xB8, Join({Be32(playerSerial), wide16(u"Title"), wide16(u"Body")}), true),
          Packet(0xB8, Join({Be32(0x21), wide16(u""), wide16(u"")}), true),
          Packet(0xB2, Join({Be16(37), wide16(u"1Beta"), wide16(u"cut", false)}), true),
          chat(1004, u"", u"")})
        chatStream.insert(chatStream.end(), p.begin(), p.end());
    emit(chatStream.data(), chatStream.size());
    // Text from a known speaker, a system line, a text cut before its zero, and a prompt.
    auto text = [](u32 speaker, u8 type, const char* words, bool terminated) {
        // The speaker's serial and the type vary between calls; the graphic, hue and font bytes
        // and the 30-byte name are the same for all.
        std::vector<u8> body{u8(speaker >> 24), u8(speaker >> 16), u8(speaker >> 8), u8(speaker),
                             0x01, 0x90, type, 0x00, 0x21, 0x00, 0x03};
        for (int i = 0; i < 30; ++i)
            body.push_back(i < 5 ? u8("Guard"[i]) : 0);
        for (const char* c = words; *c; ++c)
            body.push_back(u8(*c));
        // Without the zero the text ends with the packet, and the length field agrees with that.
        // The handler then has only the packet's length to tell it where to stop.
        if (terminated) body.push_back(0);
        return Packet(0x1C, body, true);
    };
    const std::vector<u8> prompt =
        Packet(0x9A, {0, 0, 0, 0x21, 0, 0, 0, 1, 0, 0, 0, 0, 'P', 0}, true);
    // The mobile is sent first, so that lines from 0x21 have a known speaker; 0xFFFFFFFF belongs
    // to no object in the stream.
    std::vector<u8> talk{0x04};
    for (const std::vector<u8>& p :
         {incoming(0x21), text(0x21, 0, "hello", true), text(0x21, 7, "again", true),
          text(0xFFFFFFFF, 1, "notice", true), text(0x21, 6, "cut", false)})
        talk.insert(talk.end(), p.begin(), p.end());
    emit(talk.data(), talk.size());
    std::vector<u8> asked{0x04};
    asked.insert(asked.end(), prompt.begin(), prompt.end());
    emit(asked.data(), asked.size());
    // Unicode speech: over a known speaker, replacing, from nobody, and cut mid-unit.
    auto unicode = [](u32 speaker, u8 type, const std::u16string& words, bool terminated) {
        // The same layout as the 0x1C text, with the four-byte language "ENU" and a zero between
        // the font and the name.
        std::vector<u8> body{u8(speaker >> 24),
                             u8(speaker >> 16),
                             u8(speaker >> 8),
                             u8(speaker),
                             0x01,
                             0x90,
                             type,
                             0x00,
                             0x35,
                             0x00,
                             0x01,
                             'E',
                             'N',
                             'U',
                             0};
        for (int i = 0; i < 30; ++i)
            body.push_back(i < 5 ? u8("Guard"[i]) : 0);
        // Each unit is sent high byte first, so U+0416 becomes 04 16.
        for (char16_t c : words) {
            body.push_back(u8(c >> 8));
            body.push_back(u8(c));
        }
        if (terminated) body.insert(body.end(), {0, 0});
        return Packet(0xAE, body, true);
    };
    std::vector<u8> wide{0x04};
    for (const std::vector<u8>& p :
         {incoming(0x21), unicode(0x21, 0, u"hello \u0416", true), unicode(0x21, 7, u"again", true),
          unicode(0xFFFFFFFF, 6, u"notice", true), unicode(0x21, 2, u"cut", false)})
        wide.insert(wide.end(), p.begin(), p.end());
    // Added after the last 0xAE was built, so it lies beyond that packet's length. The framer
    // meets it as the id of a further packet whose length never arrives.
    wide.push_back(0x41);  // half a unit
    emit(wide.data(), wide.size());
    // Weather, sound and music after the login road: rain and snow, season, a stop; the
    // looped sound and positioned sounds (one past the last id); music in and out of range.
    std::vector<u8> ambience{0x04};
    // The leading byte of each 0x54 separates the looped sound (0) from the positioned ones (1),
    // and the next two are the sound's number.
    ambience.insert(ambience.end(), road.begin(), road.end());
    for (const std::vector<u8>& p :
         {Packet(0x65, {1, 20, 60}, false), Packet(0x65, {2, 71, 30}, false),
          Packet(0x65, {254, 3, 40}, false), Packet(0x65, {0, 0, 0}, false),
          Packet(0x54, {0, 0x00, 0x10, 0, 0, 0x01, 0x70, 0x02, 0x30, 0, 0}, false),
          Packet(0x54, {1, 0x01, 0x29, 0, 0, 0x01, 0x72, 0x02, 0x31, 0, 5}, false),
          Packet(0x54, {1, 0x02, 0x64, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0}, false),
          Packet(0x6D, {0, 9}, false), Packet(0x6D, {0, 49}, false), Packet(0x6D, {0xFF, 0xFF}, false)})
        ambience.insert(ambience.end(), p.begin(), p.end());
    emit(ambience.data(), ambience.size());
    // Effects on and between the mobile and places, a drag effect, an action, a sound, and a
    // sequence recording them played twice.
    auto effect = [&](u8 kind, u32 source, u32 target, u8 duration) {
        // Runs from 11, 10 to 14, 12. A zero serial leaves that end to its coordinates, so the
        // calls below cover an effect from the mobile, one towards it and one between bare places.
        // The body is 27 bytes, for a fixed packet of 28.
        std::vector<u8> body{kind};
        be32(body, source);
        be32(body, target);
        for (u8 b : std::initializer_list<u8>{0x0B, 0xB8, 0, 11, 0, 10, 0, 0, 14, 0, 12, 0, 5,
                                               duration, 0, 1, 0, 1})
            body.push_back(b);
        return Packet(0x70, body, false);
    };
    // Gives its two ends in the same way: the source is mobile 0x21 at 11, 10, the target is
    // serial zero at 14, 12.
    std::vector<u8> drag{0x0E, 0xED, 0, 0, 0, 0, 1};
    be32(drag, 0x21);
    for (u8 b : std::initializer_list<u8>{0, 11, 0, 10, 0}) drag.push_back(b);
    be32(drag, 0);
    for (u8 b : std::initializer_list<u8>{0, 14, 0, 12, 0}) drag.push_back(b);
    std::vector<u8> action;
    be32(action, 0x21);
    for (u8 b : std::initializer_list<u8>{0, 5, 0, 4, 0, 1, 0, 1, 0}) action.push_back(b);
    const std::vector<u8> sound = Packet(0x54, {1, 0, 20, 0, 0, 0, 11, 0, 10, 0, 0}, false);
    std::vector<u8> shows{0x04};
    // The mobile is sent before anything that names it. Effects, action and sound are sent both
    // before the first 0x7B and between 0x7B 0 and 0x7B 2, so the handlers meet them outside a
    // recording as well as inside one. Kind 9 lies outside the 0 to 3 that the other effects use.
    for (const std::vector<u8>& p :
         {road, incoming(0x21), effect(0, 0x21, 0, 3), effect(0, 0, 0x21, 3), effect(1, 0x21, 0, 3),
          effect(2, 0, 0, 3), effect(3, 0x21, 0, 0), effect(9, 0, 0, 0), Packet(0x23, drag, false),
          Packet(0x6E, action, false), sound, Packet(0x7B, {0}, false), effect(2, 0, 0, 2),
          effect(3, 0x21, 0, 2), Packet(0x6E, action, false), sound, Packet(0x7B, {2}, false),
          Packet(0x7B, {0}, false), Packet(0x7B, {1}, false)})
        shows.insert(shows.end(), p.begin(), p.end());
    emit(shows.data(), shows.size());
    // Placement targets and an edit server's patches (mode 0x02: the edit server is set).
    std::vector<u8> patches{0x02};
    // The group number decides the record size: 511 is the last group of land tiles, with 32
    // records of 26 bytes, and 512 the first of static tiles, with 32 of 37. The two packets stand
    // on either side of that border.
    std::vector<u8> tiles = Join({Be32(511), Be32(1)});
    tiles.resize(tiles.size() + 32 * 26, 0x41);
    std::vector<u8> statics = Join({Be32(512), Be32(1)});
    statics.resize(statics.size() + 32 * 37, 0x42);
    // The hue, terrain and region patches go out as fixed packets, so these sizes must be exact: 8
    // + 704 bytes of body here, 4 + 196 for the terrain and 109 for the region. A wrong one would
    // shift every packet after it.
    std::vector<u8> hues = Join({Be32(1), Be32(2)});
    hues.resize(hues.size() + 704, 0x43);
    std::vector<u8> terrain = Be32(3);
    terrain.resize(terrain.size() + 196, 0x44);
    std::vector<u8> region = Text("wild_forest_x", 40);
    region = Join({region, Be32(3), Be16(1), Be16(2), Be16(3), Be16(4), Be16(0), Be16(9),
                   Be32(0), Text("the wood", 40), Be16(1), Be16(2), Be16(3), {4}, Be16(5)});
    // The two 0x42 patches differ in their length field: the first says 4 and carries four bytes,
    // the second says 0xFFFFFFFF and carries none. In the 0xB4, the 2 before 0x0E75 counts the
    // pieces that follow, each of five 16-bit fields. With mode 0x02 the whole stream arrives one
    // byte at a time.
    for (const std::vector<u8>& p : {
             Packet(0x41, tiles, true),
             Packet(0x41, statics, true),
             Packet(0x42, Join({Be32(0x4003), Be32(0), Be32(4), {1, 2, 3, 4}}), true),
             Packet(0x42, Join({Be32(2), Be32(0), Be32(0xFFFFFFFF)}), true),
             Packet(0x92, Join({Be32(3), Be32(0), Be16(0x64), Be16(0xFFFD), Be16(2), Be16(0),
                                Be32(1), {0xEE}}),
                    true),
             Packet(0x94, Join({{2}, Be32(0), Text("Juggling", 9)}), true),
             Packet(0x57, region, false),
             Packet(0x44, hues, false),
             Packet(0x40, terrain, false),
             Packet(0x3F, Join({Be32(4), Be32(1), Be32(0), Be16(5), {1, 2, 3}, Be16(6)}), true),
             Packet(0x43, Join({Be32(1), Be32(2), std::vector<u8>(544, 7)}), false),
             Packet(0x45, Be32(9), false),
             Packet(0x3E, std::vector<u8>(36, 8), false),
             Packet(0x99, Join({{1}, Be32(0x0A0B0C0D), Be32(0), Be16(0), Be16(0), Be16(0), Be16(0),
                                Be16(3), Be16(1), Be16(0xFFFF), Be16(0)}),
                    false),
             Packet(0xB4, Join({{1}, Be32(0x0A0B0C0E), Be16(100), Be16(100), Be16(0), Be16(2),
                                Be16(0x0E75), Be16(0), Be16(100), Be16(101), Be16(0),
                                Be16(0x0E76), Be16(5), Be16(99), Be16(100), Be16(3)}),
                    true),
         })
        patches.insert(patches.end(), p.begin(), p.end());
    emit(patches.data(), patches.size());
}
