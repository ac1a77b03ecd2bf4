#pragma once
// Bulletin boards under test: the player's windows' fixture with the shell's board windows
// installed behind the handlers, a board lying at the player's feet, fixture art for the board
// and its message window (the markers and the icon in colours of their own), and helpers that
// play the server's board packets (0x71) and read the client's board requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/app/hooks/shell_status_windows.h"
#include "client/gumps/ingame/reading/board_gump.h"
#include "client/gumps/ingame/reading/board_message_gump.h"
#include "tests/client/gumps/ingame/player/player_windows_fixture.h"
#include "tests/client/world/journal/journal_lines.h"

namespace board_art {
constexpr u16 kBoardColour = 0x2529, kIcon = 0x7C00, kMarkerBox = 0x1111, kCollapsed = 0x03E0,
              kExpanded = 0x001F;
constexpr int kWidth = 392, kHeight = 352;
constexpr int kMessageGraphic = 3760, kBoardGraphic = 7775;
}  // namespace board_art

class BoardWindowsTest : public PlayerWindowsTest {
protected:
    static constexpr u32 kBoard = 0x40000900;

    BoardWindowsTest() : previousText_(SetTextWindowHooks(&boards)) {
        using namespace board_art;
        SetStatic(kBoardGraphic, kClientTileContainer);
        SetStatic(kMessageGraphic, 0);
        LoadTiles();
        art.Solid(2170, kWidth, kHeight, kBoardColour);
        art.Solid(5411, 16, 12, kIcon);
        art.Solid(5401, 16, 16, kMarkerBox);
        art.Solid(55, 16, 16, kCollapsed);
        art.Solid(56, 16, 16, kExpanded);
        art.Solid(2080, 280, 60, 0x3DEF);
        art.Solid(2081, 280, 40, 0x3DEE);
        art.Solid(2082, 280, 40, 0x3DED);
        art.Solid(2083, 280, 50, 0x3DEC);
        art.Solid(2084, 12, 12, 0x0C63);
        art.Solid(2085, 12, 12, 0x0C64);
        art.Solid(2088, 10, 14, 0x0C65);
        art.Solid(2091, 220, 2, 0x0C66);
        art.Solid(2094, 20, 10, 0x0C67);
        art.Solid(2095, 20, 10, 0x0C68);
        art.Solid(2101, 2, 2, 0x0C69);
        art.Solid(2180, 56, 20, 0x0C6A);
        art.Solid(2181, 40, 20, 0x0C6B);
        TheClientWorld().UpdateObject(kBoard, kBoardGraphic, 0, 1, 10, 10, 0, 0, 0, 0);
        net.link.state.playerName = "Tester";
        TheBoardMessageRequest() = {};
    }
    ~BoardWindowsTest() override {
        TheGumpDesktop().DeleteAllGumps();
        TheBoardMessageRequest() = {};
        SetTextWindowHooks(previousText_);
    }

    // A message object on the board, as the board's contents bring it.
    void Message(u32 serial) {
        TheClientWorld().AddContainedObject(serial, board_art::kMessageGraphic, 0, 1, 0, 0,
                                            kBoard, 0);
    }
    // 0x71 type 0: the board opens.
    void ServerOpensBoard(const std::string& name = "Town Board") {
        Bytes body{0};
        PutLong(body, kBoard);
        PutText(body, name, 30);
        net.ServerSends(ServerPacket(0x71, body, true));
    }
    static void PutCounted(Bytes& body, const std::string& text) {
        body.push_back(u8(text.size() + 1));
        body.insert(body.end(), text.begin(), text.end());
        body.push_back(0);
    }
    // 0x71 type 1: a message's summary (its object is made first, as the contents do).
    void ServerSendsSummary(u32 message, u32 parent, const std::string& author = "Ann",
                            const std::string& subject = "News",
                            const std::string& time = "Day 1 @ 9:30") {
        if (TheClientWorld().FindBySerial(message) == nullptr) Message(message);
        Bytes body{1};
        PutLong(body, kBoard);
        PutLong(body, message);
        PutLong(body, parent);
        PutCounted(body, author);
        PutCounted(body, subject);
        PutCounted(body, time);
        net.ServerSends(ServerPacket(0x71, body, true));
    }
    // 0x71 type 2: a message's body.
    void ServerSendsBody(u32 message, const std::vector<std::string>& lines,
                         const std::string& author = "Ann", const std::string& subject = "News",
                         const std::string& time = "Day 1 @ 9:30") {
        Bytes body{2};
        PutLong(body, kBoard);
        PutLong(body, message);
        PutCounted(body, author);
        PutCounted(body, subject);
        PutCounted(body, time);
        PutShort(body, 400);
        PutShort(body, 0x21);
        body.push_back(0);
        body.push_back(u8(lines.size()));
        for (const std::string& line : lines)
            PutCounted(body, line);
        net.ServerSends(ServerPacket(0x71, body, true));
    }
    // The board request the client sends: 71 00 0C, the action, the board and the message.
    static Bytes BoardRequest(u8 action, u32 message) {
        Bytes p{0x71, 0x00, 0x0C, action};
        PutLong(p, kBoard);
        PutLong(p, message);
        return p;
    }
    CBBGump* Board() const { return FindBoardGump(kBoard); }
    // A line's point on the screen, (dx, dy) inside it.
    static std::pair<int, int> OnScreen(const CBBLineGump* line, int dx, int dy) {
        int sx = dx, sy = dy;
        line->LocalToScreen(sx, sy);
        return {sx, sy};
    }
    void ClickLine(const CBBLineGump* line, int dx, int dy = 8) {
        const auto [sx, sy] = OnScreen(line, dx, dy);
        SingleClick(sx, sy);
    }
    void DoubleClickLine(const CBBLineGump* line, int dx = 100, int dy = 8) {
        const auto [sx, sy] = OnScreen(line, dx, dy);
        DoubleClick(sx, sy);
        Clock().Advance(600);
        Tick(sx, sy);
    }
    // The newest message window, or null.
    static CBBMsgGump* MessageWindow() {
        for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
            if (CBBMsgGump* m = g->As<CBBMsgGump>()) return m;
        return nullptr;
    }
    // How often the client said the line (in the journal).
    static int SaidCount(const std::string& text) { return JournalCount(text); }

    ShellStatusWindows boards;

private:
    TextWindowHooks* previousText_;
};
