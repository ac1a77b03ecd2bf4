// NPC conversation from scripts: an NPC answers what a mobile said from the conversation data;
// the reply is said five pulses later, as a timed speech callback.
#include "server/rules/convo/convo_manager.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/time/timed_callbacks.h"

namespace {

constexpr int kReplyDelayPulses = 5;
constexpr int kObjectSpeechAction = 7;

CMobile* MobileArg(BuiltinCall& c, int arg, const char* who, ScriptObjectKind kind) {
    CItem* object = ResolveObject(static_cast<u32>(c.Int(arg)), who, kind);
    return object ? object->AsMobile() : nullptr;
}

void ScheduleReply(CMobile* npc, CMobile* speaker, CMobile* about, const char* text) {
    const u32 serial = npc->GetSerial();
    const std::string reply = TheConvoManager().GetReply(npc, speaker, about, text);
    // The reply's own handlers may have deleted the NPC.
    if (reply.empty() || !IsObjectAlive(serial, npc)) return;
    ScheduleCallback(kReplyDelayPulses, serial, kObjectSpeechAction, 0, reply.c_str());
}

// replyTo (npc, speaker, text)
void ReplyTo(BuiltinCall& c) {
    CMobile* npc = MobileArg(c, 0, "replyTo", ScriptObjectKind::Npc);
    CMobile* speaker = npc ? MobileArg(c, 1, "replyTo", ScriptObjectKind::Mobile) : nullptr;
    if (speaker) ScheduleReply(npc, speaker, speaker, c.Str(2).CText());
}

// replyToMobAbout (npc, speaker, about, text)
void ReplyToMobAbout(BuiltinCall& c) {
    CMobile* npc = MobileArg(c, 0, "replyToMobAbout", ScriptObjectKind::Npc);
    CMobile* speaker = npc ? MobileArg(c, 1, "replyToMobAbout", ScriptObjectKind::Mobile) : nullptr;
    CMobile* about = speaker ? MobileArg(c, 2, "replyToMobAbout", ScriptObjectKind::Mobile) : nullptr;
    if (about) ScheduleReply(npc, speaker, about, c.Str(3).CText());
}

constexpr BuiltinBinding kBindings[] = {
    {"replyTo", "voos", ReplyTo},
    {"replyToMobAbout", "vooos", ReplyToMobAbout},
};

}  // namespace

std::span<const BuiltinBinding> ConvoBuiltins() {
    return kBindings;
}
