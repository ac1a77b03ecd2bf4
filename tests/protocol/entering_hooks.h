#pragma once
// The running client's login steps, with a note that the world was entered.
#include "tests/protocol/world_entry_hooks.h"

class EnteringHooks : public NotedShellLoginHooks {
public:
    void EnterWorld(const EnterWorldInfo& info) override {
        NotedShellLoginHooks::EnterWorld(info);
        entered = true;
    }
    bool entered = false;
};
