#pragma once
// Runs a piece of a test on a thread of its own whose stack holds 64 KiB, and waits for it: a
// walk that went one call deeper for every bag of a chain a thousand deep would not fit in it,
// so work that passes there walks deep trees with its stack on the heap.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>

inline constexpr size_t kSmallStackBytes = size_t{64} << 10;

inline void OnSmallStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, kSmallStackBytes), 0);
    pthread_t thread;
    auto run = [](void* what) -> void* {
        (*static_cast<const std::function<void()>*>(what))();
        return nullptr;
    };
    const int made =
        pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work));
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(made, 0);
    pthread_join(thread, nullptr);
}
