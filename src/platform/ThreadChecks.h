#pragma once
// Which thread may run a piece of code, checked in debug builds. Host and service state belongs
// to the main thread, the one that made the platform's run loop; steps handed to the background
// queue must never run on it. A breach prints where it happened and aborts, since the thread
// that breached may not be one that could report it otherwise.
#include "platform/Fatal.h"

namespace vyr::platform {

// The calling thread becomes the main thread; each backend's run loop calls it when it is made.
void markMainThread();
// Whether the caller runs on the main thread; false before any run loop was made.
bool onMainThread();

#ifdef NDEBUG
inline void assertMainThread(SourceLocation = SourceLocation::current()) {}
inline void assertBackgroundThread(SourceLocation = SourceLocation::current()) {}
#else
// Both pass while no run loop was made: there is no main thread to compare with yet.
void assertMainThread(SourceLocation where = SourceLocation::current());
void assertBackgroundThread(SourceLocation where = SourceLocation::current());
#endif

}  // namespace vyr::platform
