#pragma once
// The layout language of server-made gumps, read into a tree of elements: commands in braces,
// a command name (any case) and decimal numbers. "page" and "group" set where later elements
// go; "nodispose", "nomove" and "noclose" take the window's freedoms away; the element commands
// make pictures, panels, texts, buttons, check boxes, radio buttons and text entries.
//
// The reading is bounded for whatever the server sends: text outside braces is skipped, an
// unknown command is ignored, a command longer than 2047 characters or with a name longer
// than 1023 is skipped, a missing number reads 0, a text line the packet does not hold reads
// empty, positions and sizes are held inside the screen, and groups nest at most 32 deep (a
// deeper group is not made, nor anything declared in it).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

struct GenericElement {
    enum Kind : int {
        kGroup = 0,
        kGumpPicture = 1,
        kTilePicture = 2,
        kPanel = 3,
        kText = 4,
        kButton = 5,
        kCheckBox = 6,
        kRadio = 7,
        kTextEntry = 8,
    };
    // Button flags: the button replies and closes; the button switches the page.
    enum Flag : int { kReplies = 1, kSwitchesPage = 2 };
    static constexpr size_t kEntryLimit = 239;

    int kind = kGroup;
    int page = 0;       // 0: on every page
    int groupPage = 1;  // a group's page shown among its children
    int groupId = 0;    // a group's own id; the group another element was declared in
    int x = 0, y = 0, width = 0, height = 0;
    int art = 0, secondArt = 0;  // gump art, tile id or hue by kind; the pressed or ticked art
    int flags = 0;
    int value = 0;  // button, switch or entry id
    int extra = 0;  // a button's page; a switch's initial state
    int state = 0;  // pressed, ticked, editing
    std::u16string text;
    GenericElement* parent = nullptr;
    std::vector<std::unique_ptr<GenericElement>> children;

    bool IsSwitch() const { return kind == kCheckBox || kind == kRadio; }
};

// The sizes the reading gives elements: a gump art's, a static tile's (by tile id) and a
// text's as drawn. Each answers 0 x 0 for what it does not know.
struct GenericLayoutMeasures {
    std::function<void(int art, int& width, int& height)> gumpArt;
    std::function<void(int tile, int& width, int& height)> tileArt;
    std::function<void(const std::u16string& text, int& width, int& height)> text;
};

struct GenericLayout {
    static constexpr size_t kCommandLimit = 2047;
    static constexpr size_t kNameLimit = 1023;
    static constexpr int kGroupDepthLimit = 32;

    bool movable = true;
    bool disposable = true;
    bool closable = true;
    std::vector<std::unique_ptr<GenericElement>> elements;  // the top level, in layout order
};

// Reads a layout with the packet's text lines.
GenericLayout ParseGenericLayout(const std::string& layout,
                                 const std::vector<std::u16string>& lines,
                                 const GenericLayoutMeasures& measures);

// The ticked switches' ids and the entries, in reply order: the top-level elements in order,
// each after its own subtree.
struct GenericReply {
    std::vector<u32> switches;
    std::vector<std::pair<u16, std::u16string>> entries;  // texts cut to 239 characters
};
GenericReply CollectGenericReply(const GenericLayout& layout);
