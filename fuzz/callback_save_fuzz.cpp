// Fuzz target: the reader of an object's saved timed callbacks ("action key ticks" triples
// up to an action of 0, the text after "callback=", and the penalties in stops after it).
// What it reads, written again and read back, must give the same callbacks in the same order.
//
// Input: the save text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "server/frame/server_services.h"
#include "server/world/time/script_scheduler.h"
#include "server/world/time/timed_callbacks.h"

namespace {

struct Plain {
    s32 action, key, ticks, penalty;
    bool operator==(const Plain& o) const {
        return action == o.action && key == o.key && ticks == o.ticks && penalty == o.penalty;
    }
};

// The callbacks that are saved (actions 7, 10 and 11 never are), in list order.
std::vector<Plain> Saved(const TimedCallback* head) {
    std::vector<Plain> out;
    for (const TimedCallback* n = head; n; n = n->next) {
        if (n->action != 7 && n->action != 10 && n->action != 11)
            out.push_back({n->action, n->key, n->ticks, n->penalty});
    }
    return out;
}

constexpr u32 kSerial = 0x40000001;

// The game's own services, as the server starts: the callbacks reach their object (none here)
// through the world's script link.
void InstallServicesOnce() {
    static const bool installed = [] {
        InstallServerServices();
        return true;
    }();
    (void)installed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InstallServicesOnce();
    const std::string text(data, data + size);
    TimedCallback* head = nullptr;
    const int added = ReadCallbacks(head, kSerial, text.c_str());
    int count = 0;
    for (const TimedCallback* n = head; n; n = n->next) {
        if (n->action < 1 || n->action > 19 || n->text != nullptr) std::abort();
        if (n->penalty < 0 || n->penalty > kMaxPenalty) std::abort();
        ++count;
    }
    // Adding replaces nothing here: each triple is one node.
    if (count != added) std::abort();

    CStr saved;
    if (WriteCallbacks(head, saved)) {
        const char* body = saved.CText();
        if (std::strncmp(body, "callback=", 9) != 0) std::abort();
        TimedCallback* again = nullptr;
        ReadCallbacks(again, kSerial, body + 9);
        if (Saved(again) != Saved(head)) std::abort();
        ClearCallbacks(again);
    } else if (!Saved(head).empty()) {
        std::abort();
    }
    ClearCallbacks(head);
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    InstallServicesOnce();
    TimedCallback* head = nullptr;
    AddCallback(head, kSerial, 240, 8, 0, nullptr);
    AddCallback(head, kSerial, 10, 5, 3, nullptr);
    AddCallback(head, kSerial, 1, 7, 1, nullptr);
    AddCallback(head, kSerial, -4, 19, 2147483647, nullptr)->penalty = 3 * kPenaltyPerStop;
    CStr saved;
    WriteCallbacks(head, saved);
    ClearCallbacks(head);
    const std::string written(saved.CText() + 9);  // the text after "callback="
    const std::string seeds[] = {
        written,
        "5 1 20 11 0 3 0",
        "5 1 20 5 2 0 0 2 99",
        "5 1 20 0 -7 x",
        "  +3\t-0 99999999999 20 1 1 x 4 4 4",
        "1 2",
    };
    for (const std::string& s : seeds)
        emit(reinterpret_cast<const u8*>(s.data()), s.size());
}
