#pragma once
// A scripted chat service for end-to-end tests, written from the chat packets' layouts and
// message numbers alone (message n of 1-41 shows the client's template n + 19): it shares no
// code with the game. The game's client is chatter 0; scripted chatters are added by name and
// act through the same command texts a client sends (a code letter and its argument).
//
// What it does: 0xB9 {0x0001} at the start (the chat is on); a chat-open request (0xB5) without
// a name is answered by the name question (1003), with a name by the chat window (1005), the
// conference list (1000), "Town Square" joined (1008, 1009, a 1006 per member); then it answers
// the commands: talk (a), join (b) with passwords, create (c) with the creator as operator,
// private messages (e), ignore (f, g, h), voice (i, j, k) and ops (l, m, n) for operators,
// receive (o, p, q), show name (r, s, t), whois (u), kick (v), emote (z), password (A), and
// close (X), after which the others see the chatter go (1007).
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/types.h"

namespace peer {

class ScriptedChatService {
public:
    static constexpr int kClient = 0;
    static constexpr size_t kMaxIgnored = 5;

    ScriptedChatService();

    // The service's first packet for the client: chat on (0xB9 {0x0001}).
    void Start();
    // A packet the game's client sent (0xB3 or 0xB5); others are not the service's.
    void FromClient(const u8* packet, size_t length);
    // The packets for the game's client, oldest first; taken once.
    std::vector<std::vector<u8>> TakeForClient();

    // A scripted chatter enters the chat (joins "Town Square"); answers its number.
    int AddChatter(const std::u16string& name);
    // A command text of a scripted chatter, as a client would send it.
    void Command(int chatter, const std::u16string& text);

    // Every command text the service received, by chatter, in order.
    const std::vector<std::pair<int, std::u16string>>& Commands() const { return commands_; }
    // The messages a scripted chatter was sent: number, first and second parameter.
    struct Message {
        u16 number;
        std::u16string first, second;
    };
    const std::vector<Message>& SentTo(int chatter) const { return chatters_[size_t(chatter)].log; }
    bool InChat(int chatter) const { return chatters_[size_t(chatter)].inChat; }
    std::u16string ConferenceOf(int chatter) const { return chatters_[size_t(chatter)].conference; }

private:
    struct Chatter {
        std::u16string name;
        bool inChat = false;
        std::u16string conference;
        std::vector<std::u16string> ignored;
        bool receiving = true;
        bool showingName = false;
        std::vector<Message> log;
    };
    struct Conference {
        std::u16string password;
        std::vector<int> ops;
        std::vector<int> muted;
        bool voiceByDefault = true;
    };

    void Send(int chatter, u16 number, const std::u16string& first = u"",
              const std::u16string& second = u"");
    void Open(int chatter, const std::u16string& name);
    void Join(int chatter, const std::u16string& conference);
    void Leave(int chatter);
    void Close(int chatter);
    // The member's type digit in its conference: '1' operator, '2' no voice, '0' else.
    char16_t Type(int chatter) const;
    // Every chatter of the conference (in the chat).
    std::vector<int> Members(const std::u16string& conference) const;
    int Find(const std::u16string& name) const;
    bool IsOps(int chatter) const;
    void Talk(int chatter, u16 number, const std::u16string& text);
    void SetRole(int chatter, const std::u16string& target, bool ops, bool grant);

    std::vector<Chatter> chatters_;
    std::map<std::u16string, Conference> conferences_;
    std::vector<std::vector<u8>> forClient_;
    std::vector<std::pair<int, std::u16string>> commands_;
};

}  // namespace peer
