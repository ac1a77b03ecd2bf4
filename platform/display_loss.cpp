/*
 * Hands one message from the thread that fails to its readers, through a static buffer and two
 * flags.
 */
#include "platform/display_loss.h"

#include <atomic>
#include <cstring>

namespace platform {
namespace {

constexpr int kCauseSize = 256;
char g_cause[kCauseSize];
std::atomic<bool> g_claimed{false};
std::atomic<bool> g_noted{false};

}  // namespace

void ReportDisplayLost(const char* cause) {
    // Claiming picks the single writer; g_noted is set only once the text is complete, so a reader
    // never sees half of it.
    if (g_claimed.exchange(true)) return;
    std::strncpy(g_cause, cause ? cause : "the display was lost", kCauseSize - 1);
    g_cause[kCauseSize - 1] = '\0';
    g_noted.store(true, std::memory_order_release);
}

const char* DisplayLostCause() {
    return g_noted.load(std::memory_order_acquire) ? g_cause : nullptr;
}

}  // namespace platform
