/*
 * Builds the controls that the creation screens are assembled from and sets their values. Both
 * field makers go through MakeReadOnly, which fixes look and height, and then write the value with
 * the same setters that serve for later changes. Buttons and thumbs are added through their owner,
 * while side pictures are opened on the desktop with no owner and have to be managed separately.
 */
#include "client/gumps/frontend/creation/creation_parts.h"

#include <algorithm>

#include "client/data/pictures/gump_art.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/dumb_gump.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/controls/scroll_choice_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"

namespace {

CInputControlGump* MakeReadOnly(CGump* owner, int x, int y, int width, int height, int kind,
                                int maximum) {
    auto* field = TheGumpDesktop().Make<CInputControlGump>(x, y, owner, width, height, kind,
                                                           maximum, kCreationFieldFont,
                                                           kCreationFieldHue, false, true, false);
    // The selected look centres the value and leaves out the chooser arrow; the field never
    // takes the keyboard.
    field->selectedLook = true;
    field->topMargin = 0;
    // A row lower than the font's line grows around its middle, so the value is never cut.
    int w = 0, line = 0, baseline = 0;
    // "Aq" pairs a tall letter with one that reaches below the baseline, so the measured line
    // covers both extents.
    GetFontTable().MeasureText(kCreationFieldFont, "Aq", w, line, baseline);
    if (line > height) {
        // A row 14 high at y 58 with a line of 20 moves up by 3 to y 55 and becomes 20 high. The
        // max keeps a row near the top from getting a negative y.
        field->PlaceAt(x, std::max(y - (line - height) / 2, 0));
        field->height = line;
    }
    return field;
}

}  // namespace

CInputControlGump* MakeNumberField(CGump* owner, int x, int y, int width, int height, int number) {
    CInputControlGump* field =
        MakeReadOnly(owner, x, y, width, height, CInputControlGump::kNumber, 3);
    SetNumberField(field, number);
    field->AttachTo(owner);
    return field;
}

CInputControlGump* MakeChoiceField(CGump* owner, int x, int y, int width, int height, int maximum,
                                   int id, const std::string& text, bool link) {
    CInputControlGump* field =
        MakeReadOnly(owner, x, y, width, height, CInputControlGump::kChoice, maximum);
    SetChoiceField(field, id, text);
    // With `link` false the field comes back unattached, which leaves that step to the caller.
    if (link) field->AttachTo(owner);
    return field;
}

void SetNumberField(CInputControlGump* field, int number) {
    // The number is a plain member, so the redraw has to follow the assignment for the new value
    // to appear.
    field->number = number;
    field->Redraw();
}

void SetChoiceField(CInputControlGump* field, int id, const std::string& text) {
    // The redraw is left to SetText here, so the id is stored before it.
    field->number = id;
    field->SetText(text);
}

CButtonGump* MakeArtButton(CGump* owner, int x, int y, int normal, int pressed, int hover,
                           ButtonCallback callback) {
    auto* button = owner->Add<CButtonGump>(x, y, owner, CButtonGump::kPush, 0, std::move(callback),
                                           normal, pressed, 0);
    button->hoverArt = hover;
    return button;
}

CThumbGump* MakeSliderThumb(CGump* owner, int x, int y, int trackEnd) {
    auto* thumb = owner->Add<CThumbGump>(x, y, false, trackEnd, owner, kSliderArt);
    thumb->hoverArt = kSliderHoverArt;
    return thumb;
}

CDumbGump* MakeSidePicture(int art, int x, int y) {
    int w = 0, h = 0;
    GetGumpArtSize(static_cast<u32>(art), w, h);
    return TheGumpDesktop().Open<CDumbGump>(x, y, nullptr, w, h, 0, nullptr, art);
}

void ShowGump(CGump* gump, bool shown) {
    if (gump != nullptr) gump->visible = shown;
}

void OpenFieldChooser(CGump* owner, CInputControlGump* field, int art,
                      const std::vector<std::pair<int, std::string>>& items) {
    CGumpDesktop& desktop = TheGumpDesktop();
    auto* chooser = desktop.Open<CScrollChoiceGump>(owner, field, art);
    for (const auto& [id, text] : items)
        chooser->AddItem(id, text, 0);
    // One redraw after the loop covers all the added items, and the chooser becomes modal only
    // once it is filled.
    chooser->Redraw();
    desktop.modalGump = chooser;
}
