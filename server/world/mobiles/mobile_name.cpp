#include "server/world/mobiles/mobile_name.h"

#include <cstring>
#include <string>

#include "server/world/mobiles/mobile.h"

void SetMobileName(CMobile& mobile, const char* name) {
    const std::string cut(name ? name : "", name ? strnlen(name, kMaxMobileNameBytes) : 0);
    mobile.SetName(cut.c_str());
}
