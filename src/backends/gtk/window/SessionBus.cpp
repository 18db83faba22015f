#include "backends/gtk/window/SessionBus.h"

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "backends/gtk/GLibKit.h"

namespace vyr::gtk {
namespace {

// An address whose transport no D-Bus library offers: every connection to it fails at once,
// where no address at all would make GIO and libdbus autolaunch a bus through X11.
constexpr const char* kNoBus = "disabled:";

}  // namespace

bool sessionBusConfigured() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
    return std::string_view(address) != kNoBus;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  return runtime && *runtime && std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", ec);
}

std::optional<std::string> runWithoutUnconfiguredSessionBus() {
  if (sessionBusConfigured()) return std::nullopt;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
  return std::string(
      "No session bus is configured (DBUS_SESSION_BUS_ADDRESS is unset): the app runs without one and starts none.");
}

Ref<GDBusConnection> sessionBusWithin(int milliseconds) {
  struct Wait {
    bool done = false;
    Ref<GDBusConnection> bus;
  };
  auto wait = std::make_shared<Wait>();
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  auto cancellable = Ref<GCancellable>::adopt(g_cancellable_new());
  using Held = Boxed<std::shared_ptr<Wait>>;
  g_bus_get(
      G_BUS_TYPE_SESSION, cancellable.get(),
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto& waiting = Held::of(data);
        waiting->bus = Ref<GDBusConnection>::adopt(g_bus_get_finish(result, nullptr));
        waiting->done = true;
        Held::free(data);
      },
      Held::make(wait));
  gint64 deadline = g_get_monotonic_time() + gint64{milliseconds} * 1000;
  while (!wait->done && g_get_monotonic_time() < deadline)
    if (!g_main_context_iteration(context, FALSE)) g_usleep(2000);
  // A connection cancelled in its handshake fails, and GLib keeps that failure for the bus.
  if (!wait->done) g_cancellable_cancel(cancellable.get());
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return wait->done ? wait->bus : Ref<GDBusConnection>();
}

}  // namespace vyr::gtk
