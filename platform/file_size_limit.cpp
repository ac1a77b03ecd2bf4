/*
 * Sets a process-wide disposition, which programs started by exec inherit.
 */
#include "platform/file_size_limit.h"

#include <csignal>

namespace platform {

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
