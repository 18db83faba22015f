#pragma once
// Small pieces that give GLib's hand-managed lifetimes an owner:
// - `Ref<T>` and `SignalScope` (GLibOwned.h): a held GObject or GVariant, an owner's signal
//   connections.
// - `connectSignal` ties a handler to an instance's life; `SignalScope::connect` ties it to its
//   owner's too.
// - `Boxed<T>` is the data of a C callback that GLib frees with the destroy notify it is given.
// - `whileAlive` makes the callback of an asynchronous call that runs only if its owner is
//   still there when the answer comes.
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <utility>

#include "backends/gtk/GLibOwned.h"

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

template <class Signature>
void SignalScope::connect(gpointer instance, const char* signal, std::function<Signature> handler) {
  add(instance, connectSignal<Signature>(instance, signal, std::move(handler)));
}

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
