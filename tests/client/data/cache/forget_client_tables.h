#pragma once
// The start-up's tables that drawing reads go back to a process that loaded none: the hue
// table as made, the span routines' hues unset and no font, so that a test that loaded the
// install's leaves the next test the colours and letters it would meet alone.
#include "client/data/pictures/pixel_spans.h"
#include "client/data/tables/hue_table.h"
#include "client/data/text/fonts.h"

inline void ForgetClientDataTables() {
    SetBlitHueTable(nullptr, 0, 32);
    TheHueTable() = HueTable();
    GetFontTable().Clear();
}
