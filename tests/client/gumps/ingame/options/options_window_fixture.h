#pragma once
// The options window's tests: the gump desktop on the demo's built gump art (so the window's
// pages, lists and fields have their real sizes), the fixture font, a link on private queues
// for the character lists, and the recording options services (a test double) in place of the
// shell's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/ingame/options/client_cfg_gump.h"
#include "client/gumps/ingame/options/options_services.h"
#include "client/net/link/client_link.h"
#include "tests/client/gumps/framework/gump_fixture.h"
#include "tests/client/net/link_fixture.h"
#include "tests/doubles/client/recording_options_services.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"

class OptionsWindowTest : public GumpDesktopTest {
protected:
    void SetUp() override {
        GumpDesktopTest::SetUp();
        net.link.OpenLocalConnection();
        SetTheClientLink(&net.link);
        net.ClientSent();
    }
    void TearDown() override {
        GumpDesktopTest::TearDown();
        SetTheClientLink(nullptr);
    }

    static CClientCfgGump* Open() {
        return TheGumpDesktop().Open<CClientCfgGump>(CClientCfgGump::kX, CClientCfgGump::kY);
    }
    // Types the text into the field as the keyboard would.
    static void Type(CInputControlGump* field, const std::string& text) {
        TheGumpDesktop().SetKeyboardFocus(field);
        for (char c : text)
            TheGumpDesktop().TypedCharacter(static_cast<u8>(c));
    }
    // The screen point of a child's local point.
    static void ScreenOf(const CGump* g, int& sx, int& sy) {
        sx = 0;
        sy = 0;
        g->LocalToScreen(sx, sy);
    }

    BuiltGumpArt built;
    RecordingOptionsServices services;
    LinkFixture net;
};
