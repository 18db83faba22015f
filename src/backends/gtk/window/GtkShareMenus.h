#pragma once
// Offering the app's files to other desktop applications: a chooser of the applications
// registered for the file's content type; the file goes only to the one the user picks.
// The share sheet and social compose sheets have no desktop counterpart yet: they report
// that they are not available.
#include "platform/ComposeSheets.h"
#include "platform/DocumentInteraction.h"
#include "platform/ShareSheet.h"

namespace vyr::gtk {

class GtkRunLoop;

class GtkDocumentInteraction : public platform::DocumentInteraction {
 public:
  explicit GtkDocumentInteraction(GtkRunLoop& loop) : loop_(loop) {}
  void presentOpenInMenu(platform::DocumentOffer offer, std::function<void(const std::string&)> willSendToApplication,
                         std::function<void()> didDismiss) override;
  bool presentOptionsMenu(platform::DocumentOffer offer) override;

 private:
  GtkRunLoop& loop_;
};

class GtkShareSheet : public platform::ShareSheet {
 public:
  bool available() const override { return false; }
  void present(platform::ShareRequest, std::function<void(std::optional<std::string>, bool)> completion) override {
    completion(std::nullopt, false);
  }
};

class GtkComposeSheets : public platform::ComposeSheets {
 public:
  bool isAvailableForServiceType(const std::string&) override { return false; }
  void present(const std::string&, platform::ComposeDraft, std::function<void(int)> completion) override {
    completion(platform::kComposeResultCancelled);
  }
};

}  // namespace vyr::gtk
