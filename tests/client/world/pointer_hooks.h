#pragma once
// The running world hooks with the pointer over a tile of the world view (while `over`), for
// tests and benchmarks of what follows the pointer: a placement preview, a highlight.
#include "client/app/hooks/shell_world_hooks.h"

class PointerHooks : public ShellWorldHooks {
public:
    explicit PointerHooks(bool over = true) : over(over) {}
    bool PointerWorldTile(int& x, int& y) override {
        x = tileX;
        y = tileY;
        return over;
    }
    bool over;
    int tileX = 0, tileY = 0;
};
