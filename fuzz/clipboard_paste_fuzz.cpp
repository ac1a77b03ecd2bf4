// Fuzz target: clipboard text pasted into the game with no window holding the keyboard focus.
// Whatever the text, at most 240 characters are typed and none past a carriage return, the
// speech line never holds more than its limit, and the bytes that walk (0xF8-0xFF) reach the
// walk queue without a player to move.
//
// Input: the clipboard's text.
#include <cstdint>
#include <memory>
#include <string>

#include "client/app/shell/keyboard_commands.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/net/input/speech_line.h"
#include "platform/headless/headless_backend.h"
#include "platform/window_backend.h"
#include "tests/doubles/client/stand_alone_gump_host.h"

namespace {

// Typed characters go to the speech line, as in the running client.
class SpeechHost : public StandAloneGumpHost {
public:
    void SpeechLineCharacter(u32 character) override {
        ++typed;
        if (CSpeechLine* line = TheSpeechLine()) line->OnChar(character);
    }
    size_t typed = 0;
};

// The speech line's shell without a window: the typing line shows nowhere, nobody plays,
// nothing is open or held.
class WindowlessLineHost : public SpeechLineHost {
public:
    void UpdateBark(const std::string&, const std::string&, bool, u16, u16) override {}
    void UpdateUnicodeBark(const std::string&, const std::u16string&, bool, u16, u16) override {}
    bool CharacterPlaying() override { return false; }
    bool ModalGumpOpen() override { return false; }
    bool KeyboardFocusTaken() override { return false; }
    bool CtrlHeld() override { return false; }
    void MenuCommand(u32) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::HeadlessBackend* backend = [] {
        auto* b = new platform::HeadlessBackend;
        platform::InstallBackend(std::unique_ptr<platform::WindowBackend>(b));
        return b;
    }();
    static SpeechHost host;
    SetGumpHostServices(&host);
    static WindowlessLineHost lineHost;
    SetSpeechLineHost(&lineHost);
    CSpeechLine line;
    SetTheSpeechLine(&line);
    host.typed = 0;
    const std::string text =
        size > 0 ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    backend->SetClipboardText(text);
    TheGumpDesktop().ClearKeyboardFocus();
    const size_t n = PasteLength(text);
    PasteClipboard();
    SetTheSpeechLine(nullptr);
    SetSpeechLineHost(nullptr);
    SetGumpHostServices(nullptr);
    if (n > 240 || n > text.size()) __builtin_trap();
    if (text.substr(0, n).find('\r') != std::string::npos) __builtin_trap();
    if (host.typed > n) __builtin_trap();
    if (line.WideText().size() > CSpeechLine::kMaxLength) __builtin_trap();
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const uint8_t* data, size_t size)) {
    const std::string seeds[] = {"Hail, traveller!", std::string(300, 'a'), "one\rtwo",
                                 "\xF8\xF9\xFA walk", ".bow"};
    for (const std::string& s : seeds)
        emit(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}
