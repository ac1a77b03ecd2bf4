#pragma once
// A map of the world shown as a window with the map's course: numbered pins joined by lines.
// The server opens it (0x90) with the world rectangle and picture size; for the world map art
// the picture is painted from the land picture of the whole world, for other art the art
// itself is the map. The pins live in the map item; while the server lets the owner edit, a
// click adds a pin (in the middle of the segment next to the click, or at the end), a pin is
// pulled to a new place or off the window to remove it, and a button clears the course. Every
// change goes to the server as a pin request (0x56) and is made here at once; the server's
// echo keeps both in step.
#include <string>
#include <vector>

#include "client/gumps/framework/desktop/click_state.h"
#include "client/gumps/framework/desktop/gump.h"

class CButtonGump;
class CClientMapItem;

class CCourseGump : public CGump {
public:
    static constexpr GumpKind kKind = GumpKind::kCourse;
    GumpKind Kind() const override { return kKind; }

    static constexpr int kWorldMapArt = 5021;
    static constexpr int kPinArt = 5020;
    static constexpr int kClearArt = 5018;
    static constexpr int kEditOffArt = 5016, kEditOnArt = 5017;
    static constexpr int kPanelArt = 5170;
    static constexpr int kPictureX = 24, kPictureY = 31;
    static constexpr int kMostPins = 50;
    static constexpr u8 kAppend = 1, kInsert = 2, kMove = 3, kRemove = 4, kClear = 5,
                        kToggleEditing = 6;

    // The window of a map item showing the world rectangle (x1, y1)-(x2, y2) as a picture of
    // pictureWidth x pictureHeight (held so that the window fits the screen).
    CCourseGump(int x, int y, int art, u32 mapItem, int x1, int y1, int x2, int y2,
                int pictureWidth, int pictureHeight);
    ~CCourseGump() override;

    // Repaints the map, the course and the markers.
    void DrawMap();
    // The server's answer to an editing request.
    void SetEditing(bool on);
    bool Editing() const { return editing_; }
    // The buttons' operations: ask the server to switch editing; clear the whole course.
    void RequestEditing();
    void ClearCourse();
    // The single click while editing: a pin in the middle of the nearest segment, or at the end.
    void AddPinAt(int x, int y);
    // The segment (its first pin's index from 0) within 10 pixels of a point, or -1; `hover`
    // also asks for the point inside the segment's box grown by 9 pixels.
    int SegmentNear(int x, int y, bool hover) const;
    // The last pin whose picture holds the point (index from 0), or -1.
    int PinAt(int x, int y) const;
    bool InsertMarkerShown() const { return markerShown_; }

    void Draw(const ClipRect& clip) override;
    bool ContainsPoint(int x, int y) override;
    bool IsTransparent() override { return true; }
    bool ClosesOnEscape() override { return true; }
    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    void OnDrag(int x, int y) override;
    void OnHover() override;

private:
    struct Neighbour {
        int x, y, number;
    };
    CClientMapItem* Map() const;
    std::vector<std::pair<int, int>> Pins() const;
    void PaintWorldPicture(Bitmap16& frame);
    void DrawPin(Bitmap16& frame, int x, int y, int number);
    void BeginPinDrag(int x, int y);
    void DrawRubberBand(int x, int y);
    void EraseRubberBand();
    void SendPin(u8 action, int index, int x, int y);
    bool InsideFrame(int x, int y) const;

    int x1_, y1_, x2_, y2_, pictureWidth_, pictureHeight_;
    int mapArt_;
    bool editing_ = false;
    bool buttonHeld_ = false;
    bool moved_ = false;
    ClickState click_;
    int pressX_ = 0, pressY_ = 0;
    // The pin under the press (index from 0), and once pulled, the pin being dragged.
    int pressedPin_ = -1;
    bool draggingPin_ = false;
    int draggedIndex_ = -1;
    std::vector<Neighbour> neighbours_;
    bool segmentHidden_ = false;
    bool rubberBand_ = false;
    int bandX_ = 0, bandY_ = 0;
    bool markerShown_ = false;
    int markerX_ = 0, markerY_ = 0;
    Bitmap16 backup_;
    // The world's land picture, read when the window opens (empty: no land shows).
    std::string landFile_;
    CButtonGump* clearButton_ = nullptr;
    CButtonGump* editToggle_ = nullptr;
};

// The open course window of a map item, or null.
CCourseGump* FindCourseGump(u32 mapItem);
