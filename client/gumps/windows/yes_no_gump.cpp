/*
 * Asks a question and leaves the answer to two callbacks. The constructor does all the work: it
 * splits the text with QuestionLines, wraps each line below the one before in frame 0, moves the
 * callbacks into the buttons and takes the desktop's modal slot. The destructor gives that slot up
 * if it is still this gump's.
 */
#include "client/gumps/windows/yes_no_gump.h"

#include <vector>

#include "client/data/pictures/gump_art.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"

namespace {

// The question's lines: a run of blanks ends one (the blanks themselves are no part of either).
std::vector<std::string> QuestionLines(const std::string& question) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        // Two blanks or more break a line, a single one does not: "A   b c" gives "A" and "b c". A
        // run at the very start gives an empty first line.
        const size_t run = question.find("  ", start);
        if (run == std::string::npos) break;
        lines.push_back(question.substr(start, run - start));
        start = question.find_first_not_of(' ', run);
        // Trailing blanks end the text without adding an empty last line.
        if (start == std::string::npos) return lines;
    }
    lines.push_back(question.substr(start));
    return lines;
}

}  // namespace

CYesNoGump::CYesNoGump(const std::string& questionText, ButtonCallback yes, ButtonCallback no,
                       int answerValue)
    : value(answerValue), question(questionText) {
    kindLabel = "YesNo gump";
    artId = 2070;
    GetGumpArtSize(2070, width, height);
    pitch = width;
    PlaceAt(320 - width / 2, 240 - height / 2);
    Bitmap16& frame = MakeFrame(0);
    CopyGumpToBuf(SpanCopyKeyed, 2070, 0, 0, frame.Pixels(), width, height);
    const ClipRect box{kQuestionLeft, kQuestionTop, kQuestionLeft + kQuestionWidth,
                       kQuestionBottom};
    int y = kQuestionTop;
    // DrawWrappedText returns how far it got down, so a line that wraps onto two rows pushes the
    // next one further. Rows below kQuestionBottom are clipped.
    for (const std::string& line : QuestionLines(questionText))
        y += GetFontTable().DrawWrappedText(kQuestionLeft, y, kQuestionFont, 902, line.c_str(),
                                            kQuestionWidth, {frame.Pixels(), width, height}, box, 0,
                                            0);
    auto* yesButton =
        Add<CButtonGump>(100, 75, this, CButtonGump::kPush, 0, std::move(yes), 2074, 2075, 0);
    yesButton->hoverArt = 2076;
    auto* noButton =
        Add<CButtonGump>(37, 75, this, CButtonGump::kPush, 0, std::move(no), 2071, 2072, 0);
    noButton->hoverArt = 2073;
    TheGumpDesktop().modalGump = this;
}

CYesNoGump::~CYesNoGump() {
    if (TheGumpDesktop().modalGump == this) TheGumpDesktop().modalGump = nullptr;
}

bool CYesNoGump::ContainsPoint(int px, int py) {
    // The whole rectangle catches the mouse, clear pixels of the art included.
    return px >= 0 && py >= 0 && px < width && py < height;
}

void CYesNoGump::OnRightUp(int, int) {
    // Lets go of the mouse and nothing more, so the question stays until a button answers it.
    ReleaseCapture();
}

void CYesNoGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}
