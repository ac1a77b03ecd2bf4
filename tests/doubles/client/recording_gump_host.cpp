/*
 * Registers the gump host and holds its repeatable random draws, its unrolling of the frame ring
 * and its bounded call record.
 */
#include "tests/doubles/client/recording_gump_host.h"

#include "client/data/client_settings.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "tests/doubles/default_doubles.h"

namespace {
const bool kRegistered = doubles::RegisterDefault<RecordingGumpHost>(&SetGumpHostServices);
}  // namespace

int RecordingGumpHost::RandomBelow(int n) {
    if (n < 1) return 0;
    if (!scripted.empty()) {
        const int draw = scripted.front();
        scripted.erase(scripted.begin());
        // Scripted draws are reduced too: 7 with n = 5 gives 2.
        return draw % n;
    }
    seed = seed * 1103515245u + 12345u;
    // From seed 1 the first step gives 1103527590, whose upper half is 16838, so n = 10 draws 8.
    return static_cast<int>((seed >> 16) % static_cast<u32>(n));
}

std::string RecordingGumpHost::MakeCDPath(const std::string& name) {
    return TheClientSettings().MakeCDPath(name);
}

void RecordingGumpHost::Present(const u16* screen, u32 ringOffset) {
    ++presents;
    // A null screen still counts as a present, but the last kept frame stays.
    if (screen == nullptr) return;
    presented.resize(CGumpDesktop::kScreenPixels);
    for (int i = 0; i < CGumpDesktop::kScreenPixels; ++i)
        presented[static_cast<size_t>(i)] =
            screen[(static_cast<u32>(i) + ringOffset) % CGumpDesktop::kScreenPixels];
}

// Trimming shifts the remaining entries, so an index into calls may not stay valid.
void RecordingGumpHost::Record(const std::string& call) {
    // Per-frame calls must not grow the record without bound in a long test.
    if (calls.size() >= 4096) calls.erase(calls.begin(), calls.begin() + 2048);
    calls.push_back(call);
}
