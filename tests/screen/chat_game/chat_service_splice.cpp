// The scripted chat service spliced into the link of a whole game: linked with the game's own
// entry (app/main.cpp) into the test program zqdemo_chat, which the chat's screen leg runs
// under a virtual X server. The game itself has no chat service; here the client's chat
// packets (0xB3, 0xB5) go to the scripted service instead of the game's server, and the
// service's packets reach the client through the link's dispatcher after each poll, on the
// client's thread. Everything else the client sees is the game's.
//
// The script: once the player is in the game the service turns the chat on (0xB9 {0x0001});
// it answers the chat button's request with the name question and the name with the chat
// window. Two scripted chatters, Beta and Gamma, join the square once the player is in it,
// and Beta whispers back to each line the player says. What the service heard and did is
// written, one flushed line each, to chat_service.txt in the working directory:
//     chat on                    0xB9 {0x0001} handed to the client
//     heard open [<name>]        a chat-open request (0xB5), with the name given if any
//     heard <command>            a command line of the client (0xB3), e.g. "ahello" or "X"
//     joined <name>              a scripted chatter entered the square
//     whispered <name>           a scripted chatter whispered to the player
//     Beta saw <name> go         a scripted chatter was told (1007) that the player left
//     Beta never saw <name> go   ... or was not
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "client/app/shell/client_app.h"
#include "client/net/link/client_link.h"
#include "client/net/link/link_poll_splice.h"
#include "tests/support/scripted_chat_service.h"

namespace {

using peer::ScriptedChatService;

constexpr u16 kRemoveMember = 1007;

std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out.push_back(c >= 0x20 && c < 0x7F ? char(c) : '?');
    return out;
}

class ChatSplice {
public:
    ~ChatSplice() {
        if (trace_ != nullptr) std::fclose(trace_);
    }

    void Polled(ClientLink& link) {
        if (spliced_ != &link) {
            spliced_ = &link;
            link.SetSendTap([this](const u8* packet, size_t length) {
                return FromClient(packet, length);
            });
        }
        const CClientApp* app = CClientApp::Instance();
        if (app == nullptr || !app->inGame) return;
        if (!started_) {
            started_ = true;
            service_.Start();
            Note("chat on");
        }
        for (const std::vector<u8>& packet : service_.TakeForClient())
            link.Dispatcher().Dispatch(packet.data(), packet.size());
    }

private:
    // The chat's packets are the service's; every other packet goes on to the game's server.
    bool FromClient(const u8* packet, size_t length) {
        if (length == 0 || (packet[0] != 0xB3 && packet[0] != 0xB5)) return false;
        const size_t heard = service_.Commands().size();
        service_.FromClient(packet, length);
        if (packet[0] == 0xB5) {
            const std::u16string name = OpenName(packet, length);
            Note("heard open" + (name.empty() ? std::string() : " " + Narrow(name)));
            if (!name.empty() && service_.InChat(ScriptedChatService::kClient)) Joined(name);
            return true;
        }
        // A copy: a scripted chatter's answer adds to the service's list of commands.
        const auto commands = service_.Commands();
        for (size_t i = heard; i < commands.size(); ++i) {
            const auto& [chatter, command] = commands[i];
            if (chatter != ScriptedChatService::kClient) continue;
            Note("heard " + Narrow(command));
            if (command.size() > 1 && command[0] == u'a' && beta_ >= 0) {
                service_.Command(beta_, u"e" + name_ + u" I hear you, " + name_);
                Note("whispered Beta");
            }
            if (command == u"X") Left();
        }
        return true;
    }

    // The player is in the square: the scripted chatters come in after it.
    void Joined(const std::u16string& name) {
        name_ = name;
        if (beta_ >= 0) return;
        beta_ = service_.AddChatter(u"Beta");
        Note("joined Beta");
        gamma_ = service_.AddChatter(u"Gamma");
        Note("joined Gamma");
    }

    // The player closed the chat: whether the chatters still in it were told it left.
    void Left() {
        const std::pair<const char*, int> chatters[] = {{"Beta", beta_}, {"Gamma", gamma_}};
        for (const auto& [who, chatter] : chatters) {
            if (chatter < 0) continue;
            bool told = false;
            for (const ScriptedChatService::Message& m : service_.SentTo(chatter))
                told = told || (m.number == kRemoveMember && m.first == name_);
            Note(std::string(who) + (told ? " saw " : " never saw ") + Narrow(name_) + " go");
        }
    }

    // The name of a chat-open request: up to 30 units from byte 2, ending at a 0 unit.
    static std::u16string OpenName(const u8* packet, size_t length) {
        std::u16string name;
        for (size_t at = 2; at + 1 < length && at + 1 < 62; at += 2) {
            const char16_t unit = char16_t(packet[at] << 8 | packet[at + 1]);
            if (unit == 0) break;
            name.push_back(unit);
        }
        return name;
    }

    void Note(const std::string& line) {
        if (trace_ == nullptr) trace_ = std::fopen("chat_service.txt", "a");
        if (trace_ == nullptr) return;
        std::fprintf(trace_, "%s\n", line.c_str());
        std::fflush(trace_);
    }

    ScriptedChatService service_;
    ClientLink* spliced_ = nullptr;
    bool started_ = false;
    std::u16string name_;
    int beta_ = -1, gamma_ = -1;
    std::FILE* trace_ = nullptr;
};

ChatSplice& TheSplice() {
    static ChatSplice splice;
    return splice;
}

void SplicePolled(ClientLink& link) {
    TheSplice().Polled(link);
}

// Set before main runs, so before the client thread starts and polls its link.
[[maybe_unused]] const bool g_spliced = (SetLinkPollSplice(&SplicePolled), true);

}  // namespace
