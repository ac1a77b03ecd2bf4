#include "server/script_api/unbuilt_owners.h"

#include <array>
#include <cstring>
#include <string>

#include "server/world/objects/world_utilities.h"

namespace {

// Every builtin's world operation is built; a builtin whose owner is still to come is named
// here until it lands.
constexpr std::array<const char*, 0> kAwaiting{};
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
