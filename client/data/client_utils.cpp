/*
 * Small helpers with no state of their own: a run-length pixel lookup, graphic and name tests, a
 * bounded random number and vector scaling.
 */
#include "client/data/client_utils.h"

#include <cmath>

#include "platform/random.h"

u16 GetArtPixel(const u16* record, size_t words, int x, int y) {
    if (!record || words < 4 || y < 0) return 0;
    size_t height = record[3];
    if (static_cast<size_t>(y) >= height || 4 + height > words) return 0;
    // Row offsets count from the end of the row table: with height 44 and offset 10 the runs start
    // at word 58.
    size_t at = 4 + height + record[4 + y];
    for (;;) {
        if (at + 2 > words) return 0;
        int skip = record[at];
        int run = record[at + 1];
        if (run == 0) return 0;
        // x becomes relative to the run: skip 3 turns x = 6 into 3, the fourth pixel of a run of
        // 5. A negative result means x lay in the skipped gap.
        x -= skip;
        if (x < 0) return 0;
        if (x < run) return at + 2 + static_cast<size_t>(x) < words ? record[at + 2 + x] : 0;
        x -= run;
        at += 2 + static_cast<size_t>(run);
    }
}

bool IsMarkerGraphic(u32 graphic) {
    return graphic == 1 || (graphic >= 8600 && graphic <= 8610);
}

int ClientRandomBelow(int n) {
    if (n < 1) return 0;
    return platform::Rand() % n;
}

void NormalizeVector3d(double& x, double& y, double& z) {
    double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0) return;
    x /= length;
    y /= length;
    z /= length;
}

bool IsTestServerName(std::string_view name) {
    return name.find("(test)") != name.npos;
}
