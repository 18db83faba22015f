#pragma once
// Small pieces that give GLib's hand-managed lifetimes an owner.
#include <glib-object.h>

#include <functional>

namespace vyr::gtk {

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

}  // namespace vyr::gtk
