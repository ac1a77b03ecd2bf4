/*
 * Writes the world model's requests to its surroundings as text lines in `calls`, with serials in
 * fixed-width hex and other numbers in decimal. Some arguments are left out of the text, so a test
 * can't check them here. Nothing is acted on, and the one query answers from a field the test
 * sets.
 */
#include "tests/doubles/client/recording_world_hooks.h"

#include <cstdio>

#include "tests/doubles/default_doubles.h"

namespace {

const bool kRegistered = doubles::RegisterDefault<RecordingWorldHooks>(&SetWorldHooks);

// Pads to eight upper-case digits, so 26 becomes "0000001A"; with the terminator that is nine of
// the 16 bytes.
std::string Hex(u32 v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

}  // namespace

void RecordingWorldHooks::ContainerItemAdded(u32 container, u32 item) {
    Record("ContainerItemAdded " + Hex(container) + " " + Hex(item));
}
void RecordingWorldHooks::RedrawContainerRect(u32 container, const ScreenRect&) {
    Record("RedrawContainerRect " + Hex(container));
}
void RecordingWorldHooks::RedrawPaperdoll(u32 mobile) {
    Record("RedrawPaperdoll " + Hex(mobile));
}
void RecordingWorldHooks::DeleteGumpsOf(u32 serial) {
    Record("DeleteGumpsOf " + Hex(serial));
}
void RecordingWorldHooks::ShowMessage(const std::string& text, const std::string& caption) {
    Record("ShowMessage " + text + " / " + caption);
}
void RecordingWorldHooks::OpenAmountGump(u32 serial) {
    Record("OpenAmountGump " + Hex(serial));
}
bool RecordingWorldHooks::RaiseCourseGump(u32 mapItem) {
    Record("RaiseCourseGump " + Hex(mapItem));
    // The call is recorded whatever the answer. Zero means no gump is open, so a `mapItem` of 0
    // gets false even though the two are equal.
    return openCourseGump != 0 && openCourseGump == mapItem;
}
void RecordingWorldHooks::BeginScrollCommand(u32 serial, int mode) {
    Record("BeginScrollCommand " + Hex(serial) + " " + std::to_string(mode));
}
// The position is dropped. Footsteps arrive here too and read the same as other sounds.
void RecordingWorldHooks::PlaySound(int sound, bool panned, int, int, int) {
    Record("PlaySound " + std::to_string(sound) + (panned ? " panned" : ""));
}
void RecordingWorldHooks::PlayMusic(int piece, bool repeat, bool forced) {
    Record("PlayMusic " + std::to_string(piece) + (repeat ? " repeat" : "") +
           (forced ? " forced" : ""));
}
void RecordingWorldHooks::SetWarMode(int mode) {
    Record("SetWarMode " + std::to_string(mode));
}
