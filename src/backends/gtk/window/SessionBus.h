#pragma once
// The session bus as this process finds it. Without one configured, GIO would start a bus of
// its own for the X display (and the accessibility bus and desktop portals with it), which
// outlives the program; the host runs without a bus instead.
#include <optional>
#include <string>

#include "backends/gtk/GLibOwned.h"

typedef struct _GDBusConnection GDBusConnection;

namespace vyr::gtk {

// Whether a session bus is configured: an address in the environment, or the user's bus socket
// in the runtime folder. An address of "disabled:" configures none.
bool sessionBusConfigured();

// With no session bus configured, switches bus autolaunching off for this process and what it
// starts (they inherit the environment). Before any thread starts and before GIO's first bus
// use. Gives the line to log once the log is there; none when a bus is configured.
std::optional<std::string> runWithoutUnconfiguredSessionBus();

// GLib's shared session bus connection, if the bus answers within the bound; none otherwise. A
// daemon answers at once; one that does not (a stale address, a stopped daemon) would hold the
// caller in GLib's own connection, which has no bound. Waits on a context of its own, so that
// nothing else runs inside the wait.
Ref<GDBusConnection> sessionBusWithin(int milliseconds);

}  // namespace vyr::gtk
