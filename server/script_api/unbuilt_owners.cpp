#include "server/script_api/unbuilt_owners.h"

#include <array>
#include <cstring>
#include <string>

#include "server/world/world_utilities.h"

namespace {

// The live terrain edits and their brackets wait for the world-editing tools.
constexpr std::array<const char*, 4> kAwaiting{"setTile", "setElevation", "updatesOff",
                                               "updatesOn"};
std::array<bool, kAwaiting.size()> g_logged{};

}  // namespace

void OwnerNotBuilt(const char* builtin) {
    for (size_t i = 0; i < kAwaiting.size(); ++i) {
        if (std::strcmp(kAwaiting[i], builtin) != 0) continue;
        LogNotBuiltOnce(g_logged[i], "script",
                        (std::string("script builtin ") + builtin +
                         ": the world operation it calls is not built yet")
                            .c_str());
        return;
    }
}

std::span<const char* const> BuiltinsAwaitingOwners() {
    return kAwaiting;
}
