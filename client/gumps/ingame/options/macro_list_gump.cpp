/*
 * Builds and runs the rows in which a macro's steps are chosen. A chooser click opens a drop-down
 * list aimed at that field; when the value changes, the row rebuilds its argument or text field if
 * the action changed, then reports to the list, which adds an empty row when needed and tells its
 * parent. Rows have no stored index: their order is their y, so adding, removing, scrolling and
 * reading the steps all work from positions kRowPitch apart. A field's number holds the value, and
 * its text is for show. A removed row closes itself through the list, so nothing of it may be used
 * afterwards.
 */
#include "client/gumps/ingame/options/macro_list_gump.h"

#include <algorithm>

#include "client/data/skills/client_skill_table.h"
#include "client/data/skills/spell_tables.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/controls/list_box_control_gump.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"

namespace {

constexpr int kFont = 1;
constexpr int kHue = 902;
constexpr int kActionArt = 2445;
constexpr int kArgumentArt = 2446;
constexpr int kActionListArt = 2480;
constexpr int kArgumentListArt = 2485;
constexpr int kChoiceLimit = 16;
constexpr int kTextLimit = 80;
constexpr int kLongListRows = 10;

// The index is the action number that the fields store and that Steps() casts to MacroActionType.
// The tests below use the same numbers as literals, so moving an entry here means changing them
// too.
constexpr const char* kActionNames[kMacroActionTypes] = {
    "NULL",       "Say",      "Emote",     "Whisper",   "Yell",      "Walk",     "War/Peace",
    "Paste",      "Open",     "Close",     "Minimize",  "Maximize",  "OpenDoor", "UseSkill",
    "LastSkill",  "CastSpell", "LastSpell", "LastObject", "Bow",     "Salute",   "QuitGame",
    "AllNames"};
constexpr const char* kDirectionNames[kMacroDirections] = {
    "NW (top)", "N (topright)",   "NE (right)", "E (bottomright)",
    "SE (bottom)", "S (bottomleft)", "SW (left)",  "W (topleft)"};
constexpr const char* kWindowNames[kMacroGumps] = {"Configuration", "Paperdoll", "Status",
                                                    "Journal",       "Skills",    "Spellbook",
                                                    "FightingStyle", "Backpack",  "Overview"};

// Say, Emote, Whisper and Yell: the actions that take typed text.
bool IsTextAction(int action) {
    return action >= 1 && action <= 4;
}

// Open, Close, Minimize and Maximize, whose argument is a window number.
bool IsWindowAction(int action) {
    return action >= 8 && action <= 11;
}

// Walk, the window actions, UseSkill and CastSpell take an argument from a chooser. An action that
// is in neither this group nor the text group gets no second field.
bool IsChoiceAction(int action) {
    return action == 5 || IsWindowAction(action) || action == 13 || action == 15;
}

// The lowest flag bit marks a usable skill. The range test comes first so that a bad number never
// indexes the flags.
bool SkillUsable(int skill) {
    const ClientSkillTable& t = TheClientSkillTable();
    return skill >= 0 && skill < t.count && (t.flags[skill] & 1) != 0;
}

// The first usable skill at or after `from` (searching to the end of the table), or -1.
int UsableSkillFrom(int from) {
    const ClientSkillTable& t = TheClientSkillTable();
    // A negative start counts as 0. If 2 and 5 are the usable skills, a start of 3 gives 5 and a
    // start of 6 gives -1.
    for (int s = std::max(from, 0); s < t.count; ++s)
        if (SkillUsable(s)) return s;
    return -1;
}

// Checks only for a negative number, so the caller must pass a skill within the table or the -1 of
// UsableSkillFrom.
std::string SkillName(int skill) {
    if (skill < 0) return "";
    return TheClientSkillTable().names[skill];
}

// The chooser shows the part of the spell's text before the parenthesis; a number outside the
// spell range gives an empty name.
std::string SpellChoiceName(int spell) {
    if (spell < 0 || spell >= kSpellCount) return "";
    return TextBeforeParenthesis(SpellText(spell));
}

// The text naming an argument of an action.
std::string ArgumentText(int action, int argument) {
    if (action == 5) return MacroChooserDirection(argument);
    if (IsWindowAction(action)) return MacroChooserWindow(argument);
    if (action == 13) return SkillName(UsableSkillFrom(argument));
    if (action == 15) return SpellChoiceName(argument);
    return "";
}

}  // namespace

const char* MacroActionName(int action) {
    return action >= 0 && action < kMacroActionTypes ? kActionNames[action] : "";
}

const char* MacroChooserDirection(int direction) {
    return direction >= 0 && direction < kMacroDirections ? kDirectionNames[direction] : "";
}

const char* MacroChooserWindow(int window) {
    return window >= 0 && window < kMacroGumps ? kWindowNames[window] : "";
}

// The last window is left out by its position, so a window added to the end of the table would
// take over that exception.
bool MacroWindowMinimisable(int window) {
    return window >= 0 && window < kMacroGumps - 1;
}

// --- A row ------------------------------------------------------------------------------------

CMacroCmdGump::CMacroCmdGump(int px, int py, int w, int h, int action, int argument,
                             const std::string& text) {
    kindLabel = "macro cmd gump";
    PlaceAt(px, py);
    width = pitch = w;
    height = h;
    MakeFrame(0);
    actionField = Add<CInputControlGump>(4, 4, this, kActionArt, kActionArt,
                                         CInputControlGump::kChoice, kChoiceLimit, kFont, kHue,
                                         false, true, 0);
    actionField->topMargin = 4;
    // The number must be set before BuildArgumentField runs, because that method reads it back
    // through Action().
    actionField->number = action;
    // Action 0 leaves the field blank instead of showing "NULL"; this is how the empty row looks.
    if (action != 0) actionField->SetText(MacroActionName(action));
    BuildArgumentField();
    // BuildArgumentField has just filled in the first choice as a default; the step's own argument
    // or text now replaces it.
    if (argumentField != nullptr) {
        argumentField->number = argument;
        argumentField->SetText(ArgumentText(action, argument));
    } else if (textField != nullptr) {
        textField->SetText(text);
    }
}

int CMacroCmdGump::Action() const {
    return actionField != nullptr ? actionField->number : 0;
}

int CMacroCmdGump::Argument() const {
    return argumentField != nullptr ? argumentField->number : 0;
}

std::string CMacroCmdGump::Text() const {
    return textField != nullptr ? textField->Text() : std::string();
}

// Called by the constructor and again whenever the action changes. An argument of the old action
// has no meaning for the new one, so nothing is carried over.
void CMacroCmdGump::BuildArgumentField() {
    CGumpDesktop& desktop = TheGumpDesktop();
    if (argumentField != nullptr) desktop.Close(argumentField);
    if (textField != nullptr) desktop.Close(textField);
    // Both pointers are cleared before a new field is made, so an action without a second field
    // leaves Argument() at 0 and Text() empty.
    argumentField = textField = nullptr;
    const int action = Action();
    const int fx = actionField->x + actionField->width + 4;
    if (IsTextAction(action)) {
        textField = Add<CInputControlGump>(fx, 4, this, kArgumentArt, kArgumentArt,
                                           CInputControlGump::kText, kTextLimit, kFont, kHue,
                                           true, false, 0);
        textField->leftMargin = 10;
        textField->topMargin = 4;
        textField->Redraw();
        return;
    }
    if (!IsChoiceAction(action)) return;
    argumentField = Add<CInputControlGump>(fx, 4, this, kArgumentArt, kArgumentArt,
                                           CInputControlGump::kChoice, kChoiceLimit, kFont, kHue,
                                           false, true, 0);
    argumentField->topMargin = 4;
    // The first choice: its value and its text agree (a skill's is the first usable one).
    const int first = action == 13 ? std::max(UsableSkillFrom(0), 0) : 0;
    // With no usable skill the search gives -1, which is raised to 0 here, while ArgumentText
    // still yields an empty text.
    argumentField->number = first;
    argumentField->SetText(ArgumentText(action, first));
}

// Opens the drop-down list under the clicked field. Choices differ by field and action, but each
// item carries the number that belongs in the field, not its place in the list.
void CMacroCmdGump::OnChoiceFieldClicked(CGump* g) {
    CInputControlGump* field = g != nullptr ? g->As<CInputControlGump>() : nullptr;
    if (field == nullptr || (field != actionField && field != argumentField)) return;
    const int action = Action();
    const bool longList = field == argumentField && (action == 13 || action == 15);
    int sx = 0, sy = 0;
    field->LocalToScreen(sx, sy);
    CListBoxControlGump* box = TheGumpDesktop().Make<CListBoxControlGump>(
        sx - 2, sy + field->height + 1, field == actionField ? kActionListArt : kArgumentListArt,
        kFont, kHue, longList ? kLongListRows : 0);
    // The box starts 2 pixels left of the field and is 4 wider, so it stands out by 2 on both
    // sides: under a field 100 wide it is 104 wide.
    box->width = box->pitch = field->width + 4;
    if (field == actionField) {
        for (int a = 1; a < kMacroActionTypes; ++a)
            box->AddItem(a, MacroActionName(a));
        // This entry puts kRemoveAction into the action field, which OnControlChanged takes as the
        // order to remove the row.
        box->AddItem(kRemoveAction, "(NONE)");
    } else if (action == 5) {
        for (int d = 0; d < kMacroDirections; ++d)
            box->AddItem(d, MacroChooserDirection(d));
    } else if (IsWindowAction(action)) {
        // Minimize and Maximize leave out the window that cannot be minimised; Open and Close
        // offer the full set.
        const bool minimising = action == 10 || action == 11;
        for (int w = 0; w < kMacroGumps; ++w)
            if (!minimising || MacroWindowMinimisable(w)) box->AddItem(w, MacroChooserWindow(w));
    } else if (action == 13) {
        const ClientSkillTable& t = TheClientSkillTable();
        // Skills are listed in the table's sorted order, but the item's value is the skill number
        // t.sorted[p], not the position p.
        for (int p = 0; p < t.count; ++p)
            if (SkillUsable(t.sorted[p])) box->AddItem(t.sorted[p], t.names[t.sorted[p]]);
    } else if (action == 15) {
        for (int s = 0; s < kSpellCount; ++s)
            box->AddItem(s, SpellChoiceName(s));
    }
    box->Redraw(-1);
    box->visible = true;
    box->AttachTo(nullptr);
    box->targetField = field;
    // The box takes the capture at once and is given the pointer's present position as a drag,
    // converted to its own coordinates, so it does not have to wait for the next mouse movement.
    TheCursorManager().Capture(box);
    int lx = 0, ly = 0;
    TheCursorManager().GetHotSpotPos(lx, ly);
    box->ScreenToLocal(lx, ly);
    box->OnDrag(lx, ly);
}

void CMacroCmdGump::OnControlChanged(CGump* control) {
    // The list pointer is copied first because RemoveStep closes this row, after which its members
    // must not be read.
    CMacroListGump* const steps = list;
    if (control == actionField && Action() == kRemoveAction) {
        // The row goes; nothing of it may be touched after.
        if (steps != nullptr) {
            steps->RemoveStep(this);
            // Null tells the list that no row is left to look at: it skips the check for a new
            // empty row and just informs its parent.
            steps->OnControlChanged(nullptr);
        }
        return;
    }
    // The argument field has to be rebuilt before the list is told, since whoever then reads
    // Steps() would otherwise get the old action's argument.
    if (control == actionField) BuildArgumentField();
    if (steps != nullptr) steps->OnControlChanged(this);
}

void CMacroCmdGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    DrawChildren(clip);
}

bool CMacroCmdGump::ContainsPoint(int px, int py) {
    return visible && px >= 0 && py >= 0 && px < width && py < height;
}

void CMacroCmdGump::OnLeftDown(int, int) {
    if (parent != nullptr) parent->BringToFront(false);
    pressed_ = true;
}

void CMacroCmdGump::OnLeftUp(int, int) {
    pressed_ = false;
    ReleaseCapture();
}

// A right click climbs from the row to the list and on to the list's parent, so it acts on what
// holds the list. The coordinates are not used on the way, hence the zeros.
void CMacroCmdGump::OnRightUp(int, int) {
    ReleaseCapture();
    if (parent != nullptr) parent->OnRightUp(0, 0);
}

void CMacroCmdGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}

// --- The list ---------------------------------------------------------------------------------

CMacroListGump::CMacroListGump(int px, int py, int w, int h, int art) {
    kindLabel = "macro list gump";
    PlaceAt(px, py);
    artId = art;
    width = pitch = w;
    height = h;
    MakeFrame(0);
    upButton = Add<CButtonGump>(
        w - 8, 4, this, CButtonGump::kRepeat, 0,
        [this](CGump*) { ScrollUp(); },
        2435, 2435, 0);
    upButton->hoverArt = 2436;
    upButton->visible = false;
    downButton = Add<CButtonGump>(
        w - 8, h - 14, this, CButtonGump::kRepeat, 0,
        [this](CGump*) { ScrollDown(); },
        2437, 2437, 0);
    downButton->hoverArt = 2438;
    downButton->visible = false;
}

std::vector<CMacroCmdGump*> CMacroListGump::Rows() const {
    std::vector<CMacroCmdGump*> rows;
    for (CGump* c = firstChild; c != nullptr; c = c->nextSibling)
        if (CMacroCmdGump* r = c->As<CMacroCmdGump>()) rows.push_back(r);
    // Sorting by y makes the result independent of the order of the children. Other methods rely
    // on it when they take rows.back() as the lowest row.
    std::sort(rows.begin(), rows.end(),
              [](const CMacroCmdGump* a, const CMacroCmdGump* b) { return a->y < b->y; });
    return rows;
}

std::vector<MacroAction> CMacroListGump::Steps() const {
    std::vector<MacroAction> steps;
    for (const CMacroCmdGump* r : Rows()) {
        // The empty row at the bottom has action 0 and is no step. Once the limit is reached,
        // further rows are passed over.
        if (r->Action() == 0 || steps.size() >= Macro::kMaxActions) continue;
        MacroAction a;
        a.type = static_cast<MacroActionType>(r->Action());
        a.parameter = r->Argument();
        a.text = r->Text();
        steps.push_back(a);
    }
    return steps;
}

void CMacroListGump::AddStep(int action, int argument, const std::string& text) {
    const std::vector<CMacroCmdGump*> rows = Rows();
    // Placed from the lowest row's present y, not from a row count, so it also fits when the list
    // is scrolled.
    const int ry = rows.empty() ? kFirstRowY : rows.back()->y + kRowPitch;
    CMacroCmdGump* row = Add<CMacroCmdGump>(kRowX, ry, kRowWidth, kRowPitch, action, argument, text);
    row->list = this;
    // In a list 70 high the rows at 14 and 40 show, since 40 + 26 = 66; a third at 66 would end at
    // 92 and starts hidden.
    row->visible = !(ry < 8 || ry + kRowPitch > height);
    // The row just added is not in this earlier snapshot, so a non-empty snapshot means at least
    // two rows, and there is something to scroll to.
    if (!rows.empty()) downButton->visible = true;
}

void CMacroListGump::RemoveStep(CMacroCmdGump* row) {
    const std::vector<CMacroCmdGump*> rows = Rows();
    if (rows.empty() || std::find(rows.begin(), rows.end(), row) == rows.end()) return;
    const CMacroCmdGump* lowest = rows.back();
    // Decided before anything moves. A full list whose lowest row has an action holds no empty
    // row, so removing one step must bring it back; removing the lowest row itself also calls for
    // a new one.
    const bool needEmpty = (rows.size() == Macro::kMaxActions && lowest->Action() != 0 &&
                            lowest->Action() != CMacroCmdGump::kRemoveAction) ||
                           row == lowest;
    for (CMacroCmdGump* r : rows) {
        // Rows above the removed one stay; those below move up by one pitch to close the gap,
        // keeping the even spacing that scrolling counts on.
        if (r->y <= row->y) continue;
        r->y -= kRowPitch;
        r->normalY = r->y;
        if (r->y + kRowPitch < height) r->visible = r->y > 0;
    }
    TheGumpDesktop().Close(row);
    if (needEmpty) AddStep(0, 0, "");
}

// Leaves no row at all, not even the empty one. The next AddStep starts again at kFirstRowY.
void CMacroListGump::Clear() {
    for (CMacroCmdGump* r : Rows())
        TheGumpDesktop().Close(r);
    upButton->visible = downButton->visible = false;
}

void CMacroListGump::ScrollUp() {
    const std::vector<CMacroCmdGump*> rows = Rows();
    // Rows scrolled off the top have a negative y: one step up takes the first row from 14 to -12.
    // The count is therefore the number of steps that can be scrolled back.
    const auto above = std::count_if(rows.begin(), rows.end(),
                                     [](const CMacroCmdGump* r) { return r->y < 0; });
    if (above == 0) return;
    for (CMacroCmdGump* r : rows) {
        r->y += kRowPitch;
        r->normalY = r->y;
        r->visible = r->y > 0 && r->y + kRowPitch < height;
    }
    // With one row above, this step has brought the first row back to its place, so there is
    // nothing more to scroll to.
    if (above == 1) upButton->visible = false;
    downButton->visible = true;
}

void CMacroListGump::ScrollDown() {
    const std::vector<CMacroCmdGump*> rows = Rows();
    const auto below = std::count_if(rows.begin(), rows.end(),
                                     [](const CMacroCmdGump* r) { return r->y > 0; });
    // At least one row must remain in view. Three rows at 14, 40 and 66 allow two steps: the first
    // leaves them at -12, 14 and 40, the second at -38, -12 and 14, where the arrow goes.
    if (below < 2) return;
    for (CMacroCmdGump* r : rows) {
        r->y -= kRowPitch;
        r->normalY = r->y;
        r->visible = r->y > 0 && r->y + kRowPitch < height;
    }
    if (below == 2) downButton->visible = false;
    upButton->visible = true;
}

void CMacroListGump::OnControlChanged(CGump* control) {
    if (control != nullptr) {
        const std::vector<CMacroCmdGump*> rows = Rows();
        // An empty row has just its action field, so a change in the lowest row of a list that is
        // not full means it has become a step and needs a new empty row beneath it. A change in a
        // higher row adds nothing.
        if (rows.size() < Macro::kMaxActions && !rows.empty() && rows.back() == control)
            AddStep(0, 0, "");
    }
    if (parent != nullptr) parent->OnControlChanged(this);
}

void CMacroListGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    DrawChildren(clip);
}

bool CMacroListGump::ContainsPoint(int px, int py) {
    return visible && px >= 0 && py >= 0 && px < width && py < height;
}

void CMacroListGump::OnLeftDown(int px, int py) {
    body_.Press(*this, px, py);
}

void CMacroListGump::OnDrag(int px, int py) {
    body_.Drag(*this, px, py);
}

void CMacroListGump::OnHover() {
    body_.Hover();
}

void CMacroListGump::OnLeftUp(int, int) {
    body_.Release(*this);
}

void CMacroListGump::OnRightUp(int, int) {
    ReleaseCapture();
    if (parent != nullptr) parent->OnRightUp(0, 0);
}

void CMacroListGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}
