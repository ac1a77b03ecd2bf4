// The speech builtins: overhead speech, private speech to one player, system messages and
// the pronouns of a mobile. Both forms go through the objects' speech slots with their
// defaults: a mobile's narrow bark, ebark and barkTo speak in its own text hue, every UTF-16
// form and the narrow ebarkTo in the system hue (946), whoever speaks.
#include "core/custr.h"
#include "core/packet_writer.h"
#include "server/net/packets/text_packets.h"
#include "server/net/senders/packet_senders.h"
#include "server/net/senders/player_senders.h"
#include "server/net/speech/speech.h"
#include "server/net/speech/unicode_speech.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/players/player.h"

namespace {

constexpr int kSystemHue = 946;
constexpr int kSystemFont = 3;
constexpr int kSystemType = 6;

CItem* Object(BuiltinCall& c, int arg, const char* who) {
    return ResolveObject(static_cast<u32>(c.Int(arg)), who);
}
CPlayer* Player(BuiltinCall& c, int arg, const char* who) {
    CItem* p = ResolveObject(static_cast<u32>(c.Int(arg)), who, ScriptObjectKind::Player);
    return p ? p->AsPlayer() : nullptr;
}

// The object holding this one: container or wearer, followed to the outermost.
CItem* HolderOf(CItem* object) {
    while (CItem* up = object->GetContainer())
        object = up;
    return object;
}

// A player holding the object (other than the object itself): an item in a pack speaks only
// to its owner.
CPlayer* HoldingPlayer(CItem* object) {
    CItem* holder = HolderOf(object);
    return holder != object ? holder->AsPlayer() : nullptr;
}

void SendWide(CPlayer& player, const CBaseObject* speaker, int type, const CUStr& text, int hue,
              int font) {
    u8 buffer[kMaxUnicodeSpeechLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildUnicodeSpeechPacket(w, speaker, type, text.CText(), hue, font, 0, false);
    SendPacketToPlayer(&player, w);
}

void BarkFrom(CItem* object, const char* text) {
    if (CPlayer* owner = HoldingPlayer(object))
        SendSystemMessage(*owner, text);
    else
        object->Bark(text, -1, -1, -1);
}

void Bark(BuiltinCall& c) {
    if (CItem* object = Object(c, 0, "bark")) BarkFrom(object, c.Str(1).CText());
}

void BarkWide(BuiltinCall& c) {
    CItem* object = Object(c, 0, "bark");
    if (!object) return;
    if (CPlayer* owner = HoldingPlayer(object))
        SendWide(*owner, nullptr, kSystemType, c.UStr(1), kSystemHue, kSystemFont);
    else
        object->BarkUnicode(c.UStr(1).CText(), -1, -1, -1);
}

void EBark(BuiltinCall& c) {
    if (CItem* object = Object(c, 0, "bark")) object->EBark(c.Str(1).CText(), -1, -1, -1);
}

void EBarkWide(BuiltinCall& c) {
    if (CItem* object = Object(c, 0, "bark"))
        object->EBarkUnicode(c.UStr(1).CText(), -1, -1, -1);
}

// barkTo and its kin: the speaker and the player spoken to must both be usable; the text is
// the last argument.
template <typename Speak>
void ToListener(BuiltinCall& c, Speak speak) {
    CItem* speaker = Object(c, 0, "barkTo (speaker)");
    CPlayer* player = Player(c, 1, "barkTo (spokenTo)");
    if (speaker && player) speak(*speaker, *player);
}

void BarkTo(BuiltinCall& c) {
    ToListener(c, [&](CItem& s, CPlayer& p) { s.BarkTo(&p, &s, c.Str(2).CText()); });
}
void BarkToWide(BuiltinCall& c) {
    ToListener(c, [&](CItem& s, CPlayer& p) { s.BarkToUnicode(&p, &s, c.UStr(2).CText()); });
}
void EBarkTo(BuiltinCall& c) {
    ToListener(c, [&](CItem& s, CPlayer& p) { s.EBarkTo(&p, &s, c.Str(2).CText()); });
}
void EBarkToWide(BuiltinCall& c) {
    ToListener(c, [&](CItem& s, CPlayer& p) { s.EBarkToUnicode(&p, &s, c.UStr(2).CText()); });
}
void BarkToHued(BuiltinCall& c) {
    ToListener(c, [&](CItem& s, CPlayer& p) {
        s.BarkToHued(&p, &s, c.Str(3).CText(), static_cast<u16>(c.Int(2)));
    });
}
void BarkToHuedWide(BuiltinCall& c) {
    ToListener(c, [&](CItem& s, CPlayer& p) {
        s.BarkToHuedUnicode(&p, &s, c.UStr(3).CText(), static_cast<u16>(c.Int(2)));
    });
}

// superBark (object, text, hue, font, type) -> 1 when spoken; -1 picks a default.
void SuperBark(BuiltinCall& c) {
    CItem* object = Object(c, 0, "superBark");
    if (object) object->Bark(c.Str(1).CText(), c.Int(2), c.Int(3), c.Int(4));
    c.SetInt(object ? 1 : 0);
}

// actionBark (player, hue, own text, others' text): the player's own bark (CPlayer::ActionBark).
void ActionBark(BuiltinCall& c) {
    if (CPlayer* player = Player(c, 0, "actionBark"))
        player->ActionBark(c.Int(1), c.Str(2).CText(), c.Str(3).CText());
}

void SystemMessage(BuiltinCall& c) {
    if (CPlayer* player = Player(c, 0, "systemMessage"))
        SendSystemMessage(*player, c.Str(1).CText());
}

void SendTextToPlayer(CPlayer& player, const char* text, int hue, int font, int type) {
    u8 buffer[kMaxTextMessageLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildTextMessagePacket(w, nullptr, type, text, hue, font, false);
    SendPacketToPlayer(&player, w);
}

void SystemMessageHued(BuiltinCall& c) {
    if (CPlayer* player = Player(c, 0, "systemMessageHued"))
        SendTextToPlayer(*player, c.Str(2).CText(), static_cast<u16>(c.Int(1)), kSystemFont,
                         kSystemType);
}

// textMessage (player, text, hue, font, type) -> 1 when sent: no speaker, to the player only.
void TextMessage(BuiltinCall& c) {
    CPlayer* player = Player(c, 0, "textMessage");
    if (player) SendTextToPlayer(*player, c.Str(1).CText(), c.Int(2), c.Int(3), c.Int(4));
    c.SetInt(player ? 1 : 0);
}

// The sex of a mobile by its body: 0 male (400), 1 female (401), 2 anything else; an unusable
// mobile counts as male.
int SexOf(u32 serial) {
    CItem* m = ResolveObject(serial, "getSex", ScriptObjectKind::Mobile);
    if (!m) return 0;
    const int body = m->AsMobile()->GetBody();
    return body == 400 ? 0 : body == 401 ? 1 : 2;
}

void Pronoun(BuiltinCall& c, const char* const (&words)[3]) {
    c.ResultString() = words[SexOf(static_cast<u32>(c.Int(0)))];
}
constexpr const char* kHeShe[3] = {"he", "she", "it"};
constexpr const char* kHimHer[3] = {"him", "her", "it"};
constexpr const char* kHisHer[3] = {"his", "her", "its"};
void GetHeShe(BuiltinCall& c) {
    Pronoun(c, kHeShe);
}
void GetHimHer(BuiltinCall& c) {
    Pronoun(c, kHimHer);
}
void GetHisHer(BuiltinCall& c) {
    Pronoun(c, kHisHer);
}
void GetSex(BuiltinCall& c) {
    c.SetInt(SexOf(static_cast<u32>(c.Int(0))));
}
void SameSex(BuiltinCall& c) {
    c.SetInt(SexOf(static_cast<u32>(c.Int(0))) == SexOf(static_cast<u32>(c.Int(1))) ? 1 : 0);
}

constexpr BuiltinBinding kBindings[] = {
    {"bark", "vos", Bark},
    {"bark", "voq", BarkWide},
    {"ebark", "vos", EBark},
    {"ebark", "voq", EBarkWide},
    {"barkTo", "voos", BarkTo},
    {"barkTo", "vooq", BarkToWide},
    {"ebarkTo", "voos", EBarkTo},
    {"ebarkTo", "vooq", EBarkToWide},
    {"barkToHued", "voois", BarkToHued},
    {"barkToHued", "vooiq", BarkToHuedWide},
    {"superBark", "iosiii", SuperBark},
    {"actionBark", "voiss", ActionBark},
    {"systemMessage", "vos", SystemMessage},
    {"systemMessageHued", "vois", SystemMessageHued},
    {"textMessage", "iosiii", TextMessage},
    {"getHeShe", "so", GetHeShe},
    {"getHimHer", "so", GetHimHer},
    {"getHisHer", "so", GetHisHer},
    {"getSex", "io", GetSex},
    {"sameSex", "ioo", SameSex},
};

}  // namespace

void ObjectSpeechCallback(CBaseObject* object, s32, const char* text) {
    CItem* item = object ? object->AsItem() : nullptr;
    if (item && text && !item->IsDetached()) BarkFrom(item, text);
}

std::span<const BuiltinBinding> SpeechBuiltins() {
    return kBindings;
}
