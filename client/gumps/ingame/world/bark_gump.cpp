/*
 * Shows texts over world objects, and system messages low on the left of the screen, as bubbles.
 * Place measures a bubble, renders it, pushes the older ones of the same anchor up and sets the
 * record's lifetime; LayOutStack keeps the chain on the screen, and FollowObject moves a bubble
 * with its object. Bubbles find each other through the shared LiveBubbles list and the world's
 * chains of records, newest first. While g_trimming is set, a dying bubble leaves its chain as it
 * is. CUnicodeBarkGump replaces only the measuring and the rendering.
 */
#include "client/gumps/ingame/world/bark_gump.h"

#include <algorithm>

#include "client/data/client_settings.h"
#include "client/data/pictures/pixel_format.h"
#include "client/data/pictures/pixel_spans.h"
#include "client/data/text/fonts.h"
#include "client/data/text/unicode_fonts.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/world/map_gump.h"
#include "client/net/input/target_cursor.h"
#include "client/net/link/client_link.h"
#include "client/world/bark_views.h"
#include "client/world/journal/system_message.h"
#include "client/world/objects/cell_grid.h"
#include "client/world/objects/client_object.h"
#include "client/world/objects/client_world.h"
#include "platform/clock.h"

namespace {

constexpr int kLineHeight = 15;
constexpr u32 kLineTime = 4000;
constexpr int kSystemWrap = 320;
constexpr int kObjectWrap = 200;
constexpr int kSystemX = 0, kSystemY = 460;
// The near-black of the Unicode outline: not see-through.
constexpr u16 kOutlineKey = 1;

// Every live bubble, so a record finds its bubble and a chain its members.
std::vector<CBarkGump*>& LiveBubbles() {
    static std::vector<CBarkGump*> bubbles;
    return bubbles;
}

// Set while a chain is trimmed or an object's bubbles go with it: a dying bubble then does
// not lay its chain out again.
bool g_trimming = false;

// The point a bubble of the object hangs from (screen pixels).
void AnchorOf(const CClientObject& o, int& x, int& y) {
    // The middle of the object's box, 4 pixels below its top: without scrolling, a box from 100 to
    // 144 across with its top at 200 gives (122, 204).
    x = (o.box.left + o.box.right) / 2 - ViewScrollX;
    y = o.box.top - ViewScrollY + 4;
}

// Whether any of the object's picture lies on the screen.
bool OnScreen(const CClientObject& o) {
    const int left = o.box.left - ViewScrollX, right = o.box.right - ViewScrollX;
    const int top = o.box.top - ViewScrollY, bottom = o.box.bottom - ViewScrollY;
    return right >= 0 && left < kScreenWidth && bottom >= 0 && top < kScreenHeight;
}

void ClampToScreen(int& x, int& y, int w, int h) {
    // The right and bottom edges are checked before the left and top, so a bubble larger than the
    // screen ends at 0 and shows its beginning.
    if (x + w > kScreenWidth - 1) x = kScreenWidth - 1 - w;
    if (x < 0) x = 0;
    if (y + h > kScreenHeight - 1) y = kScreenHeight - 1 - h;
    if (y < 0) y = 0;
}

// Half of the bubble's pixel and half of the screen's, never 0 (a see-through pixel), for a
// 5-6-5 screen (a 5-5-5 screen takes the keyed half blend of the span routines).
void SpanHalfBlend565(u16* dst, const u16* src, int count, int) {
    // The mask 0x7BEF clears the bit that the shift moves from one colour into the next, so each
    // colour is halved on its own: 0xFFFF over 0 gives 0x7BEF.
    for (int i = 0; i < count; ++i)
        if (src[i] != 0) dst[i] = u16((((src[i] >> 1) & 0x7BEF) + ((dst[i] >> 1) & 0x7BEF)) | 1);
}

ClipRect ScreenRectOf(const CGump& g) {
    return ClipRect{g.x, g.y, g.x + g.width, g.y + g.height};
}

}  // namespace

// With scaling, a height of 45 counts as 3 lines and gives 3 * 4000 = 12000; a modifier of 50
// makes that 6000. Without scaling the height does not matter. A modifier of 0 or less counts as
// 100.
u32 BarkLifetime(int height, int timeModifier, bool scaleTimes) {
    const u32 modifier = timeModifier > 0 ? u32(timeModifier) : 100u;
    // A text lower than one line would otherwise get no time at all and never be seen.
    const u32 lines = u32(std::max(1, height / kLineHeight));
    return (scaleTimes ? lines : 1u) * kLineTime * modifier / 100u;
}

// Works in place: pixels that already hold the key are passed over, so the outline does not grow
// an outline of its own. The outermost rows and columns are never a starting point, which keeps
// the eight neighbours inside the picture; glyphs need a free pixel around them to be outlined
// whole.
void OutlineGlyphs(u16* pixels, int width, int height, u16 key) {
    static constexpr int kSteps[8][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                         {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x) {
            const u16 p = pixels[y * width + x];
            if (p == 0 || p == key) continue;
            for (const auto& s : kSteps) {
                u16& n = pixels[(y + s[1]) * width + x + s[0]];
                if (n == 0) n = key;
            }
        }
}

// Scales all channels by level / brightest, where brightest is the strongest channel in the whole
// picture on a scale of 31, so the tint and the shading stay. With brightest 8 and level 16, a
// channel of 5 becomes (80 + 4) / 8 = 10. An empty picture, or one already at the level, is left
// alone.
void LiftToReadable(u16* pixels, size_t count, bool use565, int level) {
    const int redShift = use565 ? 11 : 10;
    const int greenMax = use565 ? 63 : 31;
    const int greenDown = use565 ? 1 : 0;  // a 565 green has one bit more
    int brightest = 0;
    for (size_t i = 0; i < count; ++i) {
        const u16 p = pixels[i];
        if (p == 0) continue;
        brightest =
            std::max({brightest, p >> redShift & 31, (p >> 5 & greenMax) >> greenDown, p & 31});
    }
    if (brightest == 0 || brightest >= level) return;
    auto up = [&](int v, int max) {
        return std::min(max, (v * level + brightest / 2) / brightest);
    };
    for (size_t i = 0; i < count; ++i) {
        const u16 p = pixels[i];
        if (p == 0) continue;
        const u16 lifted = static_cast<u16>(up(p >> redShift & 31, 31) << redShift |
                                            up(p >> 5 & greenMax, greenMax) << 5 | up(p & 31, 31));
        pixels[i] = lifted != 0 ? lifted : p;
    }
}

u16 UnicodeTextColour(int hue) {
    // Hues count from 1 and ramps from 0, so hue 1 asks for ramp 0. Without a ramp the text is
    // white.
    const u16* ramp = BlitHueColours(hue - 1);
    if (ramp != nullptr) return ramp[30];
    return Use565() ? Convert555To565(0x7FFF) : u16(0x7FFF);
}

// --- CBarkGump
// -------------------------------------------------------------------------------------

CBarkGump::CBarkGump(CClientObject* anchor, OverheadText& bark, CGump* ownerGump)
    : anchorObject(anchor), record(&bark), owner(ownerGump) {
    kindLabel = "bark gump";
    frames.resize(1);
    // The bubble can be found from here on, but it has no picture until Place has run.
    LiveBubbles().push_back(this);
}

CBarkGump::~CBarkGump() {
    auto& live = LiveBubbles();
    // The bubble leaves the list first, so that ChainOf below cannot return one that is being
    // destroyed.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // At the client's end the world's objects may be gone before the gumps.
    if (g_clientTearDown) return;
    if (record != nullptr) DropBark(anchorObject, record);
    if (g_trimming || TheGumpDesktop().deletingGumps) return;
    const std::vector<CBarkGump*> chain = ChainOf(anchorObject);
    if (chain.empty()) return;
    // FollowObject puts the bubbles that move with their object back at their wanted places, and
    // the stack is then laid out afresh. Trimming is off, so the end of one bubble does not close
    // others from inside this destructor.
    for (CBarkGump* b : chain)
        b->FollowObject();
    LayOutStack(chain.front(), false);
}

void CBarkGump::Measure(int wrapWidth, int& w, int& h) {
    const std::string& text = record->text;
    int widest = 0, height = 0, baseline = 0;
    // An empty text is measured as one space, so that it still gets a height. When measuring
    // fails, w and h keep the caller's values, 0 in Place.
    if (GetFontTable().MeasureWrappedText(record->font, text.empty() ? " " : text.c_str(),
                                          wrapWidth, widest, height, baseline, 0)) {
        w = widest;
        h = height;
    }
}

void CBarkGump::RenderText(int hue) {
    Bitmap16* frame = Frame(0);
    if (frame == nullptr || width <= 0 || height <= 0) return;
    std::fill(frame->Pixels(), frame->Pixels() + width * height, u16(0));
    const TextTarget target{frame->Pixels(), width, height};
    GetFontTable().DrawWrappedText(0, 0, record->font, hue, record->text.c_str(), pitch, target,
                                   ClipRect{0, 0, width, height}, 0, 0);
    LiftToReadable(frame->Pixels(), static_cast<size_t>(width) * height, Use565());
}

// The anchor is the fixed system corner, the owner's grab point or the object itself. The bubble's
// bottom then stands on the anchor and, over an object, its middle too: a text of 80 by 30 at
// anchor (300, 200) goes to (260, 170).
void CBarkGump::Place() {
    int wrap = kObjectWrap;
    if (anchorObject == nullptr) {
        wrap = kSystemWrap;
        anchorX = x = kSystemX;
        anchorY = y = kSystemY;
    } else if (owner != nullptr) {
        int ox = 0, oy = 0;
        owner->LocalToScreen(ox, oy);
        anchorX = x = ox + owner->grabX;
        anchorY = y = oy + owner->grabY;
    } else {
        // A name stands over its object like any other text of it, wherever the click was
        // (a name the all-names key asks for had no click at all); the name of an object
        // off the screen is not shown.
        AnchorOf(*anchorObject, anchorX, anchorY);
        x = anchorX;
        y = anchorY;
        if (record->label) visible = OnScreen(*anchorObject);
    }
    int w = 0, h = 0;
    Measure(wrap, w, h);
    if (anchorObject != nullptr) x -= w / 2;
    // The wanted place is kept from before the clamp, so a bubble held in at the screen's edge can
    // return to its true place when its object moves.
    wantedX = x;
    y -= h;
    wantedY = y;
    ClampToScreen(x, y, w, h);
    width = pitch = w;
    height = h;
    // RenderText draws into frame 0 using width, height and pitch, so all of these must be set
    // before it runs.
    frames[0] = std::make_unique<Bitmap16>(w, h);
    RenderText(record->hue);

    const std::vector<CBarkGump*> chain = ChainOf(anchorObject);
    for (CBarkGump* older : chain) {
        if (older == this) continue;
        // A new bubble 30 high moves an older one from a wanted y of 185 to 155. Only y is
        // clamped; wantedY may go below 0, which LayOutStack looks for.
        older->wantedY -= h;
        older->y = older->wantedY;
        if (older->y < 0) older->y = 0;
        if (older->y + older->height > kScreenHeight) older->y = kScreenHeight - older->height;
    }
    LayOutStack(this);
    const ClientOptions& options = TheClientSettings().options;
    // The lifetime depends on the measured height, so it cannot be set earlier.
    record->lifetime = BarkLifetime(h, options.barkTimeModifier, options.scaleBarkTimes);
}

// Records without a live bubble are skipped, so front() is the newest bubble shown and back() the
// oldest.
std::vector<CBarkGump*> CBarkGump::ChainOf(CClientObject* anchor) {
    std::vector<CBarkGump*> chain;
    for (OverheadText* r = BarkChainOf(anchor); r != nullptr; r = r->older)
        if (CBarkGump* b = Showing(r)) chain.push_back(b);
    return chain;
}

CBarkGump* CBarkGump::Showing(const OverheadText* r) {
    for (CBarkGump* b : LiveBubbles())
        if (b->record == r) return b;
    return nullptr;
}

// Only addresses are compared and nothing is read through `gump`, so a pointer to a gump that is
// already gone may be asked about.
CBarkGump* CBarkGump::Live(CGump* gump) {
    for (CBarkGump* b : LiveBubbles())
        if (b == gump) return b;
    return nullptr;
}

void CBarkGump::CloseQuietly(CBarkGump* bubble) {
    const bool was = g_trimming;
    // The earlier value is put back rather than false, so a call made while the flag is already
    // set leaves it set.
    g_trimming = true;
    TheGumpDesktop().Close(bubble);
    g_trimming = was;
}

void CBarkGump::LayOutStack(CBarkGump* bubble, bool trim) {
    std::vector<CBarkGump*> chain = ChainOf(bubble->anchorObject);
    if (chain.empty()) return;
    int total = 0;
    for (CBarkGump* b : chain)
        total += b->height;
    // The oldest bubbles go while the chain is as high as the screen or higher, but never `bubble`
    // itself, even if it alone is too high.
    while (trim && total >= kScreenHeight && chain.back() != bubble) {
        CBarkGump* oldest = chain.back();
        chain.pop_back();
        total -= oldest->height;
        CloseQuietly(oldest);
    }
    CBarkGump* oldest = chain.back();
    CBarkGump* newest = chain.front();
    // At most one end is corrected. An oldest bubble above the top goes to 0 and the others follow
    // downwards: three of height 30 land at 0, 30 and 60. Otherwise a newest bubble past the
    // bottom is set on it and the older ones are stacked upwards.
    if (oldest->wantedY < 0) {
        oldest->y = 0;
        // The test comes before the decrement, so the loop runs from the second oldest down to
        // index 0 and is skipped for a single bubble, with no unsigned wrap in the body.
        for (size_t i = chain.size() - 1; i-- > 0;)
            chain[i]->y = chain[i + 1]->y + chain[i + 1]->height;
    } else if (newest->wantedY + newest->height > kScreenHeight) {
        newest->y = kScreenHeight - newest->height;
        for (size_t i = 1; i < chain.size(); ++i)
            chain[i]->y = chain[i - 1]->y - chain[i]->height;
    }
}

// Shifts the wanted place by as much as the anchor has moved, which keeps the bubble's offset in
// its stack: an anchor going from 300 to 310 takes wantedX from 260 to 270. System texts, the
// player's own bubbles and those of an item with a holder stay put.
void CBarkGump::FollowObject() {
    ClipRect old = ScreenRectOf(*this);
    if (anchorObject == nullptr || anchorObject->IsPlayer()) return;
    if (anchorObject->IsServerObject() && static_cast<CClientItem*>(anchorObject)->holder) return;
    int ax = 0, ay = 0;
    AnchorOf(*anchorObject, ax, ay);
    wantedX += ax - anchorX;
    wantedY += ay - anchorY;
    anchorX = ax;
    anchorY = ay;
    x = wantedX;
    y = wantedY;
    ClampToScreen(x, y, width, height);
    if (record->label) visible = OnScreen(*anchorObject);
    // The old and new places are joined, so that the spot the bubble left is redrawn as well.
    CGumpDesktop::UniteRects(old, ScreenRectOf(*this));
    TheGumpDesktop().AddGumpDirtyRect(old);
}

bool CBarkGump::IsClickable() const {
    return anchorObject != nullptr && (anchorObject->IsMobile() || anchorObject->IsCorpse());
}

bool CBarkGump::OverlapsFrontBark() const {
    const ClipRect own = ScreenRectOf(*this);
    // The sibling list starts at the front, so going back through it meets only the gumps in front
    // of this one.
    for (const CGump* g = prevSibling; g != nullptr; g = g->prevSibling)
        if (g->IsKind(kKind) && CGumpDesktop::RectsOverlap(own, ScreenRectOf(*g))) return true;
    return false;
}

bool CBarkGump::Expired(u32 now) {
    // The unsigned difference survives a wrap of the clock: created at 4294967290 and now 10 gives
    // 16. A bubble without a record counts as expired.
    return record == nullptr || now - record->created > record->lifetime;
}

void CBarkGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    if (!OverlapsFrontBark()) return DrawFrame(clip, SpanCopyKeyed, 0);
    // The whole bubble is half blended, not just the part that a front one overlaps.
    DrawFrame(clip, Use565() ? SpanHalfBlend565 : SpanHalfBlendKeyed, 0);
}

void CBarkGump::OnMouseOver(int, int) {
    if (TheGumpDesktop().head != this) BringToFront(true);
    // The text is rendered again in the hover hue; OnMouseLeave renders it once more in the
    // record's own.
    if (IsClickable()) RenderText(kLabelHoverHue);
}

void CBarkGump::OnMouseLeave() {
    if (IsClickable() && record != nullptr) RenderText(record->hue);
}

void CBarkGump::OnLeftDown(int px, int py) {
    pressed = true;
    grabX = px;
    grabY = py;
    click.Press();
}

void CBarkGump::OnHover() {
    // Nothing is decided until the click's time has run out, which leaves room for a second click.
    // By then a released button means a single click, and one still down means a hold, which
    // OnLeftUp passes on to the click.
    if (!click.TimedOut()) return;
    if (!pressed)
        OnSingleClick();
    else
        held = true;
}

void CBarkGump::OnLeftUp(int, int) {
    pressed = false;
    if (click.LeftUp(held)) {
        OnDoubleClick();
        // The double click may have closed every bubble, this one too.
        if (!IsGumpAlive(this)) return;
    }
    ReleaseCapture();
}

void CBarkGump::OnSingleClick() {
    // A single click matters only while a target is being picked.
    if (!IsClickable() || !TheClientWorld().targeting) return;
    // The world view asks the notoriety question first where it would for a click on the
    // mobile itself.
    if (CMapGump* map = TheMapGump())
        map->TargetObject(anchorObject);
    else if (ClientLink* link = TheClientLink())
        link->Target().TargetPicked(anchorObject);
}

void CBarkGump::OnDoubleClick() {
    if (!IsClickable()) return;
    if (CMapGump* map = TheMapGump()) map->OnDoubleClickObject(anchorObject);
}

// --- CUnicodeBarkGump
// ------------------------------------------------------------------------------

namespace {

// Makes the bubbles' Unicode font current for a scope and puts the previous one back.
class UnicodeFontScope {
public:
    // The current font is read before the body changes it, so the destructor can put it back on
    // every way out of the scope.
    UnicodeFontScope() : previous_(GetUnicodeFont()) {
        SetUnicodeFont(TheClientSettings().options.barkFontNumber);
    }
    ~UnicodeFontScope() { SetUnicodeFont(previous_); }
    // A copy would put the font back a second time, at the end of its own life.
    UnicodeFontScope(const UnicodeFontScope&) = delete;
    UnicodeFontScope& operator=(const UnicodeFontScope&) = delete;

private:
    int previous_;
};

}  // namespace

CUnicodeBarkGump::CUnicodeBarkGump(CClientObject* anchor, OverheadText& bark, CGump* ownerGump)
    : CBarkGump(anchor, bark, ownerGump) {
    kindLabel = "unicode bark gump";
}

void CUnicodeBarkGump::Measure(int wrapWidth, int& w, int& h) {
    // Measuring and drawing must use the same font, so RenderText opens the same scope.
    UnicodeFontScope font;
    const std::u16string& text = record->wideText;
    int widest = 0, height = 0, baseline = 0;
    UnicodeMeasureWrappedText(text.empty() ? u" " : text.c_str(), wrapWidth, widest, height,
                              baseline);
    // Room for the outline.
    w = widest + 2;
    // One pixel is left on each side, and RenderText draws at (1, 1) to match: a text of 80 by 18
    // gets a bubble of 82 by 20. The wrap width does not include this margin.
    h = height + 2;
}

void CUnicodeBarkGump::RenderText(int hue) {
    Bitmap16* frame = Frame(0);
    if (frame == nullptr || width <= 0 || height <= 0) return;
    std::fill(frame->Pixels(), frame->Pixels() + width * height, u16(0));
    {
        UnicodeFontScope font;
        const TextTarget target{frame->Pixels(), width, height};
        UnicodeDrawWrappedText(target, pitch, record->wideText.c_str(), 1, 1,
                               UnicodeTextColour(hue), ClipRect{0, 0, width, height});
    }
    LiftToReadable(frame->Pixels(), static_cast<size_t>(width) * height, Use565());
    // The outline comes after the lift, which would brighten its near-black pixels along with the
    // text.
    OutlineGlyphs(frame->Pixels(), width, height, kOutlineKey);
}

void ShowCentredSystemBubble(const std::string& text, int hue, int font) {
    ShowSystemMessage(hue, font, text);
    const std::vector<CBarkGump*> chain = CBarkGump::ChainOf(nullptr);
    // The new bubble is looked up as the newest system one, and its text is compared so that an
    // earlier message is not moved when this one has no bubble.
    if (chain.empty() || chain.front()->record->text != text) return;
    CBarkGump* b = chain.front();
    b->x = b->wantedX = kScreenWidth / 2 - b->width / 2;
    // The wanted place moves too, because LayOutStack judges by it.
    b->y = b->wantedY = kScreenHeight / 2 - b->height / 2;
}
