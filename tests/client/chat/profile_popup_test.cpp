// The profile window (own and another's) and the text pop-up, made as their handlers make them.
#include <gtest/gtest.h>

#include "client/chat/profile_gump.h"
#include "client/chat/text_popup_window.h"
#include "tests/client/chat/chat_fixture.h"

namespace {

using ProfilePopupTest = ChatTest;

// Opens the window for the fixed id 0x1234 and takes whatever then stands at the head of the
// desktop as the new profile. Only ChatKitWindow is checked before the cast to ProfileGump, so the
// opened window must be the head when this returns.
ProfileGump* OpenProfile(const std::u16string& title, const std::u16string& body, bool own) {
    OpenProfileWindow(0x1234, title, body, own);
    return TheGumpDesktop().head->As<ChatKitWindow>() != nullptr
               ? static_cast<ProfileGump*>(TheGumpDesktop().head)
               : nullptr;
}

TEST_F(ProfilePopupTest, AnotherCharactersEmptyProfileSaysSoAndTakesNoKeys) {
    ProfileGump* p = OpenProfile(u"Knight of the road", u"", false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->x, 170);
    EXPECT_EQ(p->y, 140);
    EXPECT_EQ(LinesOf(p->bodyBox), std::vector<std::u16string>{u"No profile available."});
    // In an own profile this click gives the window the keyboard focus; here nothing may take it.
    // The key is then handed straight to the window, so the text stays unchanged because the
    // window drops the key, not because the focus is missing.
    ClickOn(p->bodyBox, 20, 5);
    EXPECT_EQ(TheGumpDesktop().keyboardFocus, nullptr);
    p->OnKey(u'x');
    EXPECT_EQ(p->bodyBox->GetText(), u"No profile available.");
}

TEST_F(ProfilePopupTest, AnEmptyTitleLeavesOneScrollBarOverTheWholeHeight) {
    const ChatKitMetrics m = ChatKitMetrics::Read();
    ProfileGump* titled = OpenProfile(u"Title", u"Body", false);
    ASSERT_NE(titled->titleBox, nullptr);
    // With a title, its scroll bar gets half the window less two frame bars. Without one, the
    // body's bar starts below the top frame bar and takes the full height less two.
    EXPECT_EQ(titled->titleBar->height, ProfileGump::kHeight / 2 - 2 * m.barHeight);
    ProfileGump* plain = OpenProfile(u"", u"Body", false);
    EXPECT_EQ(plain->titleBox, nullptr);
    EXPECT_EQ(plain->titleBar, nullptr);
    EXPECT_EQ(plain->bodyBar->y, m.barHeight);
    EXPECT_EQ(plain->bodyBar->height, ProfileGump::kHeight - 2 * m.barHeight);
    EXPECT_EQ(plain->bodyBox->height, plain->bodyBar->height);
}

TEST_F(ProfilePopupTest, EnterInTheOwnProfileSendsTheWholeTextAndCloses) {
    ProfileGump* p = OpenProfile(u"", u"Hi", true);
    ClickOn(p->bodyBox, 20, 5);
    ASSERT_EQ(TheGumpDesktop().keyboardFocus, p);
    EXPECT_EQ(p->bodyBox->caret, 2);
    // The click put the caret at 2, behind "Hi", so "!" is appended before the return submits.
    // Submitting closes the window, so p is not used again until it is reassigned.
    Type(u"!\r");
    EXPECT_EQ(TheGumpDesktop().TopLevelCount(), 0);
    const std::vector<SentChatPacket> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The packet is big-endian: 0xB8, the total length 0x0012 (18 bytes), then 0x1234 as four
    // bytes after the 01. 0x0003 counts the UTF-16 units of "Hi!", which follow without a
    // terminator.
    EXPECT_EQ(sent[0].bytes, (Bytes{0xB8, 0x00, 0x12, 0x01, 0x00, 0x00, 0x12, 0x34, 0x00, 0x01,
                                    0x00, 0x03, 0x00, 0x48, 0x00, 0x69, 0x00, 0x21}));
    // An own empty profile is an empty, editable line; a right click sends nothing.
    p = OpenProfile(u"", u"", true);
    EXPECT_EQ(LinesOf(p->bodyBox), std::vector<std::u16string>{u""});
    RightClick(p->x + 20, p->y + 20);
    EXPECT_EQ(TheGumpDesktop().TopLevelCount(), 0);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ProfilePopupTest, ThePopUpShowsItsTextFromTheTopAndScrolls) {
    std::u16string text;
    for (int i = 0; i < 40; ++i)
        text += u"many words ";
    OpenTextPopupWindow(100, 50, 160, 100, text);
    auto* popup = static_cast<TextPopupWindow*>(TheGumpDesktop().head);
    EXPECT_EQ(popup->box->scrollPosition, 0);
    ASSERT_GT(popup->box->scrollRange, 0);
    popup->OnScrollStep(1, popup->scrollBar);
    EXPECT_EQ(popup->box->scrollPosition, 18);
    // Position 10 of range 10 is the end of the thumb's way, so it maps to the end of the box's
    // own range, whatever that is in pixels.
    popup->OnScrollBarMoved(10, 10, popup->scrollBar);
    EXPECT_EQ(popup->box->scrollPosition, popup->box->scrollRange);
    // It cannot be dragged; a right click closes it.
    TheCursorManager().OnLeftDown(110, 60);
    // The pointer moves by (40, 30) with the button held, and the hover tick gives a drag its
    // chance to act before the release.
    TheCursorManager().MoveTo(150, 90);
    TheCursorManager().TickHover();
    TheCursorManager().OnLeftUp(150, 90);
    EXPECT_EQ(popup->x, 100);
    RightClick(110, 60);
    EXPECT_EQ(TheGumpDesktop().TopLevelCount(), 0);

    // No text: an empty framed window. A text past 1023 units is cut.
    OpenTextPopupWindow(0, 0, 160, 100, u"");
    EXPECT_EQ(static_cast<TextPopupWindow*>(TheGumpDesktop().head)->box->GetText(), u"");
    OpenTextPopupWindow(0, 0, 160, 100, std::u16string(3000, u'a'));
    EXPECT_EQ(static_cast<TextPopupWindow*>(TheGumpDesktop().head)->box->GetText().size(), 1023u);
}

}  // namespace
