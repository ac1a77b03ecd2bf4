#pragma once
// What the handlers of containers, trade, shops, menus, targets and server gumps ask of the
// windows above them: open, find, refresh and close the windows of an object (containers,
// spellbooks, paperdolls, trade, shops, menus, course maps, the hue picker, text prompts,
// generic gumps, signs, the field waiting for a name), the target cursor's look and the
// player's ignore list. The handlers do everything else themselves (the world, the records,
// the packets sent); a window is always named by the serial of its object and found again at
// each use, never kept by pointer.
//
// The shell installs its windows (ShellObjectWindows); tests get a recording double.
#include <string>
#include <vector>

#include "platform/types.h"

// One line of a vendor's offer for the player's items (0x9E).
struct SellOffer {
    u32 serial = 0;
    u16 graphic = 0, hue = 0, amount = 0, price = 0;
    std::string name;
};

// A menu from the server (0x7C): pictures when the first entry has a graphic, else texts.
struct ServerMenu {
    struct Entry {
        u16 graphic = 0, hue = 0;
        std::string text;
    };
    u32 object = 0;
    u16 menuId = 0;
    std::string title;
    std::vector<Entry> entries;
};

// A text prompt from the server (0xAB), its fields in packet order.
struct TextQuery {
    u32 serial = 0;
    u16 id = 0;
    std::string prompt;
    u8 first = 0, second = 0;
    u32 value = 0;
    std::string description;
};

// A server-described gump (0xB0): the layout and its text lines (16-bit characters).
struct ServerGumpRequest {
    u32 serial = 0;
    u32 gumpId = 0;
    s32 x = 0, y = 0;
    std::string layout;
    std::vector<std::u16string> lines;
};

class ObjectWindowHooks {
public:
    virtual ~ObjectWindowHooks() = default;

    // --- the desktop ----------------------------------------------------------------------
    // Opens or raises the window of an object (0 for none) and a gump id; `container` asks
    // for a container window.
    virtual void OpenGump(u32 object, int gumpId, bool container) = 0;
    // Closes the radar window when it is open.
    virtual void CloseRadar() = 0;

    // --- containers and spellbooks ---------------------------------------------------------
    // The open window of a container shows its whole contents again (a spellbook refreshes
    // its pages, a container window redraws its area); false when none is open.
    virtual bool RefreshContainerWindow(u32 container) = 0;
    virtual void OpenSpellbook(u32 book) = 0;

    // --- shops ----------------------------------------------------------------------------
    // Closes the first open shop window of a vendor; `all` closes every one.
    virtual void CloseShopWindows(u32 vendor, bool all) = 0;
    // Empties the shopping lists of a vendor's open shop windows and redraws them.
    virtual void ClearShopLists(u32 vendor) = 0;
    virtual void OpenSellWindow(u32 vendor, const std::vector<SellOffer>& offers) = 0;

    // --- secure trade ---------------------------------------------------------------------
    virtual void OpenTradeWindow(u32 partner, u32 ownBox, u32 partnerBox,
                                 const std::string& name) = 0;
    // The trade window one of whose boxes is `box`: closed, or its two check boxes set.
    virtual void CloseTradeWindow(u32 box) = 0;
    virtual void SetTradeChecks(u32 box, bool first, bool second) = 0;

    // --- menus, prompts and server gumps --------------------------------------------------
    virtual void OpenPictureMenu(const ServerMenu& menu) = 0;
    // A menu of texts; it becomes the current choice window.
    virtual void OpenTextMenu(const ServerMenu& menu) = 0;
    virtual void OpenHuePicker(u32 serial, u16 value, u16 graphic) = 0;
    virtual void OpenTextQuery(const TextQuery& query) = 0;
    virtual void OpenServerGump(const ServerGumpRequest& request) = 0;

    // --- course maps ----------------------------------------------------------------------
    virtual void OpenCourseMap(u32 mapItem, u16 gumpId, const u16 values[6]) = 0;
    virtual bool CourseMapOpen(u32 mapItem) = 0;
    virtual void RedrawCoursePins(u32 mapItem) = 0;
    virtual void SetCourseEditMode(u32 mapItem, bool on) = 0;

    // --- paperdolls -----------------------------------------------------------------------
    // Restores and raises the open paperdoll of a mobile; false when none is open.
    virtual bool RaisePaperdoll(u32 mobile) = 0;
    virtual void OpenPaperdoll(u32 mobile, bool player, const std::string& text, u8 flag) = 0;

    // --- signs ----------------------------------------------------------------------------
    virtual bool SignWindowOpen(u32 object) = 0;
    // A sign window at (100, 100) of a gump art with its two texts; `object` 0 for none.
    virtual void OpenSign(u32 object, u16 art, const std::string& title,
                          const std::string& text) = 0;

    // --- the field waiting for a mobile's name --------------------------------------------
    // The input field that asked for a mobile's name shows the server's answer and is redrawn.
    virtual void FillNameField(const std::string& name) = 0;

    // --- the shell ------------------------------------------------------------------------
    // The pointer takes the target shape (on) or the normal one.
    virtual void ShowTargetCursor(bool on) = 0;
    // Whether the player ignores the mobile of the serial.
    virtual bool IsIgnored(u32 serial) = 0;
};

// The hooks installed (asking with none installed stops the program).
ObjectWindowHooks& TheObjectWindowHooks();
// Installs hooks (the caller keeps them alive; null leaves none); answers the previous ones.
ObjectWindowHooks* SetObjectWindowHooks(ObjectWindowHooks* hooks);
