#pragma once
// Small pieces that give GLib's hand-managed lifetimes an owner:
// - `Ref<T>` (GLibRef.h) holds a GObject or a GVariant.
// - `connectSignal` ties a handler to an instance's life; `SignalScope` ties it to its owner's
//   too: the scope's connections are cut when the scope goes, so nothing reaches a gone owner.
// - `Boxed<T>` is the data of a C callback that GLib frees with the destroy notify it is given.
// - `whileAlive` makes the callback of an asynchronous call that runs only if its owner is
//   still there when the answer comes.
#include <gio/gio.h>

#include "backends/gtk/GLibRef.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vyr::gtk {

template <class T>
struct Boxed {
  static gpointer make(T value) { return new T(std::move(value)); }
  static T& of(gpointer data) { return *static_cast<T*>(data); }
  static void free(gpointer data) { delete static_cast<T*>(data); }
};

template <class Signature>
struct SignalHandler;

template <class R, class... Args>
struct SignalHandler<R(Args...)> {
  using Function = std::function<R(Args...)>;
  static R call(Args... args, gpointer data) { return (*static_cast<Function*>(data))(args...); }
  static void release(gpointer data, GClosure*) { delete static_cast<Function*>(data); }
};

// Connects `handler` to the instance's signal. The connection owns the handler: it is freed
// when the connection is cut or the instance goes, so nothing of it is written by hand.
// `Signature` is the signal's own without its trailing user-data pointer, for example
// `void(GtkButton*)` for "clicked".
template <class Signature>
gulong connectSignal(gpointer instance, const char* signal, std::function<Signature> handler) {
  using Handler = SignalHandler<Signature>;
  return g_signal_connect_data(instance, signal, G_CALLBACK(&Handler::call), new typename Handler::Function(std::move(handler)),
                               &Handler::release, static_cast<GConnectFlags>(0));
}

// The signal connections of an owner, a member of it: they are cut when it goes, whether
// their instances are still there or went first.
class SignalScope {
 public:
  SignalScope() = default;
  SignalScope(const SignalScope&) = delete;
  SignalScope& operator=(const SignalScope&) = delete;
  ~SignalScope() { disconnectAll(); }

  template <class Signature>
  void connect(gpointer instance, const char* signal, std::function<Signature> handler) {
    forgetGone();
    auto connection = std::make_unique<Connection>();
    g_weak_ref_init(&connection->instance, instance);
    connection->id = connectSignal<Signature>(instance, signal, std::move(handler));
    connections_.push_back(std::move(connection));
  }

  void disconnectAll() {
    for (auto& connection : connections_) {
      if (gpointer instance = g_weak_ref_get(&connection->instance)) {
        if (g_signal_handler_is_connected(instance, connection->id)) g_signal_handler_disconnect(instance, connection->id);
        g_object_unref(instance);
      }
      g_weak_ref_clear(&connection->instance);
    }
    connections_.clear();
  }

 private:
  // Connections of instances that went (dialogs shown and closed) need no cutting.
  void forgetGone() {
    std::erase_if(connections_, [](const std::unique_ptr<Connection>& connection) {
      gpointer instance = g_weak_ref_get(&connection->instance);
      if (instance) g_object_unref(instance);
      else g_weak_ref_clear(&connection->instance);
      return instance == nullptr;
    });
  }

  // Not moved once made: GLib keeps the weak reference's address.
  struct Connection {
    GWeakRef instance;
    gulong id = 0;
  };
  std::vector<std::unique_ptr<Connection>> connections_;
};

// The callback and its data for a call that ends with a GAsyncReadyCallback.
struct AsyncReply {
  GAsyncReadyCallback callback;
  gpointer data;
};

// `done(owner, source, result)` runs when the call ends if the owner is still there; if it
// went, nothing runs (the call's result goes with its GAsyncResult). GLib calls the callback
// exactly once, which frees what it holds.
template <class Owner, class Done>
AsyncReply whileAlive(std::weak_ptr<Owner> owner, Done done) {
  struct Held {
    std::weak_ptr<Owner> owner;
    Done done;
  };
  auto callback = +[](GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Held> held(static_cast<Held*>(data));
    if (auto alive = held->owner.lock()) held->done(*alive, source, result);
  };
  return {callback, new Held{std::move(owner), std::move(done)}};
}

}  // namespace vyr::gtk
