#pragma once
// What the demo town's reading matter holds once town.txt has placed it: the inn's bulletin
// board (7775) gets eleven posts, threads with replies among them; the square's (7774) the
// day's news, five threads without replies; a read-only book shows the town
// chronicle; a map shows the whole island as a 200 x 200 picture with four pins. The journal
// (4081) needs nothing: its first reader makes it theirs.
#include <string>
#include <vector>

#include "platform/types.h"

inline constexpr int kDemoMapPictureSize = 200;
inline constexpr int kDemoMapPins = 4;
inline constexpr int kDemoBoardPosts = 11;
// The threads that have replies.
inline constexpr int kDemoBoardAnsweredThreads = 2;
inline constexpr int kDemoSquareNews = 5;

// Furnishes the objects of these serials that are reading matter, in the world of (x0, y0,
// width, height); false with why.
bool FurnishDemoReadingMatter(const std::vector<u32>& serials, int x0, int y0, int width,
                              int height, std::string* error);
