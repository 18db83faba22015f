#pragma once
// Offering the app's files to other desktop applications: a chooser of the applications
// registered for the file's content type (or, for an offer meant for one app, for that app's
// URL scheme); the file goes only to the one the user picks.
#include <functional>
#include <string>

#include "platform/DocumentInteraction.h"

namespace vyr::gtk {

class GtkRunLoop;

// Shows the chooser of applications for a content type and hands the files to the one the
// user picks; `done` runs on the host afterwards with that application's id ("" when none
// was picked or it did not start). False, showing nothing, when no application is registered.
bool chooseApplicationFor(GtkRunLoop& loop, const std::string& contentType, std::vector<std::string> paths,
                          std::function<void(const std::string& application)> done);

class GtkDocumentInteraction : public platform::DocumentInteraction {
 public:
  explicit GtkDocumentInteraction(GtkRunLoop& loop) : loop_(loop) {}
  bool presentOpenInMenu(platform::DocumentOffer offer, std::function<void(const std::string&)> willSendToApplication,
                         std::function<void()> didDismiss) override;
  bool presentOptionsMenu(platform::DocumentOffer offer) override;

 private:
  GtkRunLoop& loop_;
};

}  // namespace vyr::gtk
