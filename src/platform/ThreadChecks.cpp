/*
 * Remembers the id of the main thread and compares callers with it; in debug builds a breach
 * prints the rule and the asserting caller's place, then aborts.
 */
#include "platform/ThreadChecks.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace vyr::platform {
namespace {

// Until marked, this holds the id that stands for no thread, which no running thread's id equals.
std::atomic<std::thread::id> mainThread;

#ifndef NDEBUG
[[noreturn]] void breach(const char* rule, const SourceLocation& where) {
  std::fprintf(stderr, "%s: %s (%s:%u)\n", rule, where.function_name(), where.file_name(),
               static_cast<unsigned>(where.line()));
  std::abort();
}
#endif

}  // namespace

void markMainThread() { mainThread = std::this_thread::get_id(); }

bool onMainThread() { return std::this_thread::get_id() == mainThread.load(); }

#ifndef NDEBUG
void assertMainThread(SourceLocation where) {
  if (mainThread.load() != std::thread::id() && !onMainThread()) breach("main thread only", where);
}

// Needs no test for an unmarked main thread, since onMainThread is false then.
void assertBackgroundThread(SourceLocation where) {
  if (onMainThread()) breach("background only", where);
}
#endif

}  // namespace vyr::platform
