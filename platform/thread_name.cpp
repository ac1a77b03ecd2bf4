/*
 * Names the calling thread, cutting the name first because pthread_setname_np refuses more than 15
 * characters.
 */
#include "platform/thread_name.h"

#include <pthread.h>

#include <cstring>

namespace platform {

void NameThisThread(const char* name) {
    char cut[16];
    std::strncpy(cut, name, sizeof cut - 1);
    cut[sizeof cut - 1] = '\0';
    pthread_setname_np(pthread_self(), cut);
}

}  // namespace platform
