#pragma once
// A spellbook of the world shown open: eight index pages, one per circle, listing the spells
// the book holds, then a page per spell with its name, runes, icon and reagents. The circle
// tabs and the index lines jump to their pages; a double click on an index line or a spell's
// icon casts the spell, bookmarks it and minimises the book; pulling an icon out of a page
// makes a spell icon window. The book asks the server for nothing: its spells are the
// contained entries of the book object, whose amount is the spell's number (1..64); entries
// of any other amount are no spells and are left out.
#include <vector>

#include "client/gumps/ingame/reading/book_gump.h"

class CSpellbookGump : public CBookGump {
public:
    static constexpr GumpKind kKind = GumpKind::kSpellbook;
    GumpKind Kind() const override { return kKind; }

    static constexpr int kBookArt = 2220;
    static constexpr int kMinimisedArt = 2234;
    static constexpr int kBackCornerArt = 2235, kForwardCornerArt = 2236;
    static constexpr int kFirstTabArt = 2225;
    static constexpr int kIndexPages = 8;
    // The index lines' font and the width the narrower page gives a spell's name.
    static constexpr int kIndexLineFont = 9;
    static constexpr int kIndexLineWidth = 120;
    static constexpr u8 kCastCommand = 0x27;

    // The book of the serial at (x, y); x = -1 centres it on the screen.
    CSpellbookGump(int x, int y, u32 book);
    ~CSpellbookGump() override;

    // The spell index (0..63) of the k-th spell of the book, -1 when there is none.
    int SpellAt(int k) const;
    // The position k of the spell on the index line under a window point, or -1.
    int IndexLineAt(int x, int y) const;
    int SpellCount() const { return static_cast<int>(spells_.size()); }

    void DrawPages() override;
    void NextPage() override;
    void PrevPage() override;
    void OnClick(int x, int y) override;
    void OnDoubleClick(int x, int y) override;

    bool AcceptsDrop() override { return true; }
    bool ContainsPoint(int x, int y) override;
    void OnLeftDown(int x, int y) override;
    void OnDrag(int x, int y) override;

private:
    // The spells of the book object's entries, in entry order.
    void CountSpells();
    void Cast(int spell);
    void DrawIndexPage(int circle, bool left, Bitmap16& frame);
    void DrawSpellPage(int spell, bool left, Bitmap16& frame);
    // The spell whose icon lies under a window point on a spell spread, or -1.
    int IconSpellAt(int x, int y) const;
    void TakeOutIcon(int x, int y);

    std::vector<int> spells_;
    int spellUnderPress_ = -1;
};

// The open window of a spellbook, or null.
CSpellbookGump* FindSpellbookGump(u32 book);
