#pragma once
// Offering a local file to other apps: the open-in menu (apps that take the file's type) and
// the options menu (apps and the other actions the system has for the type). Main thread only.
#include <functional>
#include <string>

#include "base/Value.h"

namespace vyr::platform {

struct DocumentOffer {
  std::string path;
  std::string typeIdentifier;
  Object annotation;  // handed to the chosen app with the file
  // The URL scheme of the app the offer is meant for, when it is meant for one: a system that
  // cannot tell apps by the types they take offers it to that scheme's handlers.
  std::string applicationScheme;
};

class DocumentInteraction {
 public:
  virtual ~DocumentInteraction() = default;
  // Shows the open-in menu; false, showing nothing, when no app takes the offer. Once shown,
  // `willSendToApplication` runs when the user picks an app (with its identifier) and
  // `didDismiss` once when the menu goes, after a pick or without one.
  virtual bool presentOpenInMenu(DocumentOffer offer, std::function<void(const std::string& application)> willSendToApplication,
                                 std::function<void()> didDismiss) = 0;
  // Shows the options menu; false, showing nothing, when nothing on the system takes the type.
  virtual bool presentOptionsMenu(DocumentOffer offer) = 0;
};

}  // namespace vyr::platform
