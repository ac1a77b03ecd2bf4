/*
 * Registers the bark views and trims the system lines, the chain kept under the null object, on
 * each Show without an object.
 */
#include "tests/doubles/client/kept_bark_views.h"

#include "client/world/objects/client_object.h"
#include "tests/doubles/default_doubles.h"

namespace {

const bool kRegistered = doubles::RegisterDefault<KeptBarkViews>(&SetBarkViews);

}  // namespace

bool KeptBarkViews::Show(CClientObject* object, OverheadText&) {
    if (object != nullptr) return true;
    int kept = 0;
    for (OverheadText** p = &BarkChainOf(nullptr); *p != nullptr;) {
        // With 17 lines, p steps past 16, then unlinks the 17th.
        if (++kept <= kKeptSystemLines) {
            p = &(*p)->older;
            continue;
        }
        OverheadText* old = *p;
        *p = old->older;
        delete old;
    }
    return true;
}
