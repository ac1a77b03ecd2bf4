#pragma once
// Bark views with no bubbles: every text is kept in its chain (nothing expires it), of the
// system lines only the newest kKeptSystemLines, so the chain does not grow with every line.
#include "client/world/bark_views.h"

class KeptBarkViews : public BarkViews {
public:
    static constexpr int kKeptSystemLines = 16;
    bool Show(CClientObject* object, OverheadText& bark) override;
    void Forget(OverheadText&) override {}
    void Follow(CClientObject&) override {}
    void FollowAll() override {}
};
