/*
 * Turns a layout text into a window whose whole look is one composed picture. The constructor
 * parses the layout into a tree of elements, measured through ClientMeasures, and Rebuild draws
 * the shown ones into frame 0; changes of state or text call Rebuild again. A press stores its
 * point and marks or focuses what lies there, and the release finds the element again from that
 * same point. A reply button, or a right click where closing is allowed, sends the collected
 * switches and entries with the serial and gump id and then closes the window.
 */
#include "client/gumps/ingame/server/generic_gump.h"

#include <algorithm>
#include <memory>

#include "client/data/cache/data_file_cache.h"
#include "client/data/pictures/gump_art.h"
#include "client/data/pictures/pixel_format.h"
#include "client/data/tables/hue_table.h"
#include "client/data/text/unicode_fonts.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/drawing/gump_drawing.h"
#include "client/net/link/client_link.h"
#include "client/net/link/client_packets.h"
#include "core/packet_writer.h"

namespace {

constexpr int kTileArtBase = 0x4000;
constexpr int kTextRampEntry = 30;
constexpr u16 kUnhuedText = 0x7FFF;
// Almost black but not 0, because 0 counts as an empty pixel and CopyLit would leave it out.
constexpr u16 kOutline = 1;
constexpr u32 kBackspace = 8, kTab = 9, kEnter = 13, kEscape = 27;
constexpr u32 kFirstMoveKey = 0xE023, kLastMoveKey = 0xE028, kDeleteKey = 0xE02E;

ArtRecord TileArt(int tile) {
    s32 length = 0;
    const u8* bytes = GetArtRecord(tile + kTileArtBase, &length);
    // A missing record or one under 8 bytes gives an empty one. The length is in bytes and the
    // record counts 16-bit words, so 100 bytes make 50.
    if (bytes == nullptr || length < 8) return {};
    return {reinterpret_cast<const u16*>(bytes), size_t(length) / 2};
}

GenericLayoutMeasures ClientMeasures() {
    GenericLayoutMeasures m;
    m.gumpArt = [](int art, int& w, int& h) {
        // Negative art is caught before the cast, which would turn -1 into a huge number. A failed
        // lookup measures 0 by 0, so the parser gets no leftover sizes.
        if (art < 0 || !GetGumpArtSize(u32(art), w, h)) w = h = 0;
    };
    m.tileArt = [](int tile, int& w, int& h) {
        if (!ArtRecordSize(TileArt(tile), w, h)) w = h = 0;
    };
    m.text = [](const std::u16string& text, int& w, int& h) {
        int baseline = 0;
        UnicodeMeasureText(text.c_str(), w, h, baseline);
    };
    return m;
}

// A hue's text colour, white for a hue the table does not have.
u16 TextColour(int hue) {
    const HueEntry* entry = TheHueTable().Hue(hue);
    return entry != nullptr ? entry->colours[kTextRampEntry] : kUnhuedText;
}

// Moves red and green up one bit, leaving green's new lowest bit 0, and keeps blue: 0x7FFF becomes
// 0xFFDF.
u16 To565(u16 p) {
    return u16(((p >> 5) << 6) | (p & 0x1F));
}

// The non-zero pixels of a scratch picture into the window's picture at (x, y).
void CopyLit(const Bitmap16& scratch, int x, int y, bool convert, Bitmap16& picture) {
    // Tile pictures and texts ask for the conversion; panels are copied as they were drawn.
    const bool to565 = convert && Use565();
    for (int sy = 0; sy < scratch.Height(); ++sy)
        for (int sx = 0; sx < scratch.Width(); ++sx) {
            const u16 p = scratch.At(sx, sy);
            if (p != 0 && picture.Contains(x + sx, y + sy))
                picture.At(x + sx, y + sy) = to565 ? To565(p) : p;
        }
}

// Every lit pixel inside the one-pixel margin darkens its empty neighbours.
void Outline(Bitmap16& text) {
    // The loops read this copy while text changes. Reading text itself, they would take fresh
    // outline pixels for lit ones and the outline would spread. The margin keeps the neighbours of
    // each pixel inside the picture.
    const Bitmap16 lit = text;
    for (int y = 1; y + 1 < lit.Height(); ++y)
        for (int x = 1; x + 1 < lit.Width(); ++x) {
            if (lit.At(x, y) == 0) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (text.At(x + dx, y + dy) == 0) text.At(x + dx, y + dy) = kOutline;
        }
}

// The deepest element under the point among an element's shown children, else the element.
GenericElement* Hit(GenericElement& e, int px, int py) {
    GenericElement* found = nullptr;
    // Children are drawn in this same order, so the last hit is the one on top. Page 0 belongs to
    // every page of its group.
    for (auto& child : e.children)
        if (child->page == 0 || child->page == e.groupPage)
            if (GenericElement* h = Hit(*child, px, py)) found = h;
    if (found != nullptr) return found;
    // A group has no area of its own: where its children are missed, it is missed too.
    if (e.kind == GenericElement::kGroup) return nullptr;
    const bool inside = px >= e.x && px < e.x + e.width && py >= e.y && py < e.y + e.height;
    return inside ? &e : nullptr;
}

// The far edges are outside: an element at x 10 with width 20 takes 10 to 29.
bool Inside(const GenericElement& e, int px, int py) {
    return px >= e.x && px < e.x + e.width && py >= e.y && py < e.y + e.height;
}

}  // namespace

GenericGump::GenericGump(int px, int py, const std::string& layout,
                         const std::vector<std::u16string>& lines, u32 serial, u32 gumpId)
    : CGump(px, py, nullptr, 0, 1, 1, 1),
      layout_(ParseGenericLayout(layout, lines, ClientMeasures())),
      serial_(serial),
      gumpId_(gumpId) {
    kindLabel = "generic gump";
    PlaceAt(px, py);
    Rebuild();
}

// --- The picture ------------------------------------------------------------------------------

void GenericGump::Rebuild() {
    // Starts at 1 by 1 and grows with each element drawn, so the window reaches as far as its
    // shown elements and may change size with the page.
    Bitmap16 picture(1, 1);
    for (const auto& e : layout_.elements)
        if (Shown(*e)) DrawElement(*e, picture);
    // The sizes are read before the picture is moved into the frame below.
    width = pitch = picture.Width();
    height = picture.Height();
    frames.resize(1);
    frames[0] = std::make_unique<Bitmap16>(std::move(picture));
}

void GenericGump::DrawElement(const GenericElement& e, Bitmap16& picture) {
    // A group draws nothing itself, so only its children grow the picture. An element at x 90 with
    // width 60 widens a picture of 100 to 150; the old rows are copied singly because the row
    // length changes.
    if (e.kind != GenericElement::kGroup) {
        const int w = std::max(picture.Width(), e.x + e.width);
        const int h = std::max(picture.Height(), e.y + e.height);
        if (w != picture.Width() || h != picture.Height()) {
            Bitmap16 grown(w, h);
            for (int y = 0; y < picture.Height(); ++y)
                std::copy_n(&picture.At(0, y), picture.Width(), &grown.At(0, y));
            picture = std::move(grown);
        }
    }
    switch (e.kind) {
        case GenericElement::kGumpPicture:
        case GenericElement::kButton:
        case GenericElement::kCheckBox:
        case GenericElement::kRadio: {
            // Any state but 0 shows the second art, except for a plain picture, which has no
            // states to show.
            const int art =
                e.state != 0 && e.kind != GenericElement::kGumpPicture ? e.secondArt : e.art;
            if (art >= 0)
                CopyGumpToBuf(SpanCopyKeyed, u32(art), e.x, e.y, picture.Pixels(), picture.Width(),
                              picture.Height());
            break;
        }
        case GenericElement::kTilePicture: {
            // Drawn on a scratch picture first, so that CopyLit can leave out the empty pixels and
            // keep what is already beneath them.
            Bitmap16 scratch(e.width, e.height);
            DrawArt({scratch.Pixels(), scratch.Width(), scratch.Height()}, SpanCopy, TileArt(e.art),
                    0, 0);
            CopyLit(scratch, e.x, e.y, true, picture);
            break;
        }
        case GenericElement::kPanel: {
            Bitmap16 scratch(e.width, e.height);
            DrawGumpArtPanel(e.art, scratch, true);
            CopyLit(scratch, e.x, e.y, false, picture);
            break;
        }
        case GenericElement::kText:
        case GenericElement::kTextEntry: {
            Bitmap16 scratch(e.width, e.height);
            std::u16string shown = e.text;
            // The underscore marks the entry being edited. It goes only into this copy, so the
            // text kept for the reply does not contain it. For both text kinds, art holds the hue.
            if (e.kind == GenericElement::kTextEntry && e.state != 0) shown += u'_';
            UnicodeDrawText({scratch.Pixels(), scratch.Width(), scratch.Height()}, shown.c_str(), 1,
                            1, TextColour(e.art), {0, 0, scratch.Width(), scratch.Height()});
            Outline(scratch);
            CopyLit(scratch, e.x, e.y, true, picture);
            break;
        }
        default:
            break;
    }
    // Children come after the element's own art and so lie over it.
    for (const auto& child : e.children)
        if (child->page == 0 || child->page == e.groupPage) DrawElement(*child, picture);
}

void GenericGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    DrawFrame(clip, SpanCopyKeyed, 0);
}

GenericElement* GenericGump::ElementAt(int px, int py) {
    GenericElement* found = nullptr;
    for (auto& e : layout_.elements)
        if (Shown(*e))
            if (GenericElement* h = Hit(*e, px, py)) found = h;
    return found;
}

// The window takes the mouse only where a shown element lies; gaps between elements do not belong
// to it, though they are within the frame.
bool GenericGump::ContainsPoint(int px, int py) {
    return ElementAt(px, py) != nullptr;
}

// --- The mouse and keys -----------------------------------------------------------------------

void GenericGump::OnLeftDown(int px, int py) {
    BringToFront(false);
    pressing_ = true;
    pressX_ = px;
    pressY_ = py;
    // Each shown top-level element is tried, without stopping at the first hit, so overlapping
    // ones all react and pressed_ keeps the last button, check box or radio.
    for (auto& e : layout_.elements) {
        if (!Shown(*e)) continue;
        GenericElement* hit = Hit(*e, px, py);
        if (hit == nullptr) continue;
        switch (hit->kind) {
            case GenericElement::kButton:
                hit->state = 1;
                pressed_ = hit;
                Rebuild();
                break;
            case GenericElement::kCheckBox:
            case GenericElement::kRadio:
                pressed_ = hit;
                break;
            case GenericElement::kTextEntry: {
                CGumpDesktop& desktop = TheGumpDesktop();
                // The focus changes before focused_ is set, because an EndEditing that ran later
                // would reset the new entry.
                desktop.ClearKeyboardFocus();
                desktop.SetKeyboardFocus(this);
                focused_ = hit;
                hit->state = 1;
                Rebuild();
                break;
            }
            default:
                break;
        }
    }
}

// Acts on the element that was pressed, with the release point deciding whether the press counts.
// False means that the window was told to close, and the caller must then leave at once without
// touching its elements.
bool GenericGump::Release(GenericElement& hit, int rx, int ry) {
    switch (hit.kind) {
        case GenericElement::kButton:
            if (Inside(hit, rx, ry)) {
                // A reply goes before a page switch: a button with both flags sends and closes.
                if ((hit.flags & GenericElement::kReplies) != 0) {
                    SendReply(u32(hit.value));
                    TheGumpDesktop().Close(this);
                    return false;
                }
                if ((hit.flags & GenericElement::kSwitchesPage) != 0) {
                    // A button inside a parent turns that parent's page, one at the top level the
                    // window's.
                    if (hit.parent != nullptr)
                        hit.parent->groupPage = hit.extra;
                    else
                        currentPage_ = hit.extra;
                }
            }
            // Also reached when the release fell outside, so a button the pointer has left springs
            // back without acting.
            hit.state = 0;
            Rebuild();
            break;
        case GenericElement::kCheckBox:
            if (!Inside(hit, rx, ry)) break;
            hit.state = hit.state != 0 ? 0 : 1;
            Rebuild();
            break;
        case GenericElement::kRadio: {
            if (!Inside(hit, rx, ry)) break;
            // Only radios under the same parent are switched off. One that is already on stays on,
            // since a click cannot clear it.
            if (hit.state == 0) {
                auto& siblings = hit.parent != nullptr ? hit.parent->children : layout_.elements;
                for (auto& s : siblings)
                    if (s->kind == GenericElement::kRadio) s->state = 0;
                hit.state = 1;
            }
            Rebuild();
            break;
        }
        default:
            break;
    }
    return true;
}

void GenericGump::OnLeftUp(int rx, int ry) {
    pressing_ = false;
    for (size_t i = 0; i < layout_.elements.size(); ++i) {
        GenericElement& e = *layout_.elements[i];
        if (!Shown(e)) continue;
        // The press point picks the element and Release checks the release point against it, so
        // letting go over another element does not set that one off.
        GenericElement* hit = Hit(e, pressX_, pressY_);
        if (hit == nullptr) continue;
        pressed_ = nullptr;
        if (!Release(*hit, rx, ry)) return;
    }
    ReleaseCapture();
}

void GenericGump::OnDrag(int px, int py) {
    // A pressed button, check box or radio sets pressed_ and holds the window still. Pictures,
    // panels and text entries leave it null, so the window can be dragged by them.
    if (layout_.movable && pressing_ && pressed_ == nullptr)
        MoveBy(px - pressX_, py - pressY_, true);
}

void GenericGump::OnRightUp(int, int) {
    ReleaseCapture();
    // Where closing is not allowed the click only gives the mouse back. Otherwise the reply
    // carries button 0.
    if (!layout_.closable) return;
    SendReply(0);
    TheGumpDesktop().Close(this);
}

void GenericGump::OnKey(u32 key) {
    if (focused_ == nullptr) return;
    std::u16string& text = focused_->text;
    if (key == kBackspace || key == kDeleteKey) {
        // pop_back must not be called on an empty string.
        if (text.empty()) return;
        text.pop_back();
        Rebuild();
        return;
    }
    // Editing happens only at the end of the text, so these keys do nothing. They are stopped here
    // because their codes are below 0xFFFF and would otherwise reach the glyph test.
    if (key == kTab || (key >= kFirstMoveKey && key <= kLastMoveKey)) return;
    if (key == kEnter || key == kEscape) {
        TheGumpDesktop().ClearKeyboardFocus();
        return;
    }
    // A key above 0xFFFF would lose its upper bits in the char16_t: 0x10041 would be added as
    // 0x41. Characters without a glyph, or beyond the entry limit, are dropped.
    if (key > 0xFFFF || !UnicodeHasGlyph(WChar(key)) || text.size() >= GenericElement::kEntryLimit)
        return;
    text += char16_t(key);
    Rebuild();
}

// State 0 takes the underscore away on the next Rebuild; the typed text stays in the element for
// the reply.
void GenericGump::EndEditing() {
    if (focused_ == nullptr) return;
    focused_->state = 0;
    focused_ = nullptr;
    Rebuild();
}

// --- The reply --------------------------------------------------------------------------------

void GenericGump::SendReply(u32 button) {
    ClientLink* link = TheClientLink();
    // With serial 0 or no link nothing is sent, and the callers close the window all the same.
    if (serial_ == 0 || link == nullptr) return;
    const GenericReply reply = CollectGenericReply(layout_);
    std::vector<u8> buffer(PacketWriter::kMaxPacketLength);
    PacketWriter w(buffer.data(), buffer.size());
    BuildGenericGumpReplyPacket(w, serial_, gumpId_, button, reply.switches, reply.entries);
    // Entries beyond what one packet carries make a reply that cannot go at all.
    if (w.Ok()) link->Send(w);
}
