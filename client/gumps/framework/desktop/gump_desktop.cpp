/*
 * Keeps the top-level windows in a linked list, front-most first, and finds, opens, focuses and
 * closes them and draws them over the world view's ring buffer. A frame has a fixed order: the
 * pixels under the gumps are saved, the gumps draw from back to front, the screen is shown and the
 * saved pixels go back. Gumps may close in the middle of a walk, so the deletion and tick walks
 * keep their next gump in a member, which ForgetGump moves on. ForgetGump also clears the
 * single-window slots, by which OpenGump notices that an options or radar window is already open.
 */
#include "client/gumps/framework/desktop/gump_desktop.h"

#include <algorithm>
#include <cstring>

#include "client/data/client_settings.h"
#include "client/data/logs/client_log.h"
#include "client/data/logs/window_trace.h"
#include "client/data/pictures/gump_art.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/window_places.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/render/dirty_rects.h"
#include "client/render/span_blit.h"
#include "platform/clock.h"

CGumpDesktop& TheGumpDesktop() {
    // Never destroyed: gumps still open at exit would otherwise reach the cursor manager and
    // the host after those are gone.
    static CGumpDesktop* desktop = new CGumpDesktop;
    return *desktop;
}

// The save buffer is as large as the screen buffer, so one index addresses the same pixel in both.
CGumpDesktop::CGumpDesktop() : save_(kScreenPixels, 0) {}

CGumpDesktop::~CGumpDesktop() {
    DeleteAllGumps();
}

void CGumpDesktop::DeleteAllGumps() {
    DeleteTopLevelWhere([](CGump*) { return true; });
    keyboardFocus = modalGump = hoverGump = nullptr;
    saveUnders_.clear();
    gumpDirtyRects_.clear();
    pending.clear();
    restoring = false;
    cascadeX_ = cascadeY_ = 16;
}

// The next gump sits in a member because closing one gump can take others with it. With A, B, C in
// the list and B a bubble of A, closing A also closes B, and ForgetGump moves the cursor from B to
// C. There is one cursor, so these walks must not nest: an inner walk leaves it null, which ends
// the outer one.
template <typename Test>
void CGumpDesktop::DeleteTopLevelWhere(Test test) {
    for (CGump* g = head; g != nullptr; g = deletionCursor) {
        deletionCursor = g->nextSibling;
        if (test(g)) Close(g);
    }
    deletionCursor = nullptr;
}

void CGumpDesktop::Close(CGump* gump) {
    // The label has to be read before the delete. A gump without a parent counts as top-level
    // here, even one that was made but never linked.
    if (gump != nullptr && gump->parent == nullptr) window_trace::Closed(gump->kindLabel);
    delete gump;
}

// The pixels stay the caller's; this class never frees them. While the pointer is null, DrawGumps
// draws nothing.
void CGumpDesktop::SetScreen(u16* pixels) {
    screen_ = pixels;
}

u32 CGumpDesktop::RingOffset() const {
    // The world view's ring; its 307200 addresses the buffer like 0.
    return static_cast<u32>(::RingOffset) % kScreenPixels;
}

int CGumpDesktop::TopLevelCount() const {
    int n = 0;
    for (CGump* g = head; g != nullptr; g = g->nextSibling)
        ++n;
    return n;
}

// --- Rectangles ----------------------------------------------------------------------------------

void CGumpDesktop::UniteRects(ClipRect& a, const ClipRect& b) {
    // An all-zero `a` means "nothing yet" and takes over `b`. An all-zero `b` gets no such
    // treatment: {10,10,20,20} united with {0,0,0,0} gives {0,0,20,20}.
    if (a.left == 0 && a.top == 0 && a.right == 0 && a.bottom == 0) {
        a = b;
        return;
    }
    a.left = std::min(a.left, b.left);
    a.top = std::min(a.top, b.top);
    a.right = std::max(a.right, b.right);
    a.bottom = std::max(a.bottom, b.bottom);
}

bool CGumpDesktop::RectsOverlap(const ClipRect& a, const ClipRect& b) {
    // Right and bottom are exclusive, so rectangles that merely touch do not overlap: {0,0,10,10}
    // and {10,0,20,10} give false.
    return b.left < a.right && a.left < b.right && b.top < a.bottom && a.top < b.bottom;
}

// --- Drawing -------------------------------------------------------------------------------------

void CGumpDesktop::DrawGumps(const ClipRect& area, bool present) {
    const ClipRect clip = ClipToSize(area, kScreenWidth, kScreenHeight);
    if (clip.bottom <= clip.top || clip.right <= clip.left || screen_ == nullptr) {
        // An empty clip must still present and restore, because the last piece of a split frame
        // can be empty while the earlier pieces have already saved and drawn.
        if (present) {
            PresentScreenRect(clip);
            RestoreGumpSaveUnders();
        }
        return;
    }
    // The number of screen pixels, counted row by row, that come before the ring starts again at
    // index 0. With offset 1000 it is 306200, so pixel (280, 478) is the first one at the start of
    // the buffer.
    const int wrap = kScreenPixels - static_cast<int>(RingOffset());
    const int start = clip.top * kScreenWidth + clip.left;
    const int end = (clip.bottom - 1) * kScreenWidth + clip.right - 1;
    if ((start < wrap) != (end < wrap)) {
        // The clip crosses the ring's wrap: draw it in pieces that each lie on one side.
        const int wr = wrap / kScreenWidth, wc = wrap % kScreenWidth;
        // The wrap falls inside row `wr`, within the clip's columns, so four pieces are needed.
        // With offset 1000 and the full screen they are {0,0,280,479}, {280,0,640,478},
        // {280,478,640,480} and {0,479,280,480}. Only the last one passes `present` on, so the
        // frame is shown and restored once, after every piece is drawn.
        if (clip.left < wc && wc < clip.right) {
            DrawGumps({clip.left, clip.top, wc, wr + 1}, false);
            DrawGumps({wc, clip.top, clip.right, wr}, false);
            DrawGumps({wc, wr, clip.right, clip.bottom}, false);
            DrawGumps({clip.left, wr + 1, wc, clip.bottom}, present);
        } else {
            // Here the clip's part of row `wr` lies wholly on one side. When the wrap column is at
            // or past the right edge the row belongs to the upper piece, otherwise to the lower
            // one.
            const int split = wc >= clip.right ? wr + 1 : wr;
            DrawGumps({clip.left, clip.top, clip.right, split}, false);
            DrawGumps({clip.left, split, clip.right, clip.bottom}, present);
        }
        return;
    }
    DrawPiece(clip, start < wrap);
    if (present) {
        PresentScreenRect(clip);
        RestoreGumpSaveUnders();
        gumpDirtyRects_.clear();
    }
}

void CGumpDesktop::AddGumpDirtyRect(const ClipRect& rect) {
    if (gumpDirtyRects_.size() >= kMaxGumpDirtyRects) {
        // Drawing goes on: the list starts again instead of stopping the frame for a box.
        LogClientError("gump desktop", "TOO MANY GUMP DIRTY RECTS!");
        // The rectangle that finds the list full is dropped too: after 1000 entries, the next call
        // leaves the list empty.
        gumpDirtyRects_.clear();
        return;
    }
    gumpDirtyRects_.push_back(rect);
}

void CGumpDesktop::DrawPiece(const ClipRect& clip, bool beforeWrap) {
    // Rebase both buffers so that pixel (x, y) of this piece is at base + y * 640 + x.
    const ptrdiff_t shift = beforeWrap ? static_cast<ptrdiff_t>(RingOffset())
                                       : static_cast<ptrdiff_t>(RingOffset()) - kScreenPixels;
    // Past the wrap the shift is negative: with offset 1000, pixel (280, 478) is 306200 + 1000 -
    // 307200 = 0.
    drawBase_ = screen_ + shift;
    saveBase_ = save_.data() + shift;
    // Every save-under is taken before any gump draws, so every saved pixel is a world pixel.
    for (CGump* g = tail; g != nullptr; g = g->prevSibling)
        g->SaveUnder(clip);
    // Back to front, so the head of the list ends up on top.
    for (CGump* g = tail; g != nullptr; g = g->prevSibling)
        g->Draw(clip);
    drawBase_ = saveBase_ = nullptr;
}

// Works only while DrawPiece has set the draw base, from which the piece's shift is recovered. The
// rectangle must lie inside the piece's clip and must not be inverted, since its width is cast to
// an unsigned size. Overlapping rectangles do no harm: they save the same world pixels to the same
// places.
void CGumpDesktop::SaveRect(const ClipRect& rect) {
    const ptrdiff_t index =
        (drawBase_ - screen_) + static_cast<ptrdiff_t>(rect.top) * kScreenWidth + rect.left;
    // The list grows as needed: every saved rectangle is restored after the frame.
    saveUnders_.push_back({index, rect});
    const size_t w = static_cast<size_t>(rect.right - rect.left);
    for (int row = 0; row < rect.bottom - rect.top; ++row) {
        const ptrdiff_t at = index + static_cast<ptrdiff_t>(row) * kScreenWidth;
        std::memcpy(save_.data() + at, screen_ + at, w * sizeof(u16));
    }
}

// The entries hold absolute buffer indices, so one call restores pieces from both sides of the
// wrap, after the draw base is gone.
void CGumpDesktop::RestoreGumpSaveUnders() {
    for (auto it = saveUnders_.rbegin(); it != saveUnders_.rend(); ++it) {
        const size_t w = static_cast<size_t>(it->rect.right - it->rect.left);
        for (int row = 0; row < it->rect.bottom - it->rect.top; ++row) {
            const ptrdiff_t at = it->screenIndex + static_cast<ptrdiff_t>(row) * kScreenWidth;
            std::memcpy(screen_ + at, save_.data() + at, w * sizeof(u16));
        }
    }
    saveUnders_.clear();
}

void CGumpDesktop::PresentScreenRect(const ClipRect& rect) {
    presentRect_ = {std::clamp(rect.left, 0, kScreenWidth), std::clamp(rect.top, 0, kScreenHeight),
                    std::clamp(rect.right, 0, kScreenWidth),
                    std::clamp(rect.bottom, 0, kScreenHeight)};
    GumpHostServices& host = GetGumpHostServices();
    // The screen effects (the mobiles' running actions, the trail sprites) advance once per
    // presented frame.
    host.RunActionSequencer();
    // The host gets the whole buffer and its ring offset; the rectangle is only recorded.
    if (screen_ != nullptr) host.Present(screen_, RingOffset());
}

// --- Per tick ------------------------------------------------------------------------------------

void CGumpDesktop::ExpireBarks() {
    // Read once, so that all bubbles are judged against the same moment.
    const u32 now = platform::NowMs();
    DeleteTopLevelWhere([now](CGump* g) { return g->IsKind(GumpKind::kBark) && g->Expired(now); });
}

// Expired bubbles go first and are not ticked again. The tick walk has its own cursor, so a Tick
// may close any gump or start a deletion walk without disturbing it.
void CGumpDesktop::Update() {
    ExpireBarks();
    for (CGump* g = head; g != nullptr; g = tickCursor) {
        tickCursor = g->nextSibling;
        g->Tick();
    }
    tickCursor = nullptr;
}

// --- Finding gumps -------------------------------------------------------------------------------

CGump* CGumpDesktop::GumpAt(int sx, int sy, CGump* skip, bool barkFilter) {
    // A modal gump takes every hit: a point outside it finds nothing, even when another window
    // lies there.
    if (modalGump != nullptr) {
        int lx = sx, ly = sy;
        modalGump->ScreenToLocal(lx, ly);
        return modalGump->ContainsPoint(lx, ly) ? modalGump->ChildAt(lx, ly, skip) : nullptr;
    }
    for (CGump* g = head; g != nullptr; g = g->nextSibling) {
        if (g == skip || !g->visible) continue;
        int lx = sx, ly = sy;
        g->ScreenToLocal(lx, ly);
        if (!g->ContainsPoint(lx, ly)) continue;
        // With the filter on, a bubble that cannot be clicked lets the point through to the window
        // behind it.
        if (g->IsKind(GumpKind::kBark) && barkFilter && !g->OwnerObjectClickable()) continue;
        return g->ChildAt(lx, ly, skip);
    }
    return nullptr;
}

// Differs from GumpAt in that bubbles never take the hit unless one is the modal gump, so a right
// click reaches the window behind them.
CGump* CGumpDesktop::RightClickGumpAt(int sx, int sy) {
    if (modalGump != nullptr) {
        int lx = sx, ly = sy;
        modalGump->ScreenToLocal(lx, ly);
        return modalGump->ContainsPoint(lx, ly) ? modalGump->ChildAt(lx, ly, nullptr) : nullptr;
    }
    for (CGump* g = head; g != nullptr; g = g->nextSibling) {
        if (!g->visible || g->IsKind(GumpKind::kBark)) continue;
        int lx = sx, ly = sy;
        g->ScreenToLocal(lx, ly);
        if (g->ContainsPoint(lx, ly)) return g->ChildAt(lx, ly, nullptr);
    }
    return nullptr;
}

// Searches depth first from `first` along its siblings, testing each gump before its children.
// Serial 0 never matches. A course or stack gump matches whatever the flags say; for a mobile the
// flags choose between its paperdoll, its shop and a window that is neither.
CGump* CGumpDesktop::FindGumpForObject(u32 obj, bool paperdoll, bool shop, CGump* first) {
    GumpHostServices& host = GetGumpHostServices();
    for (CGump* g = first; g != nullptr; g = g->nextSibling) {
        if (g->object == obj && obj != 0) {
            if (g->IsKind(GumpKind::kCourse) || g->IsKind(GumpKind::kStack)) return g;
            if (!paperdoll && !shop && g->IsKind(GumpKind::kContainer) &&
                host.ObjectIsContainer(obj))
                return g;
            if (host.ObjectIsMobile(obj)) {
                if (paperdoll && g->IsKind(GumpKind::kPaperdoll)) return g;
                if (shop && g->IsKind(GumpKind::kShop)) return g;
                if (!paperdoll && !shop && !g->IsKind(GumpKind::kPaperdoll) &&
                    !g->IsKind(GumpKind::kShop))
                    return g;
            }
        }
        if (g->firstChild != nullptr)
            if (CGump* found = FindGumpForObject(obj, paperdoll, shop, g->firstChild)) return found;
    }
    return nullptr;
}

CGump* CGumpDesktop::OpenGump(u32 obj, int artId, CGump* parentGump, bool container) {
    GumpHostServices& host = GetGumpHostServices();
    auto raise = [](CGump* g) {
        g->BringToFront(false);
        if (g->minimised) g->Restore();
        return g;
    };
    // Art 10 asks for the object's paperdoll and art 48 for its shop, so an open window of another
    // sort does not stop those from opening.
    if (obj != 0)
        if (CGump* open = FindGumpForObject(obj, artId == 10, artId == 48, head))
            return raise(open);
    if (artId == 5000 && optionsGump != nullptr) return raise(optionsGump);
    if (artId == 7)
        for (CGump* g = head; g != nullptr; g = g->nextSibling)
            if (g->IsKind(GumpKind::kText)) return raise(g);
    // Either art id, asked for while a radar window is open, replaces it with 5011. The inner call
    // does not come back here, because closing the window has cleared `radarGump`.
    if ((artId == 5010 || artId == 5011) && radarGump != nullptr) {
        Close(radarGump);
        return OpenGump(0, 5011, nullptr, false);
    }
    if (artId == 48) DeleteTopLevelWhere([](CGump* g) { return g->IsKind(GumpKind::kShop); });
    int w = 0, h = 0;
    GetGumpArtSize(static_cast<u32>(artId), w, h);
    CGump* made = nullptr;
    const bool ownClass = artId == 5000 || artId == 5010 || artId == 5011 || artId == 49 ||
                          artId == 48 || artId == 7 || artId == 8 || artId == 10;
    if (artId == 5000) {
        int w1 = 0, h1 = 0;
        GetGumpArtSize(5001, w1, h1);
        // A width of 0 means the art is missing. The check comes before anything is made, so
        // returning null leaves nothing to clean up.
        if (w == 0 || w1 == 0) {
            host.ShowMessageBox("Missing ClientCfg GUMP art!", "Error");
            return nullptr;
        }
    }
    if (ownClass) {
        made = host.MakeWindow(artId, obj, w, h, false);
        if (made != nullptr && artId == 5000) optionsGump = made;
        if (made != nullptr && (artId == 5010 || artId == 5011)) radarGump = made;
    } else if (container) {
        // The player's backpack and every other container (a corpse, a chest) open beside the
        // player and the windows open, as the player's own windows do. Any other container
        // is first offered the spot the options give it: with OffsetGumps on, 16 pixels on
        // from the last one's (back to 16 at the screen's right or bottom edge), else the top
        // right corner; it takes that spot when it leaves the player and the open windows in
        // sight.
        made = host.MakeWindow(artId, obj, w, h, true);
        // The test for 0 keeps a container without a serial from passing for the backpack when no
        // backpack is known.
        const bool backpack = obj != 0 && obj == host.BackpackSerial();
        if (made != nullptr && backpack) {
            PlaceWindow(*made, PlacedWindow::kBackpack);
        } else if (made != nullptr) {
            made->x = kScreenWidth - w - 10;
            made->y = 10;
            if (TheClientSettings().options.offsetGumps) {
                cascadeX_ += 16;
                cascadeY_ += 16;
                // Each axis starts again by itself. For a 200 x 200 window, the step after (256,
                // 256) gives x = 272, while y = 272 reaches 472 and falls back to 16, so the next
                // spot is (272, 16).
                if (cascadeX_ + w >= 624) cascadeX_ = 16;
                if (cascadeY_ + h >= 464) cascadeY_ = 16;
                made->x = cascadeX_;
                made->y = cascadeY_;
            }
            PlaceWindowFromWhereMade(*made, PlacedWindow::kContainer);
        }
    } else {
        // A plain gump showing the art itself.
        made = Make<CGump>(kScreenWidth - w, 0, parentGump, obj, 1, w, h);
        made->artId = artId;
        made->pitch = w;
        Bitmap16& frame = made->MakeFrame(0);
        CopyGumpToBuf(SpanCopyKeyed, static_cast<u32>(artId), 0, 0, frame.Pixels(), w, h);
    }
    // Linking comes last, so the new window is not yet in the desktop's list while its place is
    // chosen.
    if (made != nullptr) made->AttachTo(parentGump);
    return made;
}

// --- Focus, Escape, deletion ---------------------------------------------------------------------

void CGumpDesktop::SetKeyboardFocus(CGump* gump) {
    if (keyboardFocus == gump) return;
    // The old gump finishes its editing before the new one takes over, so a focus change made
    // during EndEditing is overwritten by the assignment below. Null is allowed and just clears
    // the focus.
    ClearKeyboardFocus();
    keyboardFocus = gump;
    GetGumpHostServices().RefreshSpeechLineBark();
}

void CGumpDesktop::ClearKeyboardFocus() {
    if (keyboardFocus == nullptr) return;
    CGump* const former = keyboardFocus;
    // Cleared before EndEditing runs, so that a call back into this method returns at once instead
    // of ending the editing twice.
    keyboardFocus = nullptr;
    if (!deletingGumps) former->EndEditing();
    GetGumpHostServices().RefreshSpeechLineBark();
}

void CGumpDesktop::CloseOnEscape() {
    DeleteTopLevelWhere([](CGump* g) { return g->ClosesOnEscape(); });
}

void CGumpDesktop::DeleteNonWorldGumps() {
    DeleteTopLevelWhere(
        [](CGump* g) { return !g->IsKind(GumpKind::kMap) && !g->IsKind(GumpKind::kInput); });
}

void CGumpDesktop::TypedCharacter(u32 character) {
    GumpHostServices& host = GetGumpHostServices();
    if (character == 9) {
        // Without a focused gump a Tab is dropped; it does not reach the speech line.
        if (keyboardFocus != nullptr) keyboardFocus->OnKey(9);
        return;
    }
    if (character == 27) {
        // A pending prompt or target uses up the Escape, and the focused gump and the open windows
        // do not see it.
        if (host.CancelPromptOrTarget()) return;
        if (keyboardFocus != nullptr)
            keyboardFocus->OnKey(27);
        else
            CloseOnEscape();
        return;
    }
    if (keyboardFocus != nullptr)
        keyboardFocus->OnKey(character);
    else
        host.SpeechLineCharacter(character);
}

// Must run while the gump's `nextSibling` is still valid, since the cursors step over it by that
// link. The bubbles are closed first, so a cursor cannot move on to one that is about to go.
void CGumpDesktop::ForgetGump(CGump* gump) {
    // The bubbles attached to a window go with it.
    for (CGump* g = head; g != nullptr;) {
        CGump* const next = g->nextSibling;
        if (g != gump && g->IsKind(GumpKind::kBark) && g->OwnerGump() == gump) Close(g);
        g = next;
    }
    if (deletionCursor == gump) deletionCursor = gump->nextSibling;
    if (tickCursor == gump) tickCursor = gump->nextSibling;
    if (hoverGump == gump) hoverGump = nullptr;
    if (keyboardFocus == gump) {
        // EndEditing is not called here: the gump is on its way out.
        keyboardFocus = nullptr;
        GetGumpHostServices().RefreshSpeechLineBark();
    }
    // A new member that points at a single window belongs in this list, or it would keep pointing
    // at a deleted gump.
    for (CGump** slot : {&modalGump, &optionsGump, &radarGump, &loginGump, &accountLoginGump,
                         &mainMenuGump, &charCreationGump, &charStatGump, &initialSkillGump,
                         &cityChoiceGump, &skillGump, &fightingGump, &chatGump, &progressGump,
                         &connectionGump, &noticeGump, &bankContainerGump})
        if (*slot == gump) *slot = nullptr;
    // Only top-level gumps of these two kinds are told.
    for (CGump* g = head; g != nullptr; g = g->nextSibling)
        if (g != gump && (g->IsKind(GumpKind::kWaiting) || g->IsKind(GumpKind::kResize)))
            g->ForgetGump(gump);
}

// When this returns false, `out` is untouched. Taking the last entry ends the restore; entries
// whose window never asks keep it going.
bool CGumpDesktop::TakePendingPlacement(u8 kind, PendingPlacement& out) {
    if (!restoring) return false;
    auto it = std::find_if(pending.begin(), pending.end(),
                           [kind](const PendingPlacement& p) { return p.kind == kind; });
    if (it == pending.end()) return false;
    out = *it;
    pending.erase(it);
    if (pending.empty()) restoring = false;
    return true;
}
