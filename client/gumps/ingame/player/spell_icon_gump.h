#pragma once
// A spell's icon taken out of a spellbook: a small window that a double click casts the spell
// from (a single click does nothing), dragged anywhere and closed by a right click. The desktop
// file keeps it with its spell.
#include "client/gumps/framework/desktop/click_state.h"
#include "client/gumps/framework/desktop/gump.h"

class CSpellIconGump : public CGump {
public:
    static constexpr GumpKind kKind = GumpKind::kSpellIcon;
    GumpKind Kind() const override { return kKind; }

    static constexpr int kFirstIconArt = 2240;
    static constexpr u8 kCastCommand = 0x56;

    // The icon of spell `spell` (0..63) at (x, y); the caller links it.
    CSpellIconGump(int x, int y, int spell);

    // The icon follows the pointer from a press at its centre (taken out of a book).
    void StartDragging();
    // Sends the spell's cast command.
    void Cast();

    int SpellIndex() override { return spell_; }
    bool IsTransparent() override { return true; }
    bool ClosesOnEscape() override { return true; }
    void Draw(const ClipRect& clip) override;
    bool ContainsPoint(int x, int y) override;
    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    void OnDrag(int x, int y) override;
    void OnHover() override;

private:
    int spell_ = 0;
    bool dragging_ = false;
    bool moved_ = false;
    ClickState click_;
};

// The top-level icon of a spell, or null.
CSpellIconGump* FindSpellIcon(int spell);
