#pragma once
// The client's side of an in-process game for the protocol tests that look at the client world
// or its picture: the run directory's install (data files, tile data, hues), the player object
// the shell makes at start-up, the running client's world hooks (the model's changes reach the
// renderer), and the world view drawing into the client's back buffer, made for the test.
// Kept apart from the server headers, whose names overlap the client's.
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

class BackBufferScreen;
class WorldHooks;

class ClientWorldScope {
public:
    explicit ClientWorldScope(u16 background);
    ~ClientWorldScope();
    ClientWorldScope(const ClientWorldScope&) = delete;
    ClientWorldScope& operator=(const ClientWorldScope&) = delete;

    // The world view's screen as the window shows it (through the ring).
    std::vector<u16> Shown() const;
    // Takes the mobiles (the player among them) out of the view's cells, so that the next
    // refresh paints the island as it lies under them: figures are another picture's subject,
    // and the townsfolk who loiter move on the server's time, not the test's.
    void LeaveOutFigures();
    // The player's step update (at rest), which places the view's corner.
    void UpdatePlayerStep();
    // Where the view's corner lies for the player's place (the player's step at rest).
    bool ViewCentredOnPlayer() const;
    // The player's place and the view's corner, for failure messages.
    std::string Describe() const;

private:
    std::unique_ptr<BackBufferScreen> screen_;
    std::unique_ptr<WorldHooks> hooks_;
    WorldHooks* previousHooks_ = nullptr;
};
