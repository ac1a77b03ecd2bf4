// The chat window's two busy paths, in the generated gump art and Unicode font: a line added to
// a full message box of 256 wrapped lines (the first line goes, the box keeps showing its
// bottom and redraws), and a chat message (0xB2, a member's line) handled from its bytes into
// an open chat window whose member list holds 100 names.
// Goals: at least 100,000 lines a second; at least 50,000 messages a second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_services.h"
#include "bench/bench_goal.h"
#include "bench/generated_gump_data.h"
#include "client/chat/chat_gump.h"
#include "client/chat/chat_messages.h"
#include "client/data/text/unicode_fonts.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/net/handlers/chat_packet_handlers.h"
#include "tests/client/render/world_view_ring.h"

namespace {

constexpr int kFullBox = 256;
constexpr int kMembers = 100;

// The generated art and Unicode font (read from the generated install), a desktop over a
// screen, the chat's windows installed.
class ChatBench {
public:
    ChatBench() : screen_(CGumpDesktop::kScreenPixels, 0) {
        TheGumpDesktop().SetScreen(screen_.data());
        PlaceRing(0);
        previous_ = SetChatWindowHooks(&windows_);
    }
    ~ChatBench() {
        TheGumpDesktop().DeleteAllGumps();
        TheGumpDesktop().SetScreen(nullptr);
        SetChatWindowHooks(previous_);
    }
    ChatBench(const ChatBench&) = delete;
    ChatBench& operator=(const ChatBench&) = delete;

private:
    GeneratedGumpData data_;
    std::vector<u16> screen_;
    ChatWindows windows_;
    ChatWindowHooks* previous_ = nullptr;
};

void BM_LineIntoAFullWrappedBox(benchmark::State& state) {
    InstallGameServicesOnce();
    ChatBench bench;
    HandleChatMessage(1005, u"Alpha", u"");
    ChatGump* chat = ActiveChatGump();
    const std::u16string line =
        u"Beta: the caravan from the north road is late again, and the smith wants his ore";
    for (int i = 0; i < kFullBox; ++i)
        chat->AddMessage(line, 0, 0, 3);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        chat->AddMessage(line, 2, 0, 3);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (chat->messageBox->LineCount() != kFullBox) state.SkipWithError("the box is not full");
    state.SetItemsProcessed(int64_t(state.iterations()));
    ReportAtLeastGoal(state, "chat_lines_per_s", double(state.iterations()) / seconds, 100000.0,
                      "lines/s");
}
BENCHMARK(BM_LineIntoAFullWrappedBox);

void BM_ChatMessageIntoAWindowOf100Members(benchmark::State& state) {
    InstallGameServicesOnce();
    ChatBench bench;
    ChatPacketHandlers handlers;
    HandleChatMessage(1005, u"Alpha", u"");
    for (int i = 0; i < kMembers; ++i)
        HandleChatMessage(1006, u"0Member" + std::u16string(1, char16_t(u'A' + i % 26)) +
                                    std::u16string(1, char16_t(u'a' + i / 26)),
                          u"");
    // 0xB2, message 37: "2Beta" says a line.
    std::vector<u8> packet{0xB2, 0, 0, 0, 37};
    for (char16_t c : std::u16string(u"2Beta"))
        packet.insert(packet.end(), {u8(c >> 8), u8(c)});
    packet.insert(packet.end(), {0, 0});
    for (char16_t c : std::u16string(u"the well by the square is dry again"))
        packet.insert(packet.end(), {u8(c >> 8), u8(c)});
    packet.insert(packet.end(), {0, 0});
    packet[1] = u8(packet.size() >> 8);
    packet[2] = u8(packet.size());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        handlers.OnChatMessage(packet.data(), packet.size());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (ActiveChatGump() == nullptr || ActiveChatGump()->memberList->LineCount() != kMembers)
        state.SkipWithError("the chat window does not list its members");
    state.SetItemsProcessed(int64_t(state.iterations()));
    ReportAtLeastGoal(state, "chat_messages_per_s", double(state.iterations()) / seconds, 50000.0,
                      "messages/s");
}
BENCHMARK(BM_ChatMessageIntoAWindowOf100Members);

}  // namespace
