/*
 * Turns window requests into text lines and answers the handlers' questions from sets of serials.
 * Some open calls add their serial to a set, so a later query for the same object takes the
 * already-open branch; the others only record, and the test fills the set itself. Requests with
 * larger contents also keep the latest copy in a public field, because their line holds just a
 * summary.
 */
#pragma once
// A recording stand-in for the windows of objects: every window request is one line in
// `calls` (serials in hex); the double keeps which windows are open, so the handlers'
// find-or-open branches can be driven. A fresh one is every test's default (nothing open,
// nobody ignored).
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "client/net/object_window_hooks.h"

// Pads to eight upper-case digits, so 0x1234 gives "00001234"; with the terminator that fits well
// inside the 16 bytes.
inline std::string Hex8(u32 v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

class RecordingObjectWindows : public ObjectWindowHooks {
public:
    void OpenGump(u32 object, int gumpId, bool container) override {
        // Records only: a container opened here is not added to openContainers, so
        // RefreshContainerWindow goes on answering false for it unless the test inserts the
        // serial.
        Record("OpenGump " + Hex8(object) + " " + std::to_string(gumpId) +
               (container ? " container" : " plain"));
    }
    void CloseRadar() override { Record("CloseRadar"); }
    bool RefreshContainerWindow(u32 container) override {
        Record("RefreshContainerWindow " + Hex8(container));
        // The request is recorded whether or not the window is open; only the answer differs.
        return openContainers.count(container) != 0;
    }
    void OpenSpellbook(u32 book) override {
        Record("OpenSpellbook " + Hex8(book));
        // A spellbook counts as an open container, so the next RefreshContainerWindow for this
        // book answers true.
        openContainers.insert(book);
    }
    void CloseShopWindows(u32 vendor, bool all) override {
        Record("CloseShopWindows " + Hex8(vendor) + (all ? " all" : " first"));
    }
    void ClearShopLists(u32 vendor) override { Record("ClearShopLists " + Hex8(vendor)); }
    void OpenSellWindow(u32 vendor, const std::vector<SellOffer>& o) override {
        // The line carries just the number of offers; the offers themselves replace those of the
        // previous call.
        Record("OpenSellWindow " + Hex8(vendor) + " " + std::to_string(o.size()));
        offers = o;
    }
    void OpenTradeWindow(u32 partner, u32 own, u32 theirs, const std::string& name) override {
        Record("OpenTradeWindow " + Hex8(partner) + " " + Hex8(own) + " " + Hex8(theirs) + " " +
               name);
    }
    void CloseTradeWindow(u32 box) override { Record("CloseTradeWindow " + Hex8(box)); }
    void SetTradeChecks(u32 box, bool first, bool second) override {
        // The flags print as digits: box 0x10 with true and false gives "SetTradeChecks 00000010 1
        // 0".
        Record("SetTradeChecks " + Hex8(box) + " " + std::to_string(first) + " " +
               std::to_string(second));
    }
    void OpenPictureMenu(const ServerMenu& m) override {
        Record("OpenPictureMenu " + m.title);
        // Shared with OpenTextMenu, so this holds the latest menu of either kind; the line in
        // `calls` tells which.
        menu = m;
    }
    void OpenTextMenu(const ServerMenu& m) override {
        Record("OpenTextMenu " + m.title);
        menu = m;
    }
    void OpenHuePicker(u32 serial, u16 value, u16 graphic) override {
        Record("OpenHuePicker " + Hex8(serial) + " " + std::to_string(value) + " " +
               std::to_string(graphic));
    }
    void OpenTextQuery(const TextQuery& q) override {
        Record("OpenTextQuery " + Hex8(q.serial));
        query = q;
    }
    void OpenServerGump(const ServerGumpRequest& g) override {
        Record("OpenServerGump " + Hex8(g.serial));
        gump = g;
    }
    void OpenCourseMap(u32 map, u16 gumpId, const u16 values[6]) override {
        std::string line = "OpenCourseMap " + Hex8(map) + " " + std::to_string(gumpId);
        // The array parameter is really a pointer, so the caller must supply six readable values.
        for (int i = 0; i < 6; ++i)
            line += " " + std::to_string(values[i]);
        Record(line);
    }
    // OpenCourseMap does not fill this set; a test inserts the map's serial to get true.
    bool CourseMapOpen(u32 map) override { return openCourseMaps.count(map) != 0; }
    void RedrawCoursePins(u32 map) override { Record("RedrawCoursePins " + Hex8(map)); }
    void SetCourseEditMode(u32 map, bool on) override {
        Record("SetCourseEditMode " + Hex8(map) + (on ? " on" : " off"));
    }
    bool RaisePaperdoll(u32 mobile) override {
        const bool open = openPaperdolls.count(mobile) != 0;
        // A failed raise leaves no line, so a handler that falls back to opening shows only
        // "OpenPaperdoll" in `calls`.
        if (open) Record("RaisePaperdoll " + Hex8(mobile));
        return open;
    }
    void OpenPaperdoll(u32 mobile, bool player, const std::string& text, u8 flag) override {
        Record("OpenPaperdoll " + Hex8(mobile) + (player ? " player " : " other ") + text + " " +
               std::to_string(flag));
        // From now on RaisePaperdoll answers true for this mobile.
        openPaperdolls.insert(mobile);
    }
    bool SignWindowOpen(u32 object) override { return openSigns.count(object) != 0; }
    void OpenSign(u32 object, u16 art, const std::string& title, const std::string& text) override {
        Record("OpenSign " + Hex8(object) + " " + std::to_string(art) + " " + title + "|" + text);
        // Makes SignWindowOpen answer true for the object afterwards; that query itself is not
        // recorded.
        openSigns.insert(object);
    }
    void FillNameField(const std::string& name) override { Record("FillNameField " + name); }
    // The recorded word is "TargetCursor", not the method's name, so tests must match that.
    void ShowTargetCursor(bool on) override { Record(on ? "TargetCursor on" : "TargetCursor off"); }
    bool IsIgnored(u32 serial) override { return ignored.count(serial) != 0; }

    std::vector<std::string> calls;
    // No method here erases from these sets, not even the Close calls; a test that needs a window
    // closed again removes the serial itself.
    std::set<u32> openContainers, openCourseMaps, openPaperdolls, openSigns, ignored;
    std::vector<SellOffer> offers;
    ServerMenu menu;
    TextQuery query;
    ServerGumpRequest gump;

private:
    void Record(const std::string& call) { calls.push_back(call); }
};
