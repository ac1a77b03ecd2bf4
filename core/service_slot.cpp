/*
 * Names the interface on standard error, then aborts, never returning to the caller.
 */
#include "core/service_slot.h"

#include <cstdio>
#include <cstdlib>

void ServiceSlotEmpty(const char* interfaceName) {
    std::fprintf(stderr, "internal error: no %s is installed\n", interfaceName);
    std::fflush(stderr);
    std::abort();
}
