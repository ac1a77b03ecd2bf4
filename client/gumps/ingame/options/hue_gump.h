#pragma once
// The hue picker: a grid of 10 rows by 20 columns of swatches, each showing one of five hues
// chosen by the shade slider (swatch (row r, column c) at shade s is hue 2 + s + 5c + 100r,
// so hues 2..1001), a preview and an OK button. A press in the grid picks the swatch's hue; the
// slider and its two arrows move the shade, and the picked hue with it.
//
// Two uses. The options window opens a picker for its speech or emote sample colour: the
// preview is the sample text written in the picked hue, OK hands the hue back and a right
// click closes it with nothing written. A server's request (0x95) opens one centred on the
// screen at hue 3, previewing the object's art in the hue; OK answers the server with the
// serial, the request's value and the hue, and right clicks and Escape leave it open, so the
// server is always answered.
#include <functional>
#include <string>

#include "client/gumps/framework/desktop/gump.h"

class CThumbGump;

class CHueGump : public CGump {
public:
    static constexpr GumpKind kKind = GumpKind::kHue;
    GumpKind Kind() const override { return kKind; }

    enum class Role { kServer, kSpeech, kEmote };

    static constexpr int kBackgroundArt = 2310;
    static constexpr int kGridLeft = 34;
    static constexpr int kGridTop = 34;
    static constexpr int kSwatch = 8;
    static constexpr int kColumns = 20;
    static constexpr int kRows = 10;
    static constexpr int kShades = 5;
    // The small label font: the sample's words fit the 54 pixels beside the grid whole.
    static constexpr int kSampleFont = 2;

    // A picker for a sample text of the options window, at (x, y), starting at `hue`.
    CHueGump(int x, int y, Role role, const std::string& sampleText, u16 hue);
    // A picker for the server's request about `serial` (a graphic to preview); centred.
    CHueGump(u32 serial, u16 value, u16 graphic);

    // The hue a point of the grid picks at the present shade; 0 outside the grid.
    int HueAt(int x, int y) const;
    // Repaints the grid, the mark of the picked hue and the preview.
    void Redraw();
    void ShadeDown();
    void ShadeUp();
    // OK: the hue goes to its taker and the picker closes.
    void Accept();

    void OnLeftDown(int x, int y) override;
    void OnDrag(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    void OnSliderMoved(int position, int range, CGump* slider) override;
    bool ClosesOnEscape() override { return role != Role::kServer; }

    Role role = Role::kServer;
    u16 hue = 0;
    int shade = 0;
    u16 requestValue = 0;
    u16 graphic = 0;
    std::string sampleText;
    // Called with the hue when OK closes a sample picker.
    std::function<void(u16)> onAccept;
    CThumbGump* thumb = nullptr;

private:
    void Build();
    void DrawPreview();
    bool pressedInGrid_ = false;
    bool movingWindow_ = false;
};

// The open picker of a role at the top level, or null.
CHueGump* FindHuePicker(CHueGump::Role role);
