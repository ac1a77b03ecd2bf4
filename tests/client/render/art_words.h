#pragma once
// Static-art records for tests, built from rows of runs.
#include <vector>

#include "platform/types.h"

// A record from rows of runs {first column, pixels}; columns between runs are not painted.
struct ArtRun {
    int x;
    std::vector<u16> pixels;
};
inline std::vector<u16> MakeArt(int width, const std::vector<std::vector<ArtRun>>& rows) {
    const int height = static_cast<int>(rows.size());
    std::vector<u16> words = {0, 0, static_cast<u16>(width), static_cast<u16>(height)};
    std::vector<u16> body;
    for (const auto& row : rows) {
        words.push_back(static_cast<u16>(body.size()));
        int at = 0;
        for (const ArtRun& run : row) {
            body.push_back(static_cast<u16>(run.x - at));
            body.push_back(static_cast<u16>(run.pixels.size()));
            body.insert(body.end(), run.pixels.begin(), run.pixels.end());
            at = run.x + static_cast<int>(run.pixels.size());
        }
        body.push_back(0);
        body.push_back(0);
    }
    words.insert(words.end(), body.begin(), body.end());
    return words;
}
