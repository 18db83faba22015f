#pragma once
// GIO's desktop-portal implementations, kept out of a host that runs outside a sandbox. GLib
// tries the portal first for its memory, network and power-profile monitors and its proxy
// resolver, and each first use then asks the session bus to start the portal and waits for it:
// 25 s where it does not start (a session bus whose portal lacks a display, or hangs), with
// GIO's lock for every default implementation held meanwhile. Outside a sandbox the portal
// only relays the same system services, so the host names the implementations GIO would take
// without it; what it starts inherits them. Names the user chose stay.
namespace vyr::gtk {

// Before GIO's first use and before any thread starts.
void useGioWithoutPortals();

}  // namespace vyr::gtk
