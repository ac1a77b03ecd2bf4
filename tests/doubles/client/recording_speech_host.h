#pragma once
// A recording stand-in for what the speech line asks of the shell: the typing line's texts and
// the menu commands are kept, and the answers are fields a test sets. A fresh one is every
// test's default: nobody playing, nothing open, nothing held.
#include <string>
#include <vector>

#include "client/net/input/speech_line.h"

class RecordingSpeechHost : public SpeechLineHost {
public:
    struct Shown {
        std::string prefix, text;
        bool caret;
        u16 hue, font;
    };
    void UpdateBark(const std::string& prefix, const std::string& text, bool caret, u16 hue,
                    u16 font) override {
        shown.push_back({prefix, text, caret, hue, font});
    }
    void UpdateUnicodeBark(const std::string& prefix, const std::u16string& text, bool caret,
                           u16 hue, u16 font) override {
        wideShown.push_back({prefix, text, caret, hue, font});
    }
    bool CharacterPlaying() override { return playing; }
    bool ModalGumpOpen() override { return modal; }
    bool KeyboardFocusTaken() override { return focus; }
    bool CtrlHeld() override { return ctrl; }
    void MenuCommand(u32 command) override { commands.push_back(command); }

    struct WideShown {
        std::string prefix;
        std::u16string text;
        bool caret;
        u16 hue, font;
    };
    std::vector<Shown> shown;
    std::vector<WideShown> wideShown;
    std::vector<u32> commands;
    bool playing = false, modal = false, focus = false, ctrl = false;
};
