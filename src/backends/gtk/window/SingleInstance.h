#pragma once
// One running instance per app, as a phone has: the first launch owns the app's application
// id on the session bus; a later launch hands the URL it was given (or just a wish to be
// raised) to the running one and ends. Without a session bus every launch runs alone.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backends/gtk/GLibOwned.h"

typedef struct _GApplication GApplication;

namespace vyr::gtk {

class SingleInstance {
 public:
  enum class Role {
    Primary,     // this launch is the app; later launches reach it
    HandedOver,  // another instance runs: the URL went to it, this launch ends
    Alone,       // no session bus, or a new instance was asked for
  };

  // `newInstance` (for development) runs alone under the same id.
  SingleInstance(const std::string& applicationId, bool newInstance);
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Registers the id, or hands `url` (an activation when none) to the instance that holds it.
  Role claim(const std::optional<std::string>& url);

  // In the primary instance: a later launch gave a URL, or asked to be raised.
  std::function<void(const std::string& url)> onOpen;
  std::function<void()> onActivate;

 private:
  Ref<GApplication> app_;
  SignalScope signals_;
};

}  // namespace vyr::gtk
