#pragma once
// The speech line and the text handlers under test: the walk fixture's world and open link,
// a font table with the speech font (3) and the journal's font (9), a recording speech-line
// host, and the journal, the pending prompt and the speaker emptied before and after.
#include <string>
#include <vector>

#include "client/data/client_settings.h"
#include "client/data/text/fonts.h"
#include "client/net/input/speech_line.h"
#include "client/world/journal/journal.h"
#include "core/protocol/packet_table.h"
#include "tests/client/data/text/font_fixture.h"
#include "tests/client/world/walking/walk_fixture.h"
#include "tests/doubles/client/recording_speech_host.h"

// One packet the client sent, as the server frames it.
struct ClientPacket {
    u8 id = 0;
    Bytes bytes;  // the whole packet
};

class SpeechFixture : public WalkFixture {
protected:
    static constexpr u16 kSpeechHue = 0x5A, kEmoteHue = 0x225;

    SpeechFixture() {
        // The speech font (3) and the journal's (9).
        const std::vector<u8> fonts = FixtureFontsMulIn({3, 9});
        GetFontTable().LoadBytes(fonts.data(), fonts.size());
        host.playing = true;
        oldHost_ = SetSpeechLineHost(&host);
        Clean();
        TheClientWorld().speech = SpeechStyle{kSpeechHue, 3, kEmoteHue, 3};
    }
    ~SpeechFixture() override {
        Clean();
        SetSpeechLineHost(oldHost_);
        GetFontTable().Clear();
        TheClientWorld().speech = SpeechStyle{};
        EditClientSettings() = ClientSettings{};
    }
    static void Clean() {
        TheJournal().Reset();
        ThePendingPrompt() = PendingPrompt{};
        TheBarkSpeaker() = BarkSpeaker{};
    }

    // Every packet the client sent since the last call.
    std::vector<ClientPacket> Packets() {
        const Bytes bytes = net.ClientSent();
        std::vector<ClientPacket> out;
        for (size_t i = 0; i < bytes.size();) {
            const int n = PacketFramedLength(&bytes[i], bytes.size() - i);
            if (n <= 0 || i + size_t(n) > bytes.size()) {
                ADD_FAILURE() << "unframed client bytes at " << i;
                break;
            }
            out.push_back({bytes[i], Bytes(bytes.begin() + long(i), bytes.begin() + long(i) + n)});
            i += size_t(n);
        }
        return out;
    }
    std::vector<std::string> JournalTexts() const {
        std::vector<std::string> out;
        for (const JournalEntry& e : TheJournal().Entries())
            out.push_back(e.text);
        return out;
    }

    RecordingSpeechHost host;

private:
    SpeechLineHost* oldHost_ = nullptr;
};

// The text of a 0x03 (mode, hue, font, text) or 0x12 / 0x9A packet from `offset` to its zero.
inline std::string TextAt(const Bytes& packet, size_t offset) {
    std::string s;
    for (size_t i = offset; i < packet.size() && packet[i] != 0; ++i)
        s.push_back(char(packet[i]));
    return s;
}
