// Fuzz target: an NPC's reply to any spoken text from a table of any keys and replies, and the
// expansion of any reply text. The input's first byte sets the NPC's and the subject's sex and
// the table's context; the rest is NUL-separated: the spoken text, then (key, reply) pairs.
// A reply never passes kMaxConvoReply characters, and a reply comes only for a text of 3
// characters or more.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/random.h"
#include "platform/types.h"
#include "server/frame/server_services.h"
#include "server/rules/convo/convo_expansion.h"
#include "server/rules/convo/convo_manager.h"
#include "server/world/mobiles/npc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int flags = data[0];
    std::vector<std::string> parts(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0) {
            parts.emplace_back();
        } else {
            parts.back().push_back(static_cast<char>(data[i]));
        }
    }
    platform::SeedRandom(7);
    static CNPC* npc = [] {
        InstallServerServices();  // the game's own services, as the server starts
        CNPC* n = new CNPC;
        n->SetName("Bob");
        n->AddFragment("t");
        return n;
    }();
    static CNPC* speaker = new CNPC;
    npc->SetSex(flags & 1);
    speaker->SetSex((flags >> 1) & 1);
    CConvoManager manager;
    ConvoTable& table = manager.GetOrCreateTable("t");
    for (size_t i = 1; i + 1 < parts.size(); i += 2) {
        table.AddReply(parts[i], parts[i + 1], (flags >> 2) & 3, 0, (flags >> 4) % 6);
    }
    const std::string& spoken = parts[0];
    const std::string reply = manager.GetReply(npc, speaker, nullptr, spoken.c_str());
    if (reply.size() > kMaxConvoReply) std::abort();
    if (std::strlen(spoken.c_str()) <= 2 && !reply.empty()) std::abort();
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string e = ExpandConvoReply(parts[i], npc, speaker, speaker, spoken.c_str(),
                                               parts[i].c_str());
        if (e.size() > kMaxConvoReply) std::abort();
    }
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    using namespace std::string_literals;
    const std::string seeds[] = {
        "\x01hello there\0*hello*\0#he/she# greets _toname_, %0!"s,
        "\x02@bank\0@BANK\0$him/her$ \\[x\\] [time] _job_ 100%"s,
        "\x00hey\0hey*\0a\0*\0_myname__name_##$$[]"s,
    };
    for (const std::string& s : seeds) emit(reinterpret_cast<const u8*>(s.data()), s.size());
}
