// The demo content builder: writes the data archive `zqdemo.dat` that the server reads, and
// the client's install files, from the sources in content/ and from generators. The output
// depends on nothing but its inputs, so every build writes the same bytes.
//
//   content_builder --content DIR [--out FILE] [--client-dir DIR] [--world NAME]
//                   [--island-map PNG]
// (--island-map draws the README's map of the island, island_map.h.)
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/archive_builder.h"
#include "platform/clock.h"
#include "platform/png_file.h"
#include "tools/content_builder/anim_files.h"
#include "tools/content_builder/art_files.h"
#include "tools/content_builder/classifier_content.h"
#include "tools/content_builder/script_array_content.h"
#include "tools/content_builder/client_files.h"
#include "tools/content_builder/client_regions_file.h"
#include "tools/content_builder/convo_files.h"
#include "tools/content_builder/demo_content.h"
#include "tools/content_builder/font_and_gump_files.h"
#include "tools/content_builder/script_content.h"
#include "tools/content_builder/server_content.h"
#include "tools/content_builder/escript_content.h"
#include "tools/content_builder/island_map.h"
#include "tools/content_builder/startup_text_content.h"
#include "tools/content_builder/town_content.h"
#include "tools/content_builder/tutorial_slides.h"

namespace {

size_t CountPresent(const std::vector<IndexedRecord>& records) {
    size_t n = 0;
    for (const IndexedRecord& r : records)
        n += r.present ? 1 : 0;
    return n;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: content_builder --content DIR [--out FILE] [--client-dir DIR] "
                 "[--world NAME] [--island-map PNG]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string contentDir, out, clientDir, islandMap, world = kDefaultWorldName;
    for (int i = 1; i < argc; ++i) {
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        bool ok;
        if (std::strcmp(argv[i], "--content") == 0) {
            ok = value(contentDir);
        } else if (std::strcmp(argv[i], "--out") == 0) {
            ok = value(out);
        } else if (std::strcmp(argv[i], "--client-dir") == 0) {
            ok = value(clientDir) && !clientDir.empty();
        } else if (std::strcmp(argv[i], "--world") == 0) {
            ok = value(world) && !world.empty();
        } else if (std::strcmp(argv[i], "--island-map") == 0) {
            ok = value(islandMap) && !islandMap.empty();
        } else {
            ok = false;
        }
        if (!ok) return Usage();
    }
    if (contentDir.empty() || (out.empty() && clientDir.empty() && islandMap.empty()))
        return Usage();

    std::string error;
    std::string serverTxt;
    if (!ReadServerTxt(contentDir, serverTxt, &error)) {
        std::fprintf(stderr, "content_builder: %s\n", error.c_str());
        return 1;
    }
    if (!islandMap.empty()) {
        const WorldRect rect = WorldRectFromServerTxt(serverTxt);
        IslandMap map;
        if (!BuildIslandMap(contentDir, rect.x, rect.y, rect.width, rect.height, map, &error)) {
            std::fprintf(stderr, "content_builder: %s\n", error.c_str());
            return 1;
        }
        if (!platform::WriteFramePng(islandMap, map.pixels.data(), map.width, map.height,
                                     false)) {
            std::fprintf(stderr, "content_builder: cannot write %s\n", islandMap.c_str());
            return 1;
        }
    }
    if (!clientDir.empty()) {
        const WorldRect rect = WorldRectFromServerTxt(serverTxt);
        // The drawings take the longest of the install: say how long, so that a slower one
        // is noticed. They are drawn once here and the files below take them as drawn.
        const u32 start = platform::NowMs();
        const size_t art = CountPresent(BuildDemoArt());
        const size_t animations = CountPresent(BuildDemoAnimations());
        std::printf("content_builder: drew %zu art and %zu animation records in %.1f s\n", art,
                    animations, platform::ElapsedMs(start, platform::NowMs()) / 1000.0);
        ClientFiles files;
        if (!BuildClientFiles(rect.x, rect.y, rect.width, rect.height, files, &error) ||
            !WriteClientFiles(clientDir, files, &error) ||
            !WriteClientRegionsFile(contentDir, clientDir, &error) ||
            !WriteFontAndGumpFiles(clientDir, &error) || !WriteTutorialSlides(clientDir, &error)) {
            std::fprintf(stderr, "content_builder: %s\n", error.c_str());
            return 1;
        }
    }
    if (out.empty()) return 0;

    ArchiveBuilder builder;
    if (!AddServerConfig(builder, serverTxt, world, &error) ||
        !AddScripts(builder, contentDir, &error) ||
        !AddScriptArrays(builder, contentDir, &error) ||
        !AddConversationData(builder, contentDir, &error) ||
        !AddTownContent(builder, contentDir, world, &error) ||
        !AddStartupTexts(builder, contentDir, &error) ||
        !AddEScripts(builder, contentDir, &error) ||
        !AddClassifierContent(builder, contentDir, &error) ||
        !AddWorldData(builder, serverTxt, world, &error)) {
        std::fprintf(stderr, "content_builder: %s\n", error.c_str());
        return 1;
    }
    // The town last: it is made in the world the members above bring up.
    const WorldRect rect = WorldRectFromServerTxt(serverTxt);
    if (!AddDemoTown(builder, contentDir, world, rect.x, rect.y, rect.width, rect.height, &error)) {
        std::fprintf(stderr, "content_builder: %s\n", error.c_str());
        return 1;
    }
    if (!builder.Write(out)) {
        std::fprintf(stderr, "content_builder: cannot write %s: %s\n", out.c_str(),
                     builder.Error().c_str());
        return 1;
    }
    return 0;
}
