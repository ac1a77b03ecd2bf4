#include "layering/include_layers.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "layering/source_tree.h"

namespace layering {
namespace {

namespace fs = std::filesystem;

// The governed layers, most specific prefix first. "server" is the server's root folder (its
// configuration); each subsystem of the server, of the script language and of the client is a
// layer of its own, and so is each family of the world ("server/world" is the world's root:
// its service interfaces).
const char* const kLayers[] = {
    "tests/support",  "tests",
    "server/world/map", "server/world/multis", "server/world/resources", "server/world/objects",
    "server/world/time", "server/world/persistence", "server/world/items",
    "server/world/mobiles", "server/world/players",
    "server/net/packets", "server/net/connection", "server/net/senders", "server/net/speech",
    "server/net/login", "server/net/requests", "server/net/services",
    "server/script_api/objects", "server/script_api/items", "server/script_api/mobiles",
    "server/script_api/players", "server/script_api/speech", "server/script_api/world",
    "server/frame",   "server/world",    "server/area",     "server/rules",    "server/net",
    "server/player",  "server/script_api", "server/admin",  "script/language", "script/compiler",
    "client/data/logs", "client/data/pictures", "client/data/text", "client/data/tables",
    "client/data/cache", "client/data/skills",
    "client/world/objects", "client/world/map", "client/world/walking", "client/world/multis",
    "client/world/effects", "client/world/view", "client/world/journal",
    "client/net/link", "client/net/login", "client/net/handlers", "client/net/input",
    "script/runtime", "script/builtins", "client/data",     "client/render",   "client/world",
    "client/sound",   "client/net",
    "client/gumps/ingame/shared", "client/gumps/ingame/reading", "client/gumps/ingame/options",
    "client/gumps/ingame/server", "client/gumps/ingame/world", "client/gumps/ingame/player",
    "client/gumps/framework/desktop", "client/gumps/framework/drawing",
    "client/gumps/framework/controls", "client/gumps/frontend/login",
    "client/gumps/frontend/creation", "client/gumps/frontend/flow",
    "client/gumps/framework", "client/gumps/windows", "client/gumps/frontend", "client/gumps",
    "client/chat",    "client/app/shell", "client/app/sound", "client/app/hooks", "client/app/main",
    "client/app",
    "platform",       "core",            "server",          "script",          "client",
    "movie",          "app"};

using LayerSet = std::set<std::string>;

// `below` and the layers named: each floor may include every floor under it.
LayerSet Plus(LayerSet below, std::initializer_list<const char*> more) {
    below.insert(more.begin(), more.end());
    return below;
}
LayerSet Plus(LayerSet below, const LayerSet& more) {
    below.insert(more.begin(), more.end());
    return below;
}

const LayerSet kBase = {"core", "platform"};

// The script language is a library the server embeds and never includes the server:
// language/ (signatures, value types, triggers, tokens, the program form and its loader) at the
// bottom, the compiler and the runtime on it (never each other), the language's builtins on
// the runtime.
const LayerSet kLanguage = Plus(kBase, {"script/language"});
const LayerSet kScript =
    Plus(kLanguage, {"script", "script/compiler", "script/runtime", "script/builtins"});

// Inside the server, lower folders come first: world < area < rules < net < player <
// script_api, admin. An upper folder calls a lower one directly; a lower one that must ask an
// upper one does so through an interface it owns and the upper side installs (so the world
// never includes net). server/frame sits above every subsystem (it runs them and installs their
// services); none reaches back into it.
const LayerSet kServerRoot = Plus(kScript, {"server"});

// Inside the world, a family's headers build on the families under it: the root's service
// interfaces < the map < multis < resources < the object core (the object manager knows tile
// data, an object's fields the placement record) < time (the schedule keys by serial) <
// persistence (the load reads object fields) < items (a book reads the data files) < mobiles
// (a mobile holds its pack, its sweeps park in time's lists) < players (a player is a mobile).
// The families' implementation files call each other both ways (an item's move asks for the
// mobiles around it, a mobile's death makes items), so they may include any family's header.
const LayerSet kWorldRoot = Plus(kServerRoot, {"server/world"});
const LayerSet kWorldMap = Plus(kWorldRoot, {"server/world/map"});
const LayerSet kWorldMultis = Plus(kWorldMap, {"server/world/multis"});
const LayerSet kWorldResources = Plus(kWorldMultis, {"server/world/resources"});
const LayerSet kWorldObjects = Plus(kWorldResources, {"server/world/objects"});
const LayerSet kWorldTime = Plus(kWorldObjects, {"server/world/time"});
const LayerSet kWorldPersistence = Plus(kWorldTime, {"server/world/persistence"});
const LayerSet kWorldItems = Plus(kWorldPersistence, {"server/world/items"});
const LayerSet kWorldMobiles = Plus(kWorldItems, {"server/world/mobiles"});
const LayerSet kWorld = Plus(kWorldMobiles, {"server/world/players"});
const LayerSet kArea = Plus(kWorld, {"server/area"});
const LayerSet kRules = Plus(kArea, {"server/rules"});
// Inside the protocol, the root's service interfaces and serial checks (what the handlers
// ask of the rules, the staff desk, whether a serial still names its object) sit under every
// family: the packet builders and the connection (sockets, their send queues, the poll) side
// by side < the senders (which queue built packets on the sockets) < speech (typed text, text
// commands, the game-master relay) < login (the login packets, the world entry, the start-up
// texts) < the requests (the framer, the dispatcher and the handlers of in-game packets) < the
// services the frame installs (the local connection, the world's object packets).
const LayerSet kNetRoot = Plus(kRules, {"server/net"});
const LayerSet kNetBuilders = Plus(kNetRoot, {"server/net/packets", "server/net/connection"});
const LayerSet kNetSenders = Plus(kNetBuilders, {"server/net/senders"});
const LayerSet kNetSpeech = Plus(kNetSenders, {"server/net/speech"});
const LayerSet kNetLogin = Plus(kNetSpeech, {"server/net/login"});
const LayerSet kNetRequests = Plus(kNetLogin, {"server/net/requests"});
const LayerSet kNet = Plus(kNetRequests, {"server/net/services"});
const LayerSet kPlayer = Plus(kNet, {"server/player"});
// The world builtins: the root's shared pieces (the list of families and their binding, the
// object checks, the caller, the unbuilt owners, mobile lists) under the families, which stand
// side by side and never include each other.
const LayerSet kScriptApiRoot = Plus(kPlayer, {"server/script_api"});
const LayerSet kScriptApi =
    Plus(kScriptApiRoot, {"server/script_api/objects", "server/script_api/items",
                          "server/script_api/mobiles", "server/script_api/players",
                          "server/script_api/speech", "server/script_api/world"});
const LayerSet kServerTop = Plus(kScriptApi, {"server/admin", "server/frame"});

// Inside the client: pixels and data files (render reads data: art, fonts) < the world model
// and its view < sound and music (which place sounds by the player) < the link, whose
// handlers write the model < the windows < the chat (its windows are built from the
// framework's) < the shell.
// Inside the data layer, headers and implementation files alike: the root (file reads, the
// settings, the message box) < the logs < pixels and pictures < text (a glyph is a picture);
// the tables stand on the logs beside them; the cache (its patches overwrite the tables, its
// start-up loads tables, fonts and light images) on both; the skill tables, read through the
// cache, on top.
const LayerSet kDataRoot = Plus(kBase, {"client/data"});
const LayerSet kDataLogs = Plus(kDataRoot, {"client/data/logs"});
const LayerSet kDataPictures = Plus(kDataLogs, {"client/data/pictures"});
const LayerSet kDataText = Plus(kDataPictures, {"client/data/text"});
const LayerSet kDataTables = Plus(kDataLogs, {"client/data/tables"});
const LayerSet kDataCache = Plus(Plus(kDataText, kDataTables), {"client/data/cache"});
const LayerSet kClientData = Plus(kDataCache, {"client", "client/data/skills"});
const LayerSet kClientRender = Plus(kClientData, {"client/render"});
// The world model's headers: its root (what the world asks of the client around it: hooks,
// bark views, requests, effects) < the objects (display objects, the cell grid, objects and
// mobiles, the client world) < the map, walking, multis, effects, the view and the journal
// side by side. Its implementation files call each other every way (an object's move asks the
// map, the roofs and the lights; the map places objects), so they may include any family's
// header of the world model.
const LayerSet kClientWorldRoot = Plus(kClientRender, {"client/world"});
const LayerSet kClientWorldObjects = Plus(kClientWorldRoot, {"client/world/objects"});
const LayerSet kClientWorld = Plus(
    kClientWorldObjects, {"client/world/map", "client/world/walking", "client/world/multis",
                          "client/world/effects", "client/world/view", "client/world/journal"});
const LayerSet kClientSound = Plus(kClientWorld, {"client/sound"});
// The link's headers: its root (the dispatcher, the link's reports, the state the windows
// share, packet texts, the window hooks) < the link and its connection < login, the in-game
// handlers and the player's input side by side. The link builds and installs every handler
// family, so its implementation files may include any family's header of the link.
const LayerSet kClientNetRoot = Plus(kClientSound, {"client/net"});
const LayerSet kClientNetLink = Plus(kClientNetRoot, {"client/net/link"});
const LayerSet kClientNet =
    Plus(kClientNetLink, {"client/net/login", "client/net/handlers", "client/net/input"});
// The windows: the framework < its stock windows < the front end's screens < the in-game
// windows. Inside the framework the root's host services and window kinds are at the bottom,
// then the gump and its desktop (with the pointer, window places and the layout file), the
// drawing helpers on them, the controls on top. Inside the front end the root's shared login
// state and outcome are at the bottom, then the login screens, the creation screens (the city
// choice reads the character list's free slot), and on top the flow that makes and follows
// every screen. Among the in-game windows the shared pieces (requests, art frames, item
// pictures, the resize band) are at the bottom; reading, options, the server's windows and the
// world's windows (with the world view) stand on them side by side and never include each
// other; the player's own windows on top may use the reading and the world's windows as well.
const LayerSet kFrameworkRoot = Plus(kClientNet, {"client/gumps", "client/gumps/framework"});
const LayerSet kFrameworkDesktop = Plus(kFrameworkRoot, {"client/gumps/framework/desktop"});
const LayerSet kFrameworkDrawing = Plus(kFrameworkDesktop, {"client/gumps/framework/drawing"});
const LayerSet kGumpFramework = Plus(kFrameworkDrawing, {"client/gumps/framework/controls"});
const LayerSet kGumpWindows = Plus(kGumpFramework, {"client/gumps/windows"});
const LayerSet kFrontendRoot = Plus(kGumpWindows, {"client/gumps/frontend"});
const LayerSet kFrontendLogin = Plus(kFrontendRoot, {"client/gumps/frontend/login"});
const LayerSet kFrontendCreation = Plus(kFrontendLogin, {"client/gumps/frontend/creation"});
const LayerSet kGumpFrontend = Plus(kFrontendCreation, {"client/gumps/frontend/flow"});
const LayerSet kIngameShared = Plus(kGumpFrontend, {"client/gumps/ingame/shared"});
const LayerSet kIngameBelowPlayer =
    Plus(kIngameShared, {"client/gumps/ingame/reading", "client/gumps/ingame/world"});
const LayerSet kClientGumps =
    Plus(kIngameBelowPlayer, {"client/gumps/ingame/options", "client/gumps/ingame/server",
                              "client/gumps/ingame/player"});
const LayerSet kClientChat = Plus(kClientGumps, {"client/chat"});
// The shell: its base (the client application and its options, the window and its display,
// the subsystems' seam, the keyboard commands) < its sound, music and world effects < its
// answers to the hooks of the link and the world model (which set the volumes and play the
// effects) < the client thread's main, its loop and the composition root that installs them
// all. The folder's root holds nothing of its own.
const LayerSet kAppRoot = Plus(kClientChat, {"client/app"});
const LayerSet kAppShell = Plus(kAppRoot, {"client/app/shell"});
const LayerSet kAppSound = Plus(kAppShell, {"client/app/sound"});
const LayerSet kAppHooks = Plus(kAppSound, {"client/app/hooks"});
const LayerSet kClientAll = Plus(kAppHooks, {"client/app/main"});

// Which layers each layer may include besides itself. The scripted peers of tests/support
// play one side of the protocol from its packet layouts alone: they share no code with either
// half, nor with the tests that hold the halves.
const std::map<std::string, LayerSet> kAllowed = {
    {"tests/support", {"platform"}},
    {"platform", {}},
    {"core", {"platform"}},
    {"script/language", kBase},
    {"script/compiler", kLanguage},
    {"script/runtime", kLanguage},
    {"script/builtins", Plus(kLanguage, {"script/runtime"})},
    {"script", kScript},
    {"server", kScript},
    {"server/world", kServerRoot},
    {"server/world/map", kWorldRoot},
    {"server/world/multis", kWorldMap},
    {"server/world/resources", kWorldMultis},
    {"server/world/objects", kWorldResources},
    {"server/world/time", kWorldObjects},
    {"server/world/persistence", kWorldTime},
    {"server/world/items", kWorldPersistence},
    {"server/world/mobiles", kWorldItems},
    {"server/world/players", kWorldMobiles},
    {"server/area", kWorld},
    {"server/rules", kArea},
    {"server/net", kRules},
    {"server/net/packets", kNetRoot},
    {"server/net/connection", kNetRoot},
    {"server/net/senders", kNetBuilders},
    {"server/net/speech", kNetSenders},
    {"server/net/login", kNetSpeech},
    {"server/net/requests", kNetLogin},
    {"server/net/services", kNetRequests},
    {"server/player", kNet},
    {"server/script_api", kPlayer},
    {"server/script_api/objects", kScriptApiRoot},
    {"server/script_api/items", kScriptApiRoot},
    {"server/script_api/mobiles", kScriptApiRoot},
    {"server/script_api/players", kScriptApiRoot},
    {"server/script_api/speech", kScriptApiRoot},
    {"server/script_api/world", kScriptApiRoot},
    {"server/admin", kPlayer},
    {"server/frame", Plus(kScriptApi, {"server/admin"})},
    {"client", kClientData},
    {"client/data", kBase},
    {"client/data/logs", kDataRoot},
    {"client/data/pictures", kDataLogs},
    {"client/data/text", kDataPictures},
    {"client/data/tables", kDataLogs},
    {"client/data/cache", Plus(kDataText, kDataTables)},
    {"client/data/skills", kDataCache},
    {"client/render", kClientData},
    {"client/world", kClientRender},
    {"client/world/objects", kClientWorldRoot},
    {"client/world/map", kClientWorldObjects},
    {"client/world/walking", kClientWorldObjects},
    {"client/world/multis", kClientWorldObjects},
    {"client/world/effects", kClientWorldObjects},
    {"client/world/view", kClientWorldObjects},
    {"client/world/journal", kClientWorldObjects},
    {"client/sound", kClientWorld},
    {"client/net", kClientSound},
    {"client/net/link", kClientNetRoot},
    {"client/net/login", kClientNetLink},
    {"client/net/handlers", kClientNetLink},
    {"client/net/input", kClientNetLink},
    {"client/gumps", kClientNet},
    {"client/gumps/framework", Plus(kClientNet, {"client/gumps"})},
    {"client/gumps/framework/desktop", kFrameworkRoot},
    {"client/gumps/framework/drawing", kFrameworkDesktop},
    {"client/gumps/framework/controls", kFrameworkDrawing},
    {"client/gumps/windows", kGumpFramework},
    {"client/gumps/frontend", kGumpWindows},
    {"client/gumps/frontend/login", kFrontendRoot},
    {"client/gumps/frontend/creation", kFrontendLogin},
    {"client/gumps/frontend/flow", kFrontendCreation},
    {"client/gumps/ingame/shared", kGumpFrontend},
    {"client/gumps/ingame/reading", kIngameShared},
    {"client/gumps/ingame/options", kIngameShared},
    {"client/gumps/ingame/server", kIngameShared},
    {"client/gumps/ingame/world", kIngameShared},
    {"client/gumps/ingame/player", kIngameBelowPlayer},
    {"client/chat", kClientGumps},
    {"client/app", kClientChat},
    {"client/app/shell", kAppRoot},
    {"client/app/sound", kAppShell},
    {"client/app/hooks", kAppSound},
    {"client/app/main", kAppHooks},
    {"movie", kClientAll},
    {"app", Plus(Plus(kServerTop, {"movie"}), kClientAll)},
};

// The circles kept, each named by the one header an implementation file of a lower layer may
// include from above. The socket hands what it read to the framer, whose handlers answer
// through the senders, which queue on the socket: cutting it would need a hook installed
// before any socket reads, for one call.
struct KeptCircle {
    const char* from;
    const char* header;
};
const KeptCircle kKeptCircles[] = {
    {"server/net/connection", "server/net/requests/packet_framer.h"},
};

// The header an `#include` line names, in either form: `"…"` or `<…>`. A header in angle
// brackets is found through the include paths alone, so only the quoted form may name one
// from the including file's own folder.
struct IncludedHeader {
    std::string name;  // empty for any other line
    bool angled = false;
};

IncludedHeader HeaderOfInclude(const std::string& line) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') return {};
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) return {};
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) return {};
    const bool angled = line[at] == '<';
    const size_t end = line.find(angled ? '>' : '"', at + 1);
    if (end == std::string::npos) return {};
    return {line.substr(at + 1, end - at - 1), angled};
}

}  // namespace

std::string LayerOf(const std::string& relativePath) {
    for (const char* layer : kLayers) {
        const std::string prefix = std::string(layer) + "/";
        if (relativePath.compare(0, prefix.size(), prefix) == 0) return layer;
    }
    return {};
}

bool MayInclude(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty() || from == to) return true;
    const auto it = kAllowed.find(from);
    return it != kAllowed.end() && it->second.count(to) != 0;
}

bool MayImplementationInclude(const std::string& from, const std::string& to) {
    if (MayInclude(from, to)) return true;
    const auto within = [](const std::string& layer, const std::string& folder) {
        return layer == folder || layer.rfind(folder + "/", 0) == 0;
    };
    if (within(from, "server/world")) return kWorld.count(to) != 0;
    // The client's world model and its link: any family of the same folder.
    for (const char* folder : {"client/world", "client/net"}) {
        if (within(from, folder) && within(to, folder)) return true;
    }
    return false;
}

bool IsKeptCircle(const std::string& from, const std::string& header) {
    return std::any_of(std::begin(kKeptCircles), std::end(kKeptCircles),
                       [&](const KeptCircle& c) { return from == c.from && header == c.header; });
}

std::vector<std::string> FindLayerViolations(const fs::path& root) {
    std::vector<std::string> found;
    // The governed top-level folders.
    for (const fs::path& path : source_tree::SourceFiles(
             root,
             {"platform", "core", "server", "script", "client", "movie", "app", "tests/support"})) {
        const fs::directory_entry entry(path);
        const std::string file = fs::relative(entry.path(), root).generic_string();
        const std::string from = LayerOf(file);
        if (from.empty()) continue;
        const bool isHeader = entry.path().extension() == ".h";
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const IncludedHeader named = HeaderOfInclude(line);
            if (named.name.empty()) continue;
            std::string header = named.name;
            // A header named from the including file's own folder.
            if (LayerOf(header).empty() && !named.angled) {
                header =
                    (fs::path(file).parent_path() / header).lexically_normal().generic_string();
            }
            const std::string to = LayerOf(header);
            const bool allowed =
                isHeader ? MayInclude(from, to)
                         : MayImplementationInclude(from, to) || IsKeptCircle(from, header);
            if (!allowed) {
                const std::string shown =
                    named.angled ? "<" + named.name + ">" : "\"" + named.name + "\"";
                found.push_back(file + ":" + std::to_string(number) + ": includes " + shown + " (" +
                                from + " → " + to + ")");
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace layering
