#pragma once
// The running client's answers to the object handlers' window requests, one for every
// kind: the gump desktop opens and raises the windows of objects and art ids, opens signs and
// closes the radar; a container window or a spellbook shows a new contents list; spellbooks,
// server-made gumps and course maps open; the client application shows the target cursor and
// keeps the ignore list; paperdolls open and rise for the paperdoll packet; vendors' shop
// windows close, clear and open for selling; the trade window opens, closes and takes the
// accept states; server menus and text queries open their windows; the server's hue request
// opens the hue picker; a picked mobile's name fills the field that asked.
#include "client/net/object_window_hooks.h"

class ShellObjectWindows : public ObjectWindowHooks {
public:
    void OpenGump(u32 object, int gumpId, bool container) override;
    void CloseRadar() override;
    bool RefreshContainerWindow(u32 container) override;
    void OpenSpellbook(u32 book) override;
    void OpenServerGump(const ServerGumpRequest& request) override;
    void OpenCourseMap(u32 mapItem, u16 gumpId, const u16 values[6]) override;
    bool CourseMapOpen(u32 mapItem) override;
    void RedrawCoursePins(u32 mapItem) override;
    void SetCourseEditMode(u32 mapItem, bool on) override;
    bool SignWindowOpen(u32 object) override;
    void OpenSign(u32 object, u16 art, const std::string& title, const std::string& text) override;
    void ShowTargetCursor(bool on) override;
    bool IsIgnored(u32 serial) override;
    bool RaisePaperdoll(u32 mobile) override;
    void OpenPaperdoll(u32 mobile, bool player, const std::string& text, u8 flag) override;
    void CloseShopWindows(u32 vendor, bool all) override;
    // The server's word on an order: the lists empty and the windows are editable again.
    void ClearShopLists(u32 vendor) override;
    void OpenSellWindow(u32 vendor, const std::vector<SellOffer>& offers) override;
    void OpenTradeWindow(u32 partner, u32 ownBox, u32 partnerBox, const std::string& name) override;
    void CloseTradeWindow(u32 box) override;
    void SetTradeChecks(u32 box, bool first, bool second) override;
    void OpenPictureMenu(const ServerMenu& menu) override;
    void OpenTextMenu(const ServerMenu& menu) override;
    void OpenTextQuery(const TextQuery& query) override;
    void OpenHuePicker(u32 serial, u16 value, u16 graphic) override;
    void FillNameField(const std::string& name) override;
};
