#pragma once
// The layering rule of the source tree, checked over every `#include "…"` and `#include <…>`:
// platform/ at the bottom, core/ above it, the script language above core/ (its folders
// layered: language/ < compiler/, runtime/ < builtins/), the server's subsystems above it and
// the client above core/ (never each other), app/ on top. Inside the server: world < area <
// rules < net < player < script_api, admin, with server/frame above them all (the world never
// includes net); inside the world, its families' headers keep their own order (map < multis <
// resources < objects < time < persistence < items < mobiles < players, the root's service
// interfaces under them all) while the world's implementation files may include any family.
// Inside the protocol (server/net): its root's interfaces < packets, connection < senders <
// speech < login < requests < services, for headers and implementation files alike, but for
// the one circle kept (IsKeptCircle). The world builtins' families (server/script_api) stand
// side by side on their root.
// Inside the client: data, render < world < net < gumps < app. The scripted
// peers of tests/support include platform/ alone. tools/, the rest of tests/, bench/ and fuzz/
// may use anything.
#include <filesystem>
#include <string>
#include <vector>

namespace layering {

// The layer a source path belongs to ("server/frame", "server/world", "server" for the server's
// root folder, "script", "client", …), from its path relative to the tree's root; empty for
// folders the rule does not govern.
std::string LayerOf(const std::string& relativePath);

// True when code of layer `from` may include a header of layer `to`.
bool MayInclude(const std::string& from, const std::string& to);
// The same for an implementation (.cpp) file of layer `from`: the world's implementation files
// may include a header of any family of the world besides, and so may those of the client's
// world model and of its link, each within its own folder.
bool MayImplementationInclude(const std::string& from, const std::string& to);

// True when an implementation file of layer `from` may include `header` (its path from the
// tree's root) against the order: a circle the code keeps, listed with its reason.
bool IsKeptCircle(const std::string& from, const std::string& header);

// Every include of the tree under `root` that points up a layer or across the halves, one
// text each: "file:line: includes \"header\" (from → to)".
std::vector<std::string> FindLayerViolations(const std::filesystem::path& root);

}  // namespace layering
