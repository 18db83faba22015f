#include "backends/gtk/window/SingleInstance.h"

#include <gio/gio.h>

#include <memory>

#include "backends/gtk/GLibKit.h"
#include "backends/gtk/window/SessionBus.h"
#include "platform/Log.h"

namespace vyr::gtk {

SingleInstance::SingleInstance(const std::string& applicationId, bool newInstance) {
  auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN | (newInstance ? G_APPLICATION_NON_UNIQUE : 0));
  app_ = Ref<GApplication>::adopt(g_application_new(applicationId.c_str(), flags));
  signals_.connect<void(GApplication*, GFile**, gint, gchar*)>(app_.get(), "open", [this](GApplication*, GFile** files, gint count, gchar*) {
    for (gint i = 0; i < count; ++i) {
      gchar* uri = g_file_get_uri(files[i]);
      if (onOpen && uri) onOpen(uri);
      g_free(uri);
    }
  });
  signals_.connect<void(GApplication*)>(app_.get(), "activate", [this](GApplication*) {
    if (onActivate) onActivate();
  });
}

namespace {

constexpr gint64 kBusWaitMicroseconds = 3000000;

// Whether the session bus answers a connection within the bound. A daemon answers at once;
// one that does not (a stale address, a stopped daemon) would hold the launch in GLib's own
// connection, which has no bound. Once connected, the bus is GLib's shared one, which the
// registration then uses. The wait runs on a context of its own, so that nothing of the app
// runs inside it.
bool sessionBusAnswers() {
  struct Wait {
    bool done = false;
    bool connected = false;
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
        GDBusConnection* bus = g_bus_get_finish(result, nullptr);
        waiting->connected = bus != nullptr;
        waiting->done = true;
        if (bus) g_object_unref(bus);
        Held::free(data);
      },
      Held::make(wait));
  gint64 deadline = g_get_monotonic_time() + kBusWaitMicroseconds;
  while (!wait->done && g_get_monotonic_time() < deadline)
    if (!g_main_context_iteration(context, FALSE)) g_usleep(2000);
  if (!wait->done) {
    // The cancelled connection answers once, on this context: let it, and forget it.
    g_cancellable_cancel(cancellable.get());
    while (!wait->done && g_main_context_iteration(context, FALSE)) {
    }
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return wait->connected;
}

}  // namespace

SingleInstance::Role SingleInstance::claim(const std::optional<std::string>& url) {
  if (g_application_get_flags(app_.get()) & G_APPLICATION_NON_UNIQUE) {
    logLine("Running as a new instance of %@.", {g_application_get_application_id(app_.get())});
    return Role::Alone;
  }
  if (!sessionBusConfigured()) {
    logLine("No session bus to find a running instance; this one runs alone.");
    return Role::Alone;
  }
  if (!sessionBusAnswers()) {
    logLine("The session bus does not answer: no running instance is found; this one runs alone.");
    return Role::Alone;
  }
  GError* error = nullptr;
  if (!g_application_register(app_.get(), nullptr, &error)) {
    logLine("No session bus to find a running instance (%@); this one runs alone.", {error ? error->message : ""});
    if (error) g_error_free(error);
    return Role::Alone;
  }
  if (!g_application_get_is_remote(app_.get())) return Role::Primary;
  if (url) {
    auto file = Ref<GFile>::adopt(g_file_new_for_uri(url->c_str()));
    GFile* files[] = {file.get()};
    g_application_open(app_.get(), files, 1, "");
  } else {
    g_application_activate(app_.get());
  }
  // The hand-over is a message on the bus: it must leave before this process does.
  if (GDBusConnection* bus = g_application_get_dbus_connection(app_.get())) g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  logLine("%@ already runs; handed over to it.", {g_application_get_application_id(app_.get())});
  return Role::HandedOver;
}

}  // namespace vyr::gtk
