/*
 * Draws a range of table questions into one frame and collects an answer for each. The constructor
 * lays everything out once and keeps the positions in rows_, which later redraws reuse. Questions
 * are numbered as in the table, while answers and rows_ are indexed by question minus first. Keys
 * and hot areas both end in Choose, which stores the answer and redraws that question; Ok and
 * Cancel both end in Report, which hands over the values and closes the gump.
 */
#include "client/gumps/frontend/creation/mult_choice_gump.h"

#include <algorithm>
#include <cctype>

#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/drawing/gump_drawing.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/frontend/front_end_screens.h"

const QuestionRecord kQuestionTable[kQuestionCount] = {
    {"Do you wish to create a new character?", {"Yes", "No", "Maybe", ""}},
    {"How many llamas do you see?", {"One", "Two", "Three", "Eighty-Six"}},
};

namespace {

constexpr int kWidth = 320;
constexpr int kPanelArt = 5120;
constexpr int kQuestionFont = 2;
constexpr int kAnswerFont = 1;

int LineHeight() {
    int w = 0, h = 0, b = 0;
    GetFontTable().MeasureText(kAnswerFont, "Aq", w, h, b);
    return h + 2;
}

int QuestionHeight(int q, int wrap) {
    int widest = 0, h = 0, b = 0;
    GetFontTable().MeasureWrappedText(kQuestionFont, kQuestionTable[q].question, wrap, widest, h, b,
                                      0);
    return h;
}

CMultChoiceGump* Self(CGump* gump) {
    return static_cast<CMultChoiceGump*>(gump);
}

}  // namespace

CMultChoiceGump::CMultChoiceGump(int firstQuestion, int lastQuestion, std::vector<int>* buffer,
                                 CGump* listenerGump)
    : result(buffer), listener(listenerGump) {
    kindLabel = "MultChoice gump";
    // The range is kept to the table and to the answers' room.
    first = std::clamp(firstQuestion, 0, kQuestionCount - 1);
    // With two questions in the table, a first of 0 and a last of 7 give 0 to 1. The range holds
    // at least one question and never more than answers has room for.
    last = std::clamp(lastQuestion, first, std::min(kQuestionCount, first + kMaxQuestions) - 1);
    current = first;
    // -1 marks a question as unanswered; Ok looks for it, and no answer is highlighted while it
    // stands.
    answers.fill(-1);
    const int line = LineHeight();
    // The height is needed before the frame is made, so the questions are measured here and again
    // when drawn. The wrap of 280 must equal the width - 40 used below, or the text could break
    // into a different number of lines than was counted.
    int h = 3 * line + 20;
    for (int q = first; q <= last; ++q)
        h += QuestionHeight(q, 280) + 2 + line + (kQuestionTable[q].answers[2][0] != 0 ? line : 0);
    width = pitch = kWidth;
    height = h;
    PlaceAt(160, 240 - h / 2);
    Bitmap16& frame = MakeFrame(0);
    DrawGumpArtPanel(kPanelArt, frame, false);
    clip_ = {20, 10, width - 20, height - 10};
    CFontTable& fonts = GetFontTable();
    const TextTarget target{frame.Pixels(), width, height};
    int y = 10;
    for (int q = first; q <= last; ++q) {
        Row row;
        row.y = y;
        int qw = 0, qh = 0, qb = 0;
        fonts.MeasureWrappedText(kQuestionFont, kQuestionTable[q].question, width - 40, qw, qh, qb,
                                 0);
        fonts.DrawWrappedText(20, y, kQuestionFont, 25, kQuestionTable[q].question, width - 40,
                              target, clip_, 0, 0);
        y += qh + 2;
        for (int a = 0; a < AnswerCount(q); ++a) {
            // Answers stand in two columns, with 2 and 3 on a second line: answer 3 goes to x 175,
            // one line down.
            row.answerX[a] = a % 2 == 0 ? 55 : 175;
            row.answerY[a] = a < 2 ? y : y + line;
            int aw = 0, ah = 0, ab = 0;
            fonts.MeasureText(kAnswerFont, kQuestionTable[q].answers[a], aw, ah, ab);
            // A hot area has no art, so its corners are given instead. The max keeps the right
            // edge from falling left of the left edge when the text measures zero wide.
            auto* area =
                Add<CButtonGump>(row.answerX[a], row.answerY[a],
                                 row.answerX[a] + std::max(aw, 1) - 1, row.answerY[a] + line - 1,
                                 this, CButtonGump::kPush, 0, &CMultChoiceGump::PickAnswer, 0);
            // Question and answer share one number: answer 3 of question 1 is 13, which PickAnswer
            // splits again with / 10 and % 10.
            area->value = q * 10 + a;
            area->storeValue = true;
        }
        y += line;
        if (AnswerCount(q) > 2) y += line;
        y += 5;
        rows_.push_back(row);
    }
    // Both calls read rows_, so they come after the layout loop has filled it.
    DrawQuestion(-1);
    DrawMarker();
    TheGumpDesktop().SetKeyboardFocus(this);
    Add<CButtonGump>(26, height - 40, this, CButtonGump::kPush, 0, &CMultChoiceGump::Cancel, 5035,
                     5036, 0);
    Add<CButtonGump>(160, height - 40, this, CButtonGump::kPush, 0, &CMultChoiceGump::Ok, 5033,
                     5034, 0);
}

int CMultChoiceGump::AnswerCount(int q) const {
    const QuestionRecord& r = kQuestionTable[q];
    if (r.answers[2][0] == 0) return 2;
    return r.answers[3][0] == 0 ? 3 : 4;
}

void CMultChoiceGump::DrawQuestion(int q) {
    Bitmap16& frame = *Frame(0);
    const TextTarget target{frame.Pixels(), width, height};
    CFontTable& fonts = GetFontTable();
    int w = 0, h = 0, baseline = 0;
    fonts.MeasureText(kAnswerFont, "Aq", w, h, baseline);
    for (int k = first; k <= last; ++k) {
        if (q != -1 && q != k) continue;
        const Row& row = rows_[static_cast<size_t>(k - first)];
        for (int a = 0; a < AnswerCount(k); ++a) {
            // answerY is the top of the line, while the text is placed by its baseline.
            const int x = row.answerX[a], y = row.answerY[a] + baseline;
            // Nothing is erased first: the same letters land on the same place and only their hue
            // changes.
            fonts.DrawText(x, y, kAnswerFont, Answer(k) == a ? 14 : 0, kQuestionTable[k].answers[a],
                           target, clip_);
            // The answer's key, underlined.
            fonts.DrawText(x, y, kAnswerFont, 946, "_", target, clip_);
        }
    }
}

// Works in a fixed order: restore the old place, move the rectangle, save the new place, draw the
// star. On the first call the rectangle is still empty, so nothing is restored.
void CMultChoiceGump::DrawMarker() {
    Bitmap16& frame = *Frame(0);
    // The old marker goes: the pixels saved under it come back.
    for (int y = markerRect_.top; y < markerRect_.bottom; ++y)
        std::copy_n(
            underMarker_.begin() + (y - markerRect_.top) * (markerRect_.right - markerRect_.left),
            markerRect_.right - markerRect_.left, frame.Pixels() + y * width + markerRect_.left);
    CFontTable& fonts = GetFontTable();
    int w = 0, h = 0, baseline = 0;
    fonts.MeasureText(kAnswerFont, "Aq", w, h, baseline);
    const int top = rows_[static_cast<size_t>(current - first)].y;
    // The 30 x 30 place the marker may cover, kept within the frame.
    markerRect_ = ClipToSize({8, top + 2, 38, top + 32}, width, height);
    // Saved rows are packed one after another, while the frame steps by its full width. Saving
    // must come before the star is drawn, or the star itself would be put back later as
    // background.
    underMarker_.clear();
    for (int y = markerRect_.top; y < markerRect_.bottom; ++y)
        underMarker_.insert(underMarker_.end(), frame.Pixels() + y * width + markerRect_.left,
                            frame.Pixels() + y * width + markerRect_.right);
    // Clipping to the saved rectangle keeps star pixels from landing where they would not be
    // restored.
    fonts.DrawText(8, top + 5 + baseline, kAnswerFont, 8, "*", {frame.Pixels(), width, height},
                   markerRect_);
}

// There is no range check here, so q must lie within first to last.
void CMultChoiceGump::Choose(int q, int answer) {
    answers[static_cast<size_t>(q - first)] = answer;
    DrawQuestion(q);
}

void CMultChoiceGump::OnKey(u32 key) {
    const int count = last - first + 1;
    // Wraps within the range: with questions 0 and 1, the one after 1 is 0 again.
    auto next = [&] { current = first + (current - first + 1) % count; };
    if (key == 9) {
        next();
        DrawMarker();
        return;
    }
    if (key == 13) return Ok(this);
    if (key == 27) return Cancel(this);
    if (key == ' ') {
        // An unanswered question steps from -1 to 0, and the last answer wraps to 0. Unlike a
        // letter, Space stays on the same question.
        int a = Answer(current) + 1;
        if (a > 3 || a >= AnswerCount(current)) a = 0;
        Choose(current, a);
        return;
    }
    // toupper is defined only for unsigned char values and EOF, so larger key codes are dropped
    // first.
    if (key > 0xFF) return;
    const int c = std::toupper(static_cast<int>(key));
    for (int a = 0; a < AnswerCount(current); ++a) {
        if (std::toupper(static_cast<unsigned char>(kQuestionTable[current].answers[a][0])) != c)
            continue;
        // Repeating the letter of the chosen answer does nothing; a new choice also moves on to
        // the next question. The first match wins, so T on the second question picks "Two".
        if (Answer(current) == a) return;
        Choose(current, a);
        next();
        DrawMarker();
        return;
    }
}

void CMultChoiceGump::PickAnswer(CGump* gump) {
    CMultChoiceGump* self = Self(gump);
    const int v = self->resultValue;
    if (v / 10 < self->first || v / 10 > self->last) return;
    self->Choose(v / 10, v % 10);
    // Takes the keyboard back after the click, so typing goes on working.
    TheGumpDesktop().SetKeyboardFocus(self);
}

void CMultChoiceGump::Report(const std::vector<int>& values) {
    if (result != nullptr) {
        *result = values;
        // The listener is told only when there is a result buffer, since that is what it receives.
        // It may have closed since this gump opened, so it is checked before the call.
        if (listener != nullptr && IsGumpAlive(listener)) listener->OnAnswers(*result);
    }
    // Closing comes last, after the members have been used.
    TheGumpDesktop().Close(this);
}

void CMultChoiceGump::Ok(CGump* gump) {
    CMultChoiceGump* self = Self(gump);
    std::vector<int> values;
    for (int q = self->first; q <= self->last; ++q) {
        // The first unanswered question stops the report; the gump stays open and keeps the
        // answers given so far.
        if (self->Answer(q) < 0) {
            ShowFrontEndNotice("You must answer all questions.", nullptr, 0, false);
            return;
        }
        values.push_back(self->Answer(q));
    }
    self->Report(values);
}

void CMultChoiceGump::Cancel(CGump* gump) {
    CMultChoiceGump* self = Self(gump);
    // Two questions give -1, -1. Ok never reports -1, so a listener can tell the two apart.
    self->Report(std::vector<int>(static_cast<size_t>(self->last - self->first + 1), -1));
}

void CMultChoiceGump::OnLeftDown(int, int) {
    BringToFront(false);
}

void CMultChoiceGump::OnLeftUp(int, int) {
    ReleaseCapture();
}

void CMultChoiceGump::OnRightUp(int, int) {
    ReleaseCapture();
}

void CMultChoiceGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}
