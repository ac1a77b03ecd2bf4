#pragma once
// What the world model asks of the server protocol: the object packets that tell players
// about a change in the world. Each call names the packet and the place; the protocol builds
// it and sends it to every player within 18 tiles (Chebyshev) of that place, through the
// player registry. The world reports through it and never builds a packet itself.
//
// This is an interface the world owns, with no answers of its own. The protocol implements
// every packet of it (ProtocolPacketServices, server/net/services/protocol_packet_services.h)
// and the server's start-up installs that; asking before then stops the program naming it.
#include <vector>

#include "core/location.h"
#include "core/wide_text.h"
#include "platform/types.h"
#include "server/world/effect_reports.h"

class CBaseObject;
class CItem;
class CMobile;
class CPlayer;

class PacketServices {
public:
    virtual ~PacketServices() = default;
    // 0x1A: an item in the world, to the players in range of `at`.
    virtual void SendObjectInfo(CItem* item, const Location& at) = 0;
    // 0x1D: the object is gone, to the players in range of `at` (`except` is left out).
    virtual void SendDeleteObject(u32 serial, const Location& at, CPlayer* except) = 0;
    // 0x1D: the object is gone, to these players only (those that lost sight of it).
    virtual void SendDeleteObjectTo(const std::vector<CPlayer*>& players, u32 serial) = 0;
    // 0x2E: an item worn on a layer, to the players in range of the wearer.
    virtual void SendWornItem(CItem* item, CMobile* wearer, int layer) = 0;
    // 0x25: an item put into a container, to the players in range of its world location.
    virtual void SendContainerItem(CItem* item, const Location& at) = 0;
    // 0x89 and 0x3C: a corpse's worn objects and contents, to the players in range of `at`.
    virtual void SendCorpseEquipment(CItem* corpse, const Location& at) = 0;
    virtual void SendContainerContents(CItem* container, const Location& at) = 0;
    // 0x25 and 0x3C to these players only (the two traders of a secure trade).
    virtual void SendContainerItemTo(const std::vector<CPlayer*>& players, CItem* item) = 0;
    virtual void SendContainerContentsTo(CPlayer* player, CItem* container) = 0;
    // 0x6F: a secure-trade action to one player (null: nobody).
    virtual void SendSecureTrade(CPlayer* player, int action, u32 a, u32 b, u32 c,
                                 const char* name) = 0;
    // 0x11: the status of a player's own mobile, to that player.
    virtual void SendPlayerStatus(CPlayer* player) = 0;
    // 0x1C: a text from an object to one player (message type 6, font 3): what the player
    // sees of an object he looked at.
    virtual void SendObjectText(CPlayer* player, CItem* speaker, const char* text, int hue) = 0;
    // 0x1C: what the object says, with the message type, hue and font, to every player within
    // 18 tiles who sees the object's place raised by half its height (a shout, a bark).
    virtual void SendSpeech(CBaseObject* speaker, const char* text, int hue, int font,
                            int type) = 0;
    // 0x1C: what the object says to one player alone (font 3, the message type given).
    virtual void SendTextTo(CPlayer* player, CBaseObject* speaker, const char* text, int hue,
                            int type) = 0;
    // 0xAE (language 0): the UTF-16 twins of SendSpeech and SendTextTo.
    virtual void SendUnicodeSpeech(CBaseObject* speaker, const WChar* text, int hue, int font,
                                   int type) = 0;
    virtual void SendUnicodeTextTo(CPlayer* player, CBaseObject* speaker, const WChar* text,
                                   int hue, int type) = 0;
    // 0x54: a sound at a place, to the players in range of it.
    virtual void SendSound(int sound, const Location& at) = 0;
    // A system message to one player.
    virtual void SendSystemMessage(CPlayer* player, const char* text) = 0;
    // 0x1C: a text the player's own mobile says to that player alone (refusals).
    virtual void TellSelf(CPlayer* player, const char* text) = 0;
    // 0xA1 (kind 0, hits), 0xA2 (1, mana), 0xA3 (2, fatigue), 0x2D (3, all three): the
    // mobile's vitals, to one player.
    virtual void SendVitals(CPlayer* to, CMobile* mobile, int kind) = 0;
    // 0x3A type 0xFF: one skill's value, to the player.
    virtual void SendSkillUpdate(CPlayer* player, int skill) = 0;
    // 0x77 (or 0x78 with `full`): the mobile as `viewer` sees it, with the notoriety it sees.
    virtual void SendMobile(CPlayer* viewer, CMobile* mobile, bool full) = 0;
    // The object as `viewer` sees it, when it is shown on its own (CItem::IsShownAlone): a
    // mobile by SendMobile; an item by where it is (0x1A lying in the world, 0x2E worn, 0x25
    // in a container).
    virtual void SendObjectTo(CPlayer* viewer, CItem* object, bool full) = 0;
    // 0x3F: the statics of a cell changed (world-data change log).
    virtual void NoteStaticsChanged(int cell) = 0;
    // 0x39: the group notice with two serials, to one player.
    virtual void SendGroupNotice(CPlayer* player, u32 first, u32 second) = 0;
    // 0xAF: the mobile died and left the corpse (0: none); `flag` tells the client how it
    // falls. To the players in range of `at` (`except` is left out).
    virtual void SendMobileDeath(u32 mobile, u32 corpse, u32 flag, const Location& at,
                                 CPlayer* except) = 0;
    // 0x3A: every skill of the mobile, to it when it is a player.
    virtual void SendAllSkills(CMobile* mobile) = 0;
    // 0x6E: an action of the mobile (frames, repeats, forward or backward, repeat flag,
    // delay), to the players within `range` tiles of it.
    virtual void SendMobileAction(CMobile* mobile, int action, int frames, int repeats,
                                  bool forward, bool repeat, int delay, int range) = 0;
    // Effects and fights. `near` lists places; each goes to the players within 18 tiles of at
    // least one of them, each player once (nobody for an empty list).
    // 0x70: a graphic effect.
    virtual void SendGraphicEffect(const GraphicEffect& effect,
                                   const std::vector<Location>& near) = 0;
    // 0x7B: an effect sequence's marker (0 opens it, the end value closes it).
    virtual void SendSequenceMarker(int value, const std::vector<Location>& near) = 0;
    // 0x6E: a mobile's animation with its values as given.
    virtual void SendAnimation(const MobileAnimation& animation,
                               const std::vector<Location>& near) = 0;
    // 0x54: a sound at a place with its extra value, to the 40 nearest players within 12 tiles.
    virtual void SendSoundToNearest(int sound, int extra, const Location& at) = 0;
    // 0x54: a sound at the player's own place, to that player alone.
    virtual void SendSoundToPlayer(CPlayer* player, int sound, int extra) = 0;
    // 0x65: the weather (type, particle count, temperature), to one player.
    virtual void SendWeather(CPlayer* player, int type, int particles, int temperature) = 0;
    // 0x2F: a swing of the attacker at the defender (flag 0), to one player.
    virtual void SendSwing(CPlayer* player, u32 attacker, u32 defender) = 0;
    // 0x4E: the player's own light level, to that player.
    virtual void SendPersonalLight(CPlayer* player, int level) = 0;
};

// The implementation installed (stops the program when none is).
PacketServices& GetPacketServices();
// Installs an implementation (the caller keeps it alive while installed; null leaves none);
// answers the previous one.
PacketServices* SetPacketServices(PacketServices* services);
