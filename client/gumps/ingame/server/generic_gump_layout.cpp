/*
 * Turns the layout text of a server-made window into a tree of elements, and turns that tree into
 * the lists of a reply. The parser cuts the text into braced commands, lowercases each name, reads
 * up to seven numbers and hands both to one reader. The reader keeps the current page and group
 * from command to command, so the order of commands decides where an element lands. An element is
 * made, sized, then filed at the top level or in its group, or dropped. The collector later walks
 * the finished tree and reads the states and texts as they are then.
 */
#include "client/gumps/ingame/server/generic_gump_layout.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>

#include "client/gumps/framework/desktop/gump.h"

namespace {

// The longest commands, textentry and button, read n[0] to n[6]; a command with more numbers needs
// this raised.
constexpr int kMostNumbers = 7;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The numbers after the name; a word that is not a number reads 0, and so does every number
// the command leaves out.
std::array<int, kMostNumbers> ReadNumbers(const std::string& body, size_t at) {
    std::array<int, kMostNumbers> numbers{};
    for (int i = 0; i < kMostNumbers; ++i) {
        while (at < body.size() && IsBlank(body[at]))
            ++at;
        if (at >= body.size()) break;
        bool negative = false;
        // A sign is consumed before the digits, so a lone sign reads 0.
        if (body[at] == '-' || body[at] == '+') negative = body[at++] == '-';
        long long value = 0;
        while (at < body.size() && std::isdigit(static_cast<unsigned char>(body[at]))) {
            // Held at INT_MAX after each digit, so a long run of digits cannot overflow the long
            // long, and the negated value still fits an int.
            value = std::min<long long>(value * 10 + (body[at] - '0'), INT_MAX);
            ++at;
        }
        // Skips the rest of the word: 12ab reads 12 and the next number starts at the next word.
        while (at < body.size() && !IsBlank(body[at]))
            ++at;
        numbers[size_t(i)] = int(negative ? -value : value);
    }
    return numbers;
}

int Clamp(int value, int most) {
    return std::clamp(value, 0, most);
}

// Keeps references to the caller's layout, lines and measures, so it must not outlive the parse.
class LayoutReader {
public:
    LayoutReader(GenericLayout& layout, const std::vector<std::u16string>& lines,
                 const GenericLayoutMeasures& measures)
        : layout_(layout), lines_(lines), measures_(measures) {}

    // Element commands share one order: Make starts the pending element, the branch fills and
    // sizes it, Declare files it. The reference e must not be used after Declare, which may have
    // destroyed the element.
    void Command(const std::string& name, const std::array<int, kMostNumbers>& n) {
        if (name == "page") {
            page_ = n[0];
        } else if (name == "nodispose") {
            layout_.disposable = false;
        } else if (name == "nomove") {
            layout_.movable = false;
        } else if (name == "noclose") {
            layout_.closable = false;
        } else if (name == "group") {
            Group(n[0]);
        } else if (name == "gumppic") {
            GenericElement& e = Make(GenericElement::kGumpPicture, n[0], n[1]);
            e.art = n[2];
            Measure(measures_.gumpArt, e.art, e);
            Declare(e);
        } else if (name == "tilepic") {
            GenericElement& e = Make(GenericElement::kTilePicture, n[0], n[1]);
            e.art = n[2];
            Measure(measures_.tileArt, e.art, e);
            Declare(e);
        } else if (name == "resizepic") {
            GenericElement& e = Make(GenericElement::kPanel, n[0], n[1]);
            e.art = n[2];
            Size(e, n[3], n[4]);
            Declare(e);
        } else if (name == "text") {
            GenericElement& e = Make(GenericElement::kText, n[0], n[1]);
            e.art = n[2];
            e.text = Line(n[3]);
            int w = 0, h = 0;
            if (measures_.text) measures_.text(e.text, w, h);
            Size(e, w + 2, h + 2);
            Declare(e);
        } else if (name == "textentry") {
            GenericElement& e = Make(GenericElement::kTextEntry, n[0], n[1]);
            // The frame's two pixels go on after the clamp: a server's INT_MAX must not wrap.
            Size(e, Clamp(n[2], kScreenWidth) + 2, Clamp(n[3], kScreenHeight) + 2);
            e.art = n[4];
            e.value = n[5];
            e.text = Line(n[6]);
            Declare(e);
        } else if (name == "button") {
            GenericElement& e = Make(GenericElement::kButton, n[0], n[1]);
            e.art = n[2];
            e.secondArt = n[3];
            // The flags are independent: 1 and 2 in n[4] and n[5] give a button that both replies
            // and switches to page 2. Page 0 never sets the switching flag.
            e.flags = (n[4] != 0 ? GenericElement::kReplies : 0) |
                      (n[5] != 0 ? GenericElement::kSwitchesPage : 0);
            e.extra = n[5];
            e.value = n[6];
            Measure(measures_.gumpArt, e.art, e);
            Declare(e);
        } else if (name == "checkbox" || name == "radio") {
            GenericElement& e = Make(
                name == "radio" ? GenericElement::kRadio : GenericElement::kCheckBox, n[0], n[1]);
            e.art = n[2];
            e.secondArt = n[3];
            // Any number but 0 counts as ticked, since Collect tests only for 0.
            e.extra = e.state = n[4];
            e.value = n[5];
            Measure(measures_.gumpArt, e.art, e);
            Declare(e);
        }
    }

private:
    // Stamps the page and group current now; later page and group commands do not change the
    // element.
    GenericElement& Make(int kind, int x, int y) {
        pending_ = std::make_unique<GenericElement>();
        pending_->kind = kind;
        pending_->page = page_;
        pending_->groupId = group_;
        pending_->x = Clamp(x, kScreenWidth);
        pending_->y = Clamp(y, kScreenHeight);
        return *pending_;
    }
    static void Size(GenericElement& e, int width, int height) {
        e.width = Clamp(width, kScreenWidth);
        e.height = Clamp(height, kScreenHeight);
    }
    static void Measure(const std::function<void(int, int&, int&)>& measure, int id,
                        GenericElement& e) {
        int w = 0, h = 0;
        if (measure) measure(id, w, h);
        Size(e, w, h);
    }
    std::u16string Line(int line) const {
        return line >= 0 && size_t(line) < lines_.size() ? lines_[size_t(line)] : u"";
    }

    // A new group goes into the group that was current; later elements go into it.
    void Group(int id) {
        const int previous = group_;
        // Changed even when the group is refused below. Unless another group has the same id, its
        // elements then find no holder and are dropped instead of landing in the outer group.
        group_ = id;
        GenericElement* holder = previous != 0 ? FindGroup(previous) : nullptr;
        if (previous != 0 && holder == nullptr) return;
        int depth = 0;
        for (const GenericElement* g = holder; g != nullptr; g = g->parent)
            ++depth;
        // depth counts the holder and the groups above it: 31 lets the new group in as the 32nd,
        // 32 refuses it. This bounds the recursion of FindIn and Collect.
        if (depth >= GenericLayout::kGroupDepthLimit) return;
        auto e = std::make_unique<GenericElement>();
        e->kind = GenericElement::kGroup;
        e->page = page_;
        e->groupId = id;
        Append(holder, std::move(e));
    }
    // The element made last joins the current group (dropped when there is none).
    void Declare(GenericElement&) {
        // Group 0 means no group, so after {group 0} elements go to the top level again.
        if (group_ == 0) return Append(nullptr, std::move(pending_));
        if (GenericElement* holder = FindGroup(group_)) Append(holder, std::move(pending_));
        // Already empty after an Append; without a holder this destroys the element.
        pending_.reset();
    }
    void Append(GenericElement* holder, std::unique_ptr<GenericElement> e) {
        // The plain pointer stays valid while the vectors grow or the layout is moved, because
        // each element has its own allocation.
        e->parent = holder;
        (holder != nullptr ? holder->children : layout_.elements).push_back(std::move(e));
    }
    // The first group of the id, depth first, a group before its children.
    GenericElement* FindGroup(int id) {
        // With a repeated id the first group wins: after groups 1, 2 and 1 again, the second 1
        // sits inside 2, but elements go into the outer 1.
        for (auto& e : layout_.elements)
            if (GenericElement* found = FindIn(*e, id)) return found;
        return nullptr;
    }
    static GenericElement* FindIn(GenericElement& e, int id) {
        // Only groups may match: in other elements groupId names the group they were declared in.
        if (e.kind != GenericElement::kGroup) return nullptr;
        if (e.groupId == id) return &e;
        for (auto& child : e.children)
            if (GenericElement* found = FindIn(*child, id)) return found;
        return nullptr;
    }

    GenericLayout& layout_;
    const std::vector<std::u16string>& lines_;
    const GenericLayoutMeasures& measures_;
    std::unique_ptr<GenericElement> pending_;
    int page_ = 0;
    int group_ = 0;
};

// Pages are not looked at, so a box ticked on a page no longer shown is still reported.
void Collect(const GenericElement& e, GenericReply& reply) {
    for (const auto& child : e.children)
        Collect(*child, reply);
    if (e.IsSwitch() && e.state != 0) reply.switches.push_back(u32(e.value));
    // The id keeps its low 16 bits: 65537 is reported as 1.
    if (e.kind == GenericElement::kTextEntry)
        reply.entries.emplace_back(u16(e.value), e.text.substr(0, GenericElement::kEntryLimit));
}

}  // namespace

GenericLayout ParseGenericLayout(const std::string& text, const std::vector<std::u16string>& lines,
                                 const GenericLayoutMeasures& measures) {
    GenericLayout layout;
    LayoutReader reader(layout, lines, measures);
    // The layout ends at its first zero, if any.
    const std::string source = text.substr(0, text.find('\0'));
    size_t at = 0;
    for (;;) {
        const size_t open = source.find('{', at);
        if (open == std::string::npos) break;
        at = open + 1;
        while (at < source.size() && IsBlank(source[at]))
            ++at;
        // The first closing brace ends the command, so braces do not nest; without one the command
        // runs to the end of the text.
        const size_t close = source.find('}', at);
        const size_t end = close == std::string::npos ? source.size() : close;
        std::string body = source.substr(at, end - at);
        // Moved on before the limits are checked, so a skipped command is not read again.
        at = close == std::string::npos ? source.size() : close + 1;
        if (body.size() > GenericLayout::kCommandLimit) continue;
        while (!body.empty() && IsBlank(body.back()))
            body.pop_back();
        size_t nameEnd = 0;
        while (nameEnd < body.size() && !IsBlank(body[nameEnd]))
            ++nameEnd;
        if (nameEnd > GenericLayout::kNameLimit) continue;
        std::string name = body.substr(0, nameEnd);
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        // For example, { Button 10 20 5 6 1 0 7 } arrives as button at 10, 20 with arts 5 and 6,
        // replying, no page switch, id 7.
        reader.Command(name, ReadNumbers(body, nameEnd));
    }
    return layout;
}

GenericReply CollectGenericReply(const GenericLayout& layout) {
    GenericReply reply;
    for (const auto& e : layout.elements)
        Collect(*e, reply);
    return reply;
}
