#include "client/gumps/ingame/world/map_gump.h"

#include <algorithm>
#include <cstdlib>

#include "client/data/client_settings.h"
#include "client/data/logs/client_log.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/world/drag_gump.h"
#include "client/gumps/ingame/world/map_gump_walker.h"
#include "client/gumps/ingame/world/status_gump.h"
#include "client/gumps/windows/yes_no_gump.h"
#include "client/net/input/target_cursor.h"
#include "client/net/link/client_link.h"
#include "client/net/link/client_packets.h"
#include "client/world/multis/multi_placement.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_world.h"
#include "client/world/view/mobile_draw.h"
#include "client/world/journal/system_message.h"
#include "client/world/walking/path_search.h"
#include "client/world/walking/walk_queue.h"
#include "core/packet_writer.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/window_backend.h"

namespace {

CMapGump* g_mapGump = nullptr;

constexpr int kMoveSlop = 4;
constexpr int kMaxQueuedOnPath = 3;
// How often a walk stopped on the way (a mobile stepped into the path, the server refused a
// step) is planned again from where it stopped before the player is told there is no way.
constexpr int kMaxReplans = 3;
constexpr u32 kItemSerialBit = 0x40000000;
// The default highlight hue of an innocent: attacking one asks first.
constexpr u16 kInnocentHue = 89;
// The target cursor's flag byte: 1 asks for harm, 2 for help.
constexpr u8 kHarmfulTarget = 1;
constexpr u8 kHelpfulTarget = 2;

u32 SerialOf(const CClientObject* object) {
    if (object == nullptr || !object->IsServerObject()) return 0;
    return static_cast<const CClientItem*>(object)->serial;
}

bool InWarMode() {
    const CClientPlayer* player = ThePlayer();
    return player != nullptr && player->warMode != 0;
}

bool Targeting() {
    return TheClientWorld().targeting;
}

u32 DoubleClickTime() {
    return platform::Backend().DoubleClickTimeMs();
}

void InvalidateSerial(u32 serial) {
    if (serial == 0) return;
    if (const CClientObject* o = TheClientWorld().FindBySerial(serial)) o->Invalidate();
}

}  // namespace

CMapGump* TheMapGump() {
    return g_mapGump;
}

CMapGump::CMapGump() : CGump(0, 0, nullptr, 0, 1, kScreenWidth, kScreenHeight) {
    kindLabel = "map gump";
    visible = false;
    g_mapGump = this;
}

CMapGump::~CMapGump() {
    if (g_mapGump == this) g_mapGump = nullptr;
}

bool CMapGump::ContainsPoint(int px, int py) {
    return px >= 0 && px < kScreenWidth && py >= 0 && py < kScreenHeight;
}

void CMapGump::SaveUnder(const ClipRect& clip) {
    // Saving the whole window under a gump without pixels cost two full-screen copies a frame.
    if (Frame(frameIndex) != nullptr) {
        CGump::SaveUnder(clip);
        return;
    }
    if (!visible) return;
    for (CGump* child = lastChild; child != nullptr; child = child->prevSibling)
        child->SaveUnder(clip);
}

void CMapGump::Tick() {
    // Shown once the player is in the game, hidden again when it leaves.
    visible = GetGumpHostServices().InGame();
}

bool CMapGump::Moved(int px, int py, int fromX, int fromY) {
    return std::abs(px - fromX) > kMoveSlop || std::abs(py - fromY) > kMoveSlop;
}

ClientLink* CMapGump::LinkInUse() const {
    return link_ != nullptr ? link_ : TheClientLink();
}

void CMapGump::Send(const PacketWriter& packet) {
    if (ClientLink* link = LinkInUse()) link->Send(packet);
}

void CMapGump::SendUse(u32 serial) {
    u8 buffer[8];
    PacketWriter w(buffer, sizeof buffer);
    BuildUseObjectPacket(w, serial);
    Send(w);
}

void CMapGump::BarkOverPlayer(const std::string& text) {
    if (CClientPlayer* player = ThePlayer()) player->AddBark(text, 0, 3, 0);
}

// --- Left button
// ----------------------------------------------------------------------------------

void CMapGump::OnLeftDown(int px, int py) {
    // A press in the world ends the placement preview; the press itself is the pick.
    if (MultiPlacement* placement = TheMultiPlacement()) placement->End();
    leftDown_ = true;
    if (leftClicks_ == 1) {
        leftClicks_ = 2;
    } else {
        leftClicks_ = 1;
        leftPressTime_ = platform::NowMs();
        pendingSerial_ = SerialOf(TheMapGumpWalker().PickWorldObject(px, py));
    }
    pressX_ = px;
    pressY_ = py;
}

void CMapGump::OnDrag(int px, int py) {
    if (rightDown_ && rightClicks_ > 0 && Moved(px, py, rightPressX_, rightPressY_))
        rightClicks_ = 0;
    if (leftDown_ && leftClicks_ > 0 && Moved(px, py, pressX_, pressY_)) {
        dragging_ = true;
        leftClicks_ = 0;
        BeginDrag(pressX_, pressY_);
    }
    lastX_ = px;
    lastY_ = py;
}

void CMapGump::OnHover() {
    // The second press of a double right click asks for a path, not for another step.
    if ((rightDown_ && rightClicks_ < 2) || walking_) {
        walking_ = false;
        WalkTowardPointer();
    }
    const u32 now = platform::NowMs();
    if (rightClicks_ == 1 && now - rightPressTime_ > DoubleClickTime()) rightClicks_ = 0;
    if (leftClicks_ == 1 && now - leftPressTime_ > DoubleClickTime()) {
        leftClicks_ = 0;
        pendingSerial_ = 0;
        if (!leftDown_) {
            OnClick(pressX_, pressY_);
        } else {
            dragging_ = true;
            BeginDrag(pressX_, pressY_);
        }
    }
}

void CMapGump::OnLeftUp(int px, int py) {
    leftDown_ = false;
    if (dragging_) {
        dragging_ = false;
        leftClicks_ = 0;
    } else if (leftClicks_ == 2) {
        leftClicks_ = 0;
        const u32 serial = pendingSerial_;
        pendingSerial_ = 0;
        CClientObject* object = serial != 0 ? TheClientWorld().FindBySerial(serial) : nullptr;
        if (object != nullptr) {
            OnDoubleClickObject(object);
        } else {
            OnDoubleClickAt(px, py);
        }
    } else if (!dragStarted_ && leftClicks_ == 0) {
        OnClick(px, py);
    }
    dragStarted_ = false;
    ReleaseCapture();
}

// --- Right button
// ---------------------------------------------------------------------------------

void CMapGump::WalkTowardPointer() {
    CursorManager& cursor = TheCursorManager();
    TheMapGumpWalker().WalkToward(cursor.GetMouseDirection(), !cursor.IsNearCentre());
}

void CMapGump::OnRightDown(int px, int py) {
    rightDown_ = true;
    if (rightClicks_ == 0) {
        rightClicks_ = 1;
        rightPressTime_ = platform::NowMs();
    } else {
        rightClicks_ = 2;
    }
    rightPressX_ = px;
    rightPressY_ = py;
    walking_ = rightClicks_ == 1;
}

void CMapGump::OnRightUp(int px, int py) {
    rightDown_ = false;
    if (rightClicks_ == 2) {
        rightClicks_ = 0;
        PathfindTo(px, py);
        // The capture goes too: a later press over another window must reach that window.
        ReleaseCapture();
        return;
    }
    if (walking_ && rightClicks_ == 0) {
        // A step still being shown: the walk waits for the next tick, the capture stays.
        if (TheMapGumpWalker().Busy()) return;
        walking_ = false;
        WalkTowardPointer();
    }
    CGump* captured = TheCursorManager().Captured();
    if (captured == nullptr || !captured->IsKind(GumpKind::kDrag)) ReleaseCapture();
}

// --- Paths
// ----------------------------------------------------------------------------------------

void CMapGump::EndPath() {
    following_ = false;
    goalWaiting_ = false;
    path_.clear();
    facing_.clear();
    node_ = 0;
}

void CMapGump::PathfindTo(int px, int py) {
    if (!TheClientSettings().options.allowPathfind) return;
    MapGumpWalker& walker = TheMapGumpWalker();
    // The spot is read now, while the picture still shows it where it was clicked; a new
    // double click replaces the path being walked.
    ClientLocation goal;
    if (!walker.PickLocation(px, py, goal)) return;
    EndPath();
    // The double click's first press has asked for a step toward the pointer, and the path
    // must start where that step ends: it is planned once the steps asked are done.
    waitingGoal_ = pathGoal_ = goal;
    goalWaiting_ = true;
    replans_ = 0;
    PlanWaitingPath();
}

void CMapGump::PlanWaitingPath() {
    MapGumpWalker& walker = TheMapGumpWalker();
    if (!goalWaiting_ || walker.Busy() || walker.QueuedSteps() > 0) return;
    goalWaiting_ = false;
    std::vector<ClientLocation> path;
    if (!walker.PathTo(waitingGoal_, path) || path.empty()) {
        ShowSystemMessage(0, 3, kNoWayText);
        EndPath();
        return;
    }
    path_ = std::move(path);
    facing_.assign(path_.size(), -1);
    node_ = 0;
    following_ = true;
    const CClientPlayer* player = ThePlayer();
    facing_[0] = player != nullptr ? (player->direction & 7) : 0;
    if (replans_ == 0) BarkOverPlayer("Pathfinding!");
}

void CMapGump::FollowPathStep() {
    PlanWaitingPath();
    MapGumpWalker& walker = TheMapGumpWalker();
    if (!following_ || walker.QueuedSteps() >= kMaxQueuedOnPath) return;
    // Every request so far was to bring the player to the current node. Where it will not
    // stand there, a step was refused on the way: the walk queue's own test found the way shut
    // (a door closed since the path was planned, a mobile stepped in), or the server refused
    // it and put the player back. The way is sought again from there, around what stands in
    // it now, once the steps asked are done; stopped too often, the walk ends.
    const WalkEnd end = walker.QueuedEnd();
    if (end.x != path_[node_].x || end.y != path_[node_].y) {
        if (replans_ >= kMaxReplans) {
            ShowSystemMessage(0, 3, kNoWayText);
            EndPath();
            return;
        }
        const int replans = replans_ + 1;
        EndPath();
        replans_ = replans;
        waitingGoal_ = pathGoal_;
        goalWaiting_ = true;
        return;
    }
    if (node_ + 1 >= path_.size()) {
        EndPath();
        return;
    }
    const ClientLocation& at = path_[node_];
    const ClientLocation& next = path_[node_ + 1];
    const int d = WalkDirectionOf(next.x - at.x, next.y - at.y);
    // Facing the way already: this request moves the player on to the next node.
    if (d == facing_[node_]) ++node_;
    facing_[node_] = d;
    if (d < 0) return;
    walker.RequestWalk(d, !TheCursorManager().IsNearCentre());
}

// --- Actions
// --------------------------------------------------------------------------------------

void CMapGump::OnClick(int px, int py) {
    if (Targeting()) {
        TargetObject(TheMapGumpWalker().PickAnyObject(px, py));
        return;
    }
    CClientObject* object = TheMapGumpWalker().PickWorldObject(px, py);
    if (object == nullptr) return;
    const platform::WindowBackend& keys = platform::Backend();
    if (keys.IsKeyDown(platform::kVkMenu) && !keys.IsKeyDown(platform::kVkControl) &&
        object->IsMobile()) {
        CClientPlayer* player = ThePlayer();
        if (player == nullptr) return;
        if (object == player) {
            BarkOverPlayer(player->following ? "Stopped following." : "Not following.");
            player->following = 0;
            player->followedSerial = 0;
            EndPath();
        } else {
            BarkOverPlayer("Now following.");
            player->following = 1;
            player->followedSerial = SerialOf(object);
        }
        return;
    }
    if (!object->IsServerObject()) {
        TheClientWorld().ShowObjectName(object);
        return;
    }
    u8 buffer[8];
    PacketWriter w(buffer, sizeof buffer);
    BuildLookAtPacket(w, SerialOf(object));
    Send(w);
}

void CMapGump::OnDoubleClickAt(int px, int py) {
    OnDoubleClickObject(TheMapGumpWalker().PickWorldObject(px, py));
}

void CMapGump::OnDoubleClickObject(CClientObject* object) {
    if (object == nullptr || !object->IsServerObject() || Targeting()) return;
    const u32 serial = SerialOf(object);
    if (object == ThePlayer() || (object->IsMobile() && !InWarMode())) {
        SendUse(serial);
        return;
    }
    if ((serial & kItemSerialBit) != 0) {
        if (!object->IsCorpse()) {
            SendUse(serial);
            return;
        }
        // Corpses lying on one another open together.
        for (CClientItem* item = TheClientWorld().serverHead; item != nullptr;
             item = item->serverNext) {
            if (item->IsCorpse() && item->loc == object->loc && item->inCell) SendUse(item->serial);
        }
        return;
    }
    if (object->IsMobile()) {
        const auto* mobile = static_cast<const CClientMobile*>(object);
        if (TheClientSettings().options.notorietyQuery &&
            GetHighlightHue(*mobile) == kInnocentHue) {
            ConfirmAttack(serial);
            return;
        }
        u8 buffer[8];
        PacketWriter w(buffer, sizeof buffer);
        BuildAttackRequestPacket(w, serial);
        Send(w);
    }
}

void CMapGump::TargetObject(CDisplayObject* object) {
    ClientLink* link = LinkInUse();
    if (link == nullptr) return;
    if (object != nullptr && object->IsMobile() && TheClientSettings().options.notorietyQuery) {
        const auto* mobile = static_cast<const CClientMobile*>(object);
        const u8 flag = link->Target().cursorFlag;
        if ((flag == kHarmfulTarget && !mobile->AllowsTargetKind1()) ||
            (flag == kHelpfulTarget && !mobile->AllowsTargetKind2())) {
            link->Target().Hold();
            GetGumpHostServices().SetCursorMode(0);
            highlightedMobile_ = 0;
            mobile->Invalidate();
            ConfirmTarget(mobile->serial);
            return;
        }
    }
    link->Target().TargetPicked(object);
}

void CMapGump::ConfirmTarget(u32 serial) {
    // The question holds the serial: the object is looked up again when the answer comes.
    TheGumpDesktop().Open<CYesNoGump>(
        CYesNoGump::kCriminalQuestion,
        [](CGump* question) {
            const u32 picked = u32(question->As<CYesNoGump>()->value);
            if (CMapGump* map = TheMapGump(); map != nullptr && map->LinkInUse() != nullptr)
                map->LinkInUse()->Target().PickHeld(TheClientWorld().FindBySerial(picked));
            TheGumpDesktop().Close(question);
        },
        [](CGump* question) {
            if (CMapGump* map = TheMapGump(); map != nullptr && map->LinkInUse() != nullptr)
                map->LinkInUse()->Target().CancelHeld();
            TheGumpDesktop().Close(question);
        },
        int(serial));
}

void CMapGump::ConfirmAttack(u32 serial) {
    const char* question =
        NotorietyWordingFlag() != 0 ? CYesNoGump::kCriminalQuestion : CYesNoGump::kNotorietyQuestion;
    TheGumpDesktop().Open<CYesNoGump>(
        question,
        [](CGump* q) {
            if (CMapGump* map = TheMapGump()) {
                u8 buffer[8];
                PacketWriter w(buffer, sizeof buffer);
                BuildAttackRequestPacket(w, u32(q->As<CYesNoGump>()->value));
                map->Send(w);
            }
            TheGumpDesktop().Close(q);
        },
        [](CGump* q) { TheGumpDesktop().Close(q); }, int(serial));
}

void CMapGump::BeginDrag(int px, int py) {
    dragStarted_ = true;
    const CClientPlayer* player = ThePlayer();
    if (player != nullptr && player->IsGhost()) {
        dragging_ = false;
        leftClicks_ = 0;
        return;
    }
    CClientObject* object = TheMapGumpWalker().PickWorldObject(px, py);
    if (object != nullptr && object->IsMobile()) {
        // The mobile's health bar comes out on the pointer, and its status is asked for. The
        // bar holds the press from now on: its release never reaches this window.
        const u32 serial = SerialOf(object);
        leftDown_ = false;
        dragging_ = false;
        leftClicks_ = 0;
        TearOffStatusBar(serial);
        u8 buffer[16];
        PacketWriter w(buffer, sizeof buffer);
        BuildStatusRequestPacket(w, 4, serial);
        Send(w);
        return;
    }
    CClientWorld& world = TheClientWorld();
    if (object != nullptr && !world.dragging && object->IsMovable()) TakeUpObject(object, 0);
    dragging_ = false;
    leftClicks_ = 0;
}

// --- Hover
// ----------------------------------------------------------------------------------------

void CMapGump::OnMouseOver(int px, int py) {
    TheCursorManager().SetShape(Targeting() ? CursorManager::kShapeTarget : 0);
    lastX_ = px;
    lastY_ = py;
    // A still pointer over a still view finds what it found last tick; the object is looked up
    // again by its serial, so its flags and its going away are read as they are now.
    MapGumpWalker& walker = TheMapGumpWalker();
    const std::optional<u32> view = walker.ViewChangeCount();
    const CClientObject* object = nullptr;
    if (view && pickKept_ && px == pickX_ && py == pickY_ && *view == pickView_) {
        object = pickedSerial_ != 0 ? TheClientWorld().FindBySerial(pickedSerial_) : nullptr;
    } else {
        object = walker.PickWorldObject(px, py);
        pickKept_ = view.has_value();
        pickX_ = px;
        pickY_ = py;
        pickView_ = view.value_or(0);
        pickedSerial_ = SerialOf(object);
    }
    if (InWarMode() || Targeting()) {
        const u32 mobile =
            object != nullptr && object->IsMobile() && object != ThePlayer() ? SerialOf(object) : 0;
        if (mobile != highlightedMobile_) {
            InvalidateSerial(highlightedMobile_);
            highlightedMobile_ = mobile;
            InvalidateSerial(mobile);
        }
    }
    const u32 item =
        object != nullptr && object->IsServerObject() && object->IsMovable() ? SerialOf(object) : 0;
    if (item != hoveredItem_) {
        InvalidateSerial(hoveredItem_);
        hoveredItem_ = item;
        InvalidateSerial(item);
    }
}

void CMapGump::OnMouseLeave() {
    pickKept_ = false;
    InvalidateSerial(highlightedMobile_);
    InvalidateSerial(hoveredItem_);
    highlightedMobile_ = 0;
    hoveredItem_ = 0;
}
