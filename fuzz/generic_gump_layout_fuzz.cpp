// Fuzz target: the layout of server-made gumps. Whatever the bytes, every element lies on the
// screen with a size that fits it, groups nest at most 32 deep, only groups hold children, and
// the reply collects every entry within its length.
#include <cstdint>
#include <string>
#include <vector>

#include "client/gumps/framework/desktop/gump.h"
#include "client/gumps/ingame/server/generic_gump_layout.h"

namespace {

// Sizes come from the ids themselves, so the input steers them without any art files: gump art
// 5054 measures 5054 by 315 (5054 >> 4). The tile id is passed on unmasked, so a huge or negative
// id would give a size just as extreme.
GenericLayoutMeasures Measures() {
    GenericLayoutMeasures m;
    m.gumpArt = [](int art, int& w, int& h) {
        w = art & 0xFFFF;
        h = (art >> 4) & 0xFFFF;
    };
    m.tileArt = [](int tile, int& w, int& h) { w = h = tile; };
    m.text = [](const std::u16string& t, int& w, int& h) {
        w = int(t.size()) * 7;
        h = 18;
    };
    return m;
}

// An ordinary line, an empty one, and one that measures 300 * 7 = 2100 pixels wide.
const std::vector<std::u16string> kLines = {u"first", u"", std::u16string(300, u'x')};

// Traps on the first broken rule, else returns the number of elements in this subtree, itself
// included. Position and size are bounded separately; their sum is not checked.
int Check(const GenericElement& e, int depth) {
    if (e.x < 0 || e.x > kScreenWidth || e.y < 0 || e.y > kScreenHeight) __builtin_trap();
    if (e.width < 0 || e.width > kScreenWidth || e.height < 0 || e.height > kScreenHeight)
        __builtin_trap();
    if (!e.children.empty() && e.kind != GenericElement::kGroup) __builtin_trap();
    // Top-level elements have depth 1, so a group at exactly the limit passes, and its plain
    // children may sit one deeper.
    if (e.kind == GenericElement::kGroup && depth > GenericLayout::kGroupDepthLimit)
        __builtin_trap();
    int count = 1;
    for (const auto& child : e.children) {
        if (child->parent != &e) __builtin_trap();
        count += Check(*child, depth + 1);
    }
    return count;
}

int Count(const GenericLayout& layout) {
    int n = 0;
    for (const auto& e : layout.elements)
        n += Check(*e, 1);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built with an explicit length, so zero bytes in the input stay part of the text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const GenericLayout layout = ParseGenericLayout(text, kLines, Measures());
    // Every element needs a brace of its own.
    if (size_t(Count(layout)) > size / 2 + 1) __builtin_trap();
    const GenericReply reply = CollectGenericReply(layout);
    for (const auto& entry : reply.entries)
        if (entry.second.size() > GenericElement::kEntryLimit) __builtin_trap();
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    // The last seed asks for the largest 32-bit signed width and height, where adding to either
    // would overflow.
    const char* seeds[] = {
        "{page 0}{gumppic 0 0 100}{page 1}{button 10 10 200 201 1 0 5}{page 2}{text 0 0 0 0}",
        "{nomove}{noclose}{nodispose}{resizepic 0 0 5054 300 200}{group 1}{radio 1 2 3 4 1 9}"
        "{radio 5 6 7 8 0 10}{group 2}{checkbox 1 1 210 211 1 3}{textentry 10 10 100 20 0 1 2}",
        "{tilepic 4 4 3834}{GumpPic 1 1 2}{text 5 5 33 2}",
        "{ textentry 0 0 2147483647 2147483647 0 1 0 }",
    };
    for (const char* s : seeds)
        emit(reinterpret_cast<const u8*>(s), std::string(s).size());
}

// A seed counts as parsed only if it yields at least one top-level element.
extern "C" bool ZqFuzzSeedParses(const u8* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    return !ParseGenericLayout(text, kLines, Measures()).elements.empty();
}
