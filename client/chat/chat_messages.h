#pragma once
// What the chat service's messages do on the client: the numbered messages of 0xB2 (lines from
// the message templates, members, conferences, the chat-name dialog, opening and closing the
// chat window), the lines of 0xB3, and the profile window of 0xB8. Everything aimed at the
// chat window is dropped while there is none.
#include <string>

#include "client/net/handlers/chat_packet_handlers.h"
#include "platform/types.h"

// Message n with its two parameters (message n of 1-41 shows template n + 19).
void HandleChatMessage(int number, const std::u16string& first, const std::u16string& second);
// A line of a speaker type.
void HandleChatText(int speakerType, const std::u16string& text);

// The chat's windows behind the link's chat hooks (installed by the shell).
class ChatWindows : public ChatWindowHooks {
public:
    void ChatMessage(u16 number, const std::u16string& first, const std::u16string& second) override;
    void ChatText(u16 speakerType, const std::u16string& text) override;
    void OpenProfile(u32 serial, const std::u16string& title, const std::u16string& body,
                     bool own) override;
};
