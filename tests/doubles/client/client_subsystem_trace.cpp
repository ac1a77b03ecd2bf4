/*
 * Start, Has, Take and Note share one flag and one list under the mutex, so entry points called
 * from several threads are recorded one at a time.
 */
#include "tests/doubles/client/client_subsystem_trace.h"

#include "client/app/shell/full_screen_display.h"
#include "client/data/pictures/back_buffer.h"
#include "client/render/dirty_rects.h"
#include "tests/doubles/default_doubles.h"

namespace {
const bool kRegistered =
    doubles::RegisterDefault<ClientSubsystemTrace>(&SetClientSubsystemServices);
}  // namespace

void ClientSubsystemTrace::Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    trace_.clear();
    tracing_ = true;
}

bool ClientSubsystemTrace::Has(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& n : trace_)
        if (n == name) return true;
    return false;
}

std::vector<std::string> ClientSubsystemTrace::Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    tracing_ = false;
    // Moving out leaves trace_ unspecified, which is why Start clears it before the next
    // recording.
    return std::move(trace_);
}

void ClientSubsystemTrace::DrawWorldViewFrame() {
    Note("DrawWorldViewFrame");
    // No gumps: the back buffer is shown as it stands, through the ring.
    CreateBackBuffer();
    // The modulo wraps the ring: an offset equal to kWorldViewPixels starts at pixel 0 again.
    PresentFrame(BackBufferPixels(), static_cast<u32>(RingOffset % kWorldViewPixels));
}

void ClientSubsystemTrace::Note(const char* name) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Calls made before Start or after Take leave no entry.
    if (tracing_) trace_.emplace_back(name);
}
