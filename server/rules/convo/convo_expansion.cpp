/*
 * Builds the spoken text in one pass from left to right, swapping marked parts for names, key
 * text, sex-dependent words or script answers; what is put in is not scanned again. Script answers
 * travel through one global buffer, which ScriptWord empties before the trigger and takes back
 * after it. A handler may start another reply, so the outer buffer is set aside meanwhile.
 */
#include "server/rules/convo/convo_expansion.h"

#include "platform/types.h"
#include "script/runtime/trigger_services.h"
#include "script/runtime/triggers.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"

namespace {

std::string g_convoResult;
// Convofunc triggers now in progress, counted across replies that start inside a handler.
int g_nesting = 0;

CMobile* MobileBySerial(u32 serial) {
    if (serial == 0) return nullptr;
    CItem* item = g_objectManager.FindBySerial(serial);
    return item ? item->AsMobile() : nullptr;
}

u32 SerialOf(const CMobile* mobile) {
    return mobile ? mobile->GetSerial() : 0;
}

// The parts of a reply by their serials: a "[word]" handler may delete any of them.
struct Parties {
    u32 npc, speaker, subject;
    CMobile* Npc() const { return MobileBySerial(npc); }
    CMobile* Speaker() const { return MobileBySerial(speaker); }
    CMobile* Subject() const { return MobileBySerial(subject); }
};

std::string NameWord(std::string_view word, const Parties& p) {
    // A missing or unnamed mobile gives an empty string; building a std::string from null is
    // undefined.
    auto nameOf = [](CMobile* m) { return std::string(m && m->GetRealName() ? m->GetRealName() : ""); };
    if (word == "name") return nameOf(p.Subject());
    if (word == "myname") return nameOf(p.Npc());
    if (word == "toname") return nameOf(p.Speaker());
    CMobile* npc = p.Npc();
    CNPC* n = npc ? npc->AsNPC() : nullptr;
    if (word == "town") return n ? n->GetTown() : std::string();
    if (word == "job") return n ? n->GetJob() : std::string();
    return {};
}

// The answer of the NPC's "convo" script to the word. The result buffer of an outer reply
// that is being answered survives this one.
std::string ScriptWord(std::string_view word, const Parties& p, const char* spoken) {
    if (g_nesting >= kMaxConvoNesting) return {};
    CMobile* npc = p.Npc();
    if (!npc) return {};
    // A null return is taken to mean that this call attached the script. Only then is it detached
    // below, so a "convo" script the NPC already carried stays on.
    const bool attached = AttachScript(npc, "convo", 0) == nullptr;
    std::string outer = std::move(g_convoResult);
    g_convoResult.clear();
    // The word is a view without a terminating zero; this copy supplies one and must live until
    // SendTrigger returns.
    const std::string selection(word);
    TriggerArgs args;
    args.text = selection.c_str();
    args.argText = spoken ? spoken : "";
    args.serial = p.speaker;
    ++g_nesting;
    GetTriggerServices().SendTrigger(npc, kTriggerConvoFunc, args);
    --g_nesting;
    std::string answer = std::move(g_convoResult);
    g_convoResult = std::move(outer);
    if (attached) {
        // Looked up again, since the handler may have deleted the NPC.
        if (CMobile* still = p.Npc()) DetachScript(still, "convo");
    }
    return answer;
}

// The alternative of "a/b" for a sex byte.
std::string_view Alternative(std::string_view both, const CMobile* who) {
    const size_t slash = both.find('/');
    // "lad/lass" gives "lad" for sex byte 0 or nobody, else "lass". Without a slash the text is
    // for the first case alone and the other gets nothing.
    const bool first = !who || who->GetSex() == 0;
    if (slash == std::string_view::npos) return first ? both : std::string_view();
    return first ? both.substr(0, slash) : both.substr(slash + 1);
}

}  // namespace

void SetConvoResult(std::string_view text) {
    g_convoResult.assign(text.substr(0, kMaxConvoReply));
}

const std::string& ConvoResult() {
    return g_convoResult;
}

std::string ExpandConvoReply(std::string_view reply, CMobile* npc, CMobile* speaker,
                             CMobile* subject, const char* spoken, const char* key) {
    const Parties p{SerialOf(npc), SerialOf(speaker), SerialOf(subject)};
    std::string out;
    auto append = [&](std::string_view text) {
        // Text that overruns is cut: with 4090 characters out, a word of 10 adds its first 5.
        if (out.size() < kMaxConvoReply) out.append(text.substr(0, kMaxConvoReply - out.size()));
    };
    // A full reply ends the pass, so script words further on are not run.
    for (size_t i = 0; i < reply.size() && out.size() < kMaxConvoReply; ++i) {
        const char c = reply[i];
        const bool paired = c == '#' || c == '$' || c == '_' || c == '[';
        // A mark without a partner further on is copied as plain text.
        const size_t close =
            paired ? reply.find(c == '[' ? ']' : c, i + 1) : std::string_view::npos;
        if (paired && close != std::string_view::npos) {
            const std::string_view inner = reply.substr(i + 1, close - i - 1);
            if (c == '#') append(Alternative(inner, p.Npc()));
            if (c == '$') append(Alternative(inner, p.Subject()));
            if (c == '_') append(NameWord(inner, p));
            if (c == '[') append(ScriptWord(inner, p, spoken));
            // Moves to the closing mark; the loop's increment then steps past it.
            i = close;
        } else if (c == '%' && i + 1 < reply.size() && reply[i + 1] == '0') {
            std::string_view k = key ? key : "";
            while (!k.empty() && (k.front() == ' ' || k.front() == '\t')) k.remove_prefix(1);
            // The key " *hail*" comes out as "hail".
            for (char kc : k) {
                if (kc != '*') append(std::string_view(&kc, 1));
            }
            ++i;
        } else if (c == '\\') {
            // The skipped character loses its meaning as a mark; a backslash at the very end gives
            // nothing.
            if (i + 1 < reply.size()) append(reply.substr(++i, 1));
        } else {
            append(std::string_view(&c, 1));
        }
    }
    return out;
}
