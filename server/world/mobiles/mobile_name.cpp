/*
 * Cuts the text to the byte limit first and tests only what remains, so bytes past the cut cannot
 * make a name fail.
 */
#include "server/world/mobiles/mobile_name.h"

#include <cstring>
#include <string>

#include "server/world/mobiles/mobile.h"

bool IsShowableName(std::string_view name) {
    bool anyMark = false;
    for (const char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) return false;
        anyMark = anyMark || byte != ' ';
    }
    return anyMark;
}

bool SetMobileName(CMobile& mobile, const char* name) {
    // strnlen never looks past the limit: 40 letters give 30, and null gives an empty text, which
    // is refused.
    const std::string cut(name ? name : "", name ? strnlen(name, kMaxMobileNameBytes) : 0);
    if (!IsShowableName(cut)) return false;
    mobile.SetName(cut.c_str());
    return true;
}
