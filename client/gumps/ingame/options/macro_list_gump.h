#pragma once
// The step list of the options window's macro page: one row per step of the macro being
// edited, each with an action chooser and, by the action, a text field (Say, Emote, Whisper,
// Yell) or a chooser of its argument (a direction, a window, a skill, a spell). Below the steps
// there is one empty row while the macro has fewer than ten; choosing an action there adds the
// step and a new empty row, choosing "(NONE)" takes a row out. Rows are 26 pixels apart from y
// 14; the list shows two at a time and scrolls with its two arrows.
//
// A field's value is its `number`: the action's number in the action field, the argument's in
// the argument chooser.
#include <string>
#include <vector>

#include "client/data/skills/macro_file.h"
#include "client/gumps/framework/desktop/gump.h"
#include "client/gumps/ingame/options/edit_list_gump.h"

class CButtonGump;
class CInputControlGump;
class CMacroListGump;

// The chooser's texts: the 21 actions (index = action number, 0 "NULL"), the eight directions
// and the nine windows, of which the last cannot be minimised.
const char* MacroActionName(int action);
const char* MacroChooserDirection(int direction);
const char* MacroChooserWindow(int window);
bool MacroWindowMinimisable(int window);

class CMacroCmdGump : public CGump {
public:
    static constexpr GumpKind kKind = GumpKind::kMacroCmd;
    GumpKind Kind() const override { return kKind; }
    static constexpr int kRemoveAction = 99;

    CMacroCmdGump(int x, int y, int width, int height, int action, int argument,
                  const std::string& text);

    // The argument or text field the action asks for (the old ones go).
    void BuildArgumentField();
    int Action() const;
    int Argument() const;
    std::string Text() const;

    void Draw(const ClipRect& clip) override;
    bool ContainsPoint(int x, int y) override;
    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    void OnControlChanged(CGump* control) override;
    void OnChoiceFieldClicked(CGump* field) override;

    CInputControlGump* actionField = nullptr;
    CInputControlGump* argumentField = nullptr;
    CInputControlGump* textField = nullptr;
    // The step list the row belongs to (set by the list when it adds the row).
    CMacroListGump* list = nullptr;

private:
    bool pressed_ = false;
};

class CMacroListGump : public CGump {
public:
    static constexpr int kRowX = 10;
    static constexpr int kRowWidth = 270;
    static constexpr int kRowPitch = 26;
    static constexpr int kFirstRowY = 14;

    CMacroListGump(int x, int y, int width, int height, int art);

    // Appends a row below the lowest one.
    void AddStep(int action, int argument, const std::string& text);
    void RemoveStep(CMacroCmdGump* row);
    // Removes every row.
    void Clear();
    void ScrollUp();
    void ScrollDown();
    // The rows from the top down.
    std::vector<CMacroCmdGump*> Rows() const;
    // The steps the rows hold (rows without an action left out), at most ten.
    std::vector<MacroAction> Steps() const;

    void Draw(const ClipRect& clip) override;
    bool ContainsPoint(int x, int y) override;
    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    void OnDrag(int x, int y) override;
    void OnHover() override;
    void OnControlChanged(CGump* control) override;

    CButtonGump* upButton = nullptr;
    CButtonGump* downButton = nullptr;

private:
    ListBodyPress body_;
};
