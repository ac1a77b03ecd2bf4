/*
 * Runs a full-screen slide show whose single frame is overwritten by each picture. The buttons
 * call static functions that step through the slide table and load the first readable picture in
 * that direction. Leaving at either end is reported as an outcome, and the screen flow then closes
 * the show and enters the next screen. Pictures of chosen skills are looked up when their slide is
 * loaded, so the skill screen must still be on the desktop by then.
 */
#include "client/gumps/frontend/creation/tutorial_gump.h"

#include <cstdio>

#include "client/data/pictures/pixel_format.h"
#include "client/data/pictures/tga_image.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/frontend/creation/init_skill_gump.h"
#include "platform/bounded_file_read.h"

// The first entry is also the file TutorialSlidesPresent looks for.
const char* const kTutorialSlides[kTutorialSlideCount] = {"tutorial\\1gen.tga",
                                                          "tutorial\\2gen.tga",
                                                          "tutorial\\3gen.tga",
                                                          "tutorial\\4gen.tga",
                                                          "tutorial\\5gen.tga",
                                                          "tutorial\\6gen.tga",
                                                          "1",
                                                          "2",
                                                          "3",
                                                          ""};

namespace {

CTutorialGump* Show(CGump* gump) {
    return static_cast<CTutorialGump*>(gump);
}

}  // namespace

std::string CTutorialGump::SlideFile(int index) {
    if (index < 0 || index >= kTutorialSlideCount) return "";
    const std::string entry = kTutorialSlides[index];
    if (entry.size() != 1) return entry;
    // The picture of a chosen skill: "1" field 1, "2" field 2, anything else field 3.
    const int field = entry == "1" ? 0 : entry == "2" ? 1 : 2;
    // The flow only hides the skill screen on the way here, so its choices can still be read.
    // Without that screen, skill 0 is used.
    const auto* skills = static_cast<CInitSkillGump*>(TheGumpDesktop().initialSkillGump);
    const int skill = skills != nullptr ? skills->Skills()[static_cast<size_t>(field)] : 0;
    char name[40];
    // Skills count from 0 and files from 1: skill 26 is tutorial\skill27.tga, skill 0 is
    // tutorial\skill01.tga.
    std::snprintf(name, sizeof name, "tutorial\\skill%02d.tga", skill + 1);
    return name;
}

bool TutorialSlidesPresent() {
    return platform::CheckRegularFile(GetGumpHostServices().MakeCDPath(kTutorialSlides[0])).Read();
}

CTutorialGump::CTutorialGump(int index)
    : COutcomeScreen(0, 0, nullptr, 0, 1, kScreenWidth, kScreenHeight) {
    kindLabel = "tutorial gump";
    pitch = width;
    // The frame must exist before LoadSlide, which writes into Frame(0).
    Bitmap16& frame = MakeFrame(0);
    u16 grey = RgbToPixel16(8, 8, 8);
    if (Use565()) grey = Convert555To565(grey);
    // The result of the first load is not checked, so the fill gives the frame defined pixels even
    // if no picture can be read.
    std::fill(frame.Pixels(), frame.Pixels() + static_cast<size_t>(width) * height, grey);
    slide = index;
    LoadSlide(slide);
    struct Area {
        int left, top, right, bottom;
        void (*callback)(CGump*);
    };
    for (const Area& a : {Area{590, 405, 633, 439, &CTutorialGump::Next},
                          Area{538, 405, 581, 439, &CTutorialGump::Previous},
                          Area{539, 446, 632, 470, &CTutorialGump::Finish}}) {
        Add<CButtonGump>(a.left, a.top, a.right, a.bottom, this, CButtonGump::kPush, 0, a.callback,
                         0);
    }
}

bool CTutorialGump::LoadSlide(int index) {
    const std::string file = SlideFile(index);
    if (file.empty()) return false;
    Bitmap16& frame = *Frame(0);
    if (LoadTgaImage(GetGumpHostServices().MakeCDPath(file), frame.Pixels(), width, height) == 0)
        return false;
    // The loaded pixels are 555. They are converted in place once per load; a second pass over the
    // same pixels would spoil the colours.
    if (Use565())
        for (u16* p = frame.Pixels(); p != frame.Pixels() + static_cast<size_t>(width) * height;
             ++p)
            *p = Convert555To565(*p);
    return true;
}

void CTutorialGump::Next(CGump* gump) {
    CTutorialGump* show = Show(gump);
    // Pictures that cannot be read are passed over; the empty entry ends the show.
    while (++show->slide < kTutorialSlideCount && kTutorialSlides[show->slide][0] != 0) {
        if (show->LoadSlide(show->slide)) return;
    }
    // The flow closes the show while the outcome is being reported, so nothing may use it after
    // this call.
    Finish(show);
}

void CTutorialGump::Previous(CGump* gump) {
    CTutorialGump* show = Show(gump);
    // From slide 2 with slide 1 unreadable, slide 0 is tried next. On slide 0, or when no earlier
    // picture loads, the show goes back.
    while (show->slide >= 1) {
        if (show->LoadSlide(--show->slide)) return;
    }
    show->Report(ScreenOutcome::kBack);
}

void CTutorialGump::Finish(CGump* gump) {
    Show(gump)->Report(ScreenOutcome::kFinish);
}

bool CTutorialGump::ContainsPoint(int px, int py) {
    // The whole rectangle counts as a hit, whatever the picture shows there.
    return px >= 0 && py >= 0 && px < width && py < height;
}

void CTutorialGump::OnLeftDown(int, int) {
    BringToFront(false);
    pressed = true;
}

void CTutorialGump::OnLeftUp(int, int) {
    pressed = false;
    ReleaseCapture();
}

void CTutorialGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}
