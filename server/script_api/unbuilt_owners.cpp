#include "server/script_api/unbuilt_owners.h"

#include <cstring>
#include <string>

#include "server/world/world_utilities.h"

namespace {

constexpr const char* kAwaiting[] = {
    "removePlayerFromGame",  // taking a player out of the game
};
bool g_logged[std::size(kAwaiting)] = {};

}  // namespace

void OwnerNotBuilt(const char* builtin) {
    for (size_t i = 0; i < std::size(kAwaiting); ++i) {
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
