#pragma once
// The demo's drawings, content/art/*.svg, compiled into the content builder when the build is
// configured (a changed drawing configures the build again), so that every writer of the art
// reads the same sources without being told where the content lies.
#include <string>
#include <vector>

struct ArtSource {
    const char* name;  // the file's name without ".svg"
    const char* text;
};

const std::vector<ArtSource>& DemoArtSources();
// The drawing named `name`, or null.
const char* FindArtSource(const std::string& name);
