/*
 * Wraps GLib's reference counting in plain functions and keeps an owner's signal connections as
 * pairs of weak instance reference and handler id. Adding a connection first drops those whose
 * instance is gone, so short-lived instances do not pile up; `disconnectAll`, which the destructor
 * also runs, cuts the rest.
 */
#include "backends/gtk/GLibOwned.h"

#include <glib-object.h>

#include <algorithm>

namespace vyr::gtk::refs {

bool objectFloats(void* object) { return g_object_is_floating(object); }
void sinkObject(void* object) { g_object_ref_sink(object); }
void refObject(void* object) { g_object_ref(object); }
void unrefObject(void* object) { g_object_unref(object); }
bool variantFloats(GVariant* value) { return g_variant_is_floating(value); }
void sinkVariant(GVariant* value) { g_variant_ref_sink(value); }
void refVariant(GVariant* value) { g_variant_ref(value); }
void unrefVariant(GVariant* value) { g_variant_unref(value); }

}  // namespace vyr::gtk::refs

namespace vyr::gtk {

// Not moved once made: GLib keeps the weak reference's address.
struct SignalScope::Connection {
  GWeakRef instance;
  gulong id = 0;
};

SignalScope::SignalScope() = default;

SignalScope::~SignalScope() { disconnectAll(); }

void SignalScope::add(void* instance, unsigned long id) {
  forgetGone();
  auto connection = std::make_unique<Connection>();
  g_weak_ref_init(&connection->instance, instance);
  connection->id = id;
  connections_.push_back(std::move(connection));
}

void SignalScope::disconnectAll() {
  for (auto& connection : connections_) {
    // The weak reference yields a strong one, which keeps the instance alive while its handler is
    // cut.
    if (gpointer instance = g_weak_ref_get(&connection->instance)) {
      // The handler may have been disconnected elsewhere, and GLib warns about an id it does not
      // know.
      if (g_signal_handler_is_connected(instance, connection->id)) g_signal_handler_disconnect(instance, connection->id);
      g_object_unref(instance);
    }
    // GLib requires a weak reference to be cleared before its memory is freed.
    g_weak_ref_clear(&connection->instance);
  }
  connections_.clear();
}

void SignalScope::forgetGone() {
  std::erase_if(connections_, [](const std::unique_ptr<Connection>& connection) {
    gpointer instance = g_weak_ref_get(&connection->instance);
    if (instance) g_object_unref(instance);
    else g_weak_ref_clear(&connection->instance);
    // Compares only the pointer's value, as the reference has already been given back.
    return instance == nullptr;
  });
}

}  // namespace vyr::gtk
