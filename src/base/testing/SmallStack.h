#pragma once
// Test support: runs a body on a thread with a 512 KB stack, as the platform's loader threads
// may have, so that deep recursion on long input shows as a crash.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>

namespace vyr::testing {

inline void runOnSmallStack(std::function<void()> body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 512 * 1024);
  pthread_t thread;
  auto entry = [](void* arg) -> void* {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, entry, &body), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

}  // namespace vyr::testing
