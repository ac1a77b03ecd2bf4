/*
 * Takes a player's speech packet, decides whether and how it may be said, and delivers it to those
 * who can hear it. HandleSpeech applies its checks in a fixed order (squelch, packet fields, hue
 * and font, blank text, staff commands, hiding) and only then branches on the speech type. Living
 * speakers go through SpeakInRange, which sends one packet to all in sight; ghosts go through
 * SpeakAsGhost, which sorts listeners into those who hear clearly and those who hear garbled text.
 * Normal speech and yells can also set off speech triggers for scripts.
 */
#include "server/net/speech/speech.h"

#include <climits>
#include <string>
#include <vector>

#include "core/log_sink.h"
#include "core/packet_reader.h"
#include "core/packet_writer.h"
#include "core/random_numbers.h"
#include "script/runtime/trigger_services.h"
#include "server/net/senders/packet_senders.h"
#include "server/net/staff_desk.h"
#include "server/net/packets/text_packets.h"
#include "server/world/map/map_queries.h"
#include "server/world/players/player.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player_registry.h"

namespace {

// Looks at no more than the first kBlankTestLength characters and stops at the end of the text, so
// an empty text counts as blank.
bool IsBlank(const char* text) {
    for (int i = 0; i < kBlankTestLength && text[i] != '\0'; ++i) {
        const char c = text[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') {
            return false;
        }
    }
    return true;
}

bool HearsEverything(const CPlayer& listener) {
    return listener.IsEditing() || listener.IsCounselor();
}

u32 SpeakerFlags(const CMobile& speaker) {
    // The cast depends on IsPlayer. A mobile that is not a player has no such flags and gives 0,
    // so as a ghost it is not marked as heard by the living.
    const CPlayer* p = speaker.IsPlayer() ? static_cast<const CPlayer*>(&speaker) : nullptr;
    return p ? p->GetFlagWord() : 0;
}

void SendMessageTo(CPlayer& listener, const CMobile& speaker, int type, const char* text, int hue,
                   int font) {
    u8 buffer[kMaxTextMessageLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildTextMessagePacket(w, &speaker, type, text, hue, font, SpeaksAsGameMaster(&speaker));
    SendPacketToPlayer(&listener, w);
}

void SendSpeechTrigger(CPlayer& speaker, const char* text, int range) {
    g_objectManager.SendSpeechTrigger(&speaker, speaker.GetLocation(), text, range);
}

// Normal speech, whisper and yell: the living are heard in range, ghosts by the ghost rules;
// the hue becomes the speaker's own.
void Speak(CPlayer& player, int type, const char* text, int hue, int font, int range) {
    if (player.IsGhost()) {
        SpeakAsGhost(player, type, text, hue, font, range);
    } else {
        SpeakInRange(player, type, text, hue, font, range);
    }
    player.SetDefaultTextHue(hue);
}

}  // namespace

// The order of the tests matters: editing players and counselors hear all before sight is
// considered, and sight is required of everyone else. A living listener in sight then needs the
// speaker to carry kPlayerGhostHeard. With that flag he hears garbled text, or clear text if he
// has kPlayerHearsGhosts himself; another ghost hears clearly without either flag.
GhostHearing HowListenerHearsGhost(const CMobile& speaker, const CPlayer& listener,
                                   bool speakerSeesListener) {
    if (HearsEverything(listener)) return GhostHearing::kClear;
    if (!speakerSeesListener) return GhostHearing::kNothing;
    if ((SpeakerFlags(speaker) & kPlayerGhostHeard) == 0 && !listener.IsGhost()) {
        return GhostHearing::kNothing;
    }
    if (listener.IsGhost() || listener.HasFlag(kPlayerHearsGhosts)) return GhostHearing::kClear;
    return GhostHearing::kGarbled;
}

void SpeakInRange(CMobile& speaker, int type, const char* text, int hue, int font, int range) {
    u8 buffer[kMaxTextMessageLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildTextMessagePacket(w, &speaker, type, text, hue, font, SpeaksAsGameMaster(&speaker));
    // Sound leaves from half the speaker's height, so a speaker at z 0 with height 16 is heard
    // from z 8. INT_MAX is no limit in practice, which leaves range and sight to choose the
    // listeners.
    const Location head = speaker.GetLocation() + Location(0, 0, speaker.GetHeight() / 2);
    SendPacketToNearestPlayersInSight(w, head, INT_MAX, range);
}

// Adds to both lists without clearing them, so the caller should pass empty ones.
void CollectGhostListeners(CMobile& speaker, int range, std::vector<CPlayer*>& clear,
                           std::vector<CPlayer*>& garbled) {
    std::vector<CPlayer*> listeners;
    GetPlayerRegistry().CollectInRange(listeners, speaker.GetLocation(), range);
    for (CPlayer* listener : listeners) {
        const bool sees = ItemCanSee(speaker, *listener, kSightWalls);
        switch (HowListenerHearsGhost(speaker, *listener, sees)) {
            case GhostHearing::kClear:
                clear.push_back(listener);
                break;
            case GhostHearing::kGarbled:
                garbled.push_back(listener);
                break;
            case GhostHearing::kNothing:
                break;
        }
    }
}

void SpeakAsGhost(CMobile& speaker, int type, const char* text, int hue, int font, int range) {
    // Garbled once, ahead of the loop, so all who hear it garbled read the same words.
    const std::string garbled = GarbleGhostText(text);
    std::vector<CPlayer*> clear;
    std::vector<CPlayer*> garbledListeners;
    CollectGhostListeners(speaker, range, clear, garbledListeners);
    for (CPlayer* listener : clear)
        SendMessageTo(*listener, speaker, type, text, hue, font);
    for (CPlayer* listener : garbledListeners)
        SendMessageTo(*listener, speaker, type, garbled.c_str(), hue, font);
}

void SendSystemMessage(CPlayer& player, const char* text) {
    u8 buffer[kMaxTextMessageLength];
    PacketWriter w(buffer, sizeof buffer);
    // A null speaker marks the text as coming from no object in the world.
    BuildTextMessagePacket(w, nullptr, kSpeechSystem, text, kDefaultSpeechHue, kDefaultSpeechFont,
                           false);
    SendPacketToPlayer(&player, w);
}

void SendPlainSystemMessage(CPlayer& player, const char* text) {
    u8 buffer[kMaxTextMessageLength];
    PacketWriter w(buffer, sizeof buffer);
    // Differs from SendSystemMessage only in the font, which is 0 here.
    BuildTextMessagePacket(w, nullptr, kSpeechSystem, text, kDefaultSpeechHue, 0, false);
    SendPacketToPlayer(&player, w);
}

void HandleSpeech(CPlayer& player, PacketReader& packet) {
    if (player.IsSquelched()) {
        SendSystemMessage(player, "You can not say anything, you have been squelched.");
        return;
    }
    u8 type = 0;
    u16 hueField = 0;
    u16 fontField = 0;
    const char* text = nullptr;
    // The fields are read in the order they lie in the packet, and the first one missing ends the
    // handling without an answer to the player.
    if (!packet.ReadByte(type) || !packet.ReadShort(hueField) || !packet.ReadShort(fontField) ||
        !packet.ReadCText(text)) {
        return;
    }
    int hue = hueField;
    int font = fontField;
    // Editing players keep the hue and font they sent. For others a hue on either side of the
    // allowed range becomes the highest one, not the nearest.
    if (!player.IsEditing()) {
        font = kDefaultSpeechFont;
        if (hue < kLowestSpeechHue || hue > kHighestSpeechHue) hue = kHighestSpeechHue;
    }
    if (IsBlank(text)) return;
    if (player.IsCounselor()) GetLogSink().Log(0, 0, 0, "", "misc", "counselortext", text);
    // Commands leave here before the speaker is revealed or heard, so a hidden staff member stays
    // hidden and nobody near reads the command.
    if ((player.IsCounselor() || player.IsGameMaster()) && (text[0] == '.' || text[0] == '=')) {
        GetStaffDesk().DotCommand(player, text);
        return;
    }
    // The serial is kept because the trigger below may run a script that deletes the player; it
    // then lets IsObjectAlive tell whether `player` can still be used.
    const u32 serial = player.GetSerial();
    if (!player.IsGhost() && player.IsHidden()) {
        TriggerArgs args;
        args.serial = serial;
        args.text = "uninvis";
        GetTriggerServices().SendTrigger(&player, kTriggerMessage, args);
        if (!IsObjectAlive(serial, &player)) return;
    }
    switch (type) {
        case kSpeechNormal:
        case 3:
        case 4:
            Speak(player, type, text, hue, font, kNormalSpeechRange);
            // The words of a non-combatant are still heard by players, but no trigger is sent for
            // them.
            if (!player.IsNonCombatant()) SendSpeechTrigger(player, text, kNormalSpeechRange);
            break;
        case kSpeechBroadcast:
            // A broadcast from a player who is not editing is dropped without a message.
            if (player.IsEditing()) {
                std::vector<CPlayer*> everyone;
                GetPlayerRegistry().CollectOnline(everyone);
                u8 buffer[kMaxTextMessageLength];
                PacketWriter w(buffer, sizeof buffer);
                BuildTextMessagePacket(w, &player, type, text, hue, font,
                                       player.IsGameMasterInGmBody());
                SendPacketToPlayers(everyone, w);
            }
            break;
        case kSpeechEmote:
            // Ghosts cannot emote. This bypasses Speak, so an emote leaves the player's default
            // text hue as it was.
            if (!player.IsGhost()) SpeakInRange(player, type, text, hue, font, kEmoteRange);
            break;
        case kSpeechWhisper:
            // No trigger follows a whisper, unlike normal speech and yells.
            Speak(player, type, text, hue, font, kWhisperRange);
            break;
        case kSpeechYell:
            Speak(player, type, text, hue, font, kYellRange);
            SendSpeechTrigger(player, text, kYellRange);
            break;
        default:
            break;
    }
}
