#pragma once
// The small modal question: a text and two buttons, each running a callback its creator
// chooses. It never closes itself (a callback closes it or ends the client); Enter, Escape
// and right clicks do nothing to it. The text is wrapped into its box; a run of blanks in it
// ends a line, so the line after it starts below however wide the font's blank is (drawn, the
// blanks would only spread the words of one line apart).
#include <string>

#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/desktop/movable_gump.h"

class CYesNoGump : public CMovableGump {
public:
    static constexpr GumpKind kKind = GumpKind::kYesNo;
    GumpKind Kind() const override { return kKind; }

    // The questions the game asks: before it quits, and before the world view's acts that may
    // make the player a criminal or cost notoriety. The blanks of the first pad "Quit" out to a
    // line of its own.
    static constexpr const char* kQuitQuestion = "Quit         Varnok Online?";
    static constexpr const char* kCriminalQuestion = "This may flag you criminal!";
    static constexpr const char* kNotorietyQuestion = "This will lower notoriety !";
    // The question's font and the box it is wrapped into.
    static constexpr int kQuestionFont = 1;
    static constexpr int kQuestionLeft = 33, kQuestionTop = 30;
    static constexpr int kQuestionWidth = 115, kQuestionBottom = 63;

    // Builds the window at the screen's centre and makes it the desktop's modal gump; the
    // creator links it at the top level.
    CYesNoGump(const std::string& question, ButtonCallback yes, ButtonCallback no, int value);
    ~CYesNoGump() override;

    bool ContainsPoint(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    bool ClosesOnEscape() override { return false; }

    int value = 0;
    std::string question;
};
