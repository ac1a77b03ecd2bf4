/*
 * Turns each world effect call into one line of text in `calls`: the method's name, then its
 * arguments in order, parted by spaces. The two methods that take a request put just one number
 * from it in the line and keep a copy of the whole request in their own list. A static
 * registration makes a fresh recorder the default for each test.
 */
#include "tests/doubles/client/recording_world_effects.h"

#include "tests/doubles/default_doubles.h"

namespace {

const bool kRegistered = doubles::RegisterDefault<RecordingWorldEffects>(&SetWorldEffects);

}  // namespace

void RecordingWorldEffects::SetWeather(int type, int count, int temperature) {
    Record("SetWeather " + std::to_string(type) + " " + std::to_string(count) + " " +
           std::to_string(temperature));
}
void RecordingWorldEffects::SetLoopedSound(int sound) {
    Record("SetLoopedSound " + std::to_string(sound));
}
// Both lists grow together, so the n-th "StartGraphicEffect" line belongs to the n-th entry of
// `effects`.
void RecordingWorldEffects::StartGraphicEffect(const GraphicEffectRequest& request) {
    effects.push_back(request);
    Record("StartGraphicEffect " + std::to_string(request.type));
}
void RecordingWorldEffects::StartMissile(const MissileRequest& request) {
    missiles.push_back(request);
    // `ends` is written as its number, so an expected line must hold the number too.
    Record("StartMissile " + std::to_string(int(request.ends)));
}
void RecordingWorldEffects::ShowWaitingGump(const std::string& text) {
    Record("ShowWaitingGump " + text);
}
void RecordingWorldEffects::ShiftForScroll(int dx, int dy) {
    Record("ShiftForScroll " + std::to_string(dx) + " " + std::to_string(dy));
}
void RecordingWorldEffects::LayOutBarks() {
    Record("LayOutBarks");
}
void RecordingWorldEffects::BarksFollow(u32 serial) {
    Record("BarksFollow " + std::to_string(serial));
}
void RecordingWorldEffects::InvalidateWornLights(u32 serial) {
    Record("InvalidateWornLights " + std::to_string(serial));
}
void RecordingWorldEffects::CloseContainersOutOfReach() {
    Record("CloseContainersOutOfReach");
}
