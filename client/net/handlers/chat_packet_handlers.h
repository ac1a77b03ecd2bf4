#pragma once
// The handlers of the chat service's packets and of a character's profile: 0xB2 (a numbered
// chat message with two texts), 0xB3 (a chat line with its speaker type), 0xB5 (read and
// ignored) and 0xB8 (a profile: serial, title, body). Texts are 16-bit big-endian units
// ending with a 0 unit; a text longer than 1023 units is cut to them, and a packet whose
// text has no 0 unit before its end is dropped (the handler stops there). They reach the
// chat and profile windows through ChatWindowHooks.
//
// The shell installs the chat's windows (ChatWindows); tests get a recording double.
#include <cstddef>
#include <string>

#include "platform/types.h"

class ServerPacketDispatcher;
class PacketReader;

class ChatWindowHooks {
public:
    virtual ~ChatWindowHooks() = default;
    // A chat message by number with its two parameters (0xB2).
    virtual void ChatMessage(u16 number, const std::u16string& first,
                             const std::u16string& second) = 0;
    // A chat line of a speaker type (0xB3).
    virtual void ChatText(u16 speakerType, const std::u16string& text) = 0;
    // A character's profile (0xB8); `own` when it is the player's.
    virtual void OpenProfile(u32 serial, const std::u16string& title, const std::u16string& body,
                             bool own) = 0;
};

// The hooks installed (asking with none installed stops the program).
ChatWindowHooks& TheChatWindowHooks();
// Installs hooks (the caller keeps them alive; null leaves none); answers the previous ones.
ChatWindowHooks* SetChatWindowHooks(ChatWindowHooks* hooks);

// The longest chat or profile text kept, in units.
inline constexpr size_t kChatTextUnits = 1023;

// Reads a text of big-endian 16-bit units up to its 0 unit, keeping at most kChatTextUnits of
// them; false (and the reader failed) when the packet ends before the 0 unit.
bool ReadChatText(PacketReader& reader, std::u16string& out);

class ChatPacketHandlers {
public:
    void Install(ServerPacketDispatcher& dispatcher);

    void OnChatMessage(const u8* packet, size_t length);  // 0xB2
    void OnChatText(const u8* packet, size_t length);     // 0xB3
    void OnChatOpen(const u8* packet, size_t length);     // 0xB5
    void OnProfile(const u8* packet, size_t length);      // 0xB8
};
