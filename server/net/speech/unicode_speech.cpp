/*
 * Builds the 0xAE Unicode speech packet and sends it to listeners. Ordinary speech goes to a
 * limited number of the nearest players, while a ghost's speech is built twice, clear and garbled,
 * and CollectGhostListeners decides who gets which. Both paths share BuildUnicodeSpeechPacket, so
 * their layout is the same.
 */
#include "server/net/speech/unicode_speech.h"

#include <string>
#include <vector>

#include "server/net/packets/packet_build.h"
#include "server/net/senders/packet_senders.h"
#include "server/net/speech/speech.h"
#include "server/net/packets/text_packets.h"
#include "server/world/items/item.h"
#include "server/world/players/player.h"
#include "server/world/objects/object_manager.h"

bool BuildUnicodeSpeechPacket(PacketWriter& w, const CBaseObject* speaker, int type,
                              const WChar* text, int hue, int font, u32 language,
                              bool gameMasterInGmBody) {
    // A speaker that is no item still sends its own graphic below, but a serial of all ones.
    const CItem* item = speaker ? speaker->AsItem() : nullptr;
    const std::string name = SpeakerNameField(speaker, gameMasterInGmBody);
    int length = WideStrLen(text);
    // The cut leaves room for the terminator: 48 header bytes plus 2 * (32742 + 1) make 65534,
    // just within 65,535.
    if (length > kMaxUnicodeSpeechChars) length = kMaxUnicodeSpeechChars;

    w.Begin(0xAE, true);
    w.AppendLong(item ? item->GetSerial() : 0xFFFFFFFFu);
    w.AppendShort(speaker ? speaker->GetType() : 0xFFFF);
    w.AppendByte(static_cast<u8>(type));
    w.AppendShort(static_cast<u16>(hue));
    w.AppendShort(static_cast<u16>(font));
    w.AppendLong(language);
    w.AppendFixedText(name.c_str(), 30);
    for (int i = 0; i < length && w.Ok(); ++i)
        w.AppendShort(static_cast<u16>(text[i]));
    w.AppendShort(0);
    return FinishPacket(w, 0xAE);
}

namespace {

std::vector<u8> BuildUnicodeMessage(const CMobile& speaker, int type, const WChar* text, int hue,
                                    int font, u32 language) {
    // The buffer starts at the largest size the packet can have and is trimmed to the length
    // written; a failed build answers an empty vector.
    std::vector<u8> buffer(kMaxUnicodeSpeechLength);
    PacketWriter w(buffer.data(), buffer.size());
    if (!BuildUnicodeSpeechPacket(w, &speaker, type, text, hue, font, language, false)) return {};
    buffer.resize(w.Length());
    return buffer;
}

}  // namespace

void SpeakUnicodeAsGhost(CMobile& speaker, int type, const WChar* text, int hue, int font,
                         u32 language, int range) {
    if (!text) return;
    // Garbled once, so the listeners of the garbled text all get the same letters. Spaces and
    // length are kept.
    const std::u16string garbled = GarbleGhostText(text);
    const std::vector<u8> clearPacket =
        BuildUnicodeMessage(speaker, type, text, hue, font, language);
    const std::vector<u8> garbledPacket =
        BuildUnicodeMessage(speaker, type, garbled.c_str(), hue, font, language);
    std::vector<CPlayer*> clear;
    std::vector<CPlayer*> garbledListeners;
    CollectGhostListeners(speaker, range, clear, garbledListeners);
    for (CPlayer* listener : clear)
        SendPacketToPlayer(listener, clearPacket.data(), clearPacket.size());
    for (CPlayer* listener : garbledListeners)
        SendPacketToPlayer(listener, garbledPacket.data(), garbledPacket.size());
}

void SpeakUnicodeInRange(CMobile& speaker, int type, const WChar* text, int hue, int font,
                         u32 language, int count) {
    std::vector<u8> buffer(kMaxUnicodeSpeechLength);
    PacketWriter w(buffer.data(), buffer.size());
    BuildUnicodeSpeechPacket(w, &speaker, type, text, hue, font, language, false);
    // The point handed on for the sight test is half the speaker's height above its location:
    // height 16 adds 8 to z.
    const Location head = speaker.GetLocation() + Location(0, 0, speaker.GetHeight() / 2);
    SendPacketToNearestPlayersInSight(w, head, count, kNearestPlayersRadius);
}
