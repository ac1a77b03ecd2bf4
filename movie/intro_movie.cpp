/*
 * Plays the intro movie and puts the client's state back afterwards. PlayIntroMovie, installed as
 * a hook, finds the file, turns off the cursor and the music, lends the game's sound output and
 * hands control to MoviePlayer. While that runs, IntroMovieCallback takes window events, and its
 * return value decides whether the movie goes on. The steps after the player undo those before it,
 * so an early return between them would leave the client in movie mode.
 */
#include "movie/intro_movie.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "client/app/main/intro_movie_hook.h"
#include "client/app/shell/client_app.h"
#include "client/app/shell/client_subsystem_services.h"
#include "client/app/shell/main_window.h"
#include "client/app/sound/shell_sound.h"
#include "core/loop_state.h"
#include "movie/movie_player.h"
#include "platform/window_backend.h"

namespace movie {
namespace {

int g_callbackCalls = 0;

// The file in the install directory, else in the CD data directory; empty when neither.
std::string FindIntroFile(const CClientApp& app, const char* name) {
    // With the error code the check does not throw: a path that is missing or cannot be examined
    // counts as no file, and the next one is tried.
    std::error_code error;
    for (const std::string& path : {app.MakeHDPath(name), app.MakeCDPath(name)}) {
        if (std::filesystem::is_regular_file(path, error)) return path;
    }
    return {};
}

}  // namespace

int IntroMovieCallback() {
    ++g_callbackCalls;
    // The process is ending: the movie makes way, and the main loop closes the window.
    if (IsQuitting()) return 1;
    ClientMainWindow& window = TheMainWindow();
    platform::InputEvent e;
    // One event is taken per call; with none waiting the movie goes on.
    if (!platform::Backend().PollEvent(e)) return 0;
    switch (e.type) {
        case platform::EventType::kKeyDown:
        case platform::EventType::kMouseDown:
            return 1;
        case platform::EventType::kClose: {
            // The window closes once the movie is over, as it would have without it.
            ClientMessage close;
            close.kind = ClientMessage::Kind::kClose;
            close.event = e;
            window.PostMessage(close);
            return 1;
        }
        // Other events reach the window at once, so it keeps working during the movie. The key or
        // button press that skips the movie is not passed on.
        default: {
            ClientMessage message;
            message.event = e;
            window.Dispatch(message);
            return 0;
        }
    }
}

void PlayIntroMovie() {
    CClientApp* app = CClientApp::Instance();
    ClientMainWindow& window = TheMainWindow();
    if (!app || !window.Exists()) return;
    const std::string path = FindIntroFile(*app, "music/intro.wve");
    if (path.empty()) {
        PlayIntroVideo();
        return;
    }
    const bool use565 = app->options.use565;
    // The control holds a bare pointer to this buffer and present a reference to it, so it must
    // live, unresized, until MoviePlayer returns.
    std::vector<u16> screen(platform::kFramePixels, 0);
    MovieControl control;
    control.flags = MOVIE_SOUND | MOVIE_FRAME_CALLBACK | MOVIE_PIXEL_DOUBLE | MOVIE_SCANLINES |
                    MOVIE_CENTER_X | MOVIE_CENTER_Y;
    // This format and the one given to Present must follow the same use565, or the colours come
    // out wrong.
    control.format = use565 ? DisplayFormat565() : DisplayFormat555();
    control.screen = screen.data();
    control.present = [&screen, use565] {
        platform::Backend().Present(
            screen.data(), 0, use565 ? platform::PixelFormat::k565 : platform::PixelFormat::k555);
    };
    control.frameCallback = &IntroMovieCallback;

    ClientSubsystemServices& subsystems = GetClientSubsystemServices();
    window.movieMode = true;
    subsystems.CursorSetDrawEnabled(0);
    g_callbackCalls = 0;
    // The setting is saved so that music that was already off stays off after the movie.
    const bool music = subsystems.IsMusicEnabled();
    subsystems.SetMusicEnabled(false);
    // The movie plays on the game's one sound output; the sound channels are made anew after.
    ShellSound* sound = TheShellSound();
    if (sound && sound->Output()) {
        sound->Release();
        control.audio = sound->Output();
    }
    MoviePlayer(path, &control);
    if (sound && sound->Output()) sound->Init();
    subsystems.CursorSetDrawEnabled(1);
    window.movieMode = false;
    subsystems.SetMusicEnabled(music);
}

void PlayIntroVideo() {
    CClientApp* app = CClientApp::Instance();
    if (!app || !TheMainWindow().Exists()) return;
    ClientSubsystemServices& subsystems = GetClientSubsystemServices();
    const bool music = subsystems.IsMusicEnabled();
    subsystems.SetMusicEnabled(false);
    const std::string path = FindIntroFile(*app, "music/intro.avi");
    if (!path.empty()) {
        // Keeps the message to one per process, however often the function is called.
        static bool said = false;
        if (!said) {
            said = true;
            std::fprintf(stderr, "movie: playing %s is not built yet\n", path.c_str());
        }
    }
    subsystems.SetMusicEnabled(music);
}

void InstallIntroMovie() {
    SetIntroMovieRoutine(&PlayIntroMovie);
}

}  // namespace movie
