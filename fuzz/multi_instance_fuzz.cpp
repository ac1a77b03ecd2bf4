// Fuzz target: a cell's dynamic-object record holding multis (a house and a boat with their
// parts, linked by the save's multi keys), loaded into a one-cell world that knows the demo's
// multi definitions. The loader must keep or drop every object whole and link only what it
// kept; each multi master left in the world is then moved a tile east and back (its cell's
// chain must hold every object once), and the world emptied: nothing may be left behind or
// freed twice. What a load keeps, saved and loaded
// again, must save the same bytes.
//
// Input: the record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "server/world/items/item.h"
#include "server/world/multis/multi_instance.h"
#include "server/world/multis/multi_table.h"
#include "tools/content_builder/multi_content.h"
#include "world_fuzz_records.h"

namespace {

void Setup() {
    save_fuzz::BuildOneCell();
    static bool loaded = false;
    if (!loaded) {
        g_multiTable.LoadText(FormatMultiText(DemoMultiDefinitions()));
        loaded = true;
    }
}

// Every multi master standing in the world, by serial.
std::vector<u32> MastersInWorld() {
    std::vector<u32> serials, masters;
    g_objectManager.CollectAllSerials(serials);
    for (u32 s : serials) {
        CItem* o = g_objectManager.FindBySerial(s);
        if (o && !o->IsDetached() && !o->GetContainer() && o->GetMultiInstance())
            masters.push_back(s);
    }
    return masters;
}

// The cell's chain holds each object once (a second link makes it a loop).
void CheckChain() {
    std::unordered_set<const CItem*> seen;
    for (const CItem* o = g_sectorGrid.CellAt(0, 0)->objects; o; o = o->GetNextSibling())
        if (!seen.insert(o).second) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup();
    const std::string record(reinterpret_cast<const char*>(data), size);
    const int before = g_liveObjects.items;
    SectorPair once;
    if (!save_fuzz::LoadSavedTwiceTheSame(record, once)) return 0;

    // Loaded again, every master moves a tile east and back, unchecked: a part whose place
    // would leave the map stays out of the world meanwhile.
    DynamicLoadReport report;
    if (LoadDynamicObjects(once.index, once.data, "fuzz", &report) != 0) std::abort();
    for (u32 serial : MastersInWorld()) {
        CItem* master = g_objectManager.FindBySerial(serial);
        if (!master) continue;
        const Location home = master->GetLocation();
        const bool moved = master->MoveMulti(Location(home.x + 1, home.y, home.z));
        CheckChain();
        if (moved) {
            if (CItem* again = g_objectManager.FindBySerial(serial)) again->MoveMulti(home);
        }
        CheckChain();
    }
    DestroyWorldObjects();
    if (g_liveObjects.items != before) std::abort();
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    Setup();
    // A cottage whose sign stands at (4, 6) and a boat centred at (1, 3) in the 8 x 8 cell.
    g_multiTable.MakeInstance(kCottageMultiType, Location(4, 6, 0));
    g_multiTable.MakeInstance(kBoatMultiType, Location(1, 3, 0));
    const SectorPair pair = BuildDynamicPair();
    DestroyWorldObjects();
    emit(pair.data.data(), pair.data.size());
    // A mutation of that seed whose multi lists itself among its parts more than once and
    // whose parts' records come in any order: each load must keep what the next one keeps.
    static const char kSelfListed[] =
        "@=D\0id=1073741876\0type=1169\0"
        "cloc=1 3 0\0multitype=slave\0mtypeid=2000\0mcarry=1\0mrange=3\0multislave=1073741876\0mu"
        "ltiflags=1\0multioffset=0 0 0\0multicomponent=1073741876\0multicomponent=1073741877\0mul"
        "ticomponent=1073741878\0multicomponent=1073741879\0multicomponent=1073741880\0multicompo"
        "nent=1073741881\0multicomponent=1073741882\0multicomponent=1073741883\0multicomp\x1enent"
        "=1073741884\0multicomponent=1073741885\0multicomponent=1073741886\0multicomponent=107374"
        "1887\0multicomponent=1073741888\0multicomponent=1073741889\0multicomponent=1073741890\0m"
        "ulticomponent=1073741891\0multicomponent=1073741892\0multicomponent=1073741893\0multicom"
        "ponent=1073741894\0multicomponent=1073741895\0multicomponent=1073741896\0loc=1 3 0\0\0@="
        "D\0id=1073741896\0type=1169\0"
        "cloc=2 6 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=1 3 0"
        "\0loc=2 6 0\0\0@=D\0id=1073741895\0type=1169\0"
        "cloc=1 6 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=0 3 0"
        "\0loc=1 6 0\0\0@=D\0id=1073741894\0type=1169\0"
        "cloc=0 6 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=-1 3 0"
        "\0loc=0 6 0\0\0@=E\0id=1073741893\0type=1169\0"
        "cloc=2 5 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=1 2 0"
        "\0loc=2 5 0\0\0@=D\0id=1073741892\0type=1169\0"
        "cloc=1 5 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=0 2 0"
        "\0loc=1 5 0\0\0@=D\0id=1073741891\0type=1169\0"
        "cloc=0 5 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=-1 2 0"
        "\0loc=0 5 0\0\0@=D\0id=1073741890\0type=1169\0"
        "cloc=2 4 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=1 1 0"
        "\0loc=2 4 0\0\0@=D\0id=1073741889\0type=1169\0"
        "cloc=1 4 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=0 1 0"
        "\0loc=1 4 0\0\0@=D\0id=1073741888\0type=1169\0"
        "cloc=0 4 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=-1 1 0"
        "\0loc=0 4 0\0\0@=D\0id=1073741887\0type=1169\0"
        "cloc=2 3 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=1 0 0"
        "\0loc=2 3 0\0\0@=D\0id=1073741886\0type=1169\0"
        "cloc=0 3 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=-1 0 0"
        "\0loc=0 3 0\0\0@=D\0id=1073741885\0type=1169\0"
        "cloc=2 2 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=1 -1 0"
        "\0loc=2 2 0\0\0@=D\0id=1073741884\0type=1169\0"
        "cloc=1 2 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=1 -1 0"
        "\0loc=1 2 0\0\0@=D\0id=1073741883\0type=1169\0"
        "cloc=0 2 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=-1 -1 "
        "0\0loc=0 2 0\0\0@=D\0id=1073741882\0type=1169\0"
        "cloc=2 1 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=1 -2 0"
        "\0loc=2 1 0\0\0@=D\0id=1073741881\0type=1169\0"
        "cloc=1 1 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=0 -2 0"
        "\0loc=1 1 0\0\0@=D\0id=1073741880\0type=1169\0"
        "cloc=0 1 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=-1 -2 "
        "0\0loc=0 1 0\0\0@=D\0id=1073741879\0type=1169\0"
        "cloc=2 0 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=1 -3 0"
        "\0loc=2 0 0\0\0@=D\0id=1073741878\0type=1169\0"
        "cloc=1 0 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=0 -3 0"
        "\0loc=1 0 0\0\0@=D\0id=1073741877\0type=1169\0"
        "cloc=0 0 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=-1 -3 "
        "0\0loc=0 0 0\0\0@=D\0id=1073741825\0type=2984\0"
        "cloc=4 6 0\0multitype=slave\0mtypeid=1\0mcarry=1\0mrange=5\0multislave=1073741825\0multi"
        "flags=1\0multioffset=0 0 0\0multicomponent=1073741825\0multicomponent=1073741826\0multic"
        "omponent=1073741827\0multicomponent=1073741828\0multicomponent=1073741829\0multicomponen"
        "t=1073741830\0multicomponent=1073741831@=D\0id=1073741876\0type=1169\0"
        "cloc=1 3 0\0multitype=slave\0mtypeid=2000\0mcarry=1\0mrange=3\0multislave=1073741876\0mu"
        "ltiflags=1\0multioffset=0 0 0\0multicomponent=1073741876\0multicomponent=1073741877\0mul"
        "ticomponent=1073741878\0multicomponent=1073741879\0multicomponent=1073741880\0multicompo"
        "nent=1073741881\0multicomponent=1073741882\0multicomponent=1073741883\0multicomponent=10"
        "73741884\0multicomponent=1073741885\0multicomponent=1073741886\0multicomponent=107374188"
        "7\0multicomponent=1073741888\0multicomponent=1073741889\0multicomponent=1073741890\0mult"
        "icomponent=1073741891\0multicomponent=1073741892\0multicomponent=1073741893\0multicompon"
        "ent=1073741894\0multicomponent=1073741895\0multicomponent=1073741896\0loc=1 3 0\0\0@=D\0"
        "id=1073741896\0type=1169\0"
        "cloc=2 6 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=1 3 0"
        "\0loc=2 6 0\0\0@=D\0id=1073741895\0type=1169\0"
        "cloc=1 6 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=0 3 0"
        "\0loc=1 6 0\0\0@=D\0id=1073741894\0type=1169\0"
        "cloc=0 6 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=-1 3 0"
        "\0loc=0 6 0\0\0@=D\0id=1073741893\0type=1169\0"
        "cloc=2 5 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=1 2 0"
        "\0loc=2 5 0\0\0@=D\0id=1073741892\0type=1169\0"
        "cloc=1 5 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=0 2 0"
        "\0loc=1 5 0\0\0@=D\0id=1073741891\0type=1169\0"
        "cloc=0 5 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=-1 2 0"
        "\0loc=0 5 0\0\0@=D\0id=1073741890\0type=1169\0"
        "cloc=2 4 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=1 1 0"
        "\0loc=2 4 0\0\0@=D\0id=1073741889\0type=1169\0"
        "cloc=1 4 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=0 1 0"
        "\0loc=1 4 0\0\0@=D\0id=1073741888\0type=1169\0"
        "cloc=0 4 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=-1 1 0"
        "\0loc=0 4 0\0\0@=D\0id=1073741887\0type=1169\0"
        "cloc=2 3 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=1 0 0"
        "\0loc=2 3 0\0\0@=D\0id=1073741886\0type=1169\0"
        "cloc=0 3 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=-1 0 0"
        "\0loc=0 3 0\0\0@=D\0id=1073741885\0type=1169\0"
        "cloc=2 2 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=1 -1 0"
        "\0loc=2 2 0\0\0@=D\0id=1073741884\0type=1169\0"
        "cloc=1 2 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=0 -1 0"
        "\0loc=1 2 0\0\0@=D\0id=1073741883\0type=1169\0"
        "cloc=0 2 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=-1 -1 "
        "0\0loc=0 2 0\0\0@=D\0id=1073741882\0type=1169\0"
        "cloc=2 1 0\0multitype=component\0multislave=1073741876\0multiflags=1\0multioffset=1 -2 0"
        "\0loc=2 1 0\0multicomponent=1073741832\0multicomponent=1073741833\0multicomponent=107374"
        "1834\0multicomponent=1073741835\0multicomponent=1073741836\0multicomponent=1073741837\0m"
        "ulticomponent=1073741838\0multicomponent=1073741839\0multicomponent=2147483680\0multicom"
        "ponent=1073741841\0multicomponent=1073741842\0multicomponent=1073741843\0multicomponent="
        "1073741844\0multicomponent=1073741845\0multicomponent=1073741846\0multicomponent=1073741"
        "847\0multicomponent=1073741848\0multicomponent=1073741849\0multicomponent=1073741850\0mu"
        "lticomponent=1073741851\0multicomponent=1073741852\0multicomponent=1073741853\0multicomp"
        "onent=1073741854\0multicomponent=1073741855\0multicomponent=1073741856\0multicomponent=1"
        "073741857\0multicomponent=1073741858\0multicomponent=1073741859\0multicomponent=10737418"
        "60\0multicomponent=1073741861\0multicomponent=1073741862\0multicomponent=1073741863\0mul"
        "ticomponent=1073741864\0multicomponent=1073741865\0multicomponent=1073741866\0multicompo"
        "nent=1073741867\0multicomponent=1073741868\0multicomponent=1073741869\0multicomponent=10"
        "73741\0\0@=D\0id=1073741881\0type=1169\0"
        "cloc=1 1 0\0multitype=component\0multislave=1073741876\0"
        "870\0multicomponent=1073741871\0multicomponent=107374187multiflags=1\0multioffset=0 -2 0"
        "\0loc=1 1 0\0\0@=D\0id=107374182\0multi8=";
    emit(reinterpret_cast<const u8*>(kSelfListed), sizeof kSelfListed - 1);
    // A master (dropped: it has no place) whose record names another master, listing a
    // resource holder bound to that other one; and one naming itself, dropped off the map,
    // whose listed holder is its own part but may not be deleted with it. Neither may take
    // the holder's triggers away or lose a part of another multi.
    static const char kNamesAnother[] =
        "@=E\0id=1073741893\0multitype=component\0multislave=1073741876\0m\0loc\0\0@=D\0id=40"
        "\0multitype=slave\0multislave=1073741876\0multicomponent=1073741893l";
    emit(reinterpret_cast<const u8*>(kNamesAnother), sizeof kNamesAnother - 1);
    static const char kOwnHolder[] =
        "@=E\0id=1073741893\0multitype=component\0multislave=40\0loc=2 3 0\0\0@=D\0id=40\0"
        "multitype=slave\0multislave=40\0multicomponent=40\0multicomponent=1073741893\0"
        "loc=900 3 0\0\0end";
    emit(reinterpret_cast<const u8*>(kOwnHolder), sizeof kOwnHolder - 1);
}
