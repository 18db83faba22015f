#pragma once
// The owners of GLib objects that a class may hold as members, declared without GLib's
// headers (so that headers code outside the backend includes may hold them too):
// - `Ref<T>` holds a reference to a GObject (any of its subclasses) or a GVariant and lets go
//   of it when the last holder goes; a floating reference is sunk when it is adopted.
// - `SignalScope` holds an owner's signal connections and cuts them when the owner goes.
// GLibKit.h has what makes connections and callbacks.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "backends/gtk/GtkForward.h"

namespace vyr::gtk {

// GLib's own counting, out of line so that this header needs none of GLib's.
namespace refs {
bool objectFloats(void* object);
void sinkObject(void* object);
void refObject(void* object);
void unrefObject(void* object);
bool variantFloats(GVariant* value);
void sinkVariant(GVariant* value);
void refVariant(GVariant* value);
void unrefVariant(GVariant* value);
}  // namespace refs

template <class T>
struct RefCounting {
  static bool floating(T* object) { return refs::objectFloats(object); }
  static void sink(T* object) { refs::sinkObject(object); }
  static void ref(T* object) { refs::refObject(object); }
  static void unref(T* object) { refs::unrefObject(object); }
};

template <>
struct RefCounting<GVariant> {
  static bool floating(GVariant* value) { return refs::variantFloats(value); }
  static void sink(GVariant* value) { refs::sinkVariant(value); }
  static void ref(GVariant* value) { refs::refVariant(value); }
  static void unref(GVariant* value) { refs::unrefVariant(value); }
};

template <class T>
class Ref {
 public:
  Ref() = default;
  // Takes over the reference the caller was given (a constructor's, a `transfer full`
  // result). A floating one is sunk: the holder owns exactly one reference either way.
  static Ref adopt(T* object) {
    // Sinking a reference that does not float would add one.
    if (object && RefCounting<T>::floating(object)) RefCounting<T>::sink(object);
    return Ref(object);
  }
  // Shares an object the caller only borrows (`transfer none`).
  static Ref share(T* object) {
    if (object) RefCounting<T>::ref(object);
    return Ref(object);
  }

  Ref(const Ref& other) : object_(other.object_) {
    if (object_) RefCounting<T>::ref(object_);
  }
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Ref() { reset(); }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() {
    if (T* object = std::exchange(object_, nullptr)) RefCounting<T>::unref(object);
  }
  // Hands the reference on to a callee that takes it (`transfer full`).
  [[nodiscard]] T* release() { return std::exchange(object_, nullptr); }

 private:
  explicit Ref(T* object) : object_(object) {}
  T* object_ = nullptr;
};

// The signal connections of an owner, a member of it: they are cut when it goes, whether
// their instances are still there or went first.
class SignalScope {
 public:
  SignalScope();
  SignalScope(const SignalScope&) = delete;
  SignalScope& operator=(const SignalScope&) = delete;
  ~SignalScope();

  // `Signature` as for connectSignal (GLibKit.h, which defines this).
  template <class Signature>
  void connect(void* instance, const char* signal, std::function<Signature> handler);
  void disconnectAll();

 private:
  struct Connection;
  void add(void* instance, unsigned long id);
  // Connections of instances that went (dialogs shown and closed) need no cutting.
  void forgetGone();
  std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace vyr::gtk
