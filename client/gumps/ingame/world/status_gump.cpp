/*
 * Paints a mobile's status from its record into two frames, 0 for the full window and 1 for the
 * bar, and lets bars dock into groups. Reports enter through UpdateStatusWindowsOf and
 * UpdateStatusBarsOf, which change the record of the windows with that serial and call Refresh.
 * While a bar is dragged, Snap notes a neighbour in snapTarget, and OnLeftUp has Dock link the
 * two. A group is held twice, as a list from groupHead through nextInGroup and as left, right,
 * upper and lower links, and Dock and LeaveGroup must keep both in agreement.
 */
#include "client/gumps/ingame/world/status_gump.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "client/data/logs/window_trace.h"
#include "client/data/pictures/gump_art.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/desktop/two_frame_window.h"
#include "client/gumps/framework/desktop/window_places.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/frontend/creation/character_name.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/gumps/windows/waiting_gump.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_world.h"

namespace {

constexpr int kFont = 1;
constexpr int kHue = 902;
// Pixels the pointer may stray from the grabbed point before a press counts as a drag and no
// longer as a click.
constexpr int kDragSlop = 4;
constexpr int kNameLimit = 29;
constexpr int kFieldHue = 14;
constexpr u8 kPoisonedFlag = 0x04;
constexpr u8 kYellowFlag = 0x08;
constexpr u8 kStatusRequest = 4;

// Plain pointers that own nothing: the constructor appends a window and the destructor removes it,
// so the front is the one open longest.
std::vector<CStatusGump*> g_others;

int Baseline() {
    int w = 0, h = 0, baseline = 0;
    GetFontTable().MeasureText(kFont, "Aq", w, h, baseline);
    return baseline;
}

// For example 261 becomes 264, while 264 stays as it is.
int RoundUpTo8(int value) {
    return (value + 7) & ~7;
}

// 0 stands for no player, which is why Own also tests its serial against 0.
u32 PlayerSerial() {
    const CClientPlayer* player = ThePlayer();
    return player != nullptr ? player->serial : 0;
}

// Every top-level status window of a mobile.
template <typename Visit>
void ForEachStatusWindowOf(u32 mobile, Visit visit) {
    // The next window is read after the visit, so a visitor must not close the window it is given.
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (CStatusGump* s = g->As<CStatusGump>(); s != nullptr && s->object == mobile) visit(*s);
}

CStatusGump* FirstStatusWindowOf(u32 mobile) {
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (CStatusGump* s = g->As<CStatusGump>(); s != nullptr && s->object == mobile) return s;
    return nullptr;
}

}  // namespace

int BarFillWidth(u16 value, u16 maximum) {
    // The test for 0 also keeps the division below from dividing by it. Otherwise 50 of 100 gives
    // 54.5, cut to 54.
    if (maximum == 0 || value > maximum) return CStatusGump::kBarLength;
    return static_cast<int>(static_cast<float>(CStatusGump::kBarLength) *
                            (static_cast<float>(value) / static_cast<float>(maximum)));
}

const std::vector<CStatusGump*>& OtherStatusWindows() {
    return g_others;
}

// --- Construction ------------------------------------------------------------------------------

CStatusGump::CStatusGump(u32 mobile, bool small) {
    kindLabel = "status gump";
    object = mobile;
    // Own compares object with the player's serial, so object has to be set first.
    const bool own = Own();
    if (!own) {
        if (g_others.size() >= kMaxOtherWindows) TheGumpDesktop().Close(g_others.front());
        g_others.push_back(this);
    }
    artId = kArt;
    int w = 0, h = 0;
    GetGumpArtSize(kArt, w, h);
    width = pitch = RoundUpTo8(w);
    height = h;
    // The bar's size is needed for the placing below, and Refresh keeps whatever size it finds
    // here.
    GetGumpArtSize(own ? kPlayerBarArt : kOtherBarArt, minimisedWidth, minimisedHeight);
    int hx = 0, hy = 0;
    TheCursorManager().GetHotSpotPos(hx, hy);
    const int shownW = small ? minimisedWidth : width;
    const int shownH = small ? minimisedHeight : height;
    // Half the bar's size is taken off even when the full form opens; the limits below then use
    // the size of the form really shown.
    int px = std::max(0, hx - minimisedWidth / 2);
    int py = std::max(0, hy - minimisedHeight / 2);
    if (px + shownW >= kScreenWidth - 1) px = kScreenWidth - 1 - shownW;
    if (py + shownH >= kScreenHeight - 1) py = kScreenHeight - 1 - shownH;
    PlaceAt(px, py);
    minimised = small;
    // The record is still empty here, so this paints the bare pictures; the values come with the
    // first report.
    Refresh();
    Add<CButtonGump>(
        240, 112, 263, 136, this, CButtonGump::kPush, 0, [](CGump* g) { g->Minimize(); }, 0);
}

CStatusGump::~CStatusGump() {
    // Erasing does nothing for the player's own window, which was never put in the list.
    g_others.erase(std::remove(g_others.begin(), g_others.end(), this), g_others.end());
    // Without this the neighbours and the group's list would keep pointers to a window that is
    // gone.
    if (groupHead != nullptr) LeaveGroup();
    // A bar being dragged against this one forgets it.
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (CStatusGump* s = g->As<CStatusGump>(); s != nullptr && s->snapTarget == this)
            s->snapTarget = nullptr;
}

bool CStatusGump::Own() const {
    // Asked afresh at each call, so the answer follows the current player. The test for 0 stops a
    // window without a mobile from matching a missing player.
    return object != 0 && object == PlayerSerial();
}

// --- Pictures ----------------------------------------------------------------------------------

int CStatusGump::BarFillArt() const {
    const CClientPlayer* player = ThePlayer();
    const u8 flags = player != nullptr ? player->statusFlags : 0;
    // Poison is tested first and wins when both flags are set: 0x0C gives the poisoned fill.
    if (flags & kPoisonedFlag) return kPoisonedFillArt;
    if (flags & kYellowFlag) return kYellowFillArt;
    return kFillArt;
}

// Lays down the empty bar, then the fill over it, clipped to the filled width. The frame must have
// been made already.
void CStatusGump::DrawBar(int frame, int bx, int by, u16 value, u16 maximum, int fillArt) {
    Bitmap16& f = *Frame(frame);
    CopyGumpToBuf(SpanCopyKeyed, kEmptyBarArt, bx, by, f.Pixels(), f.Width(), f.Height());
    const int filled = BarFillWidth(value, maximum);
    // At 34 with 54 pixels filled the clip's right edge is 87; with nothing filled it is 33, left
    // of the start.
    CopyGumpToBufClipped(SpanCopyKeyed, static_cast<u32>(fillArt),
                         ClipRect{bx, by, bx + filled - 1, by + 10}, bx, by, f.Pixels(), f.Width(),
                         f.Height());
}

void CStatusGump::Refresh() {
    // Both frames are made anew before anything is written, so no old number shows through a new
    // one.
    Bitmap16& full = MakeFrame(0);
    CopyGumpToBuf(SpanCopyKeyed, kArt, 0, 0, full.Pixels(), width, height);
    const bool own = Own();
    const CClientPlayer* player = ThePlayer();
    const int barArt =
        !own ? kOtherBarArt : (player != nullptr && player->warMode ? kWarBarArt : kPlayerBarArt);
    const int shownW = minimisedWidth, shownH = minimisedHeight;
    MakeMinimisedFrame(*this, barArt);
    // The war picture must not change the bar's size while it is docked or shown.
    minimisedWidth = shownW;
    minimisedHeight = shownH;
    // A record without a name has not been filled yet, so the pictures stay bare. Once there is a
    // rename field the name may be empty because CreateNameField moved it there, so the field
    // counts as well.
    if (record.name.empty() && nameField_ == nullptr) return;

    const StatusRecord& r = record;
    if (own) {
        // Of the three bars only hits take the colour of the player's state; mana and stamina keep
        // the plain fill.
        DrawBar(1, 34, 12, r.hits, r.maxHits, BarFillArt());
        DrawBar(1, 34, 25, r.mana, r.maxMana, kFillArt);
        DrawBar(1, 34, 38, r.stamina, r.maxStamina, kFillArt);
    } else {
        // Another mobile's bar shows hits alone, in the lowest of the three places, below its
        // name.
        DrawBar(1, 34, 38, r.hits, r.maxHits, kFillArt);
        if (const CClientObject* mobile = TheClientWorld().FindBySerial(object))
            window_trace::BarShown(mobile->graphic, r.hits, r.maxHits);
    }
    const int b = Baseline();
    const TextTarget target{full.Pixels(), width, height};
    const ClipRect all{0, 0, width, height};
    CFontTable& fonts = GetFontTable();
    // Both numbers are passed whatever the format; snprintf ignores the one a lone %u does not
    // use. Two ten-digit numbers with the slash need 22 characters with the end mark, so 32 are
    // enough.
    auto text = [&](int tx, int ty, const char* format, unsigned first, unsigned second) {
        char line[32];
        std::snprintf(line, sizeof line, format, first, second);
        fonts.DrawText(tx, ty, kFont, kHue, line, target, all);
    };
    // The clip ends at 260, so a long name is cut there and does not run on across the picture.
    fonts.DrawText(86, b + 43, kFont, kHue, r.name.c_str(), target, ClipRect{0, 0, 260, height});
    fonts.DrawText(86, b + 98, kFont, kHue, r.sex == 0 ? "M" : "F", target, all);
    text(86, b + 62, "%u", r.strength, 0);
    text(86, b + 74, "%u", r.dexterity, 0);
    text(86, b + 86, "%u", r.intelligence, 0);
    text(173, b + 62, "%u/%u", r.hits, r.maxHits);
    text(173, b + 74, "%u/%u", r.mana, r.maxMana);
    text(173, b + 86, "%u/%u", r.stamina, r.maxStamina);
    text(173, b + 98, "%u", r.gold, 0);
    text(86, b + 110, "%u", r.armour, 0);
    text(173, b + 110, "%u", r.weight, 0);
    // With a rename field the name is left out here, or it would show behind the field's own text.
    if (!own && nameField_ == nullptr) {
        Bitmap16& bar = *Frame(1);
        fonts.DrawText(16, b + 14, kFont, kHue, r.name.c_str(),
                       {bar.Pixels(), bar.Width(), bar.Height()},
                       ClipRect{0, 0, 138, bar.Height()});
    }
}

void CStatusGump::CreateNameField() {
    if (nameField_ != nullptr) return;
    nameField_ =
        Add<CInputControlGump>(13, 12, this, minimisedWidth - 32, 16, CInputControlGump::kText,
                               kNameLimit, kFont, kFieldHue, true, false, false);
    // The field takes the name before the record's copy is cleared below; the other way round it
    // would start empty.
    nameField_->SetText(record.name);
    nameField_->selectedLook = true;
    nameField_->Redraw();
    record.name.clear();
    // The window may be in its full form at this moment, where the field must not show.
    SyncFieldVisibility();
}

// Sends the wish and leaves the record alone. A refused name brings up a message and keeps the
// focus, so the player can go on editing.
void CStatusGump::OnFieldEnter() {
    if (nameField_ == nullptr) return;
    const std::string name = nameField_->Text();
    if (IsUnacceptableName(name)) {
        ShowWaitingGump("Unacceptable name.", nullptr, 0, false);
        return;
    }
    SendRenameRequest(object, name);
    TheGumpDesktop().ClearKeyboardFocus();
}

void CStatusGump::SyncFieldVisibility() {
    // Called before drawing and before hit testing, so the field follows a change of form without
    // being told of it.
    if (nameField_ != nullptr) nameField_->visible = minimised;
}

void CStatusGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    SyncFieldVisibility();
    if (ShownFrameMeets(*this, clip)) DrawFrame(clip, SpanCopyKeyed, ShownFrameIndex(*this));
    // Goes from the last child to the first, so the first is drawn on top.
    for (CGump* c = lastChild; c != nullptr; c = c->prevSibling) {
        // A button shows in the form its tag names: a nonzero tag on the bar, 0 in the full
        // window. Other children, such as the rename field, show on the bar alone.
        const bool shown =
            c->IsKind(GumpKind::kButton) ? (c->MinimisedStateTag() != 0) == minimised : minimised;
        if (shown) c->Draw(clip);
    }
}

bool CStatusGump::ContainsPoint(int px, int py) {
    SyncFieldVisibility();
    // Tests the pixel of the frame now shown, so the shape of the picture decides and not its
    // rectangle.
    return FramePixelSet(px, py, ShownFrameIndex(*this));
}

// --- Docking -----------------------------------------------------------------------------------

std::vector<CStatusGump*> CStatusGump::GroupMembers() {
    // The list is a copy, so a caller can close members while it walks them, although each one
    // leaving changes the group's links.
    std::vector<CStatusGump*> members;
    if (groupHead == nullptr) {
        members.push_back(this);
        return members;
    }
    for (CStatusGump* m = groupHead; m != nullptr; m = m->nextInGroup)
        members.push_back(m);
    return members;
}

// The bars must overlap, and the larger offset picks the axis, a tie going to above or below. With
// bars of 150 by 50, an offset of 90, 10 gives kRightOf and 20, -30 gives kAbove. A side already
// taken gives kNone; no other side is tried.
int CStatusGump::SnapSideTo(const CStatusGump& other) const {
    const int dx = x - other.x, dy = y - other.y;
    if (std::abs(dx) >= minimisedWidth || std::abs(dy) >= minimisedHeight) return kNone;
    if (std::abs(dy) < std::abs(dx)) {
        if (dx >= 0) return other.right == nullptr ? kRightOf : kNone;
        return other.left == nullptr ? kLeftOf : kNone;
    }
    if (dy >= 0) return other.lower == nullptr ? kBelow : kNone;
    return other.upper == nullptr ? kAbove : kNone;
}

void CStatusGump::Snap() {
    // Forgotten at each step of a drag and sought anew, so a bar pulled away before the release
    // does not dock.
    snapTarget = nullptr;
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling) {
        CStatusGump* other = g->As<CStatusGump>();
        if (other == nullptr || other == this || !other->minimised) continue;
        const int side = SnapSideTo(*other);
        if (side == kNone) continue;
        // The first fitting bar in the desktop's order wins. The position moves at once to show
        // where the bar will dock, but no links are made until Dock runs.
        snapTarget = other;
        snapSide = side;
        switch (side) {
            case kRightOf:
                x = other->x + other->minimisedWidth;
                y = other->y;
                break;
            case kLeftOf:
                x = other->x - minimisedWidth;
                y = other->y;
                break;
            case kBelow:
                x = other->x;
                y = other->y + other->minimisedHeight;
                break;
            default:
                x = other->x;
                y = other->y - minimisedHeight;
                break;
        }
        return;
    }
}

void CStatusGump::Dock() {
    // snapTarget must be set, and this bar must be in no group, since nextInGroup is overwritten
    // below. OnDrag sees to that by calling Snap only for a bar without a group.
    CStatusGump* t = snapTarget;
    snapTarget = nullptr;
    // The bars beside the target along the docked edge become this bar's neighbours too.
    auto link = [this](CStatusGump* via, CStatusGump* CStatusGump::*toward,
                       CStatusGump* CStatusGump::*mine, CStatusGump* CStatusGump::*theirs) {
        if (via == nullptr || via->*toward == nullptr) return;
        this->*mine = via->*toward;
        (via->*toward)->*theirs = this;
    };
    switch (snapSide) {
        case kRightOf:
            t->right = this;
            left = t;
            // If the target has a bar above it, and that one has a bar on its right, the latter
            // lies straight above this bar: it becomes upper here, and its lower becomes this bar.
            link(t->upper, &CStatusGump::right, &CStatusGump::upper, &CStatusGump::lower);
            link(t->lower, &CStatusGump::right, &CStatusGump::lower, &CStatusGump::upper);
            break;
        case kLeftOf:
            t->left = this;
            right = t;
            link(t->upper, &CStatusGump::left, &CStatusGump::upper, &CStatusGump::lower);
            link(t->lower, &CStatusGump::left, &CStatusGump::lower, &CStatusGump::upper);
            break;
        case kBelow:
            t->lower = this;
            upper = t;
            link(t->left, &CStatusGump::lower, &CStatusGump::left, &CStatusGump::right);
            link(t->right, &CStatusGump::lower, &CStatusGump::right, &CStatusGump::left);
            break;
        case kAbove:
            t->upper = this;
            lower = t;
            link(t->left, &CStatusGump::upper, &CStatusGump::left, &CStatusGump::right);
            link(t->right, &CStatusGump::upper, &CStatusGump::right, &CStatusGump::left);
            break;
        // Without a side no link was made, so the bar must not join the list either.
        default:
            return;
    }
    // A target that stood alone becomes the head of a new group, with itself as first member.
    if (t->groupHead == nullptr) t->groupHead = t;
    groupHead = t->groupHead;
    // New members go to the end, so the head and the pointers to it stay as they are.
    CStatusGump* last = groupHead;
    while (last->nextInGroup != nullptr)
        last = last->nextInGroup;
    last->nextInGroup = this;
    nextInGroup = nullptr;
}

void CStatusGump::LeaveGroup() {
    if (groupHead == nullptr) return;
    CStatusGump* head = groupHead;
    if (head == this) {
        // When the head leaves, the next member takes over, and every remaining member must be
        // told, since each holds its own pointer to the head.
        for (CStatusGump* m = nextInGroup; m != nullptr; m = m->nextInGroup)
            m->groupHead = nextInGroup;
        head = nextInGroup;
    } else {
        for (CStatusGump* m = head; m != nullptr; m = m->nextInGroup)
            if (m->nextInGroup == this) {
                m->nextInGroup = nextInGroup;
                break;
            }
    }
    // The far ends of the four links are cleared here, which frees those edges for another bar.
    // The rest stay one group in the list, even where this bar was what joined them.
    if (left != nullptr) left->right = nullptr;
    if (right != nullptr) right->left = nullptr;
    if (upper != nullptr) upper->lower = nullptr;
    if (lower != nullptr) lower->upper = nullptr;
    // A group of one is no group.
    if (head != nullptr && head->nextInGroup == nullptr) {
        head->groupHead = nullptr;
        head->left = head->right = head->upper = head->lower = nullptr;
    }
    // Cleared last, because the steps above still read these links.
    groupHead = nextInGroup = nullptr;
    left = right = upper = lower = nullptr;
}

// Limits the step for the group as a whole before anything moves, so no member is held back alone
// and the bars keep their places to one another.
void CStatusGump::MoveGroupBy(int dx, int dy) {
    // The group stays on the screen by its outermost members.
    const int w = minimised ? minimisedWidth : width;
    const int h = minimised ? minimisedHeight : height;
    const std::vector<CStatusGump*> members = GroupMembers();
    int leftX = x, rightX = x, topY = y, bottomY = y;
    for (const CStatusGump* m : members) {
        leftX = std::min(leftX, m->x);
        rightX = std::max(rightX, m->x);
        topY = std::min(topY, m->y);
        bottomY = std::max(bottomY, m->y);
    }
    // With the rightmost bar at 580 and a step of 20, 600 is 11 too far, so the step becomes 9 and
    // the bar stops at 589.
    if (rightX + dx > 589) dx -= rightX + dx - 589;
    // For a bar 150 wide the leftmost position is -100, which leaves 50 pixels in sight.
    if (leftX + dx < 50 - w) dx += (50 - w) - (leftX + dx);
    if (bottomY + dy > 429) dy -= bottomY + dy - 429;
    if (topY + dy < 50 - h) dy += (50 - h) - (topY + dy);
    const int oldX = x, oldY = y;
    MoveBy(dx, dy, true);
    // The others take the distance this bar really went, not dx and dy, so they stay edge to edge
    // even if MoveBy changed the step.
    for (CStatusGump* m : members)
        if (m != this) m->MoveBy(x - oldX, y - oldY, false);
}

// --- Mouse -------------------------------------------------------------------------------------

void CStatusGump::OnLeftDown(int px, int py) {
    pressed_ = true;
    grabX = px;
    grabY = py;
    // The whole group comes forward, so none of it stays hidden behind another window.
    for (CStatusGump* m : GroupMembers())
        m->BringToFront(false);
    click_.Press();
}

void CStatusGump::OnHover() {
    // A button held past the click time counts as a drag even if the pointer has not moved.
    if (click_.TimedOut() && pressed_) dragStarted_ = true;
}

void CStatusGump::OnDrag(int px, int py) {
    // Grabbed at 10, a pointer at 14 is still within the slop and one at 15 starts a drag.
    // Clearing the click state makes this happen once per press. The window itself moves below
    // without waiting for it.
    if (pressed_ && click_.state != ClickState::kNone &&
        (std::abs(px - grabX) > kDragSlop || std::abs(py - grabY) > kDragSlop)) {
        dragStarted_ = true;
        click_.state = ClickState::kNone;
    }
    if (!pressed_) return;
    // A docked bar moves its group and returns before Snap, so a bar in a group never seeks a
    // second dock.
    if (groupHead != nullptr) {
        MoveGroupBy(px - grabX, py - grabY);
        return;
    }
    MoveBy(px - grabX, py - grabY, true);
    if (minimised) Snap();
}

void CStatusGump::OnLeftUp(int, int) {
    // Snap has already put the bar in place, so the position traced below is the docked one.
    if (snapTarget != nullptr) Dock();
    ReleaseCapture();
    if (pressed_)
        window_trace::Placed(kindLabel, x, y, minimised ? minimisedWidth : width,
                             minimised ? minimisedHeight : height);
    pressed_ = false;
    if (click_.LeftUp(dragStarted_)) OnDoubleClick();
}

void CStatusGump::OnDoubleClick() {
    if (minimised && Own()) Restore();
    // Needs groupHead, so it comes before LeaveGroup. The capture taken here follows the release
    // in OnLeftUp, so the bar trails the pointer with no button held until the next button-up.
    if (minimised && groupHead != nullptr) {
        // Out of the group and onto the pointer.
        BringToFront(false);
        HangOnPointer();
    }
    if (groupHead != nullptr) LeaveGroup();
}

// The centre is that of the form now shown, as the two forms differ in size.
void CStatusGump::HangOnPointer() {
    pressed_ = true;
    grabX = (minimised ? minimisedWidth : width) / 2;
    grabY = (minimised ? minimisedHeight : height) / 2;
    TheCursorManager().Capture(this);
}

void CStatusGump::OnRightUp(int, int) {
    ReleaseCapture();
    // Closing one bar of a group closes its whole group.
    for (CStatusGump* m : GroupMembers())
        TheGumpDesktop().Close(m);
}

void CStatusGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}

// --- The windows of a mobile -------------------------------------------------------------------

void OpenStatusWindowOf(u32 mobile) {
    if (mobile == 0) return;
    CGumpDesktop& desktop = TheGumpDesktop();
    CStatusGump* status = FirstStatusWindowOf(mobile);
    if (status != nullptr) {
        // Another mobile's bar stays a bar and is just raised.
        if (status->minimised && status->Own()) status->Restore();
        status->BringToFront(false);
    } else if (mobile == PlayerSerial()) {
        // Made without being linked, so that PlaceWindow can replace the pointer position set by
        // the constructor before the window joins the desktop.
        CStatusGump* own = desktop.Make<CStatusGump>(mobile, false);
        PlaceWindow(*own, PlacedWindow::kStatus);
        own->AttachTo(nullptr);
    } else {
        desktop.Open<CStatusGump>(mobile, true);
    }
    // Asked last, when there is a window to take the answer.
    SendStatusRequest(kStatusRequest, mobile);
}

CStatusGump* TearOffStatusBar(u32 mobile) {
    if (mobile == 0) return nullptr;
    // An open window is used again in whatever form it has, so a mobile does not get a second one
    // here.
    CStatusGump* status = FirstStatusWindowOf(mobile);
    if (status == nullptr) status = TheGumpDesktop().Open<CStatusGump>(mobile, true);
    status->HangOnPointer();
    return status;
}

void UpdateStatusWindowsOf(const StatusRecord& status, bool renamable) {
    ForEachStatusWindowOf(status.serial, [&](CStatusGump& window) {
        // The order matters: CreateNameField takes the name out of the record, so the record comes
        // first, and Refresh comes last to paint the bar without that name.
        window.record = status;
        if (renamable) window.CreateNameField();
        window.Refresh();
    });
}

// Changes the record in place and does not replace it, so a window can be refreshed without a full
// report.
void UpdateStatusBarsOf(u32 mobile, const StatBars& bars) {
    ForEachStatusWindowOf(mobile, [&](CStatusGump& window) {
        CopyStatBars(bars, window.record);
        window.Refresh();
    });
}
