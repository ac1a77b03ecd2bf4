#pragma once
// A recording stand-in for the chat and profile windows: every message, line and profile the
// handlers hand on is kept. Installed while it lives; a fresh one is every test's default.
#include <string>
#include <utility>
#include <vector>

#include "client/net/handlers/chat_packet_handlers.h"

class RecordingChatHooks : public ChatWindowHooks {
public:
    RecordingChatHooks() : previous_(SetChatWindowHooks(this)) {}
    ~RecordingChatHooks() override { SetChatWindowHooks(previous_); }
    RecordingChatHooks(const RecordingChatHooks&) = delete;
    RecordingChatHooks& operator=(const RecordingChatHooks&) = delete;

    void ChatMessage(u16 number, const std::u16string& first,
                     const std::u16string& second) override {
        messages.push_back({number, first, second});
    }
    void ChatText(u16 type, const std::u16string& text) override { texts.emplace_back(type, text); }
    void OpenProfile(u32 serial, const std::u16string& title, const std::u16string& body,
                     bool own) override {
        profiles.push_back({serial, title, body, own});
    }
    struct Message {
        u16 number;
        std::u16string first, second;
    };
    struct Profile {
        u32 serial;
        std::u16string title, body;
        bool own;
    };
    std::vector<Message> messages;
    std::vector<std::pair<u16, std::u16string>> texts;
    std::vector<Profile> profiles;

private:
    ChatWindowHooks* previous_;
};
