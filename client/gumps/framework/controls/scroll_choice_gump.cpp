/*
 * Runs a pop-up list whose rows come either from AddItem or, for servers, from a sort that
 * rebuilds them out of the servers vector. The arrow buttons and the thumb both change first, the
 * index of the top row, and Redraw paints from there. A press is remembered and carried out by the
 * next OnHover or by the release, whichever comes first; ChooseAt then passes the item on and
 * closes the gump. The destructor reports the end to the owner, so cancelled must be settled
 * before Close.
 */
#include "client/gumps/framework/controls/scroll_choice_gump.h"

#include <algorithm>

#include "client/data/pictures/gump_art.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/net/login/login_ping.h"
#include "platform/clock.h"

// Holds an item index, not a screen row, so the highlight stays with its item while the list
// scrolls, until the pointer next moves.
int CScrollChoiceGump::highlighted = -1;

std::vector<int> SortServerOrder(const std::vector<ServerChoiceEntry>& servers,
                                 const std::function<int(const ServerChoiceEntry&)>& key) {
    std::vector<int> order(servers.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // Selection sort on indices; servers itself is not changed. Keys 5, 3, 4 give the order 1, 2,
    // 0. A best equal to order.size() means that no candidate has been found yet; if it is still
    // so after the inner loop, only entries of status '2' remain and the sort ends.
    for (size_t i = 0; i < order.size(); ++i) {
        size_t best = order.size();
        for (size_t j = i; j < order.size(); ++j) {
            const ServerChoiceEntry& e = servers[static_cast<size_t>(order[j])];
            if (e.status == '2') continue;
            if (best == order.size() || key(e) < key(servers[static_cast<size_t>(order[best])]))
                best = j;
        }
        if (best == order.size()) break;
        std::swap(order[i], order[best]);
    }
    return order;
}

CScrollChoiceGump::CScrollChoiceGump(CGump* owner, CInputControlGump* field, int art)
    : targetGump(owner), targetField(field) {
    Build(art, false);
}

CScrollChoiceGump::CScrollChoiceGump(CGump* owner, int art) : targetGump(owner), cancelled(true) {
    Build(art, true);
}

// Lays out the list for its art. Art 1228 has a wider list area, and in server mode its text
// starts at 74, to the right of the marker columns that Redraw draws at 26, 40 and 54. The thumb
// has to exist before an arrow is used, since both scroll methods move it.
void CScrollChoiceGump::Build(int art, bool serverList) {
    kindLabel = "scrollchoice gump";
    artId = art;
    GetGumpArtSize(static_cast<u32>(art), width, height);
    pitch = width;
    PlaceAt((kScreenWidth - width) / 2, (kScreenHeight - height) / 2);
    frames.resize(1);
    int thumbX = 198, upL = 185, upT = 2, upR = 210, upB = 20, dnL = 178, dnT = 264, dnR = 204,
        dnB = 284;
    listArea = {34, 34, 204, 253};
    if (art == 1228) {
        listArea = {serverList ? 74 : 34, 34, 360, 253};
        thumbX = 362;
        upL = 354, upT = 4, upR = 378, upB = 22, dnL = 350, dnT = 264, dnR = 372, dnB = 286;
    }
    thumb = Add<CThumbGump>(thumbX, 36, true, 248, this, 1227);
    Add<CButtonGump>(
        upL, upT, upR, upB, this, CButtonGump::kRepeat, 0, [this](CGump*) { ScrollUp(); }, 0);
    Add<CButtonGump>(
        dnL, dnT, dnR, dnB, this, CButtonGump::kRepeat, 0, [this](CGump*) { ScrollDown(); }, 0);
    if (serverList) {
        // The button keeps its callback after this call returns, so sort is captured by value.
        // Each button uses three consecutive arts: 2363 brings 2364 for pressed and 2365 for
        // hover.
        auto addSort = [this](int bx, int normal, std::function<void()> sort) {
            auto* b = Add<CButtonGump>(
                bx, 264, this, CButtonGump::kRepeat, 0, [sort](CGump*) { sort(); }, normal,
                normal + 1, 0);
            b->hoverArt = normal + 2;
        };
        addSort(108, kFirstSortArt, [this] { SortByFirstColumn(); });
        if (art == 1228) {
            addSort(185, 2366, [this] { SortBySecondColumn(); });
            addSort(250, 2369, [this] { SortByPing(); });
        }
    }
    Redraw();
}

// Clears the desktop's modal pointer so that it does not outlive the gump. In field mode the owner
// is told whether or not an item was chosen, so targetGump must still exist here.
CScrollChoiceGump::~CScrollChoiceGump() {
    CGumpDesktop& desktop = TheGumpDesktop();
    if (desktop.modalGump == this) desktop.modalGump = nullptr;
    if (targetGump != nullptr && targetField != nullptr) targetGump->OnChooserClosed();
    if (targetField == nullptr && onServerListClosed) onServerListClosed(cancelled);
}

void CScrollChoiceGump::AddItem(int id, const std::string& text, int hue) {
    // The list holds 100 items; further items are not stored.
    if (Count() >= kMaxItems) return;
    items_.push_back({id, static_cast<u16>(hue), text.substr(0, kMaxText)});
}

// At least 1, because the pointer methods divide by it to find a row.
int CScrollChoiceGump::LineHeight() const {
    int w = 0, h = 0, b = 0;
    GetFontTable().MeasureText(5, "Aq", w, h, b);
    return std::max(h, 1);
}

void CScrollChoiceGump::Redraw() {
    Bitmap16& frame = MakeFrame(0);
    CopyGumpToBuf(SpanCopyKeyed, static_cast<u32>(artId), 0, 0, frame.Pixels(), width, height);
    CopyGumpToBuf(SpanCopyKeyed, 2372, 57, 268, frame.Pixels(), width, height);
    CFontTable& fonts = GetFontTable();
    const TextTarget target{frame.Pixels(), width, height};
    if (!title.empty())
        fonts.DrawWrappedText(28, height - 88, 6, 0, title.c_str(), width - 40, target,
                              ClipRect{0, 0, width, height}, 0, 14);
    int w = 0, lineH = 0, baseline = 0;
    fonts.MeasureText(5, "Aq", w, lineH, baseline);
    lineH = std::max(lineH, 1);
    static constexpr int kMarkerX[3] = {26, 40, 54};
    for (int yy = listArea.top, i = first; yy <= listArea.bottom && i < Count(); yy += lineH, ++i) {
        const Item& item = items_[static_cast<size_t>(i)];
        // Markers hold item ids rather than rows, so each one follows its server when another sort
        // reorders the list. One row can carry all three.
        for (int m = 0; m < 3; ++m)
            if (markers[static_cast<size_t>(m)] == item.id)
                CopyGumpToBuf(SpanCopyKeyed, static_cast<u32>(2360 + m), kMarkerX[m], yy + 10,
                              frame.Pixels(), width, height);
        const int hue = i == highlighted ? 33 : (item.hue != 0 ? item.hue : 902);
        fonts.DrawTextEllipsis(listArea.left, yy + baseline, 5, hue, item.text.c_str(), target,
                               listArea);
    }
}

void CScrollChoiceGump::ScrollUp() {
    if (first <= 0) return;
    --first;
    Redraw();
    thumb->SetPosition(first, Count());
}

// The last item may become the top row: with 10 items first stops at 9.
void CScrollChoiceGump::ScrollDown() {
    if (first >= Count() - 1) return;
    ++first;
    Redraw();
    thumb->SetPosition(first, Count());
}

// Scales the thumb's position to an item: position 50 of 200 with 40 items gives first 10. The far
// end would give 40 and is cut to 39; an empty list would give -1 and is raised to 0. The thumb is
// not moved back, so it stays where it was dragged.
void CScrollChoiceGump::OnSliderMoved(int position, int range, CGump*) {
    first = range > 0 ? std::min(position * Count() / range, Count() - 1) : 0;
    first = std::max(first, 0);
    Redraw();
}

bool CScrollChoiceGump::ContainsPoint(int px, int py) {
    return FramePixelSet(px, py, 0);
}

void CScrollChoiceGump::OnMouseOver(int px, int py) {
    GetGumpHostServices().SetCursorMode(0);
    int now = -1;
    if (px >= listArea.left && px < listArea.right && py >= listArea.top && py < listArea.bottom) {
        now = (py - listArea.top) / LineHeight() + first;
        if (now >= Count()) now = -1;
    }
    if (now != highlighted) {
        highlighted = now;
        Redraw();
    }
}

void CScrollChoiceGump::OnMouseLeave() {
    if (highlighted != -1) {
        highlighted = -1;
        Redraw();
    }
}

void CScrollChoiceGump::OnDrag(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}

// Stores the press point, which is where the choice is made even if the pointer has moved by then.
// Since pressTicks starts at 1, the next OnHover already reaches 2 and chooses.
void CScrollChoiceGump::OnLeftDown(int px, int py) {
    grabX = px;
    grabY = py;
    pressed = true;
    pressTicks = 1;
    BringToFront(false);
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::NowMs();
    }
}

void CScrollChoiceGump::OnHover() {
    if (clickState == 1 &&
        platform::NowMs() - firstClickTime > GetGumpHostServices().DoubleClickTimeMs()) {
        clickState = 0;
        if (pressed) held = true;
    }
    if (!pressed) return;
    if (++pressTicks >= 2) {
        pressTicks = 0;
        // Cleared before choosing, so the release that follows does not choose a second time.
        pressed = false;
        ChooseAt(grabX, grabY);  // may close this gump
    }
}

void CScrollChoiceGump::OnLeftUp(int, int) {
    // A click shorter than a tick ends before the tick that would choose: the release
    // chooses instead, so a press picks its row however quickly the button comes up.
    const bool choose = pressed;
    pressed = false;
    pressTicks = 0;
    if (held) {
        held = false;
        clickState = 0;
    }
    ReleaseCapture();
    if (choose) ChooseAt(grabX, grabY);  // may close this gump
}

void CScrollChoiceGump::OnRightUp(int, int) {
    ReleaseCapture();
    // Set before Close because the destructor passes it to onServerListClosed. A target field
    // keeps its old value.
    cancelled = true;
    TheGumpDesktop().Close(this);
}

// A point outside the area or below the last item leaves the list open. In field mode the owner
// hears of the choice even if the same item was already set; in server mode onServerChosen runs
// before onServerListClosed.
void CScrollChoiceGump::ChooseAt(int px, int py) {
    if (px < listArea.left || px >= listArea.right || py < listArea.top || py >= listArea.bottom)
        return;
    const int row = (py - listArea.top) / LineHeight() + first;
    if (row < 0 || row >= Count()) return;
    const Item& item = items_[static_cast<size_t>(row)];
    if (targetField != nullptr) {
        targetField->number = item.id;
        targetField->SetText(item.text);
        if (targetGump != nullptr) targetGump->OnControlChanged(targetField);
    } else {
        cancelled = false;
        if (onServerChosen) onServerChosen(item.id, item.text);
    }
    TheGumpDesktop().Close(this);
}

void CScrollChoiceGump::SortBy(const std::function<int(const ServerChoiceEntry&)>& key,
                               int marker) {
    ShowOrder(SortServerOrder(servers, key), marker);
}

// Expects indices into servers. The scroll position is kept, and only the given column's marker
// moves, to the new top entry; an empty list leaves it as it was.
void CScrollChoiceGump::ShowOrder(const std::vector<int>& order, int marker) {
    items_.clear();
    for (int i : order) {
        const ServerChoiceEntry& e = servers[static_cast<size_t>(i)];
        AddItem(e.id, e.name, 0);
    }
    if (!items_.empty()) markers[static_cast<size_t>(marker)] = items_.front().id;
    Redraw();
}

void CScrollChoiceGump::SortByFirstColumn() {
    SortBy([](const ServerChoiceEntry& e) { return e.firstKey; }, 0);
}

void CScrollChoiceGump::SortBySecondColumn() {
    SortBy([](const ServerChoiceEntry& e) { return e.secondKey; }, 1);
}

// Without measurePings the pings already stored in servers are sorted right away.
void CScrollChoiceGump::SortByPing() {
    if (measurePings) {
        awaitingPings = true;
        measurePings();
        Tick();  // a measurement that is already done sorts at once
        return;
    }
    ShowPingOrder();
}

void CScrollChoiceGump::Tick() {
    // An unset pingsMeasured counts as finished. Clearing the flag afterwards makes each request
    // sort once.
    if (!awaitingPings || (pingsMeasured && !pingsMeasured())) return;
    awaitingPings = false;
    ShowPingOrder();
}

void CScrollChoiceGump::ShowPingOrder() {
    // Filled index for index from servers, so the order that comes back can be used on servers
    // directly.
    std::vector<LoginPingServer> timed(servers.size());
    for (size_t i = 0; i < servers.size(); ++i) {
        timed[i].status = servers[i].status;
        timed[i].total = servers[i].ping;
    }
    ShowOrder(LoginServerPingOrder(timed), 2);
}
