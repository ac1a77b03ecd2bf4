#pragma once
// A server menu of texts: the title, one radio button and text per entry, Cancel and
// Continue. It is the desktop's modal window while it exists and cannot be moved. A choice
// cannot be cleared, only moved to another entry; Continue without one is refused with a
// notice. However it closes, the menu is answered once (entry 0 for Cancel, a right click
// or Escape).
#include <vector>

#include "client/gumps/framework/desktop/gump.h"
#include "client/net/object_window_hooks.h"

class CToggleControlGump;

class CStringPickerGump : public CGump {
public:
    static constexpr GumpKind kKind = GumpKind::kStringPicker;
    GumpKind Kind() const override { return kKind; }

    static constexpr int kPanelArt = 5100;
    static constexpr int kWidth = 400;

    explicit CStringPickerGump(const ServerMenu& menu);
    ~CStringPickerGump() override;

    void Continue();
    void Cancel();
    const std::vector<CToggleControlGump*>& Radios() const { return radios_; }

    bool ContainsPoint(int x, int y) override;
    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    // The modal slot comes back once a notice shown over the window has gone.
    void Tick() override;
    void OnControlChanged(CGump* control) override;

private:
    void Answer(u16 entry, u16 value);

    u32 serial_ = 0;
    u16 menuId_ = 0;
    std::vector<u16> values_;
    std::vector<CToggleControlGump*> radios_;
    bool answered_ = false;
};
