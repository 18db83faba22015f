#pragma once
// Where the engine asks for real-time threads. When it cannot make a thread real-time itself,
// it asks a service, reads the service's RTTimeUSecMax and lowers RLIMIT_RTTIME to it before
// asking. Through the desktop portal (as it does when WEBKIT_USE_PORTAL says so) it then gets
// 0 whenever RealtimeKit is not there for the portal to ask: with a real-time budget of 0 the
// kernel kills the process (SIGKILL) at its next CPU-timer check. Where no RealtimeKit can
// answer, the engine asks RealtimeKit directly instead, which fails without touching the limit.
#include <optional>
#include <string>

namespace vyr::gtk {

// Before the engine starts a thread. Gives the line to log once the log is there; none when
// nothing was changed.
std::optional<std::string> keepRealTimeRequestsFromTheUnansweringPortal();

}  // namespace vyr::gtk
