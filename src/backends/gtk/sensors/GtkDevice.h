#pragma once
// Facts of the machine the host runs on.
#include <string>

#include "platform/Device.h"

namespace vyr::gtk {

class GtkDevice : public platform::Device {
 public:
  explicit GtkDevice(platform::Rect screen);
  std::string model() const override { return model_; }
  std::string machine() const override { return model_; }
  std::string systemVersion() const override { return release_; }
  std::string manufacturer() const override { return manufacturer_; }
  std::string platformName() const override { return "Linux"; }
  platform::InterfaceIdiom interfaceIdiom() const override { return platform::InterfaceIdiom::Phone; }
  platform::Rect screenBounds() const override { return screen_; }
  std::optional<bool> multitaskingSupported() const override { return true; }
  std::string localeIdentifier() const override { return locale_; }
  // The checks were written for a phone system: a desktop has every newer behaviour.
  std::string versionForChecks() const override { return "18.0"; }

 private:
  platform::Rect screen_;
  std::string model_, manufacturer_, release_, locale_;
};

}  // namespace vyr::gtk
