/*
 * Wraps a GApplication for its unique registration on the session bus and its open and activate
 * messages. The constructor connects both signals; claim() then decides whether this process keeps
 * the id, hands over or runs alone. In the primary process later launches come in through onOpen
 * and onActivate, which are looked up when the signal arrives, so they may be set after
 * construction.
 */
#include "backends/gtk/window/SingleInstance.h"

#include <gio/gio.h>

#include "platform/Log.h"

namespace vyr::gtk {

SingleInstance::SingleInstance(const std::string& applicationId, bool newInstance) {
  // HANDLES_OPEN is what lets the application take files or URLs through its open signal. With
  // NON_UNIQUE, GApplication makes no attempt to become the only owner of the id.
  auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN | (newInstance ? G_APPLICATION_NON_UNIQUE : 0));
  app_ = g_application_new(applicationId.c_str(), flags);
  g_signal_connect(app_, "open", G_CALLBACK(+[](GApplication*, GFile** files, gint count, gchar*, SingleInstance* self) {
                     for (gint i = 0; i < count; ++i) {
                       gchar* uri = g_file_get_uri(files[i]);
                       if (self->onOpen && uri) self->onOpen(uri);
                       g_free(uri);
                     }
                   }),
                   this);
  g_signal_connect(app_, "activate", G_CALLBACK(+[](GApplication*, SingleInstance* self) {
                     if (self->onActivate) self->onActivate();
                   }),
                   this);
}

SingleInstance::~SingleInstance() {
  // The handlers carry a raw this, and the application object lives on if something else still
  // holds a reference to it.
  g_signal_handlers_disconnect_by_data(app_, this);
  g_object_unref(app_);
}

SingleInstance::Role SingleInstance::claim(const std::optional<std::string>& url) {
  if (g_application_get_flags(app_) & G_APPLICATION_NON_UNIQUE) {
    logLine("Running as a new instance of %@.", {g_application_get_application_id(app_)});
    return Role::Alone;
  }
  // GLib would start a bus of its own for the display when none is there, and leave it running.
  const char* runtime = g_get_user_runtime_dir();
  // Without an address in the environment, the bus counts as present when its socket is in the
  // runtime folder, for example /run/user/1000/bus.
  gchar* userBus = g_build_filename(runtime ? runtime : "", "bus", nullptr);
  bool busKnown = g_getenv("DBUS_SESSION_BUS_ADDRESS") || g_file_test(userBus, G_FILE_TEST_EXISTS);
  g_free(userBus);
  if (!busKnown) {
    logLine("No session bus to find a running instance; this one runs alone.");
    return Role::Alone;
  }
  GError* error = nullptr;
  if (!g_application_register(app_, nullptr, &error)) {
    logLine("No session bus to find a running instance (%@); this one runs alone.", {error ? error->message : ""});
    if (error) g_error_free(error);
    return Role::Alone;
  }
  // Registering succeeds whether or not the id is taken; remote means that another process already
  // owns it.
  if (!g_application_get_is_remote(app_)) return Role::Primary;
  if (url) {
    GFile* file = g_file_new_for_uri(url->c_str());
    // On a remote application, open and activate are sent to the primary instance, where they
    // raise the signals connected in the constructor.
    g_application_open(app_, &file, 1, "");
    g_object_unref(file);
  } else {
    g_application_activate(app_);
  }
  // The hand-over is a message on the bus: it must leave before this process does.
  if (GDBusConnection* bus = g_application_get_dbus_connection(app_)) g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  logLine("%@ already runs; handed over to it.", {g_application_get_application_id(app_)});
  return Role::HandedOver;
}

}  // namespace vyr::gtk
