/*
 * Keeps three attributes, their sliders and the right column in step, and checks the character's
 * name before the player may go on. The numbers in attributeFields are the one store of the
 * attributes: Attributes() reads them, and both ApplyProfession and OnSliderMoved write them and
 * then call UpdateDerived. A profession enters as an id in professionField, which OnControlChanged
 * looks up and applies. Next leaves name and password in the login state, from which the create
 * request is later filled.
 */
#include "client/gumps/frontend/creation/char_stat_gump.h"

#include "client/gumps/framework/controls/dumb_gump.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/frontend/creation/character_name.h"
#include "client/gumps/frontend/creation/creation_parts.h"
#include "client/gumps/frontend/creation/init_skill_gump.h"
#include "client/gumps/frontend/creation/profession_presets.h"
#include "client/gumps/frontend/front_end_screens.h"

namespace {

constexpr int kArt = 1200;
constexpr int kNameMax = 16;
// A thumb stands at value - 10 of 35.
constexpr int kAttributeRange = kAttributeMax - kAttributeMin;

// Null when the desktop has no such screen, which the static handlers test for.
CCharStatGump* Screen() {
    return static_cast<CCharStatGump*>(TheGumpDesktop().charStatGump);
}

}  // namespace

CCharStatGump::CCharStatGump() {
    SetUpScreenArt(*this, "CharStat gump", kArt, 120, 102);
    nameField = MakeScreenTextField(this, 121, 29, {1201, 1202, 1204, 1203}, kNameMax,
                                    kCreationFieldFont, 7, 2);
    passwordField = MakeScreenTextField(this, 122, 49, {1205, 1206, 1208, 1207}, kNameMax,
                                        kCreationFieldFont, 7, 0);
    passwordField->password = true;
    // The field was made before the flag was set, so it is drawn again to take the password form.
    passwordField->Redraw();
    // These add up to 22 + 21 + 22 = 65, so the total holds from the start; the profession applied
    // below replaces them.
    const int start[3] = {22, 21, 22};
    const int fieldPlaces[3][2] = {{154, 112}, {153, 142}, {153, 173}};
    const int thumbRows[3] = {118, 148, 178};
    const int derivedRows[3] = {112, 142, 173};
    for (int i = 0; i < 3; ++i) {
        attributeFields[i] =
            MakeNumberField(this, fieldPlaces[i][0], fieldPlaces[i][1], 27, 12, start[i]);
        thumbs[i] = MakeSliderThumb(this, 59, thumbRows[i], 149);
        // With a minimum of 10, the value 22 puts the thumb at 12 of 35.
        thumbs[i]->SetPosition(start[i] - kAttributeMin, kAttributeRange);
    }
    for (int i = 0; i < 3; ++i)
        derivedFields[i] = MakeNumberField(this, 222, derivedRows[i], 27, 12, 0);
    // The chosen profession's name shows left of the button that changes it.
    professionField = MakeChoiceField(this, 40, 79, 115, 14, 16, 0, "");
    MakeArtButton(this, 163, 75, 1212, 1213, 1214, &CCharStatGump::ChooseProfession);
    MakeArtButton(this, 62, 208, 1218, 1219, 1220, &CCharStatGump::Cancel);
    MakeArtButton(this, 286, 208, 1215, 1216, 1217, &CCharStatGump::Next);
    pictures[0] = MakeSidePicture(1211, 512, 121);
    // The bound 5 must match the number of entries in kStartProfessions, and each id there needs a
    // preset, because the name is read from the result directly.
    const int id = kStartProfessions[GetGumpHostServices().RandomBelow(5)];
    const ProfessionPreset* preset = FindProfession(id);
    SetChoiceField(professionField, id, preset->name);
    // This fills the attribute fields, thumbs and right column through their pointers, so it has
    // to stay after all of them are made.
    OnControlChanged(professionField);
}

CCharStatGump::~CCharStatGump() {
    CGumpDesktop& desktop = TheGumpDesktop();
    if (desktop.charStatGump == this) desktop.charStatGump = nullptr;
}

// The order is strength, dexterity, intelligence; the create request relies on it.
std::array<int, 3> CCharStatGump::Attributes() const {
    return {attributeFields[0]->number, attributeFields[1]->number, attributeFields[2]->number};
}

// Overwrites whatever the sliders had set. The weights are scaled first, and each result then goes
// to both its field and its thumb, so that 45 stands at 35 of 35 and 10 at 0.
void CCharStatGump::ApplyProfession(const int weights[3], const int skills[3],
                                    const int values[3]) {
    const std::array<int, 3> attributes = ScaleProfessionWeights(weights);
    for (int i = 0; i < 3; ++i) {
        SetNumberField(attributeFields[i], attributes[static_cast<size_t>(i)]);
        thumbs[i]->SetPosition(attributes[static_cast<size_t>(i)] - kAttributeMin, kAttributeRange);
    }
    // The skill screen may not exist yet, for instance while this screen is being constructed; the
    // attributes are applied all the same.
    if (auto* skillScreen = static_cast<CInitSkillGump*>(TheGumpDesktop().initialSkillGump))
        skillScreen->SetSkills(skills, values);
    UpdateDerived();
}

void CCharStatGump::UpdateDerived() {
    const std::array<int, 3> a = Attributes();
    // The right column repeats the attributes in the sliders' order.
    for (int i = 0; i < 3; ++i)
        SetNumberField(derivedFields[i], a[static_cast<size_t>(i)]);
}

void CCharStatGump::OnControlChanged(CGump* control) {
    if (control != professionField) return;
    const ProfessionPreset* preset = FindProfession(professionField->number);
    // An id without a preset leaves attributes and skills as they were.
    if (preset == nullptr) return;
    ApplyProfession(preset->weights, preset->skills, preset->values);
}

// Thumb i belongs to attributeFields[i], a pairing that OnSliderMoved depends on.
std::vector<CThumbGump*> CCharStatGump::Sliders() const {
    return {thumbs[0], thumbs[1], thumbs[2]};
}

// Turns the position back into a value and lets BalanceAttributes adjust a copy of the three
// attributes before the fields are written. Position 50 of 100 gives 50 * 35 / 100 = 17, plus 10
// is 27.
void CCharStatGump::OnSliderMoved(int position, int range, CGump* thumb) {
    const int moved = SliderIndex(thumb);
    // A negative index means the thumb is not one of these three; the range test prevents a
    // division by zero.
    if (moved < 0 || range <= 0) return;
    std::array<int, 3> a = Attributes();
    const int value = position * kAttributeRange / range + kAttributeMin;
    const bool othersChanged = BalanceAttributes(a, moved, value);
    for (int i = 0; i < 3; ++i) {
        // When the balance left the other two alone, their fields and thumbs need no update.
        if (i != moved && !othersChanged) continue;
        SetNumberField(attributeFields[i], a[static_cast<size_t>(i)]);
        // The moved thumb stays under the pointer.
        if (i != moved)
            thumbs[i]->SetPosition(a[static_cast<size_t>(i)] - kAttributeMin, kAttributeRange);
    }
    UpdateDerived();
}

void CCharStatGump::ChooseProfession(CGump*) {
    CCharStatGump* screen = Screen();
    if (screen == nullptr) return;
    screen->ShowPictures(false);
    std::vector<std::pair<int, std::string>> items;
    for (const ProfessionPreset& p : ProfessionPresets())
        items.emplace_back(p.id, p.name);
    OpenFieldChooser(screen, screen->professionField, 1226, items);
}

void CCharStatGump::Next(CGump*) {
    CCharStatGump* screen = Screen();
    if (screen == nullptr) return;
    const std::string& name = screen->nameField->Text();
    const char* refusal = nullptr;
    // The length test comes first so that a single letter gets the more exact message: "A" is too
    // short, while "Al" goes on to the name check.
    if (name.size() <= 1)
        refusal = "Your character name is too short.";
    else if (IsUnacceptableName(name))
        refusal = "Unacceptable name.";
    if (refusal != nullptr) {
        // The screen hides itself while the notice is up and is passed along with it; nothing is
        // stored or reported for a refused name.
        screen->visible = false;
        ShowFrontEndNotice(refusal, screen, 1, false);
        return;
    }
    if (LoginScreenActions* actions = TheLoginScreenActions()) {
        actions->State().playerName = name;
        actions->State().playerPassword = screen->passwordField->Text();
    }
    // The screen's fields are still read after this call, so handling kNext must hide the screen,
    // not delete it.
    screen->Report(ScreenOutcome::kNext);
    // Keys typed on the next screens must not edit or cancel this hidden one.
    CGumpDesktop& desktop = TheGumpDesktop();
    if (desktop.keyboardFocus == screen->nameField ||
        desktop.keyboardFocus == screen->passwordField)
        desktop.ClearKeyboardFocus();
}

void CCharStatGump::Cancel(CGump*) {
    // Nothing may touch the screen after this report, since handling a cancel closes the creation
    // screens.
    if (CCharStatGump* screen = Screen()) screen->Report(ScreenOutcome::kCancel);
}

void CCharStatGump::OnFieldTab() {
    // The number fields are left out because their values come from the sliders and the
    // profession.
    MoveFocusInCycle({nameField, passwordField});
}
