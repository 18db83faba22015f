/*
 * Finds out through a GApplication whether another process holds the application id and, if so,
 * passes the launch's URL or an activation to it. claim() rules out a new instance, a missing bus
 * and a silent bus before it registers, and a failure on the way makes the launch run alone rather
 * than stop. In the primary instance, the signals connected in the constructor bring later
 * launches' requests to onOpen and onActivate.
 */
#include "backends/gtk/window/SingleInstance.h"

#include <gio/gio.h>

#include "backends/gtk/GLibKit.h"
#include "backends/gtk/window/SessionBus.h"
#include "platform/Log.h"

namespace vyr::gtk {

SingleInstance::SingleInstance(const std::string& applicationId, bool newInstance) {
  // Without HANDLES_OPEN a GApplication takes no files, and g_application_open in claim() could
  // not carry the URL.
  auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN | (newInstance ? G_APPLICATION_NON_UNIQUE : 0));
  app_ = Ref<GApplication>::adopt(g_application_new(applicationId.c_str(), flags));
  signals_.connect<void(GApplication*, GFile**, gint, gchar*)>(app_.get(), "open", [this](GApplication*, GFile** files, gint count, gchar*) {
    // Two files give two onOpen calls, in order. The handler is looked up at each signal, so it
    // may be set after construction; a URL that arrives before that is dropped.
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

// The bus daemon answers a connection at once.
constexpr int kBusWaitMilliseconds = 3000;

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
  // Held through the registration, which then takes this same connection of GLib's.
  auto connected = sessionBusWithin(kBusWaitMilliseconds);
  if (!connected) {
    logLine("The session bus does not answer: no running instance is found; this one runs alone.");
    return Role::Alone;
  }
  GError* error = nullptr;
  if (!g_application_register(app_.get(), nullptr, &error)) {
    logLine("No session bus to find a running instance (%@); this one runs alone.", {error ? error->message : ""});
    if (error) g_error_free(error);
    return Role::Alone;
  }
  // Registration succeeds for a second launch too; being remote is what shows that another process
  // owns the id.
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
