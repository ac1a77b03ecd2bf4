/*
 * Turns events of the world model into client packets and decides who receives them. The usual
 * path is a null check on the arguments, a buffer of the packet's size wrapped in a PacketWriter,
 * a Build function that fills it, and a sender that delivers it. Receivers are the players near a
 * place, near one of several places, or in sight of a speaker, or else those the caller names;
 * single items inside containers are narrowed further to the players who may see them. Some
 * methods only check their pointers and pass the call to the object, sound or text senders. The
 * methods keep nothing between calls.
 */
#include "server/net/services/protocol_packet_services.h"

#include <algorithm>
#include <vector>

#include "core/packet_writer.h"
#include "server/net/packets/container_packets.h"
#include "server/net/packets/effect_packets.h"
#include "server/net/packets/text_packets.h"
#include "server/net/packets/world_packet_values.h"
#include "server/net/protocol_world_services.h"
#include "server/net/requests/player_requests.h"
#include "server/net/senders/object_senders.h"
#include "server/net/senders/packet_senders.h"
#include "server/net/senders/sound_senders.h"
#include "server/net/speech/speech.h"
#include "server/net/speech/unicode_speech.h"
#include "server/world/items/container.h"
#include "server/world/items/trade_session.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

namespace {

// Sends the built packet to every player within 18 tiles of `at` but `except`.
void SendNear(const PacketWriter& w, const Location& at, const CPlayer* except = nullptr) {
    SendPacketToPlayersInRange(w, at, kObjectPacketRadius, except);
}

// Sends the built packet to every player within 18 tiles of at least one of the places, once.
void SendNearAny(const PacketWriter& w, const std::vector<Location>& places) {
    // Sending to each place in turn would give a player who stands near two of them the same
    // packet twice, so two places or more go to senders that take them together. An empty list
    // sends nothing.
    switch (places.size()) {
        case 0:
            return;
        case 1:
            SendNear(w, places[0]);
            return;
        case 2:
            SendPacketToRangeOfEither(w, places[0], places[1], kObjectPacketRadius, nullptr);
            return;
        default:
            SendPacketToNearAnyOf(w, places, kObjectPacketRadius);
    }
}

// What an object says reaches the players within 18 tiles who see its place raised by half
// its height.
void SendToHearersOf(const CBaseObject& speaker, const PacketWriter& w) {
    Location from = speaker.GetWorldLocation();
    // Only the copy is raised, so the speaker itself does not move. A speaker at z 20 with a
    // height of 15 is heard from z 27, because the half is dropped.
    from.z = static_cast<s16>(from.z + speaker.GetHeight() / 2);
    SendPacketToPlayersInSight(w, from, kObjectPacketRadius);
}

// An item inside a container is known only to the players who were sent that container's
// window and are near it: nobody learns what a shopkeeper keeps in its cash box, and a player
// learns nothing of a pack of his own he never opened (its window, when he opens it, lists what
// it holds then). A trade's boxes and what they hold go to the two traders. An item in no
// container (in the world, or worn) is seen by everyone near.
bool IsContained(const CItem* item) {
    // A null item, an item without a holder and an item whose holder is not a container all answer
    // false, so callers may pass the result of a failed lookup.
    return item && item->GetContainer() && item->GetContainer()->AsContainer();
}

// Answers who may be told about one item in a container. Unless the item belongs to a trade it
// must have a holder, because the holder is read without a test; both callers make sure of a
// container first. The trade is asked about first, so the two traders are told whatever they have
// opened and however far off they stand.
std::vector<CPlayer*> ContentViewers(const CItem& item, const Location& at) {
    // A trade's boxes are shown to both traders, and to nobody else.
    if (const CTradeSession* trade = item.GetTradeSession()) return trade->Players();
    // What lies in a mobile itself (not worn, not in its pack) is its own player's.
    if (CMobile* holder = item.GetContainer()->AsMobile()) {
        // A mobile that no player controls gives an empty list, and the packet then goes to
        // nobody.
        CPlayer* player = holder->AsPlayer();
        return player ? std::vector<CPlayer*>{player} : std::vector<CPlayer*>{};
    }
    // Both conditions must hold: a player 5 tiles away who never opened this container is left
    // out, and so is one who opened it and now stands 30 tiles away.
    const u32 container = item.GetContainer()->GetSerial();
    std::vector<CPlayer*> near;
    GetPlayerRegistry().CollectInRange(near, at, kObjectPacketRadius);
    std::vector<CPlayer*> viewers;
    for (CPlayer* p : near)
        if (p->HasOpenedContainer(container)) viewers.push_back(p);
    return viewers;
}

}  // namespace

void ProtocolPacketServices::SendObjectInfo(CItem* item, const Location& at) {
    if (!item) return;
    // The players near are found first: an object placed where nobody sees it (every object of
    // a world read at start-up) costs no packet.
    std::vector<CPlayer*> players;
    GetPlayerRegistry().CollectInRange(players, at, kObjectPacketRadius);
    if (players.empty()) return;
    u8 buffer[kMaxObjectInfoLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildObjectInfoPacket(w, *item, GetWorldItemPacketValues());
    // The list collected for the early exit serves as the receivers too, so the players are looked
    // up once.
    SendPacketToPlayers(players, w);
}

// The item should still be registered and still in its container when this is called, because its
// holder is found through the serial and decides who is told. When the serial finds nothing, the
// item counts as not contained and the removal goes to everyone near `at`.
void ProtocolPacketServices::SendDeleteObject(u32 serial, const Location& at, CPlayer* except) {
    u8 buffer[kDeleteObjectLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildDeleteObjectPacket(w, serial);
    const CItem* item = g_objectManager.FindBySerial(serial);
    if (IsContained(item)) {
        std::vector<CPlayer*> viewers = ContentViewers(*item, at);
        // ContentViewers knows nothing of `except`, so that player is taken out here; SendNear
        // does the same job for items in no container.
        std::erase(viewers, except);
        SendPacketToPlayers(viewers, w);
        return;
    }
    SendNear(w, at, except);
}

// The caller has already chosen the receivers, so neither the range nor the container is looked at
// here.
void ProtocolPacketServices::SendDeleteObjectTo(const std::vector<CPlayer*>& players, u32 serial) {
    SendRemovalToPlayers(players, serial);
}

// The distance is measured from the wearer, and nobody is left out, so a wearer who is a player
// receives the packet as well. The layer is the caller's and is not read from the item.
void ProtocolPacketServices::SendWornItem(CItem* item, CMobile* wearer, int layer) {
    if (!item || !wearer) return;
    u8 buffer[kWornItemLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildWornItemPacket(w, *item, *wearer, layer);
    SendNear(w, wearer->GetWorldLocation());
}

// 0x25 for an item in its container, handed to `send`; nothing for an item in none.
template <class Send>
void WithContainerItemPacket(CItem* item, Send send) {
    // The tests run from item to holder to container, each relying on the one before it, so a null
    // item or one lying in the world ends here and `send` is not called.
    const CContainer* container =
        item && item->GetContainer() ? item->GetContainer()->AsContainer() : nullptr;
    if (!container) return;
    u8 buffer[kContainerItemLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildContainerItemPacket(w, *item, *container, GetWorldItemPacketValues());
    // The bytes live in this function's buffer, so `send` has to be done with them before it
    // returns.
    send(w);
}

void ProtocolPacketServices::SendContainerItem(CItem* item, const Location& at) {
    // Contents go only to those who may see them (ContentViewers).
    WithContainerItemPacket(item, [&](const PacketWriter& w) {
        // This runs only for an item held by a container, which is what ContentViewers needs in
        // order to read the holder.
        SendPacketToPlayers(ContentViewers(*item, at), w);
    });
}

void ProtocolPacketServices::SendCorpseEquipment(CItem* corpse, const Location& at) {
    // The cast is made only once IsCorpse has answered true; null or any other kind of item gives
    // null and sends nothing.
    CCorpse* body = corpse && corpse->IsCorpse() ? static_cast<CCorpse*>(corpse) : nullptr;
    if (!body) return;
    u8 buffer[kMaxCorpseEquipmentLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildCorpseEquipmentPacket(w, body->GetSerial(), body->worn);
    SendNear(w, at);
}

void ProtocolPacketServices::SendContainerContents(CItem* container, const Location& at) {
    const CContainer* holder = container ? container->AsContainer() : nullptr;
    if (!holder) return;
    // The packet grows with what the container holds, so the buffer is a vector of the largest
    // size, kept on the heap instead of the stack.
    std::vector<u8> buffer(kMaxContainerContentsLength);
    PacketWriter w(buffer.data(), buffer.size());
    BuildContainerContentsPacket(w, *holder, false, false, GetWorldItemPacketValues());
    SendNear(w, at);
}

// Builds the same packet as SendContainerItem but skips ContentViewers: the caller answers for who
// is allowed to see the item.
void ProtocolPacketServices::SendContainerItemTo(const std::vector<CPlayer*>& players,
                                                 CItem* item) {
    WithContainerItemPacket(item, [&](const PacketWriter& w) { SendPacketToPlayers(players, w); });
}

void ProtocolPacketServices::SendContainerContentsTo(CPlayer* player, CItem* container) {
    const CContainer* holder = container ? container->AsContainer() : nullptr;
    // An item that is not a container is treated like a missing one, and nothing is sent.
    if (!player || !holder) return;
    std::vector<u8> buffer(kMaxContainerContentsLength);
    PacketWriter w(buffer.data(), buffer.size());
    BuildContainerContentsPacket(w, *holder, false, false, GetWorldItemPacketValues());
    SendPacketToPlayer(player, w);
}

void ProtocolPacketServices::SendSecureTrade(CPlayer* player, int action, u32 a, u32 b, u32 c,
                                             const char* name) {
    if (!player) return;
    u8 buffer[kMaxSecureTradeLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildSecureTradePacket(w, action, a, b, c, name);
    SendPacketToPlayer(player, w);
}

void ProtocolPacketServices::SendPlayerStatus(CPlayer* player) {
    // The player is both the one who receives the status and the one it describes.
    if (player) SendMobileStatus(*player, *player, true);
}

void ProtocolPacketServices::SendSystemMessage(CPlayer* player, const char* text) {
    // The leading :: reaches the free function. Without it the name would be found in this class
    // first, and that method takes a pointer, so the call would not compile.
    if (player && text) ::SendSystemMessage(*player, text);
}

void ProtocolPacketServices::SendObjectText(CPlayer* player, CItem* speaker, const char* text,
                                            int hue) {
    if (!player || !speaker || !text) return;
    u8 buffer[kMaxTextMessageLength];
    PacketWriter w(buffer, sizeof buffer);
    // The text is tied to the item but sent with the system type. The last argument is false
    // because an item does not speak as a game master; the methods with a general speaker work
    // this out with SpeaksAsGameMaster.
    BuildTextMessagePacket(w, speaker, kSpeechSystem, text, hue, kDefaultSpeechFont, false);
    SendPacketToPlayer(player, w);
}

void ProtocolPacketServices::SendSpeech(CBaseObject* speaker, const char* text, int hue, int font,
                                        int type) {
    if (!speaker || !text) return;
    u8 buffer[kMaxTextMessageLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildTextMessagePacket(w, speaker, type, text, hue, font, SpeaksAsGameMaster(speaker));
    SendToHearersOf(*speaker, w);
}

// The counterpart of SendSpeech for one reader: the text arrives however far away the speaker is
// and whatever stands between them. No font is taken, so the default one is used.
void ProtocolPacketServices::SendTextTo(CPlayer* player, CBaseObject* speaker, const char* text, int hue,
                                        int type) {
    if (!player || !speaker || !text) return;
    u8 buffer[kMaxTextMessageLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildTextMessagePacket(w, speaker, type, text, hue, kDefaultSpeechFont,
                           SpeaksAsGameMaster(speaker));
    SendPacketToPlayer(player, w);
}

// Follows the path of SendSpeech with wide text, and the same rule of range and sight picks the
// hearers.
void ProtocolPacketServices::SendUnicodeSpeech(CBaseObject* speaker, const WChar* text, int hue,
                                               int font, int type) {
    if (!speaker || !text) return;
    std::vector<u8> buffer(kMaxUnicodeSpeechLength);
    PacketWriter w(buffer.data(), buffer.size());
    BuildUnicodeSpeechPacket(w, speaker, type, text, hue, font,
                             0, SpeaksAsGameMaster(speaker));
    SendToHearersOf(*speaker, w);
}

// Like SendTextTo, this makes no test of range or sight.
void ProtocolPacketServices::SendUnicodeTextTo(CPlayer* player, CBaseObject* speaker,
                                               const WChar* text, int hue, int type) {
    if (!player || !speaker || !text) return;
    std::vector<u8> buffer(kMaxUnicodeSpeechLength);
    PacketWriter w(buffer.data(), buffer.size());
    BuildUnicodeSpeechPacket(w, speaker, type, text, hue,
                             kDefaultSpeechFont, 0, SpeaksAsGameMaster(speaker));
    SendPacketToPlayer(player, w);
}

void ProtocolPacketServices::SendSound(int sound, const Location& at) {
    u8 buffer[kSoundLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildSoundPacket(w, kSoundAtPlace, sound, 0, at);
    // Everyone in the usual radius is sent the sound; SendSoundToNearest instead leaves the choice
    // of listeners to PlaySoundAtLocation.
    SendNear(w, at);
}

void ProtocolPacketServices::TellSelf(CPlayer* player, const char* text) {
    if (!player || !text) return;
    u8 buffer[kMaxTextMessageLength];
    PacketWriter w(buffer, sizeof buffer);
    // The player is named as the speaker of normal speech, yet the packet goes to that player
    // alone, so the words appear as his own and nobody near him reads them.
    BuildTextMessagePacket(w, player, kSpeechNormal, text, kDefaultSpeechHue, kDefaultSpeechFont,
                           false);
    SendPacketToPlayer(player, w);
}

// `kind` chooses what is sent: 0 for hits, 1 for mana, 2 for fatigue and 3 for all three together.
// The receiver and the mobile described may be different.
void ProtocolPacketServices::SendVitals(CPlayer* to, CMobile* mobile, int kind) {
    if (!to || !mobile) return;
    // The full packet carries three pairs of values, so a buffer of its length also has room for
    // the packets that carry one pair.
    u8 buffer[kFullStatsLength];
    PacketWriter w(buffer, sizeof buffer);
    const u32 serial = mobile->GetSerial();
    switch (kind) {
        case 0:
            // These builders take the maximum before the current value; both are plain numbers, so
            // the compiler would not notice a swap.
            BuildHitsPacket(w, serial, mobile->GetMaxHits(), mobile->GetCurHits());
            break;
        case 1:
            BuildManaPacket(w, serial, mobile->GetMaxMana(), mobile->GetCurMana());
            break;
        case 2:
            BuildFatiguePacket(w, serial, mobile->GetMaxFatigue(), mobile->GetCurFatigue());
            break;
        case 3: {
            MobileVitals v;
            v.hits = mobile->GetCurHits();
            v.maxHits = mobile->GetMaxHits();
            v.mana = mobile->GetCurMana();
            v.maxMana = mobile->GetMaxMana();
            v.fatigue = mobile->GetCurFatigue();
            v.maxFatigue = mobile->GetMaxFatigue();
            BuildFullStatsPacket(w, serial, v);
            break;
        }
        default:
            // Leaving with a break would reach the send below with a packet that was never built.
            return;
    }
    SendPacketToPlayer(to, w);
}

void ProtocolPacketServices::SendSkillUpdate(CPlayer* player, int skill) {
    if (player) SendSkillValue(*player, skill);
}

void ProtocolPacketServices::SendMobile(CPlayer* viewer, CMobile* mobile, bool full) {
    if (!viewer || !mobile) return;
    // This test comes before the one on `full`, so that argument makes no difference when a player
    // views itself.
    if (mobile == viewer) {
        SendPlayerUpdate(*viewer);
        return;
    }
    if (full) {
        SendMobileIncoming(*viewer, *mobile);
        return;
    }
    u8 buffer[kMobileUpdateLength];
    PacketWriter w(buffer, sizeof buffer);
    // Notoriety depends on who is looking, so this packet fits one viewer and cannot be built once
    // and shared among all the players near.
    BuildMobileUpdatePacket(w, *mobile, mobile->GetDirection(), mobile->GetNotorietyFor(viewer));
    SendPacketToPlayer(viewer, w);
}

void ProtocolPacketServices::SendObjectTo(CPlayer* viewer, CItem* object, bool full) {
    if (viewer && object) ::SendObjectTo(*viewer, *object, full);
}

void ProtocolPacketServices::SendGroupNotice(CPlayer* player, u32 first, u32 second) {
    if (!player) return;
    u8 buffer[kGroupNoticeLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildGroupNoticePacket(w, first, second);
    SendPacketToPlayer(player, w);
}

// Both the mobile and the corpse come as serials and neither is looked up, so this does not need
// the mobile's object to exist any more.
void ProtocolPacketServices::SendMobileDeath(u32 mobile, u32 corpse, u32 flag,
                                             const Location& at, CPlayer* except) {
    u8 buffer[kMobileDeathLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildMobileDeathPacket(w, mobile, corpse, flag);
    SendNear(w, at, except);
}

void ProtocolPacketServices::SendAllSkills(CMobile* mobile) {
    // A null mobile and a mobile that is not a player both end here without a packet.
    if (CPlayer* player = mobile ? mobile->AsPlayer() : nullptr) ::SendAllSkills(*player);
}

void ProtocolPacketServices::SendMobileAction(CMobile* mobile, int action, int frames,
                                              int repeats, bool forward, bool repeat, int delay,
                                              int range) {
    if (!mobile) return;
    u8 buffer[kAnimationLength];
    PacketWriter w(buffer, sizeof buffer);
    // The packet's direction value is the reverse of `forward`: true is written as 0 and false as
    // 1. `repeat` keeps its sense, so a backward, repeating action passes 1 and 1.
    BuildAnimationPacket(w, mobile->GetSerial(), action, frames, repeats, forward ? 0 : 1,
                         repeat ? 1 : 0, delay);
    // The radius is the caller's `range`, not the 18 tiles used for object packets.
    SendPacketToPlayersInRange(w, mobile->GetWorldLocation(), range, nullptr);
}

// The receivers depend on `near` alone and not on places inside the effect, so the caller has to
// list each place from which it should be seen.
void ProtocolPacketServices::SendGraphicEffect(const GraphicEffect& effect,
                                               const std::vector<Location>& near) {
    u8 buffer[kGraphicEffectLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildGraphicEffectPacket(w, effect);
    SendNearAny(w, near);
}

// Picks its receivers exactly as SendGraphicEffect does, so a marker meant to go with an effect
// should be given the same places.
void ProtocolPacketServices::SendSequenceMarker(int value, const std::vector<Location>& near) {
    u8 buffer[kSequenceLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildSequencePacket(w, value);
    SendNearAny(w, near);
}

void ProtocolPacketServices::SendAnimation(const MobileAnimation& a,
                                           const std::vector<Location>& near) {
    u8 buffer[kAnimationLength];
    PacketWriter w(buffer, sizeof buffer);
    // The direction and the repeat flag are passed on as they stand, so they must already hold
    // packet values; SendMobileAction converts its two bools itself.
    BuildAnimationPacket(w, a.serial, a.action, a.frames, a.repeats, a.direction, a.repeatFlag,
                         a.delay);
    SendNearAny(w, near);
}

void ProtocolPacketServices::SendSoundToNearest(int sound, int extra, const Location& at) {
    PlaySoundAtLocation(at, sound, extra);
}

void ProtocolPacketServices::SendSoundToPlayer(CPlayer* player, int sound, int extra) {
    if (player) PlaySoundForPlayer(*player, sound, extra);
}

void ProtocolPacketServices::SendWeather(CPlayer* player, int type, int particles,
                                         int temperature) {
    if (!player) return;
    // The helper takes the packet's length as a template argument and the building step as a
    // callback, so no buffer is declared here.
    BuildAndSendToPlayer<kWeatherLength>(*player, [&](PacketWriter& w) {
        BuildWeatherPacket(w, type, particles, temperature);
    });
}

void ProtocolPacketServices::SendSwing(CPlayer* player, u32 attacker, u32 defender) {
    if (!player) return;
    BuildAndSendToPlayer<kSwingLength>(
        *player, [&](PacketWriter& w) { BuildSwingPacket(w, 0, attacker, defender); });
}

void ProtocolPacketServices::SendPersonalLight(CPlayer* player, int level) {
    if (!player) return;
    BuildAndSendToPlayer<kPersonalLightLength>(*player, [&](PacketWriter& w) {
        // The packet names the player's own serial and goes to that player only.
        BuildPersonalLightPacket(w, player->GetSerial(), level);
    });
}
