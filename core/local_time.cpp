/*
 * Formats the system clock's time as local text; when the local conversion fails, the caller's
 * string becomes empty text.
 */
#include "core/local_time.h"

#include <chrono>
#include <ctime>

#include "core/cstr.h"

void GetCurrentTimeText(CStr& out) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    char text[128] = "";
    if (localtime_r(&now, &local) != nullptr) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    }
    out = text;
}
