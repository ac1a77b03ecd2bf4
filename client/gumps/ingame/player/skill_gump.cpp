/*
 * Shows the skills as a scrolling list of group headers, with the skills of expanded groups below
 * them. The list is not stored: NextLine and PreviousLine derive each line from the group table
 * and expanded_, and WalkLines runs them from the top line for drawing, hit tests and button
 * layout alike. lineCount_ and scrollPosition_ follow along for the thumb, so code that changes
 * what is visible has to adjust them. Presses are sorted into clicks, renames and drags through
 * click_, and changes to groups are written out by Save.
 */
#include "client/gumps/ingame/player/skill_gump.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/data/pictures/gump_art.h"
#include "client/data/pictures/pixel_format.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/framework/desktop/click_state.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/desktop/two_frame_window.h"
#include "client/gumps/framework/desktop/window_places.h"
#include "client/gumps/framework/drawing/gump_art_strips.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/shared/resize_gump.h"
#include "client/gumps/windows/waiting_gump.h"
#include "client/net/link/client_link.h"
#include "client/net/link/client_packets.h"
#include "client/world/journal/system_message.h"
#include "core/packet_writer.h"

namespace {

constexpr int kMinimiseArt = 2093;
constexpr int kUpArrowArt = 2084;
constexpr int kDownArrowArt = 2085;
constexpr int kNewGroupArt = 2106;
constexpr int kResizeArt = 2094;
constexpr int kResizeHoverArt = 2095;
constexpr int kThumbArt = 2088;
constexpr int kExpandedArt = 2086;
constexpr int kCollapsedArt = 2087;
constexpr int kLeaderArt = 2101;
constexpr int kUseArt = 2103;
constexpr int kUseHoverArt = 2104;
constexpr int kHeaderFont = 6;
constexpr int kSkillFont = 9;
constexpr int kSkillHue = 0x288;
constexpr int kNameLimit = 16;
constexpr u8 kUseSkillCommand = 0x24;
constexpr u32 kEndKey = 0xE023;
constexpr u32 kDeleteKey = 0xE02E;
constexpr int kDragSlop = 4;
constexpr u8 kSkillsPlacement = 4;

int TextWidth(int font, const char* text) {
    int w = 0, h = 0, baseline = 0;
    GetFontTable().MeasureText(font, text, w, h, baseline);
    return w;
}

// The sample has a tall letter and one with a tail, so rows share one baseline whatever their
// text.
int Baseline(int font) {
    int w = 0, h = 0, baseline = 0;
    GetFontTable().MeasureText(font, "Aq", w, h, baseline);
    return baseline;
}

u16 HighlightColour() {
    const u16 colour = RgbToPixel16(169, 152, 99);
    return Use565() ? Convert555To565(colour) : colour;
}

void SaveGroups() {
    // A file that cannot be written keeps the change for this run only.
    SaveSkillGroups(GetGumpHostServices().MakeHDPath(kSkillGroupFile));
}

}  // namespace

// Values are in tenths: 753 becomes "75.3".
std::string SkillValueText(u16 value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d", value / 10, value % 10);
    return text;
}

// --- Construction ------------------------------------------------------------------------------

CSkillGump::CSkillGump(int px, int py) {
    kindLabel = "Skill gump";
    LoadSkillTable();
    // Counts one line for each group header. Expanding a group adds its skills later.
    lineCount_ = TheSkillGroupTable().count;
    CGumpDesktop& desktop = TheGumpDesktop();
    PendingPlacement placement;
    const bool placed =
        desktop.restoring && desktop.TakePendingPlacement(kSkillsPlacement, placement);
    if (placed) {
        PlaceAt(placement.x, placement.y);
        // Restore brings the window back to the place it was opened at.
        normalX = px;
        // The normal position is the one passed in, while the window itself sits at the saved one.
        normalY = py;
        minimised = placement.minimised == 1;
    } else {
        PlaceAt(px, py);
    }
    artId = kArt;
    width = pitch = GumpArtWidth(kArt);
    height = kStartHeight;
    MakeFrame(0);
    MakeMinimisedFrame(*this, kMinimisedArt);
    // Set before the thumb and the first Refresh, which both depend on where the list ends.
    listBottom_ = height - GumpArtHeight(kResizeArt) - 70;

    Add<CButtonGump>(
        137, 0, this, CButtonGump::kPush, 0, [](CGump* g) { g->Minimize(); }, kMinimiseArt,
        kMinimiseArt, 0);
    Add<CButtonGump>(249, 56, this, CButtonGump::kRepeat, 0, &CSkillGump::ScrollUp, kUpArrowArt,
                     kUpArrowArt, 0);
    auto* newGroup = Add<CButtonGump>(180, height - 56, this, CButtonGump::kPush, 0,
                                      &CSkillGump::NewGroup, kNewGroupArt, kNewGroupArt, 0);
    newGroup->pixelTest = false;
    Add<CButtonGump>(249, height - GumpArtHeight(kResizeArt) - 66, this, CButtonGump::kRepeat, 0,
                     &CSkillGump::ScrollDown, kDownArrowArt, kDownArrowArt, 0);
    auto* resize =
        Add<CButtonGump>(137, height - GumpArtHeight(kResizeArt) - 3, this, CButtonGump::kPush, 0,
                         &CSkillGump::OpenResize, kResizeArt, kResizeArt, 0);
    resize->hoverArt = kResizeHoverArt;
    thumb_ = Add<CThumbGump>(256, 72, true, listBottom_, this, kThumbArt);
    thumb_->SetPosition(0, 1);

    // The first drawing uses the starting height. A saved size is applied afterwards, because
    // OnResized shifts the children that exist by then and redraws.
    Refresh(-1);
    if (placed) OnResized(placement.width, placement.height, 0);
}

CSkillGump::~CSkillGump() {
    // A name being typed is kept; the field goes with the window's other children.
    if (nameField_ != nullptr && TakeTypedName()) Save();
    CGumpDesktop& desktop = TheGumpDesktop();
    // A window of somebody's values is not registered on the desktop, so closing it must leave the
    // player's own window in place.
    if (desktop.skillGump == this) desktop.skillGump = nullptr;
}

// A skill outside the table is ignored, so callers need not check the range.
void CSkillGump::SetValue(int skill, u16 value) {
    if (skill < 0 || skill >= ClientSkillTable::kSlots) return;
    ownValues_[static_cast<size_t>(skill)] = value;
}

// --- The line sequence ---------------------------------------------------------------------

int CSkillGump::SkillAt(int position) {
    // A position counts through the sorted order, while the id it yields indexes names, flags,
    // values and groups. Lines and the dragged skill are positions; mixing the two up picks the
    // wrong skill.
    return TheClientSkillTable().sorted[position];
}

int CSkillGump::GroupOf(int position) const {
    return TheSkillGroupTable().groupOf[SkillAt(position)];
}

// During a drag the skill is reported in the group it hovers over, so the list previews the move
// while the group table stays as it was.
int CSkillGump::ShownGroupOf(int position) const {
    return position == draggedSkill_ ? dropGroup_ : GroupOf(position);
}

// The window shows either the values handed to it or the player's live ones, both by skill id.
u16 CSkillGump::ValueOf(int skill) const {
    return showsOwnValues_ ? ownValues_[static_cast<size_t>(skill)]
                           : ThePlayerSkillValues().values[skill];
}

// Counts by the stored groups and not by a drag's preview.
int CSkillGump::SkillsInGroup(int group) const {
    int n = 0;
    for (int p = 0; p < TheClientSkillTable().count; ++p)
        if (GroupOf(p) == group) ++n;
    return n;
}

bool CSkillGump::IsGroupEmpty(int group) const {
    return SkillsInGroup(group) == 0;
}

// The top line is stored as one number and a flag: a group for a header, a position for a skill. A
// skill's group is looked up each time, so it follows changes to the table.
CSkillGump::Line CSkillGump::TopLine() const {
    Line top;
    top.header = topIsHeader_;
    if (topIsHeader_) {
        top.group = topLine_;
    } else {
        top.position = topLine_;
        top.group = ShownGroupOf(topLine_);
    }
    return top;
}

void CSkillGump::SetTopLine(const Line& line) {
    topIsHeader_ = line.header;
    topLine_ = line.header ? line.group : line.position;
}

// After a header come its group's skills if it is expanded, then the next header. Ungrouped skills
// have group -1, which leads on to header 0. Both arguments may be the same object, as in
// WalkLines, because the result is written just before returning.
bool CSkillGump::NextLine(const Line& line, Line& next) const {
    const int count = TheClientSkillTable().count;
    if (Expanded(line.group)) {
        // A header starts the search at position 0, a skill just after its own position.
        for (int p = line.header ? 0 : line.position + 1; p < count; ++p) {
            if (ShownGroupOf(p) != line.group) continue;
            next = Line{false, line.group, p};
            return true;
        }
    }
    if (line.group + 1 >= TheSkillGroupTable().count) return false;
    next = Line{true, line.group + 1, -1};
    return true;
}

// The reverse of NextLine. Before a skill comes the one above it in the group, or else the header;
// before a header comes the last skill of the previous group if that is expanded, or else its
// header.
bool CSkillGump::PreviousLine(const Line& line, Line& previous) const {
    auto lastSkillBefore = [this](int group, int before, Line& out) {
        for (int p = before - 1; p >= 0; --p) {
            if (ShownGroupOf(p) != group) continue;
            out = Line{false, group, p};
            return true;
        }
        return false;
    };
    const int count = TheClientSkillTable().count;
    if (!line.header) {
        if (lastSkillBefore(line.group, line.position, previous)) return true;
        // An ungrouped skill has no header above it, so the first of them is the start of the
        // list.
        if (line.group < 0) return false;
        previous = Line{true, line.group, -1};
        return true;
    }
    // Ungrouped skills stand before header 0. Without them nothing precedes it and the call
    // returns false.
    if (line.group == 0) return lastSkillBefore(-1, count, previous);
    const int group = line.group - 1;
    if (Expanded(group) && lastSkillBefore(group, count, previous)) return true;
    previous = Line{true, group, -1};
    return true;
}

// The list begins with the first ungrouped skill, or with header 0 when each skill has a group.
CSkillGump::Line CSkillGump::FirstLine() const {
    for (int p = 0; p < TheClientSkillTable().count; ++p)
        if (ShownGroupOf(p) == -1) return Line{false, -1, p};
    return Line{true, 0, -1};
}

// Visits the lines from the top one down with the y of each row. Drawing, hit tests and button
// layout share it, so they agree on where a line is.
template <typename Visit>
void CSkillGump::WalkLines(Visit visit) const {
    Line line = TopLine();
    if (line.header && line.group >= TheSkillGroupTable().count) return;
    // A row is visited only if 15 of its pixels fit above the list's lower edge.
    for (int y = kListTop + 2; y + 15 <= listBottom_ - 2; y += kLineStep) {
        visit(line, y);
        if (!NextLine(line, line)) return;
    }
}

std::vector<CSkillGump::ShownLine> CSkillGump::ShownLines() const {
    std::vector<ShownLine> lines;
    WalkLines([&lines](const Line& line, int y) { lines.push_back({line, y}); });
    return lines;
}

// Finds the line under a point. Besides the row, the point has to be within the width of its text,
// so a click in the empty space beside a name hits nothing and can drag the window.
bool CSkillGump::HitTestLine(int px, int py, Line& hit, int* lineY) const {
    if (px < kListLeft + 2 || px >= kListRight - 2 || py < kListTop + 2 || py >= listBottom_ - 2)
        return false;
    const ClientSkillTable& skills = TheClientSkillTable();
    const SkillGroupTable& groups = TheSkillGroupTable();
    bool found = false;
    int rowY = 0;
    WalkLines([&](const Line& line, int y) {
        // Once a line is hit the later rows are passed over, so a point on a shared edge goes to
        // the upper row.
        if (found || py < y || py > y + 16) return;
        int left = 0, span = 0;
        if (line.header) {
            left = kListLeft + 2;
            span = 50 + TextWidth(kHeaderFont, groups.names[line.group]);
        } else {
            const int skill = SkillAt(line.position);
            char text[ClientSkillTable::kNameBytes + 16];
            // This string serves to measure the width and is not what the list draws.
            std::snprintf(text, sizeof text, "%s - %d%%", skills.names[skill], ValueOf(skill));
            left = kListLeft + 22;
            span = TextWidth(kSkillFont, text) + ((skills.flags[skill] & 2) ? 30 : 0);
        }
        if (px < left || px >= left + span) return;
        hit = line;
        rowY = y;
        found = true;
    });
    if (found && lineY != nullptr) *lineY = rowY;
    return found;
}

// --- Drawing ---------------------------------------------------------------------------------

void CSkillGump::Refresh(int which) {
    Bitmap16* frame = Frame(0);
    if (frame == nullptr) return;
    const TextTarget target{frame->Pixels(), frame->Width(), frame->Height()};
    const ClipRect list{kListLeft + 2, kListTop + 2, kListRight - 2, listBottom_ - 2};
    // A position of 0 or more repaints a single visible line; a negative value rebuilds the whole
    // list.
    if (which >= 0) {
        // One skill line over a highlighted row, without the background.
        for (const ShownLine& shown : ShownLines()) {
            if (shown.line.header || shown.line.position != which) continue;
            FillBitmapRect(list.left, shown.y, list.right, shown.y + 16, HighlightColour(), *frame);
            const int skill = SkillAt(which);
            GetFontTable().DrawTextEllipsis(kListLeft + 22, shown.y + Baseline(kSkillFont),
                                            kSkillFont, kSkillHue,
                                            TheClientSkillTable().names[skill], target,
                                            {list.left, list.top, width - 90, list.bottom});
        }
        return;
    }
    DrawList();
    // The lines may have moved, so the use buttons are laid out again after the list.
    LayOutUseButtons();
}

void CSkillGump::DrawList() {
    Bitmap16& frame = *Frame(0);
    std::fill(frame.Pixels(), frame.Pixels() + static_cast<size_t>(frame.Width()) * frame.Height(),
              u16{0});
    const int top = GumpArtHeight(kMinimiseArt);
    const int bottom = GumpArtHeight(kResizeArt);
    DrawGumpArtColumn(kArt, 2, frame, top - 1, bottom);
    CopyGumpToBuf(SpanCopyKeyed, 2100, 118, top + 10, frame.Pixels(), width, height);
    CopyGumpToBuf(SpanCopyKeyed, 2102, 30, height - bottom - 56, frame.Pixels(), width, height);
    CopyGumpToBuf(SpanCopyKeyed, 2091, 30, top + 36, frame.Pixels(), width, height);
    CopyGumpToBuf(SpanCopyKeyed, 2091, 31, height - bottom - 70, frame.Pixels(), width, height);

    CFontTable& fonts = GetFontTable();
    const ClientSkillTable& skills = TheClientSkillTable();
    const SkillGroupTable& groups = TheSkillGroupTable();
    const TextTarget target{frame.Pixels(), width, height};
    const ClipRect list{kListLeft + 2, kListTop + 2, kListRight - 2, listBottom_ - 2};
    const int headerBaseline = Baseline(kHeaderFont);
    const int skillBaseline = Baseline(kSkillFont);
    const u16 highlight = HighlightColour();
    WalkLines([&](const Line& line, int y) {
        // WalkLines lets in a row with 15 pixels of room, so the 16-pixel highlight is cut at the
        // list's edge.
        const int rowBottom = std::min(y + 16, list.bottom);
        if (line.header) {
            const int g = line.group;
            int w = TextWidth(kHeaderFont, groups.names[g]);
            if (w % 2 == 0) ++w;
            // A collapsed group cannot show the dragged skill among its lines, so its header is
            // lit instead. In an expanded one the skill's own line is highlighted further down.
            const bool dropTarget = draggedSkill_ >= 0 && dropGroup_ == g && !Expanded(g);
            if (g == selectedGroup_ || dropTarget) {
                // While a name is being edited the highlight runs to the list's edge, behind the
                // field.
                const int right = nameField_ != nullptr ? list.right : kListLeft + 16 + w;
                FillBitmapRect(kListLeft + 16, y, right, rowBottom, highlight, frame);
            }
            // An empty group has nothing to open, so it gets no arrow, and OnClick ignores a press
            // there.
            if (!IsGroupEmpty(g))
                CopyGumpToBufClipped(SpanCopyKeyed,
                                     static_cast<u32>(Expanded(g) ? kExpandedArt : kCollapsedArt),
                                     {0, list.top, list.right, list.bottom}, kListLeft, y - 1,
                                     frame.Pixels(), width, height);
            // The group being renamed is left blank, as the input field shows its text over this
            // spot.
            if (nameField_ == nullptr || renamedGroup_ != g) {
                fonts.DrawTextEllipsis(kListLeft + 16, y + headerBaseline, kHeaderFont, 0,
                                       groups.names[g], target, list);
                DrawGumpArtRow(kListLeft + 2 + w + 18, y + 4, kLeaderArt, frame,
                               {list.left, list.top, list.right - 10, list.bottom});
            }
            return;
        }
        const int skill = SkillAt(line.position);
        // The line is lit only while the drop would change the skill's group.
        if (line.position == draggedSkill_ && dropGroup_ != GroupOf(line.position)) {
            int right = width - 50;
            if (right % 2 == 0) --right;
            FillBitmapRect(kListLeft + 22, y, right, rowBottom, highlight, frame);
        }
        fonts.DrawTextEllipsis(kListLeft + 22, y + skillBaseline, kSkillFont, kSkillHue,
                               skills.names[skill], target,
                               {list.left, list.top, width - 90, list.bottom});
        const std::string value = SkillValueText(ValueOf(skill));
        // Subtracting the text's width aligns the values on the right, so they end 54 pixels from
        // the window's edge.
        fonts.DrawText(width - TextWidth(kSkillFont, value.c_str()) - 54, y + skillBaseline,
                       kSkillFont, kSkillHue, value.c_str(), target,
                       {list.left, list.top, width, list.bottom});
    });
}

void CSkillGump::LayOutUseButtons() {
    CGumpDesktop& desktop = TheGumpDesktop();
    // storeValue marks the buttons made here, so the window's fixed buttons survive. The next
    // sibling is read before Close, which may take the button out of the chain.
    for (CGump* c = firstChild; c != nullptr;) {
        CGump* next = c->nextSibling;
        if (CButtonGump* b = c->As<CButtonGump>(); b != nullptr && b->storeValue) desktop.Close(b);
        c = next;
    }
    const ClientSkillTable& skills = TheClientSkillTable();
    WalkLines([&](const Line& line, int y) {
        if (line.header) return;
        const int skill = SkillAt(line.position);
        // Flag bit 1 marks the skills that get a use button.
        if ((skills.flags[skill] & 1) == 0) return;
        auto* use = Add<CButtonGump>(kListLeft + 8, y + 1, this, CButtonGump::kPush, 0,
                                     &CSkillGump::UseSkill, kUseArt, kUseArt, 0);
        use->hoverArt = kUseHoverArt;
        // The button carries the skill id to the window, where UseSkill reads it back as
        // resultValue.
        use->value = skill;
        use->storeValue = true;
    });
}

void CSkillGump::PlaceThumb() {
    if (thumb_ != nullptr) thumb_->SetPosition(scrollPosition_, lineCount_);
}

void CSkillGump::Draw(const ClipRect& clip) {
    if (!visible || !ShownFrameMeets(*this, clip)) return;
    DrawFrame(clip, SpanCopyKeyed, ShownFrameIndex(*this));
    // Going from the last child to the first paints the first one on top.
    for (CGump* c = lastChild; c != nullptr; c = c->prevSibling) {
        if (c->IsKind(GumpKind::kButton)) {
            // A button is drawn only in the window state it belongs to.
            if ((c->MinimisedStateTag() != 0) != minimised) continue;
        } else if (minimised) {
            continue;  // the thumb and the name field belong to the open list
        }
        c->Draw(clip);
    }
}

bool CSkillGump::ContainsPoint(int px, int py) {
    const int index = ShownFrameIndex(*this);
    const Bitmap16* frame = Frame(index);
    // Children are tested only for points within the frame's bounds, so a part that sticks out
    // does not catch the mouse.
    if (frame == nullptr || !frame->Contains(px, py)) return false;
    if (FramePixelSet(px, py, index)) return true;
    int sx = px, sy = py;
    LocalToScreen(sx, sy);
    // Children count as well as the frame's own pixels, so a control over a transparent spot can
    // still be pressed. The point goes through screen coordinates because each child has its own
    // origin.
    for (CGump* c = firstChild; c != nullptr; c = c->nextSibling) {
        if (!c->visible) continue;
        int lx = sx, ly = sy;
        c->ScreenToLocal(lx, ly);
        if (c->ContainsPoint(lx, ly)) return true;
    }
    return false;
}

// --- Mouse -------------------------------------------------------------------------------------

void CSkillGump::OnLeftDown(int px, int py) {
    BringToFront(TheGumpDesktop().keyboardFocus == this);
    buttonHeld_ = true;
    pressX_ = px;
    pressY_ = py;
    click_.Press();
    Line hit;
    const bool onLine = !minimised && HitTestLine(px, py, hit);
    pressOnHeader_ = onLine && hit.header;
    pressOnSkill_ = onLine && !hit.header;
    // Holds a group for a header and a position for a skill; the two press flags tell which.
    hitLine_ = !onLine ? -1 : (hit.header ? hit.group : hit.position);
    // A header acts on its release at once: it never waits for a double click or drags.
    if (pressOnHeader_) click_.state = ClickState::kNone;
}

// Starts a drag after the pointer has moved or the button was held. A press on a skill drags that
// skill, otherwise the window itself is dragged.
void CSkillGump::BeginSkillDrag() {
    dragging_ = true;
    if (nameField_ != nullptr) EndRename();
    pressOnHeader_ = false;
    if (pressOnSkill_ && hitLine_ >= 0) {
        draggedSkill_ = hitLine_;
        dropGroup_ = GroupOf(hitLine_);
        Refresh(-1);
    } else {
        draggedSkill_ = -1;
        // The value -2 stands for no drop target, as -1 already means the ungrouped skills.
        dropGroup_ = -2;
    }
}

void CSkillGump::OnDrag(int px, int py) {
    if (!buttonHeld_) return;
    // A move of more than four pixels on either axis turns the press into a drag. Clearing the
    // click state makes this happen once.
    if (click_.state != ClickState::kNone &&
        (std::abs(px - pressX_) > kDragSlop || std::abs(py - pressY_) > kDragSlop)) {
        click_.state = ClickState::kNone;
        BeginSkillDrag();
    }
    if (!dragging_) return;
    if (!pressOnHeader_ && !pressOnSkill_) {
        MoveBy(px - pressX_, py - pressY_, true);
        return;
    }
    if (draggedSkill_ < 0) return;
    Line hit;
    // Away from the lines the target falls back to the skill's own group, so letting go there
    // changes nothing.
    int drop = GroupOf(draggedSkill_);
    if (HitTestLine(px, py, hit)) {
        if (!hit.header && hit.position == draggedSkill_) return;  // over its own line
        drop = hit.group;
    }
    // Redrawing only when the target changes spares a full rebuild on each mouse move.
    if (drop == dropGroup_) return;
    dropGroup_ = drop;
    Refresh(-1);
}

void CSkillGump::OnHover() {
    // The time limit settles a press that could have become a double click: still held, it turns
    // into a drag, and already released, it is a single click.
    if (click_.TimedOut()) {
        if (buttonHeld_) {
            BeginSkillDrag();
        } else {
            OnClick(pressX_, pressY_);
            // The click may have ended the window's life, so no member may be touched before this
            // check.
            if (!IsGumpAlive(this)) return;
        }
    }
    // While a skill is being dragged, holding it above or below the list scrolls one line per
    // call.
    if (draggedSkill_ < 0 || !dragging_) return;
    int hx = 0, hy = 0;
    TheCursorManager().GetHotSpotPos(hx, hy);
    ScreenToLocal(hx, hy);
    if (hy < kListTop)
        ScrollUp(this);
    else if (hy > listBottom_)
        ScrollDown(this);
}

// Moves the skill at position s to group t while keeping the same line at the top where possible.
// The scroll position and the top line are settled before the table changes, because both depend
// on the old group.
void CSkillGump::DropSkill(int s, int t) {
    // The top line counts in the group it belongs to, not where a drag shows it.
    const Line top = TopLine();
    const int tg = top.header ? top.group : GroupOf(top.position);
    const int tp = top.header ? -1 : top.position;
    const int g = GroupOf(s);
    if (t == g) return;
    // A skill that was below the top line and lands above it pushes the top one line down. With
    // header 2 on top and group 1 expanded, a skill going from group 3 to group 1 raises the
    // scroll position by one.
    const bool wasAfterTop = tg < g || (tg == g && tp < s);
    const bool landsBeforeTop = t < tg || (t == tg && s < tp);
    if (wasAfterTop && landsBeforeTop) ++scrollPosition_;
    if (!top.header && top.position == s) {
        // The top line itself leaves: the next skill of its group, else the next header.
        Line next;
        bool found = false;
        for (int p = s + 1; p < TheClientSkillTable().count && !found; ++p) {
            if (GroupOf(p) != tg) continue;
            next = Line{false, tg, p};
            found = true;
        }
        if (!found && tg + 1 < TheSkillGroupTable().count) {
            next = Line{true, tg + 1, -1};
            found = true;
        }
        if (found) SetTopLine(next);
    }
    TheSkillGroupTable().groupOf[SkillAt(s)] = t;
    // The skill disappears into a collapsed group, so the list is one line shorter.
    if (!Expanded(t)) --lineCount_;
    Save();
}

void CSkillGump::OnLeftUp(int px, int py) {
    buttonHeld_ = false;
    if (dragging_) {
        dragging_ = false;
        click_.state = ClickState::kNone;
        const int dragged = draggedSkill_, drop = dropGroup_;
        // The drop has to use the dragged skill and its target before both are reset for the
        // redraw.
        if (dragged >= 0) DropSkill(dragged, drop);
        draggedSkill_ = -1;
        dropGroup_ = -2;
        Refresh(-1);
        PlaceThumb();
    } else if (click_.state == ClickState::kSecondPress) {
        click_.state = ClickState::kNone;
        OnDoubleClick(px, py);
    } else if (click_.state == ClickState::kNone) {
        OnClick(px, py);
    }
    if (IsGumpAlive(this)) ReleaseCapture();
}

void CSkillGump::OnRightUp(int, int) {
    TheGumpDesktop().Close(this);
}

void CSkillGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}

// --- Clicks ------------------------------------------------------------------------------------

void CSkillGump::OnClick(int px, int py) {
    Line hit;
    int headerY = 0;
    if (minimised || !HitTestLine(px, py, hit, &headerY) || !hit.header) {
        if (nameField_ != nullptr) EndRename();
        return;
    }
    const int g = hit.group;
    // Ending the rename also clears the selection, so a click on the same name afterwards selects
    // it again before another click can start a new rename.
    if (nameField_ != nullptr) EndRename();
    // The name lies to the right of this limit and the arrow to the left. The first click on a
    // name selects the group and the next one renames it.
    if (px > kListLeft + 20) {
        if (g == selectedGroup_) {
            StartRename(g, headerY);
            return;
        }
        selectedGroup_ = g;
        TheGumpDesktop().SetKeyboardFocus(this);
        Refresh(-1);
        return;
    }
    if (IsGroupEmpty(g)) return;
    const int n = SkillsInGroup(g);
    // Worked out before the flag is flipped: expanding a group of 5 in a list of 12 lines gives
    // 17, and collapsing it gives 12 again.
    lineCount_ += Expanded(g) ? -n : n;
    expanded_[static_cast<size_t>(g)] = !expanded_[static_cast<size_t>(g)];
    Refresh(-1);
    PlaceThumb();
}

void CSkillGump::OnDoubleClick(int, int) {
    // Editing a group in a dialog of its own is never offered: a press on a header never
    // waits for a double click.
    if (minimised) Restore();
}

// --- Group names ---------------------------------------------------------------------------

void CSkillGump::StartRename(int group, int headerY) {
    int w = 0, h = 0, baseline = 0;
    GetFontTable().MeasureText(kHeaderFont, "Aq", w, h, baseline);
    nameField_ = Add<CInputControlGump>(kListLeft + 13, headerY - 8, this,
                                        kListRight - kListLeft + 1, h + 4, CInputControlGump::kText,
                                        kNameLimit, kHeaderFont, 0, true, false, false);
    renamedGroup_ = group;
    TheGumpDesktop().SetKeyboardFocus(nameField_);
    nameField_->SetText(TheSkillGroupTable().names[group]);
    // Sent as a key press so that the caret starts behind the existing name.
    nameField_->OnKey(kEndKey);
    Refresh(-1);
}

// Finishes an edit, or merely drops the selection when no field is open. It can therefore be
// called in either state.
void CSkillGump::EndRename() {
    if (nameField_ == nullptr) {
        if (selectedGroup_ < 0) return;
        selectedGroup_ = -1;
        Refresh(-1);
        return;
    }
    CInputControlGump* field = nameField_;
    // The text is read while the field still exists. The members are cleared before Close, so a
    // call back into the window would find no open field.
    TakeTypedName();
    nameField_ = nullptr;
    renamedGroup_ = -1;
    TheGumpDesktop().Close(field);
    selectedGroup_ = -1;
    Refresh(-1);
    Save();
}

// Copies the typed name into the table and returns whether it did. An empty name keeps the old
// one.
bool CSkillGump::TakeTypedName() {
    SkillGroupTable& groups = TheSkillGroupTable();
    const std::string& typed = nameField_->Text();
    if (typed.empty() || renamedGroup_ < 0 || renamedGroup_ >= groups.count) return false;
    char* name = groups.names[renamedGroup_];
    // Zeroing the whole slot and copying one byte less than its size leaves a terminating zero
    // even when the typed name is cut short.
    std::memset(name, 0, SkillGroupTable::kNameBytes);
    std::strncpy(name, typed.c_str(), SkillGroupTable::kNameBytes - 1);
    return true;
}

void CSkillGump::OnFieldEnter() {
    EndRename();
}

void CSkillGump::Save() {
    SaveGroups();
}

// --- Buttons -------------------------------------------------------------------------------

void CSkillGump::NewGroup(CGump* window) {
    CSkillGump* self = window != nullptr ? window->As<CSkillGump>() : nullptr;
    if (self == nullptr) return;
    // A rename in progress is stored first, while its group index still applies and before the
    // list moves.
    if (self->nameField_ != nullptr) self->EndRename();
    SkillGroupTable& groups = TheSkillGroupTable();
    if (groups.count >= SkillGroupTable::kMaxGroups) {
        ShowWaitingGump("Too many skill groups.", nullptr, 0, false);
        return;
    }
    // The new group takes the index after the last one, so its header is the final line of the
    // list.
    const int g = groups.count++;
    std::memset(groups.names[g], 0, SkillGroupTable::kNameBytes);
    std::strncpy(groups.names[g], "New Group", SkillGroupTable::kNameBytes - 1);
    self->expanded_[static_cast<size_t>(g)] = false;
    self->SetTopLine(Line{true, g, -1});
    ++self->lineCount_;
    // Positions count from 0, so with 9 lines before and 10 now the new header is at 9. This
    // matches the top line set above.
    self->scrollPosition_ = self->lineCount_ - 1;
    self->PlaceThumb();
    self->Refresh(-1);
    self->Save();
}

void CSkillGump::OpenResize(CGump* window) {
    OpenResizeGump(window);
}

void CSkillGump::UseSkill(CGump* window) {
    if (window == nullptr) return;
    const int skill = window->resultValue;
    char text[32];
    // The command's text is the skill id followed by a zero, such as "12 0" for skill 12.
    std::snprintf(text, sizeof text, "%d %d", skill, 0);
    u8 buffer[64];
    PacketWriter w(buffer, sizeof buffer);
    BuildTextCommandPacket(w, kUseSkillCommand, text);
    // Without a connection nothing is sent, but the skill is still remembered as the last one
    // used.
    if (ClientLink* link = TheClientLink()) link->Send(w);
    LastUsedSkill() = skill;
}

// --- Scrolling -----------------------------------------------------------------------------

void CSkillGump::ScrollDown(CGump* window) {
    CSkillGump* self = window != nullptr ? window->As<CSkillGump>() : nullptr;
    Line next;
    // Scrolling stops when no line follows, so the last line can come to stand at the top. The
    // position changes only together with the top line.
    if (self == nullptr || !self->NextLine(self->TopLine(), next)) return;
    self->SetTopLine(next);
    self->Refresh(-1);
    ++self->scrollPosition_;
    self->PlaceThumb();
}

void CSkillGump::ScrollUp(CGump* window) {
    CSkillGump* self = window != nullptr ? window->As<CSkillGump>() : nullptr;
    Line previous;
    // Nothing happens at the first line, so the position is not lowered there.
    if (self == nullptr || !self->PreviousLine(self->TopLine(), previous)) return;
    self->SetTopLine(previous);
    self->Refresh(-1);
    --self->scrollPosition_;
    self->PlaceThumb();
}

void CSkillGump::OnSliderMoved(int position, int range, CGump*) {
    // The field has a fixed place in the window and would no longer match its header after the
    // list has moved.
    if (nameField_ != nullptr) EndRename();
    scrollPosition_ = range > 0 ? position * lineCount_ / range : 0;
    // Lines have no stored index, so the top is found by walking that many steps from the start.
    // The walk ends early if the lines run out.
    SetTopLine(FirstLine());
    Line next;
    for (int i = 0; i < scrollPosition_ && NextLine(TopLine(), next); ++i)
        SetTopLine(next);
    Refresh(-1);
}

// --- Keys --------------------------------------------------------------------------------------

void CSkillGump::OnKey(u32 key) {
    if (key != kDeleteKey || selectedGroup_ < 0) return;
    // Group 0 takes in the skills of deleted groups, so it has to stay.
    if (selectedGroup_ == 0) {
        ShowWaitingGump("Cannot delete this group.", nullptr, 0, false);
        return;
    }
    DeleteGroup(selectedGroup_);
}

// Removes a group other than 0, hands its skills to group 0 and closes the gap in the numbering.
// Deleting group 2 of five turns groups 3 and 4 into 2 and 3, in the skills, the names and the
// expanded flags alike. Ungrouped skills keep their -1.
void CSkillGump::DeleteGroup(int g) {
    SkillGroupTable& groups = TheSkillGroupTable();
    const ClientSkillTable& skills = TheClientSkillTable();
    int moved = 0;
    for (int skill = 0; skill < skills.count; ++skill) {
        s32& group = groups.groupOf[skill];
        if (group == g) {
            group = 0;
            ++moved;
        } else if (group > g) {
            --group;
        }
    }
    // Read before the loop below overwrites the flag with that of the following group.
    const bool wasExpanded = Expanded(g);
    for (int k = g; k + 1 < groups.count; ++k) {
        std::memcpy(groups.names[k], groups.names[k + 1], SkillGroupTable::kNameBytes);
        expanded_[static_cast<size_t>(k)] = expanded_[static_cast<size_t>(k + 1)];
    }
    --groups.count;
    std::memset(groups.names[groups.count], 0, SkillGroupTable::kNameBytes);
    expanded_[static_cast<size_t>(groups.count)] = false;
    // The header is lost in each case. With 4 moved skills the count changes by -5 if they were
    // visible and group 0 is collapsed, by +3 if they come into view there, and by -1 if their
    // visibility stays the same.
    if (wasExpanded && !Expanded(0))
        lineCount_ -= moved + 1;
    else if (!wasExpanded && Expanded(0))
        lineCount_ += moved - 1;
    else
        lineCount_ -= 1;
    if (nameField_ != nullptr) EndRename();
    selectedGroup_ = -1;
    Refresh(-1);
    // The top line is worked out again from where the thumb stands.
    OnSliderMoved(thumb_->y - thumb_->minY, thumb_->maxY - thumb_->minY, thumb_);
    Save();
    if (moved > 0) ShowSystemMessage(0, 3, "Skills moved to Miscellaneous.");
}

// --- Size ----------------------------------------------------------------------------------

void CSkillGump::OnResized(int newWidth, int newHeight, int) {
    if (newWidth <= 0 || newHeight <= 0) return;
    // Rounds the width up to a multiple of 8, so 270 becomes 272.
    newWidth = (newWidth + 7) / 8 * 8;
    const int oldWidth = width, oldHeight = height;
    for (CGump* c = firstChild; c != nullptr; c = c->nextSibling) {
        // The thumb keeps its place here, and the range it travels in is stretched below instead.
        if (c == thumb_) continue;
        // Children in the right or lower half keep their distance from that edge. When the height
        // grows from 300 to 400, a child at y 244 goes to 344 and one at 56 stays.
        if (c->x > oldWidth / 2) c->x += newWidth - oldWidth;
        if (c->y > oldHeight / 2) c->y += newHeight - oldHeight;
        c->normalX = c->x;
        c->normalY = c->y;
    }
    if (thumb_ != nullptr)
        thumb_->maxY = std::max(thumb_->maxY + newHeight - oldHeight, thumb_->minY);
    width = pitch = newWidth;
    height = newHeight;
    // The frame is made from the new width and height, and the list's end has to be updated before
    // Refresh fills the rows.
    MakeFrame(0);
    listBottom_ = height - GumpArtHeight(kResizeArt) - 70;
    Refresh(-1);
    PlaceThumb();
}

// --- Openers -------------------------------------------------------------------------------

CSkillGump* OpenPlayerSkillWindow() {
    CGumpDesktop& desktop = TheGumpDesktop();
    // The player has one skill window. An open one is raised, restored if minimised and redrawn
    // instead of making a second.
    if (desktop.skillGump != nullptr) {
        CSkillGump* open = desktop.skillGump->As<CSkillGump>();
        desktop.skillGump->BringToFront(false);
        if (desktop.skillGump->minimised) desktop.skillGump->Restore();
        if (open != nullptr) open->Refresh(-1);
        return open;
    }
    // A saved desktop's placement waiting for the window puts it back where it was.
    const bool restored =
        desktop.restoring &&
        std::any_of(desktop.pending.begin(), desktop.pending.end(),
                    [](const PendingPlacement& p) { return p.kind == kSkillsPlacement; });
    // The constructor calls TakePendingPlacement itself, so the search for a waiting placement has
    // to come before this line.
    auto* window = desktop.Make<CSkillGump>(100, 100);
    if (!restored) PlaceWindow(*window, PlacedWindow::kSkills);
    window->AttachTo(nullptr);
    desktop.skillGump = window;
    return window;
}

// Opens a separate window for the values given. It is not stored in the desktop's skillGump, so it
// neither replaces the player's window nor is redrawn by RefreshPlayerSkillWindow.
CSkillGump* OpenSkillValuesWindow(const std::array<u16, ClientSkillTable::kSlots>& values) {
    auto* window = TheGumpDesktop().Open<CSkillGump>(100, 100);
    window->SetShowsOwnValues(true);
    for (int skill = 0; skill < ClientSkillTable::kSlots; ++skill)
        window->SetValue(skill, values[static_cast<size_t>(skill)]);
    // The constructor drew the list before the values were set, so it is drawn again with them.
    window->Refresh(-1);
    return window;
}

// Redraws the player's window to show changed values, and does nothing when none is open.
void RefreshPlayerSkillWindow() {
    CGump* open = TheGumpDesktop().skillGump;
    if (CSkillGump* window = open != nullptr ? open->As<CSkillGump>() : nullptr)
        window->Refresh(-1);
}
