#include "client/app/sound/shell_sound.h"

#include <filesystem>

#include "client/app/shell/client_app.h"
#include "client/data/client_settings.h"
#include "client/data/logs/client_log.h"
#include "client/world/objects/client_mobile.h"
#include "platform/headless/headless_backend.h"
#include "platform/window_backend.h"

namespace {

ShellSound* g_shellSound = nullptr;

}  // namespace

// The player object is made at start-up: it counts once the character is in the world.
bool ShellMusicHost::PlayerExists() {
    const CClientApp* app = CClientApp::Instance();
    return app != nullptr && app->inWorld && ThePlayer() != nullptr;
}

bool ShellMusicHost::WarMode() {
    const CClientPlayer* player = ThePlayer();
    return player != nullptr && player->warMode != 0;
}

std::string ShellMusicHost::FindMusicFile(const std::string& name) {
    const CClientApp* app = CClientApp::Instance();
    if (!app) return {};
    std::error_code ec;
    for (const std::string& path :
         {app->MakeHDPath("music/" + name), app->MakeCDPath("music/" + name)})
        if (std::filesystem::is_regular_file(path, ec)) return path;
    return {};
}

ShellSound::ShellSound() : music_(synth_, host_) {
    g_shellSound = this;
}

ShellSound::~ShellSound() {
    synth_.FinishLoading();
    sound_.Release();
    if (g_shellSound == this) g_shellSound = nullptr;
}

void ShellSound::Init() {
    // The sound started is the running client's, whichever was made last: the options window
    // switches the one the window's commands switch.
    g_shellSound = this;
    // The options as the configuration gave them.
    const ClientOptions& o = TheClientSettings().options;
    music_.SetMusicOn(o.music);
    music_.SetVolume(o.musicVol);
    sound_.SetSoundOn(o.sound);
    sound_.SetVolume(o.soundVol);
    sound_.SetReverseSpeakers(o.reverseSpeakers);
    // A client started again in the same process (the idle benchmark runs several) asks once
    // more for a device the last start did not find.
    const bool first = !output_;
    if (first || output_->Silent()) {
        // The mixer lets go of the device it plays into before that device is replaced.
        if (!first) sound_.Release();
        std::string error;
        // A run without a window (no display) has no sound device either: the sound library
        // is not even asked.
        const bool windowless =
            dynamic_cast<platform::HeadlessBackend*>(&platform::Backend()) != nullptr;
        if (!windowless)
            output_ =
                platform::OpenSdlAudioOutput(kMixRate, kMixRingBytes, &error, kMixPartFrames);
        if (!output_) {
            output_ =
                std::make_unique<platform::HeadlessAudioOutput>(kMixRingBytes, kMixHeadlessStep);
            // Said once: asked again (after the intro, at a later start), the same absence is
            // no news.
            const std::string why = windowless ? "no window" : error;
            if (first)
                LogClientError("sound",
                               ("no audio device (" + why + "): sound is not heard").c_str());
        }
    }
    sound_.Init(output_.get(), true);
    // Silent until the synthesiser is there: its soundfont loads meanwhile, so that the first
    // frame does not wait for it.
    sound_.Mixer().SetMusic(&synth_);
    if (first) {
        synth_.StartLoading(soundFont);
        SayIfMusicIsSilent();
    }
}

void ShellSound::Update() {
    sound_.Update();
    SayIfMusicIsSilent();
}

void ShellSound::SayIfMusicIsSilent() {
    if (const std::string error = synth_.TakeLoadError(); !error.empty())
        LogClientError("music", (error + ": music is silent").c_str());
}

void ShellSound::PlayWorldSound(int id, bool panned, const ClientLocation& at) {
    const CClientPlayer* player = ThePlayer();
    if (panned && player)
        sound_.PlayPannedSound(id, at, player->loc, 1.0f, false, 0, false);
    else
        sound_.PlayPlain(id, 0, 0);
}

void ShellSound::PlayFootstep(int id, bool panned, const ClientLocation& at) {
    const CClientPlayer* player = ThePlayer();
    sound_.PlayFootstep(id, at, panned && player ? &player->loc : nullptr);
}

ShellSound* TheShellSound() {
    return g_shellSound;
}
