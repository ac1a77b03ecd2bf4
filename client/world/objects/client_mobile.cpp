/*
 * Carries a mobile through its life in the client: joining the world's list, standing in a cell,
 * stepping, playing actions, dying and giving way to its corpse. An action fills the record and
 * takes a sequencer slot; when a death action ends, the table of dying mobiles turns the corpse to
 * match the fall and destroys the mobile, while the player only ends its fall. The step code picks
 * a drawn height from the land, stair or other surface underfoot, and the player's version also
 * moves the view.
 */
#include "client/world/objects/client_mobile.h"

#include <cstdlib>

#include "client/render/dirty_rects.h"
#include "client/world/effects/effect_sequence.h"
#include "client/world/effects/graphic_effect.h"
#include "client/world/map/client_map.h"
#include "client/world/map/land_objects.h"
#include "client/world/map/roof_hiding.h"
#include "client/world/objects/cell_grid.h"
#include "client/world/objects/client_world.h"
#include "client/world/walking/walk_queue.h"
#include "platform/clock.h"

namespace {

CClientPlayer* g_player = nullptr;
DyingMobileTable g_dying;

struct StatuetteArt {
    int body, art;
};
constexpr StatuetteArt kStatuettes[] = {{5, 24861},   {6, 24858},   {200, 24863}, {201, 24859},
                                        {204, 24868}, {205, 24869}, {211, 24856}, {212, 24862},
                                        {214, 24857}, {217, 24860}, {225, 24866}, {226, 24864},
                                        {228, 24865}, {238, 24867}, {291, 24870}, {292, 24871}};

// Start-cell offsets (column, row) by direction while a step is shown.
constexpr int kMobileStepOffset[8][2] = {{0, 1}, {0, 1}, {0, 0}, {0, 0},
                                         {0, 0}, {1, 0}, {1, 0}, {1, 1}};
// The mobile table turned by four directions, because the player's loc is the cell it is leaving
// while another mobile's loc is the cell it is entering. No offset in either table is negative, so
// a stepping figure is never listed in a cell drawn before that of its loc.
constexpr int kPlayerStepOffset[8][2] = {{0, 0}, {1, 0}, {1, 0}, {1, 1},
                                         {0, 1}, {0, 1}, {0, 0}, {0, 0}};

}  // namespace

CClientPlayer* ThePlayer() {
    return g_player;
}

bool PlayerSeesHidden() {
    return g_player != nullptr && g_player->graphic == 987;
}

DyingMobileTable& TheDyingMobiles() {
    return g_dying;
}

// --- construction -------------------------------------------------------------------------------

CClientMobile::CClientMobile() {
    direction = 0;
    lastActivity = platform::NowMs();
    CClientWorld& w = TheClientWorld();
    mobileNext = w.mobileHead;
    if (mobileNext) mobileNext->mobilePrev = this;
    w.mobileHead = this;
    ++w.mobileCount;
}

CClientMobile::CClientMobile(u32 s, int g, int inc) : CClientMobile() {
    SetSerial(s);
    graphic = u16(g & 0x3FFF);
    increment = s8(inc);
}

// The order matters. The dying entry is resolved first, with keepMobile true so that the table
// does not look this mobile up and destroy it again. The worn items go while the mobile is still
// in the world's list; effects and the waiting sequence are told only after it has left.
CClientMobile::~CClientMobile() {
    g_dying.Resolve(0, serial, true);
    if (inCell) RemoveFromCell();
    if (!g_clientTearDown) ReleaseActionSlot();
    if (g_player && g_player != this && g_player->following && g_player->followedSerial == serial) {
        g_player->following = 0;
    }
    if (!detached) RemoveFromWorld();
    for (CClientItem*& item : layers) {
        if (item) item->Destroy();
        item = nullptr;
    }
    CClientWorld& w = TheClientWorld();
    if (mobilePrev)
        mobilePrev->mobileNext = mobileNext;
    else if (w.mobileHead == this)
        w.mobileHead = mobileNext;
    if (mobileNext) mobileNext->mobilePrev = mobilePrev;
    --w.mobileCount;
    if (g_clientTearDown) return;
    // Out of the mobile list now: records naming it are skipped from here on.
    TheGraphicEffects().MobileGone(serial);
    // The field is cleared before the step, so nothing the sequence does next can find this mobile
    // still holding it.
    if (CClientEffectSequence* s = sequence) {
        sequence = nullptr;
        s->Step();
    }
}

CClientPlayer::CClientPlayer() {
    g_player = this;
}

CClientPlayer::CClientPlayer(u32 s, int g, int inc) : CClientMobile(s, g, inc) {
    g_player = this;
}

// Runs before the base destructor, which therefore finds g_player null and skips its check on whom
// the player follows.
CClientPlayer::~CClientPlayer() {
    if (g_player == this) g_player = nullptr;
}

// --- cells
// ----------------------------------------------------------------------------------------

void CClientMobile::StartCell(int& column, int& row) const {
    column = loc.x;
    row = loc.y;
    if (stepProgress != 0) {
        column += kMobileStepOffset[direction & 7][0];
        row += kMobileStepOffset[direction & 7][1];
    }
}

void CClientPlayer::StartCell(int& column, int& row) const {
    column = loc.x;
    row = loc.y;
    if (TheWorldHooks().PlayerStepFrames() != 0) {
        column += kPlayerStepOffset[direction & 7][0];
        row += kPlayerStepOffset[direction & 7][1];
    }
}

void CClientMobile::UpdateScreenBox() {
    // Another mobile's box is shifted by its step offset. The player's is not, since its step
    // offset goes into ViewScrollX and the world moves instead.
    UpdateFigureBox(IsPlayer() ? 0 : -stepOffsetX, drawnZ);
}

// Also the way to refresh a figure that is already placed: it is unlinked first, so it never sits
// in two lists. Each placement tries the footstep sound too, which is how a change of frame comes
// to be heard.
void CClientMobile::PlaceInCell() {
    if (inCell) RemoveFromCell();
    SetKeys(loc.z + 1);
    int column, row;
    StartCell(column, row);
    UpdateScreenBox();
    InsertFigure(column, row, graphic < 400);
    PlayFootstep();
}

bool CClientMobile::IsHidden() const {
    if (!inCell) return true;
    const LevelRecord& lv = TheLevels();
    if (loc.z >= lv.roofLevel) return true;
    if (lv.cutOn) {
        for (const CDisplayObject* o = cellPrev; o; o = o->cellPrev) {
            if (o->IsLand() && o->loc.z > lv.cutLevel) return true;
        }
    }
    const int x = loc.x, y = loc.y, h = loc.z + 20;
    return HasCoverAt(x, y, h) && HasCoverAt(x + 1, y + 1, h) && HasCoverAt(x + 1, y, h) &&
           HasCoverAt(x, y + 1, h) && HasCoverAt(x + 2, y + 2, h);
}

int CClientMobile::GetArtId() const {
    for (const StatuetteArt& s : kStatuettes) {
        if (s.body == graphic) return s.art;
    }
    return 0;
}

ArtRecord CClientMobile::GetArt() const {
    return GetArtId() ? CClientObject::GetArt() : ArtRecord{};
}

void CClientMobile::SetStatusFlags(u8 flags) {
    // Acts only when bit 0x80 goes from clear to set, so repeated updates do not delete the gumps
    // again. The test needs the old flags, which is why statusFlags is assigned last.
    if (!IsPlayer() && (flags & 0x80) && !(statusFlags & 0x80)) {
        TheWorldHooks().DeleteGumpsOf(serial);
    }
    warMode = (flags & 0x40) && !IsGhost() ? 1 : 0;
    statusFlags = flags;
}

u8& NotorietyWordingFlag() {
    static u8 flag = 1;
    return flag;
}

// Despite being const, this has a side effect: the first value of 100 or more clears the shared
// wording flag, and nothing here sets it again. The hundreds are dropped from the result, so 103
// gives 3.
int CClientMobile::GetNotorietyLevel() const {
    if (notoriety >= 100) NotorietyWordingFlag() = 0;
    return notoriety % 100;
}

void CClientMobile::SetNotoriety(int value) {
    notoriety = value;
    Invalidate();
}

void CClientPlayer::SetNotoriety(int value) {
    notoriety = value;
    for (CClientMobile* m = TheClientWorld().mobileHead; m; m = m->mobileNext)
        m->Invalidate();
}

// --- death
// ----------------------------------------------------------------------------------------

namespace {

// The death action of a body and its frames, by body range and fall mode.
int DeathActionOf(int body, int fallMode, int& frames) {
    // Every id returned has bit 0x80 set, which is how EndAction tells a death from other actions;
    // a new id must keep to that. Bodies 150 to 199 have a single fall of 15 frames and ignore
    // fallMode.
    frames = 5;
    if (body < 150) return fallMode ? 130 : 131;
    if (body < 200) {
        frames = 15;
        return 136;
    }
    if (body < 400) return fallMode ? 136 : 140;
    return fallMode ? 149 : 150;
}

}  // namespace

// The serial is marked before the entry is added, so the entry holds the same value that EndAction
// later passes to Resolve. Without a corpse no entry is made, and Resolve still destroys the
// mobile by its marked serial when the action ends.
void CClientMobile::Die(u32 corpseSerial, int fallMode) {
    SetSerial(serial | 0x80000000u);
    if (corpseSerial) g_dying.Add(corpseSerial, serial, direction, u32(fallMode));
    int frames = 5;
    const int id = DeathActionOf(graphic, fallMode, frames);
    StartAction(id, frames, 0, 1, false, false);
}

bool CClientPlayer::FallDead() {
    if (IsGhost() || graphic >= 1000) return false;
    // The newest corpse of this body on the player's spot is the one it just left.
    const CClientItem* corpse = nullptr;
    for (const CClientItem* o = TheClientWorld().serverHead; o; o = o->serverNext) {
        if (o->IsCorpse() && o->amount == graphic && o->loc.x == loc.x && o->loc.y == loc.y &&
            (!corpse || o->serial > corpse->serial))
            corpse = o;
    }
    // A corpse turned on its face (0x80) is the second way of falling, as the death packet
    // tells other players.
    const int fallMode = corpse && (corpse->direction & 0x80) ? 0 : 1;
    int frames = 5;
    const int id = DeathActionOf(graphic, fallMode, frames);
    // Not through the effect recorder: the fall is the client's own, not a server sequence.
    StartActionNow(id, frames, 0, 1, false, false);
    // Without a slot the sequencer would never end the action, and so EndFall would never run and
    // the player would stay falling. The fall is dropped and the caller told so.
    if (sequencerSlot < 0) {
        action.active = 0;
        return false;
    }
    if (corpse) g_dying.Add(corpse->serial, serial, direction, u32(fallMode));
    fallingDead = true;
    return true;
}

// Called at the end of any player action, so it does nothing unless a fall is in progress. The
// fade starts only here; a fall cut short through CancelFall does not start it.
void CClientPlayer::EndFall() {
    if (!fallingDead) return;
    CancelFall();
    DeathFadeStep = 1;
}

void CClientPlayer::CancelFall() {
    if (!fallingDead) return;
    fallingDead = false;
    g_dying.Resolve(0, serial, true);
    // The world is seen as the ghost sees it from here on.
    InvalidateWorldView();
}

bool PlayerFallingDead() {
    const CClientPlayer* p = ThePlayer();
    return p != nullptr && p->fallingDead;
}

bool PlayerSeesAsGhost() {
    const CClientPlayer* p = ThePlayer();
    return p != nullptr && p->IsGhost() && !p->fallingDead;
}

void DyingMobileTable::Add(u32 corpseSerial, u32 markedSerial, u32 dir, u32 fallMode) {
    for (const DyingMobileEntry& e : entries) {
        if (e.corpseSerial == corpseSerial) return;
    }
    entries.push_back({corpseSerial, markedSerial, dir, fallMode});
}

// Settles every entry that matches either serial, a zero corpseSerial matching none. With
// keepMobile false it then destroys the mobile named by the last match, or by markedSerial itself
// when no entry matched.
void DyingMobileTable::Resolve(u32 corpseSerial, u32 markedSerial, bool keepMobile) {
    u32 victim = markedSerial;
    for (size_t i = 0; i < entries.size();) {
        // A copy, because the entry is still needed after erase has removed it from the vector.
        // The index stays put after an erase, as the next entry has moved into its place.
        const DyingMobileEntry e = entries[i];
        if ((corpseSerial && e.corpseSerial == corpseSerial) || e.markedSerial == markedSerial) {
            victim = e.markedSerial;
            entries.erase(entries.begin() + long(i));
            if (CClientObject* corpse = TheClientWorld().FindBySerial(e.corpseSerial)) {
                // The low three bits carry the facing and 0x80 the way of falling: direction 3
                // with fallMode 0 gives 0x83. A corpse already shown is placed again to be
                // redrawn.
                corpse->direction = u8((e.direction & 7) | (e.fallMode == 0 ? 0x80 : 0));
                if (corpse->inCell) {
                    corpse->RemoveFromCell();
                    corpse->PlaceInCell();
                }
            }
            continue;
        }
        ++i;
    }
    if (keepMobile) return;
    // Left until the loop is over, since the mobile's destructor calls Resolve again and must not
    // change the entries while they are being walked.
    if (CClientObject* mobile = TheClientWorld().FindBySerial(victim)) mobile->Destroy();
}

CClientObject* DyingMobileTable::FindCorpseOf(u32 markedSerial) const {
    for (const DyingMobileEntry& e : entries) {
        if (e.markedSerial == markedSerial) return TheClientWorld().FindBySerial(e.corpseSerial);
    }
    return nullptr;
}

bool DyingMobileTable::IsPending(u32 corpseSerial, u32 markedSerial) const {
    for (const DyingMobileEntry& e : entries) {
        if (e.corpseSerial == corpseSerial || e.markedSerial == markedSerial) return true;
    }
    return false;
}

// --- actions
// --------------------------------------------------------------------------------------

void CClientMobile::StartAction(int id, int frameCount, int frameDelay, int repeatCount,
                                bool backward, bool pingPong) {
    // When the recorder takes the action nothing changes on the mobile now: no record is filled
    // and no slot is taken.
    if (TheEffectRecorder().RecordAction(serial, u16(id), u16(frameCount), u16(frameDelay),
                                         u16(repeatCount), backward ? 1 : 0, pingPong ? 1 : 0))
        return;
    StartActionNow(id, frameCount, frameDelay, repeatCount, backward, pingPong);
}

void CClientMobile::StartActionNow(int id, int frameCount, int frameDelay, int repeatCount,
                                   bool backward, bool pingPong) {
    lastActivity = platform::NowMs();
    const bool wasInCell = inCell != 0;
    if (wasInCell) RemoveFromCell();
    action.active = 1;
    action.id = u16(id);
    action.frameCount = u16(frameCount);
    action.frameDelay = u16(frameDelay);
    action.repeatCount = u16(repeatCount);
    action.backward = backward ? 1 : 0;
    action.pingPong = pingPong ? 1 : 0;
    action.delayCounter = 0;
    // A backward action counts down, so it starts at the far end of both counters. Five frames and
    // two repeats begin at frame 4 with repsDone 1, and AdvanceAction ends the action once both
    // have reached 0.
    if (backward) {
        action.frame = u16(frameCount - 1);
        action.repsDone = u16(repeatCount - 1);
    } else {
        action.frame = 0;
        action.repsDone = 0;
    }
    // A mobile that already holds a slot keeps it, and the new record simply replaces the running
    // one.
    RegisterAction();
    if (wasInCell) PlaceInCell();
}

// Stopping another mobile's death action destroys that mobile inside EndAction, so the caller must
// not touch it afterwards. The field is cleared here because EndAction does so only for a mobile
// that holds a slot.
void CClientMobile::StopAction() {
    if (!action.active) return;
    action.active = 0;
    EndAction();
}

// --- steps and movement -------------------------------------------------------------------------

int CClientMobile::MovesPerTile() const {
    const AnimInfoEntry e = AnimInfoFor(graphic);
    // A steep step takes precedence over running and adds two frames for every full 11 units of
    // drop: a drop of 25 adds 4.
    const int m = steepStep ? e.walk + (stepDrop / 11) * 2 : running ? e.run : e.walk;
    if (m >= 1) return m;
    // A bad animinfo entry: said once, and counted as one frame (every step divides by it).
    static bool said = false;
    if (!said) {
        said = true;
        TheWorldHooks().ShowMessage("MovesPerTile()==0", "UpdateMovement:");
    }
    return 1;
}

void ChooseMovementAction(int body, int counter, int actionFrame, int runningActionId, bool running,
                          bool mounted, bool idle, bool torch, int& outAction, int& outFrame) {
    int act = 7, frames = 1;
    if (body < 200) {
        act = 0;
        frames = 10;
        if (running) {
            static constexpr int kRunners[] = {4, 5, 6, 9, 10, 12, 30, 39, 59, 60, 61};
            for (int b : kRunners) {
                if (b == body) act = 19;
            }
        }
    } else if (body < 400) {
        act = running ? 1 : 0;
        frames = 5;
    } else if (!idle || mounted) {
        if (mounted) {
            act = running ? 24 : 23;
            frames = 5;
        } else {
            act = running ? (torch ? 6 : 4) : (torch ? 2 : 0);
            frames = 10;
        }
    }
    // An actionFrame of -1 means that no action overrides the movement. The cycle then leaves out
    // the last frame: with 10 frames, counter 12 gives 12 % 9 = 3. The one-frame stance is handled
    // apart, as it would divide by zero.
    if (actionFrame == -1) {
        outAction = act;
        outFrame = frames == 1 ? 0 : counter % (frames - 1);
    } else {
        outAction = runningActionId & 0x7F;
        outFrame = actionFrame;
    }
}

void CClientMobile::PlayFootstep() {
    if (graphic >= 1000 || IsGhost() || idle || (statusFlags & 0x80)) return;
    const bool mounted = IsMounted();
    int act = 0, frame = 0;
    if (IsPlayer()) {
        // The player's frame comes from the walk's own step: its frames shown so far and
        // whether it runs.
        const CWalkQueue& q = TheWalkQueue();
        const CClientItem* lit = layers[1];
        const bool torch = lit && (lit->GetTileFlags() & 0x800000);
        ChooseMovementAction(graphic, q.stepFrames, GetActionFrame(), action.id, q.runFlag != 0,
                             mounted, idle != 0, torch, act, frame);
    } else {
        ChooseMovementAction(graphic, animCounter, GetActionFrame(), action.id + action.repsDone,
                             running != 0, mounted, false, false, act, frame);
    }
    if (graphic < 400 || !TheWorldHooks().FootstepsOn()) return;
    int sound = 0;
    // A walk or run on foot cycles through frames 0 to 8 and so sounds on 1 and 6. A mount has
    // frames 0 to 3: walking (23) sounds once a cycle, running (24) twice.
    if ((act >= 0 && act <= 7) || act == 23) {
        sound = frame == 1 ? 299 : frame == 6 ? 300 : 0;
    } else if (act == 24) {
        sound = frame == 1 ? 297 : frame == 3 ? 298 : 0;
    }
    if (!sound) return;
    TheWorldHooks().PlayFootstep(sound, !IsPlayer(), loc.x, loc.y, loc.z);
}

// Picks the diagonal with the smaller height difference, a tie going to c[0]-c[2]. Corners {0, 10,
// 0, 0} compare 0 with 10, so GetZVal takes the centre as 0 and not 5.
bool PrefersMainDiagonal(const s8 c[4]) {
    return std::abs(c[0] - c[2]) <= std::abs(c[1] - c[3]);
}

// Offset 0 is the tile's centre, 2 its rim in direction dir and 1 halfway between. Even directions
// meet the middle of a side, odd ones a corner. With corners {0, 10, 0, 0}, main true and dir 1,
// the offsets give 0, 5 and 10.
int GetZVal(const s8 c[4], bool main, int offset, int dir) {
    const int centre = main ? (c[0] + c[2]) >> 1 : (c[1] + c[3]) >> 1;
    if (offset == 0) return centre;
    if (offset != 1 && offset != 2) {
        static bool said = false;
        if (!said) {
            said = true;
            TheWorldHooks().ShowMessage(
                "Someone tried to call GetZVal with theOffset not between 0 and 2", "Bugger");
        }
        return centre;
    }
    if (dir < 0 || dir > 7) {
        TheWorldHooks().ShowMessage("Someone tried to call GetZVal with theDir not between 0 and 7",
                                    "Bugger");
        return centre;
    }
    int edge = 0;
    switch (dir) {
        case 0:
            edge = (c[1] + c[0]) >> 1;
            break;
        case 1:
            edge = c[1];
            break;
        case 2:
            edge = (c[1] + c[2]) >> 1;
            break;
        case 3:
            edge = c[2];
            break;
        case 4:
            edge = (c[2] + c[3]) >> 1;
            break;
        case 5:
            edge = c[3];
            break;
        case 6:
            edge = (c[3] + c[0]) >> 1;
            break;
        default:
            edge = c[0];
            break;
    }
    return offset == 2 ? edge : (centre + edge) >> 1;
}

// Directions 7, 0 and 1 climb, 3 to 5 descend, and 2 and 6 stay at mid-height. For z 10 and h 8,
// offsets 0, 1 and 2 give 14, 16, 18 going up and 14, 12, 10 going down.
int StairZ(int z, int h, int offset, int dir) {
    if (dir == 0 || dir == 1 || dir == 7) {
        if (offset == 1) return z + h - (h >> 2);
        if (offset == 2) return z + h;
    } else if (dir >= 3 && dir <= 5) {
        if (offset == 1) return z + (h >> 2);
        if (offset == 2) return z;
    }
    return z + (h >> 1);
}

// Holds startZ through frame 2, then moves evenly and reaches endZ at frame m. From 40 to 0 with m
// 10, frame 6 gives 40 + 4 * -40 / 8 = 20.
int FallZ(int startZ, int endZ, int frames, int m) {
    if (frames <= 1) return startZ;
    // Two frames per tile or fewer leave no frames to fall through: land at once.
    if (m - 2 <= 0) return endZ;
    return startZ + (frames - 2) * (endZ - startZ) / (m - 2);
}

// Stands on the first land or non-mobile world object at exactly this position whose stand height
// equals pz. With no such surface the height is pz, or the fall's height while falling.
void CClientMobile::ComputeDrawnZ(int px, int py, int pz, int offset, int dir, bool falling,
                                  int fallFrom, int fallTo, int frames, int m) {
    const int fall = falling ? FallZ(fallFrom, fallTo, frames, m) : pz;
    CDisplayObject* surface = nullptr;
    for (CDisplayObject* o = CellHead(px, py); o; o = o->cellNext) {
        if (o->loc.x != px || o->loc.y != py) continue;
        if (!o->IsLand() && (!o->IsWorldObject() || o->IsMobile())) continue;
        if (o->GetStandZ() == pz) {
            surface = o;
            break;
        }
    }
    if (!surface) {
        drawnZ = fall;
    } else if (surface->IsLand()) {
        if (falling) {
            drawnZ = fall;
        } else {
            const s8* c = TheClientMap().GetCornerHeights(px, py);
            drawnZ = GetZVal(c, PrefersMainDiagonal(c), offset, dir);
        }
    } else {
        const u32 flags = surface->GetTileFlags();
        if (flags & 0x400) {
            static constexpr int kTurn[4] = {0, 6, 2, 4};
            // The top two flag bits say which way the stair faces and turn the walking direction
            // into the stair's own. Direction 2 with index 1 becomes (2 + 6) & 7 = 0, a climb.
            // This branch applies even during a fall.
            const int turned = (dir + kTurn[flags >> 30]) & 7;
            drawnZ = StairZ(surface->loc.z, static_cast<CClientObject*>(surface)->GetHeight(),
                            offset, turned);
        } else {
            drawnZ = falling ? fall : surface->GetStandZ();
        }
    }
}

void CClientMobile::UpdateStep() {
    const int m = MovesPerTile();
    const int d = direction & 7;
    const bool falling = steepStep != 0;
    const int from = loc.z + stepDrop, to = loc.z, done = m - stepProgress;
    if (stepProgress == 0) {
        ComputeDrawnZ(loc.x, loc.y, loc.z, 0, d, false, from, to, done, m);
    } else if ((m >> 1) < stepProgress) {
        // stepProgress counts down. With m 4, values 4 and 3 use offsets 0 and 1 in the start
        // cell; 2 and 1 use the same offsets in the landing cell, measured back towards the start,
        // hence the opposite direction.
        ComputeDrawnZ(stepStart.x, stepStart.y, stepStart.z, m - stepProgress, d, falling, from, to,
                      done, m);
    } else {
        ComputeDrawnZ(loc.x, loc.y, loc.z, stepProgress, (d + 4) & 7, falling, from, to, done, m);
    }
}

void CClientPlayer::UpdateStep() {
    const CWalkQueue& q = TheWalkQueue();
    const WalkState& ws = TheWalkState();
    const int f = q.stepFrames, m = ws.framesPerTile, d = direction & 7;
    // Frames 0 to 2 use offsets 0 to 2 in the cell being left, frames 3 and 4 offsets 1 and 0 in
    // the next. Without a queued entry there is no next cell, so the player's own centre is used.
    if (f < 3 || q.executed >= q.count) {
        ComputeDrawnZ(loc.x, loc.y, loc.z, f < 3 ? f : 0, d, ws.falling, ws.fallStartZ, ws.fallEndZ,
                      f, m);
    } else {
        // Past the middle of the step the height comes from the next cell; a long fall has more
        // frames than the cell has offsets, and those stay at its centre.
        const WalkEntry& e = q.entries[q.executed];
        const int offset = f > 4 ? 0 : 4 - f;
        ComputeDrawnZ(loc.x + kWalkDx[e.direction], loc.y + kWalkDy[e.direction], e.expectedZ,
                      offset, (d + 4) & 7, ws.falling, ws.fallStartZ, ws.fallEndZ, f, m);
    }
    // Must follow ComputeDrawnZ, as the vertical scroll uses the new drawnZ. Each height unit
    // counts 4 pixels, so a player drawn 5 units higher moves the view up by 20.
    ViewScrollX = (loc.x + kViewColumnConstant - loc.y) * 22 + ws.offsetX - 319;
    ViewScrollY = (loc.x + loc.y) * 22 + ws.offsetY - drawnZ * 4 - 217;
}
