#include "client/app/hooks/shell_object_windows.h"

#include <gtest/gtest.h>

#include "client/gumps/framework/desktop/gump_desktop.h"
#include "tests/doubles/client/link_report_capture.h"

namespace {

// Every window request the object handlers make, once.
void AskForEveryWindow(ObjectWindowHooks& w) {
    const u16 values[6] = {1, 2, 3, 4, 5, 6};
    w.OpenGump(0x40000001, 60, true);
    w.CloseRadar();
    w.RefreshContainerWindow(0x40000001);
    w.OpenSpellbook(0x40000001);
    w.CloseShopWindows(0x20, false);
    w.ClearShopLists(0x20);
    w.OpenSellWindow(0x20, {});
    w.OpenTradeWindow(0x20, 0x40000002, 0x40000003, "Ann");
    w.CloseTradeWindow(0x40000002);
    w.SetTradeChecks(0x40000002, true, false);
    w.OpenPictureMenu(ServerMenu{});
    w.OpenTextMenu(ServerMenu{});
    w.OpenHuePicker(0x40000001, 0, 0);
    w.OpenTextQuery(TextQuery{});
    w.OpenServerGump(ServerGumpRequest{});
    w.OpenCourseMap(0x40000004, 5021, values);
    w.CourseMapOpen(0x40000004);
    w.RedrawCoursePins(0x40000004);
    w.SetCourseEditMode(0x40000004, true);
    w.RaisePaperdoll(0x20);
    w.OpenPaperdoll(0x20, false, "Ann", 0);
    w.SignWindowOpen(0x40000005);
    w.OpenSign(0x40000005, 0, "Inn", "Rooms");
    w.FillNameField("Ann");
    w.ShowTargetCursor(true);
    w.ShowTargetCursor(false);
    w.IsIgnored(0x20);
}

// Every window kind the object handlers ask for opens in the running client, and none of them
// reports anything on the link.
TEST(ShellObjectWindows, OpensEveryWindowKindAndReportsNothing) {
    TheGumpDesktop().DeleteAllGumps();  // what earlier tests left
    LinkReportCapture reports;
    ShellObjectWindows windows;
    AskForEveryWindow(windows);
    EXPECT_TRUE(reports.Lines().empty());
    AskForEveryWindow(windows);
    EXPECT_TRUE(reports.Lines().empty());
    // The windows opened: the two rounds' signs (the handler asks before opening), menus,
    // hue pickers, queries and server gumps; one sell window with its bill (the second round
    // closes the first's), no trade window (each round closes the one it opened), and one spellbook and
    // course map (the second round redraws them).
    int signs = 0;
    std::vector<GumpKind> others;
    for (const CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling) {
        if (!g->IsKind(GumpKind::kSign)) {
            others.push_back(g->Kind());
            continue;
        }
        ++signs;
        EXPECT_EQ(g->object, 0x40000005u);
    }
    EXPECT_EQ(signs, 2);
    // The second round's text query waits for its answer: the windows opened after it stand
    // behind it.
    const std::vector<GumpKind> expected = {
        GumpKind::kStringQuery, GumpKind::kCourse,       GumpKind::kGeneric,   GumpKind::kHue,
        GumpKind::kStringPicker, GumpKind::kObjPicker,   GumpKind::kStringQuery, GumpKind::kShop,
        GumpKind::kBill,        GumpKind::kGeneric,      GumpKind::kHue,       GumpKind::kStringPicker,
        GumpKind::kObjPicker,   GumpKind::kSpellbook};
    EXPECT_EQ(others, expected);
    EXPECT_TRUE(windows.SignWindowOpen(0x40000005));
    EXPECT_FALSE(windows.SignWindowOpen(0x40000006));
    TheGumpDesktop().DeleteAllGumps();
}

}  // namespace
